// Copies of images through their body, device bitmaps and palettes, the clipboard forms,
// and the 24-bit copies of images and loose DIBs.
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwStartup.h"
#include "foundation/KwTempFile.h"
#include "graphics/KwDibBlend.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageClipboard.h"
#include "raster/image/VltImageDib.h"
#include "raster/kit/KitSamples.h"

namespace {

constexpr size_t kHeader = BITMAPINFOHEADER::kSize;
// The screen's resolution, which device bitmaps have.
constexpr int32_t kScreenDpi = 96;

// The whole content of a memory file.
std::vector<uint8_t> BytesOf(const KwMemFile& file) {
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// A DIB the device bitmaps take: 2-bit pixels through their table and 48- and 64-bit
// pixels by their high bytes become 24-bit; other DIBs are returned as they are.
PackedDib DeviceDib(const PackedDib& dib) {
  BITMAPINFOHEADER h = DibHeader(dib);
  if (h.biBitCount != 2 && h.biBitCount != 48 && h.biBitCount != 64) return dib;
  const uint32_t inStride = gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount);
  const uint32_t outStride = gfx::DibStride(uint32_t(h.biWidth) * 24);
  const uint32_t table = DibTableEntries(dib);
  const uint8_t* in = dib.data() + kHeader + 4 * size_t(table);
  PackedDib out(kHeader + size_t(outStride) * size_t(h.biHeight), 0);
  SampleRule rule;
  for (int32_t y = 0; y < h.biHeight; ++y) {
    const uint8_t* s = in + size_t(inStride) * size_t(y);
    uint8_t* d = out.data() + kHeader + size_t(outStride) * size_t(y);
    if (h.biBitCount != 2) {
      ReduceRow(s, d, h.biWidth, h.biBitCount, rule, false);
      continue;
    }
    for (int32_t x = 0; x < h.biWidth; ++x) {
      const uint32_t index = (s[x >> 2] >> (6 - 2 * (x & 3))) & 3;
      if (index < table) std::memcpy(d + 3 * x, dib.data() + kHeader + 4 * index, 3);
    }
  }
  h.biBitCount = 24;
  h.biClrUsed = h.biClrImportant = 0;
  h.biSizeImage = outStride * uint32_t(h.biHeight);
  DibSetHeader(out, h);
  return out;
}

}  // namespace

// ---- copies --------------------------------------------------------------------------------------

std::unique_ptr<VltImage> VltImage::DupThrough(int32_t withPixels, CFile& file) const {
  const int64_t at = int64_t(file.GetPosition());
  if (!WriteBodyAs(file, nullptr, nullptr, withPixels != 0, kCompressNone)) return nullptr;
  auto copy = std::make_unique<VltImage>();
  bool read = false;
  try {
    file.Seek(at, CFile::begin);
    read = copy->ReadBody(file, nullptr, nullptr);
  } catch (const CFileException&) {
    read = false;
  }
  if (withPixels && !read) return nullptr;
  copy->m_compress = m_compress;
  // The body carries no path: the copy takes the source's with "~" before the extension,
  // so that saving the copy never overwrites the source's file.
  const KwString path = GetRawPathName();
  if (!IsNoFile() && !path.empty()) {
    const KwSplitPath parts(path);
    copy->SetPathName(parts.drive + parts.folder + parts.name + u"~" + parts.extension);
  }
  copy->SetNoFile(IsNoFile() ? 1 : 0);
  return copy;
}

std::unique_ptr<VltImage> VltImage::Dup(int32_t withPixels) const {
  if (withPixels) {
    KwString name;
    std::unique_ptr<CFile> temp = KwCreateTempFileNamed(name, 0);
    if (temp && !name.empty()) {
      std::unique_ptr<VltImage> copy = DupThrough(withPixels, *temp);
      KwDeleteFileAndClose(std::move(temp), name.c_str());
      if (copy) return copy;
      KwLogPrint(u"VltImage::Dup(%s)(%s) failed & retry.", GetName(), name);
    } else {
      KwLogPrint(u"VltImage::Dup(%s) OpenTemp(%s) failed & retry.", GetName(), name);
    }
  }
  KwMemFile memory;
  if (std::unique_ptr<VltImage> copy = DupThrough(withPixels, memory)) return copy;
  KwLogPrint(u"VltImage::Dup(%s) failed [KwMemFile]", GetName());
  return nullptr;
}

// ---- device bitmaps and palettes -----------------------------------------------------------------

bool VltImage::SetFromBitmap(const gfx::Bitmap& bitmap, const KwPalette* palette, int32_t bits) {
  if (bitmap.IsNull() || bitmap.Width() <= 0 || bitmap.Height() <= 0) return false;
  if (bits <= 0 || bits > 8) bits = 24;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) bits = 24;
  std::vector<RGBQUAD> table;
  if (bits <= 8) {
    table.assign(size_t(1) << bits, RGBQUAD{});
    if (palette) {
      for (size_t i = 0; i < table.size() && i < palette->entries.size(); ++i) {
        const KwPalette::Entry& e = palette->entries[i];
        table[i] = RGBQUAD{e.blue, e.green, e.red, 0};
      }
    } else {
      const std::vector<RGBQUAD>& device = SystemColorTable(bits);
      std::copy(device.begin(), device.end(), table.begin());
    }
  }
  const int32_t w = bitmap.Width(), hgt = bitmap.Height();
  const uint32_t stride = gfx::DibStride(uint32_t(w) * uint32_t(bits));
  PackedDib dib;
  try {
    dib.assign(kHeader + 4 * table.size() + size_t(stride) * size_t(hgt), 0);
  } catch (const std::exception&) {
    return false;
  }
  BITMAPINFOHEADER h;
  h.biWidth = w;
  h.biHeight = hgt;
  h.biBitCount = uint16_t(bits);
  h.biSizeImage = stride * uint32_t(hgt);
  h.biClrUsed = uint32_t(table.size());
  h.biXPelsPerMeter = h.biYPelsPerMeter = KwRound(kScreenDpi * 1000 / 25.4);
  DibSetHeader(dib, h);
  if (!table.empty()) std::memcpy(dib.data() + kHeader, table.data(), 4 * table.size());
  uint8_t* rows = dib.data() + kHeader + 4 * table.size();
  std::unordered_map<uint32_t, int> nearest;
  for (int32_t y = 0; y < hgt; ++y) {
    uint8_t* row = rows + size_t(stride) * size_t(hgt - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF c = bitmap.GetPixel(x, y);
      if (bits == 24) {
        row[3 * x] = uint8_t(c >> 16), row[3 * x + 1] = uint8_t(c >> 8), row[3 * x + 2] = uint8_t(c);
        continue;
      }
      auto found = nearest.find(c);
      if (found == nearest.end()) found = nearest.emplace(c, NearestTableIndex(table.data(), int(table.size()), c)).first;
      const int index = found->second;
      const int perByte = 8 / bits, slot = x % perByte;
      row[x / perByte] |= uint8_t(index << (8 - bits * (slot + 1)));
    }
  }
  m_resolution = kScreenDpi;
  m_cacheFlags = 0;
  m_dib = std::move(dib);
  return true;
}

gfx::Bitmap VltImage::CreateBitmap() const {
  if (m_dib.empty()) return {};
  const PackedDib device = DeviceDib(m_dib);
  std::optional<gfx::Bitmap> bitmap = gfx::Bitmap::FromPackedDib(device.data(), device.size());
  return bitmap ? std::move(*bitmap) : gfx::Bitmap();
}

std::unique_ptr<KwPalette> VltImage::CreatePalette() const {
  if (m_dib.empty() || GetColorsUsed() == 0) return nullptr;
  return CreateDibPalette(&m_dib);
}

// ---- the clipboard -------------------------------------------------------------------------------

bool VltImage::CopyToClipboard(int32_t flags) {
  if (m_dib.empty() || flags == 0) return false;
  VltClipboardSink* sink = VltGetClipboardSink();
  if (!sink) {
    KwSetLastError(kKwErrNotAvailable, u"no clipboard is available to this program");
    return false;
  }
  if (m_resolution > 0) SetResolution(m_resolution);
  VltClipboardForms forms;
  auto body = [&](const VltImage& image, bool withPixels, uint32_t format) {
    KwMemFile memory;
    if (image.WriteBodyAs(memory, nullptr, nullptr, withPixels, -1)) forms.formats.emplace_back(format, BytesOf(memory));
  };
  if (flags & 1)
    if (std::unique_ptr<VltImage> info = Dup(0)) body(*info, false, g_cfImageInfo());
  if (flags & 2) {
    forms.dib = DibDuplicate(&m_dib);
    if (forms.dib.empty()) {
      KwSetLastError(ENOMEM, u"no memory for the picture on the clipboard");
      return false;
    }
  }
  if (flags & 4) {
    gfx::Bitmap bitmap = CreateBitmap();
    if (!bitmap.IsNull()) {
      forms.bitmap = std::move(bitmap);
      forms.palette = CreatePalette();
    }
  }
  // The whole image as its body; the image itself is not marked as saved by it.
  if (flags & 8) body(*this, true, g_cfImage());
  return sink->SetForms(forms);
}

bool VltImage::IsAllWhite() const { return DibIsAllWhite(m_dib); }

// ---- 24-bit copies -------------------------------------------------------------------------------

std::unique_ptr<VltImage> VltImage::ToRgbImage(const VltImage* image) {
  if (!image) return nullptr;
  const int32_t bits = image->GetBitCount();
  if (bits == 24) return image->Dup(1);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 32) return nullptr;
  // Palette pixels through their table; 32-bit pixels composed over white.
  PackedDib rgb = DibTo24Bit(&image->m_dib, bits == 32 ? 0x80FFFFFFu : 0u);
  if (rgb.empty()) return nullptr;
  std::unique_ptr<VltImage> copy = image->Dup(0);
  if (!copy) return nullptr;
  copy->m_dib = std::move(rgb);
  copy->Normalize(1, 0);
  return copy;
}

PackedDib DibTo24BitViaImage(PackedDib dib) {
  if (dib.empty() || (dib.size() >= kHeader && DibHeader(dib).biBitCount == 24)) return dib;
  VltImage temporary;
  temporary.SetDib(std::move(dib));
  if (std::unique_ptr<VltImage> copy = VltImage::ToRgbImage(&temporary)) return copy->DetachDib();
  return temporary.DetachDib();
}
