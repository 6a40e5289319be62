// Reduced copies of large image pictures: kept in memory within a process-wide budget and
// in a disk cache, so that a picture drawn much smaller than its pixel size is drawn from
// a small bitmap, also in a later run.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "platform/KwXdg.h"
#include "raster/image/VltImage.h"
#include "render/layout/picture/VltPicture.h"

namespace {

struct SourceStamp {
  bool present = false;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
};

SourceStamp StampOf(const KwString& path) {
  SourceStamp stamp;
  struct stat st {};
  if (::stat(KwUtf16ToUtf8(path).c_str(), &st) != 0) return stamp;
  stamp.present = true;
  stamp.size = int64_t(st.st_size);
  stamp.modified = int64_t(st.st_mtime);
  return stamp;
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

KwString Hex(uint64_t v) {
  static const char16_t digits[] = u"0123456789abcdef";
  KwString out(16, u'0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[size_t(i)] = digits[v & 15];
  return out;
}

// The cache file of a factor: the folder, the base name, the factor and the extension.
KwString CacheFileName(const KwString& path, int32_t factor) {
  const KwString folder = GetPictureCacheFolder();
  if (folder.empty()) return {};
  KwString base, extension;
  PictureCacheBaseName(path, base, extension);
  return folder + base + u"_" + KwString(KwUtf8ToUtf16(std::to_string(factor))) + extension;
}

}  // namespace

KwString GetPictureCacheFolder() {
  KwString root;
  KwGetProfileString(root, u"VltPicture", u"CacheFolder", u"");
  if (root.empty()) root = KwAppCacheFolder(true);
  if (root.empty()) return {};
  if (root.back() != u'/') root += u'/';
  return root + u"piccache/";
}

void PictureCacheBaseName(const KwString& path, KwString& base, KwString& extension) {
  KwString folder, title;
  KwSplitPathW(path, nullptr, &folder, &title, &extension);
  for (char16_t& c : folder)
    if (c == u'/' || c == u'\\') c = u'_';
  // The full path and the source's size and time make the key: two folders of the same
  // name on different drives, and an edited source, never share a reduced copy.
  const SourceStamp stamp = StampOf(path);
  const std::string key =
      KwUtf16ToUtf8(path) + "|" + std::to_string(stamp.size) + "|" + std::to_string(stamp.modified);
  base = folder + u"_" + title + u"_" + Hex(Fnv1a(key));
  if (base.size() > 250) base = u"_" + base.substr(base.size() - 250);
}

PackedDib DibReduce(const PackedDib& dib, int32_t n) {
  if (n <= 1 || dib.size() < BITMAPINFOHEADER::kSize) return {};
  const std::span<const uint8_t> bits = DibBits(&dib);
  if (bits.empty()) return {};
  BITMAPINFOHEADER h = DibHeader(dib);
  const int32_t bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
  if (h.biWidth <= 0 || h.biHeight <= 0) return {};
  const int32_t width = h.biWidth / n, height = h.biHeight / n;
  if (width <= 0 || height <= 0) return {};
  const size_t offset = size_t(bits.data() - dib.data());
  const size_t sourceStride = DibRowBytes(uint32_t(bpp) * uint32_t(h.biWidth));
  if (bits.size() < sourceStride * size_t(h.biHeight)) return {};
  const size_t stride = DibRowBytes(uint32_t(bpp) * uint32_t(width));
  // Rows are made in a small buffer and appended: the new block is written once, never
  // cleared first.
  PackedDib out;
  out.reserve(offset + stride * size_t(height));
  out.insert(out.end(), dib.data(), dib.data() + offset);
  h.biWidth = width;
  h.biHeight = height;
  h.biSizeImage = uint32_t(stride * size_t(height));
  KwBinaryWriter w;
  h.Write(w);
  std::memcpy(out.data(), w.Buffer().data(), BITMAPINFOHEADER::kSize);
  std::vector<uint8_t> line(stride, 0);
  const size_t step = size_t(n);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* src = bits.data() + size_t(r) * step * sourceStride;
    uint8_t* dst = line.data();
    // One loop per depth: the copy is the whole cost of a reduction.
    switch (bpp) {
      case 1:
        for (int32_t i = 0; i < width; ++i) {
          const size_t s = size_t(i) * step;
          const uint8_t mask = uint8_t(0x80 >> (i & 7));
          if ((src[s >> 3] >> (7 - (s & 7))) & 1)
            dst[i >> 3] |= mask;
          else
            dst[i >> 3] &= uint8_t(~mask);
        }
        break;
      case 4:
        for (int32_t i = 0; i < width; ++i) {
          const size_t s = size_t(i) * step;
          const uint8_t v = (s & 1) ? (src[s >> 1] & 0x0F) : uint8_t(src[s >> 1] >> 4);
          uint8_t& d = dst[i >> 1];
          d = (i & 1) ? uint8_t((d & 0xF0) | v) : uint8_t((d & 0x0F) | (v << 4));
        }
        break;
      case 8:
        for (int32_t i = 0; i < width; ++i, src += step) dst[i] = *src;
        break;
      case 16:
        for (int32_t i = 0; i < width; ++i, src += 2 * step, dst += 2) std::memcpy(dst, src, 2);
        break;
      case 24:
        for (int32_t i = 0; i < width; ++i, src += 3 * step, dst += 3) {
          dst[0] = src[0];
          dst[1] = src[1];
          dst[2] = src[2];
        }
        break;
      default:
        for (int32_t i = 0; i < width; ++i, src += 4 * step, dst += 4) std::memcpy(dst, src, 4);
        break;
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

const PackedDib* VltPicture::GetSubImage(double scale) {
  PictureSubImageState& state = PictureSubImages();
  if (m_kind != kPictureImage || !(scale < 0.4) || state.cacheMode <= 0) return nullptr;
  const BITMAPINFOHEADER* header = GetImageInfoHeader();
  if (!header || header->biWidth <= 1024 || std::abs(header->biHeight) <= 1024) return nullptr;
  const int32_t factor = scale >= 0.2 ? 2 : scale >= 0.05 ? 4 : scale >= 0.02 ? 16 : scale >= 0.01 ? 40 : 80;
  if (const PackedDib* hit = FindSubImage(factor)) return hit;
  if (state.cacheMode < 2 || VltBase::GetPathName().empty()) return nullptr;
  VltImage* image = LoadImage();
  if (!image || !image->GetDib()) return nullptr;
  PackedDib reduced = DibReduce(*image->GetDib(), factor);
  if (reduced.empty()) return image->GetDib();
  if (const PackedDib* kept = StoreSubImage(factor, reduced, 1)) return kept;
  // Refused by the budget: the picture holds it until the next refused one, so the caller
  // can draw it and nothing leaks.
  m_unkept = std::move(reduced);
  return &m_unkept;
}

const PackedDib* VltPicture::FindSubImage(int32_t factor) {
  PictureSubImageState& state = PictureSubImages();
  if (m_kind != kPictureImage || state.cacheMode <= 0) return nullptr;
  if (auto it = m_subImages.find(factor); it != m_subImages.end() && it->second.size() >= 40 &&
                                          DibHeader(it->second).biSize == 40)
    return &it->second;
  const KwString path = VltBase::GetPathName();
  if (state.cacheMode < 2 || path.empty()) return nullptr;
  const KwString file = CacheFileName(path, factor);
  if (file.empty()) return nullptr;
  const SourceStamp cached = StampOf(file);
  if (!cached.present) return nullptr;
  const int64_t ageDays = (int64_t(std::time(nullptr)) - cached.modified) / 86400;
  if (ageDays > state.cacheDays) return nullptr;
  // A source changed after its copy was made (same size and time restored) is not trusted.
  const SourceStamp source = StampOf(path);
  if (source.present && source.modified > cached.modified) return nullptr;
  VltImage temporary;
  if (!temporary.LoadFile(file, nullptr, nullptr)) return nullptr;
  PackedDib dib = temporary.DetachDib();
  if (dib.empty()) return nullptr;
  if (const PackedDib* kept = StoreSubImage(factor, dib, 0)) return kept;
  m_unkept = std::move(dib);
  return &m_unkept;
}

const PackedDib* VltPicture::StoreSubImage(int32_t factor, PackedDib& dib, int32_t flags) {
  PictureSubImageState& state = PictureSubImages();
  if (state.cacheMode <= 0) return nullptr;
  const KwString path = VltBase::GetPathName();
  if ((flags & 1) && state.cacheMode >= 2 && !path.empty()) {
    const KwString folder = GetPictureCacheFolder();
    const KwString file = CacheFileName(path, factor);
    if (!folder.empty() && !file.empty() && KwCreateDirectories(folder)) {
      VltImage temporary;
      temporary.SetDib(std::move(dib));
      temporary.SaveFile(file, nullptr, nullptr);
      dib = temporary.DetachDib();
    }
  }
  PackedDib* kept = nullptr;
  if (auto it = m_subImages.find(factor); it != m_subImages.end()) {
    state.total = std::max<int64_t>(0, state.total - int64_t(it->second.size()));
    it->second = std::move(dib);
    state.total += int64_t(it->second.size());
    kept = &it->second;
  } else if (state.total + int64_t(dib.size()) <= state.budget) {
    state.total += int64_t(dib.size());
    kept = &(m_subImages[factor] = std::move(dib));
  }
  return kept;
}
