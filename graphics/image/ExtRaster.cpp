#include "graphics/image/ExtRaster.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "graphics/image/KwImageCodecs.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"
#include "platform/KwString.h"

namespace {

// MrSID has no free decoder: its slots are bound so that a ".jp2" path reaches the JPEG 2000
// entries (which the bridge reaches only with all four slots bound), and any other path
// answers with the reason.
int SidUnavailableInfo(const char*, ExtRaster2Size*, ExtRaster2Geo*) {
  KwSetLastError(kKwErrNotAvailable, "MrSID images cannot be read: no MrSID decoder is available on this system");
  return 0;
}
int SidUnavailableRead(const char*, PackedDib*, int, int, double, ExtRasterProgressFn) {
  KwSetLastError(kKwErrNotAvailable, "MrSID images cannot be read: no MrSID decoder is available on this system");
  return 0;
}

void EcwUnavailable() {
  KwSetLastError(kKwErrNotAvailable,
                 "ECW images cannot be read or written: no ECW decoder is available on this system");
}

void SetStatus(int32_t* status, int32_t value) {
  if (status) *status = value;
}

// Paths reach the decoders as UTF-8; one too long for a path becomes empty, which the
// decoder then fails to open.
std::string NarrowPath(const KwString& path) {
  std::string narrow = KwUtf16ToUtf8(path);
  if (narrow.size() >= PATH_MAX) narrow.clear();
  return narrow;
}

ExtRasterProgressFn Callback(KwProgress* progress) {
  SetDecoderProgress(progress);
  return progress ? DecoderProgressRelay : nullptr;
}

uint32_t Stride(int width, int bits) { return DibRowBytes(static_cast<uint32_t>(width) * bits); }

// A DIB for a decoder to fill: header, colour table (2^bits entries for 8 bits or fewer) and
// (row bytes + 4) x (height + 4) bytes of pixels, a margin the decoders may write into.
PackedDib DecoderDib(int64_t width, int64_t height, int bits) {
  if (width <= 0 || height <= 0 || width > INT32_MAX - 64 || height > INT32_MAX - 64 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > KwImagePixelLimit()) {
    KwSetLastError(kKwErrTooLarge, "the raster region is empty or larger than the image size limit");
    return {};
  }
  const uint32_t colours = bits <= 8 ? 1u << bits : 0;
  const uint64_t stride = Stride(static_cast<int>(width), bits);
  BITMAPINFOHEADER h;
  h.biWidth = static_cast<int32_t>(width);
  h.biHeight = static_cast<int32_t>(height);
  h.biBitCount = static_cast<uint16_t>(bits);
  h.biSizeImage = static_cast<uint32_t>(stride * height);
  h.biClrUsed = colours;
  PackedDib dib;
  try {
    dib.assign(40 + 4 * colours + (stride + 4) * (height + 4), 0);
  } catch (const std::bad_alloc&) {
    KwSetLastError(kKwErrTooLarge, "no memory for the raster image");
    return {};
  }
  KwBinaryWriter w;
  h.Write(w);
  std::memcpy(dib.data(), w.Buffer().data(), 40);
  return dib;
}

void GreyTable(PackedDib& dib) {
  for (int i = 0; i < 256 && 40 + 4 * i + 4 <= static_cast<int>(dib.size()); ++i)
    dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = static_cast<uint8_t>(i), dib[43 + 4 * i] = 0;
}

int HeaderFromInfo(const ExtRasterInfo& info, BITMAPINFOHEADER* header) {
  if (!header) return 1;
  *header = BITMAPINFOHEADER{};
  header->biWidth = info.width;
  header->biHeight = info.height;
  header->biBitCount = info.bands == 1 ? 8 : 24;
  header->biClrUsed = header->biBitCount == 8 ? 256 : 0;
  header->biSizeImage = static_cast<uint32_t>(
      static_cast<uint64_t>(Stride(info.width, header->biBitCount)) * std::max(info.height, 0) + header->biClrUsed * 4);
  return 1;
}

bool InfoOk(int result) { return result == 0 || result == -3; }

// Region fitting of the first decoder, one axis: `lo`..`hi` of an image `size` pixels long.
int FitAxis(int32_t& lo, int32_t& hi, int32_t size, double f, bool atOrPast) {
  int w = static_cast<int>(std::ceil((static_cast<double>(hi) - lo + 1) * f));
  hi = static_cast<int32_t>(lo + w / f - 1);
  const double end = lo + w / f;
  if (atOrPast ? end >= size : end > size) {
    lo = static_cast<int32_t>(size - w / f);
    if (lo < 0) {
      w -= KwRound(1 / f);
      lo = 0;
      hi = size - 1;
    } else if (hi >= size) {
      w -= KwRound(1 / f);
      hi = size - 1;
    }
  }
  return w;
}

bool FactorOk(double f) {
  if (f > 0 && std::isfinite(f)) return true;
  KwSetLastError(kKwErrBadArgument, "the raster read factor must be positive");
  return false;
}

}  // namespace

ExtRasterSlots ExtRasterDefaultBindings() {
  ExtRasterSlots s;
  s.sidInfo = SidUnavailableInfo;
  s.sidRead = SidUnavailableRead;
  s.j2kInfo = J2kReadInfo;
  s.j2kRead = J2kRead;
  return s;
}

ExtRasterSlots& ExtRasterBindings() {
  static ExtRasterSlots slots = ExtRasterDefaultBindings();
  return slots;
}

// ---- First decoder ----------------------------------------------------------------------

int ExtRasterSave(const KwString& path, PackedDib* dib, const void* params, KwProgress* progress) {
  const ExtRasterSlots& s = ExtRasterBindings();
  if (!s.save) {
    EcwUnavailable();
    return kExtRasterNoLibrary;
  }
  if (path.empty()) return kExtRasterNoPath;
  return s.save(NarrowPath(path).c_str(), dib, params, Callback(progress));
}

int ExtRasterGetInfo(const KwString& path, ExtRasterInfo* info, BITMAPINFOHEADER* header) {
  if (path.empty()) return 0;
  const ExtRasterSlots& s = ExtRasterBindings();
  if (!s.info) return ExtRasterGetInfoW(path, info, header);
  ExtRasterInfo local;
  if (!InfoOk(s.info(NarrowPath(path).c_str(), &local))) return 0;
  if (info) *info = local;
  return HeaderFromInfo(local, header);
}

int ExtRasterGetInfoW(const KwString& path, ExtRasterInfo* info, BITMAPINFOHEADER* header) {
  if (path.empty()) return 0;
  const ExtRasterSlots& s = ExtRasterBindings();
  if (!s.infoW) {
    EcwUnavailable();
    return 0;
  }
  ExtRasterInfo local;
  if (!InfoOk(s.infoW(path.c_str(), &local))) return 0;
  if (info) *info = local;
  return HeaderFromInfo(local, header);
}

PackedDib ExtRasterReadImageW(const KwString& path, ExtRasterInfo* info, int32_t* status, KwProgress* progress) {
  if (path.empty()) {
    SetStatus(status, kExtRasterNoPath);
    return {};
  }
  const ExtRasterSlots& s = ExtRasterBindings();
  if (!s.infoW || !s.loadW) {
    EcwUnavailable();
    SetStatus(status, kExtRasterNoLibrary);
    return {};
  }
  const ExtRasterProgressFn callback = Callback(progress);
  ExtRasterInfo local;
  if (!InfoOk(s.infoW(path.c_str(), &local))) return {};
  const int bits = local.bands == 1 ? 8 : local.bands == 4 ? 32 : 24;
  PackedDib dib = DecoderDib(local.width, local.height, bits);
  if (dib.empty()) return {};
  const int result = s.loadW(path.c_str(), &dib, callback);
  SetStatus(status, result);
  if (result != 0) return {};
  if (bits == 8) GreyTable(dib);
  if (info) *info = local;
  return dib;
}

PackedDib ExtRasterReadImage(const KwString& path, ExtRasterInfo* info, int32_t* status, KwProgress* progress) {
  if (path.empty()) {
    SetStatus(status, kExtRasterNoPath);
    return {};
  }
  const ExtRasterSlots& s = ExtRasterBindings();
  if (s.loadW) return ExtRasterReadImageW(path, info, status, progress);
  if (!s.load || !s.info) {
    EcwUnavailable();
    SetStatus(status, kExtRasterNoLibrary);
    return {};
  }
  const std::string narrow = NarrowPath(path);
  const ExtRasterProgressFn callback = Callback(progress);
  ExtRasterInfo local;
  if (!InfoOk(s.info(narrow.c_str(), &local))) return {};
  local.bands = 3;
  PackedDib dib = DecoderDib(local.width, local.height, 24);
  if (dib.empty()) return {};
  const int result = s.load(narrow.c_str(), &dib, callback);
  SetStatus(status, result);
  if (result != 0) return {};
  if (info) *info = local;
  return dib;
}

namespace {

PackedDib ReadRegionWith(const ExtRasterInfo& info, _LRECT& region, double f, int32_t* status,
                         const std::function<int(PackedDib*, const _LRECT&)>& read) {
  const int w = FitAxis(region.left, region.right, info.width, f, false);
  const int h = FitAxis(region.top, region.bottom, info.height, f, true);
  PackedDib dib = DecoderDib(w, h, 24);
  if (dib.empty()) return {};
  const int result = read(&dib, region);
  SetStatus(status, result);
  if (!InfoOk(result)) return {};
  return dib;
}

}  // namespace

PackedDib ExtRasterReadRegionW(const KwString& path, _LRECT& region, double factor, int32_t* status,
                               KwProgress* progress) {
  if (path.empty()) {
    SetStatus(status, kExtRasterNoPath);
    return {};
  }
  const ExtRasterSlots& s = ExtRasterBindings();
  if (!s.infoW || !s.loadExW) {
    EcwUnavailable();
    SetStatus(status, kExtRasterNoLibrary);
    return {};
  }
  if (!FactorOk(factor)) return {};
  const ExtRasterProgressFn callback = Callback(progress);
  ExtRasterInfo info;
  if (!InfoOk(s.infoW(path.c_str(), &info))) return {};
  return ReadRegionWith(info, region, factor, status, [&](PackedDib* dib, const _LRECT& r) {
    return s.loadExW(path.c_str(), dib, r.left, r.top, r.right, r.bottom, callback);
  });
}

PackedDib ExtRasterReadRegion(const KwString& path, _LRECT& region, double factor, int32_t* status,
                              KwProgress* progress) {
  if (path.empty()) {
    SetStatus(status, kExtRasterNoPath);
    return {};
  }
  const ExtRasterSlots& s = ExtRasterBindings();
  if (s.loadExW) return ExtRasterReadRegionW(path, region, factor, status, progress);
  if (!s.loadEx || !s.info) {
    EcwUnavailable();
    SetStatus(status, kExtRasterNoLibrary);
    return {};
  }
  if (!FactorOk(factor)) return {};
  const std::string narrow = NarrowPath(path);
  const ExtRasterProgressFn callback = Callback(progress);
  ExtRasterInfo info;
  if (!InfoOk(s.info(narrow.c_str(), &info))) return {};
  return ReadRegionWith(info, region, factor, status, [&](PackedDib* dib, const _LRECT& r) {
    return s.loadEx(narrow.c_str(), dib, r.left, r.top, r.right, r.bottom, callback);
  });
}

// ---- Second decoder ---------------------------------------------------------------------

bool IsJp2Path(const KwString& path) {
  return path.size() >= 4 && KwAsciiEqualNoCase(KwStringView(path).substr(path.size() - 4), u".jp2");
}

int ExtRaster2GetInfo(const KwString& path, BITMAPINFOHEADER* header, ExtRaster2Geo* geo, std::string& narrowPath) {
  const ExtRasterSlots& s = ExtRasterBindings();
  if (!s.sidInfo || path.empty() || !header) return 0;
  narrowPath = NarrowPath(path);
  ExtRaster2Size size;
  ExtRaster2Geo localGeo{};
  const bool jp2 = IsJp2Path(path);
  if (jp2 && !s.j2kInfo) return 0;
  if (!(jp2 ? s.j2kInfo : s.sidInfo)(narrowPath.c_str(), &size, &localGeo)) return 0;
  *header = BITMAPINFOHEADER{};
  header->biWidth = size.width;
  header->biHeight = size.height;
  header->biBitCount = static_cast<uint16_t>(size.bytesPerPixel * 8);
  header->biSizeImage =
      static_cast<uint32_t>(static_cast<uint64_t>(Stride(size.width, header->biBitCount)) * std::max(size.height, 0));
  if (geo) *geo = localGeo;
  return 1;
}

int ExtRaster2ReadInfo(const KwString& path, BITMAPINFOHEADER* header, ExtRaster2Geo* geo) {
  std::string narrow;
  return ExtRaster2GetInfo(path, header, geo, narrow);
}

namespace {

// Checks and information shared by the whole and region reads; 0 when they may go on.
int Raster2Prepare(const KwString& path, BITMAPINFOHEADER& header, ExtRaster2Geo* geo, std::string& narrow) {
  const ExtRasterSlots& s = ExtRasterBindings();
  if (!s.sidRead || !s.sidInfo || (IsJp2Path(path) && (!s.j2kRead || !s.j2kInfo))) return kExtRaster2NoLibrary;
  if (path.empty()) return kExtRaster2NoPath;
  if (!ExtRaster2GetInfo(path, &header, geo, narrow)) return kExtRaster2InfoFailed;
  const int bits = header.biBitCount;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    KwSetLastError(kKwErrBadFormat, "the raster decoder reported an unusable pixel size");
    return kExtRaster2InfoFailed;
  }
  return 0;
}

PackedDib Raster2Read(const KwString& path, const std::string& narrow, int width, int height, int bits, int left,
                      int top, double scale, int32_t* status, KwProgress* progress) {
  PackedDib dib = DecoderDib(width, height, bits);
  if (dib.empty()) {
    SetStatus(status, kExtRaster2NoMemory);
    return {};
  }
  const ExtRasterSlots& s = ExtRasterBindings();
  const ExtRasterProgressFn callback = Callback(progress);
  const auto read = IsJp2Path(path) ? s.j2kRead : s.sidRead;
  if (!read(narrow.c_str(), &dib, left, top, scale, callback)) {
    SetStatus(status, kExtRaster2ReadFailed);
    return {};
  }
  if (bits <= 8) GreyTable(dib);
  SetStatus(status, 0);
  return dib;
}

}  // namespace

PackedDib ExtRaster2ReadImage(const KwString& path, ExtRaster2Geo* geo, int32_t* status, KwProgress* progress) {
  BITMAPINFOHEADER header;
  std::string narrow;
  if (const int code = Raster2Prepare(path, header, geo, narrow)) {
    SetStatus(status, code);
    return {};
  }
  return Raster2Read(path, narrow, header.biWidth, header.biHeight, header.biBitCount, 0, 0, 1.0, status, progress);
}

double ExtRaster2SnapFactor(double f) {
  if (f >= 2) {
    double p = 2;
    while (p < f && p < 1e9) p *= 2;
    return p;
  }
  if (f <= 0.5) return f <= 0.25 ? 0.25 : 0.5;
  return 1;
}

PackedDib ExtRaster2ReadRegion(const KwString& path, _LRECT& region, double factor, int32_t* status,
                               KwProgress* progress) {
  BITMAPINFOHEADER header;
  std::string narrow;
  if (const int code = Raster2Prepare(path, header, nullptr, narrow)) {
    SetStatus(status, code);
    return {};
  }
  const double f = ExtRaster2SnapFactor(std::isnan(factor) ? 1 : factor);
  auto fit = [f](int32_t& lo, int32_t& hi, int32_t size) {
    int w = static_cast<int>(std::ceil((static_cast<double>(hi) - lo + 1) * f));
    if (lo + w / f >= size) {
      lo = static_cast<int32_t>(size - w / f);
      if (lo < 0) {
        w -= KwRound(1 / f);
        lo = 0;
      }
    }
    hi = static_cast<int32_t>(lo + w / f - 1);
    return w;
  };
  const int w = fit(region.left, region.right, header.biWidth);
  const int h = fit(region.top, region.bottom, header.biHeight);
  return Raster2Read(path, narrow, w, h, header.biBitCount, region.left, region.top, f, status, progress);
}
