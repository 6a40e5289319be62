#include "raster/tiff/KitTiffGeo.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/KwCodePage.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "model/base/CoordInfo.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/GeoTiffKeys.h"
#include "platform/KwReplaceFile.h"
#include "raster/image/VltImage.h"
#include "raster/tiff/TiffGeoTags.h"
#include "raster/tiff/TiffPixels.h"
#include "raster/tiff/VltWTiff.h"
#include "raster/tiff/VltWTiffLarge.h"

namespace {

constexpr uint32_t kStripBytes = 16384;
constexpr uint32_t kMaxLength = 262140;
constexpr size_t kMaxDoubles = 256, kMaxAscii = 2047, kMaxPageName = 1023, kMaxSoftware = 99;
constexpr char kDocumentName[16] = "VT-Veltras";

enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kDouble = 12 };

size_t TypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

class FileSource : public KitTiffSource {
 public:
  explicit FileSource(const KwString& path) : m_fd(open(KwUtf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileSource() override {
    if (m_fd >= 0) close(m_fd);
  }
  bool IsOpen() const { return m_fd >= 0; }
  bool Read(uint64_t offset, void* buffer, size_t size) override { return tiffexport::PRead(m_fd, buffer, size, offset); }

 private:
  int m_fd;
};

// Values of one directory entry in the file's byte order.
struct Entry {
  uint16_t tag = 0, type = 0;
  uint32_t count = 0;
  uint8_t raw[4] = {};
  uint64_t at = 0;  // position of the entry in the file
};

struct Reader {
  KitTiffSource& in;
  bool big;
  uint16_t U16(const uint8_t* p) const { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
  uint32_t U32(const uint8_t* p) const {
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  double F64(const uint8_t* p) const {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = big ? p[7 - i] : p[i];
    double v;
    std::memcpy(&v, b, 8);
    return v;
  }
  // The first `limit` values' bytes of the entry (fewer when the file is short: false).
  bool Bytes(const Entry& e, size_t limit, std::vector<uint8_t>& out) const {
    const size_t size = TypeSize(e.type);
    const size_t n = std::min<size_t>(e.count, limit);
    out.assign(n * size, 0);
    if (uint64_t(e.count) * size <= 4) {
      if (!out.empty()) std::memcpy(out.data(), e.raw, out.size());
      return true;
    }
    return out.empty() || in.Read(U32(e.raw), out.data(), out.size());
  }
  // An unsigned integer value (SHORT or LONG) of the entry.
  bool Uint(const Entry& e, uint32_t& v) const {
    if (e.count < 1 || (e.type != kShort && e.type != kLong)) return false;
    std::vector<uint8_t> bytes;
    if (!Bytes(e, 1, bytes) || bytes.empty()) return false;
    v = e.type == kShort ? U16(bytes.data()) : U32(bytes.data());
    return true;
  }
  bool Doubles(const Entry& e, size_t limit, std::vector<double>& out) const {
    std::vector<uint8_t> bytes;
    out.clear();
    if (e.type != kDouble || !Bytes(e, limit, bytes)) return false;
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) out.push_back(F64(&bytes[i]));
    return true;
  }
  bool Text(const Entry& e, size_t limit, std::string& out) const {
    std::vector<uint8_t> bytes;
    if ((e.type != kAscii && e.type != kByte) || !Bytes(e, limit, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    out.resize(strnlen(out.c_str(), out.size()));
    return true;
  }
};

struct Held {
  bool present = false;
  uint16_t location = 0, index = 0;
};

int OpenPage(KitTiffSource& in, int page, KitTiffDir& dir, GeoTiffInfo& info) {
  bool big = false;
  uint64_t offset = 0;
  if (const int r = KitReadTiffHeader(in, big, offset); r != 0) return r;
  for (int i = 1;; ++i) {
    if (const int r = KitReadTiffDirGeo(in, big, offset, dir, info); r != 0) return r;
    if (page <= i) return 0;
    if (dir.nextDirectory == 0 || i > 65535) return kKitTiffErrFormat;
    offset = dir.nextDirectory;
  }
}

int Luma(const RGBQUAD& c) { return 11 * c.rgbBlue + 59 * c.rgbGreen + 30 * c.rgbRed; }

// The directory being written: entries in ascending tag order with their value bytes.
struct DirBuilder {
  struct Item {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> bytes;
  };
  std::vector<Item> items;
  static void Put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
  static void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  }
  void Short(uint16_t tag, std::initializer_list<uint16_t> v) {
    Item it{tag, kShort, uint32_t(v.size()), {}};
    for (uint16_t x : v) Put16(it.bytes, x);
    items.push_back(std::move(it));
  }
  void Shorts(uint16_t tag, const std::vector<uint16_t>& v) {
    Item it{tag, kShort, uint32_t(v.size()), {}};
    for (uint16_t x : v) Put16(it.bytes, x);
    items.push_back(std::move(it));
  }
  void Long(uint16_t tag, const std::vector<uint32_t>& v) {
    Item it{tag, kLong, uint32_t(v.size()), {}};
    for (uint32_t x : v) Put32(it.bytes, x);
    items.push_back(std::move(it));
  }
  void Rational(uint16_t tag, uint32_t num, uint32_t den) {
    Item it{tag, kRational, 1, {}};
    Put32(it.bytes, num), Put32(it.bytes, den);
    items.push_back(std::move(it));
  }
  void Ascii(uint16_t tag, const char* text, size_t count) {
    Item it{tag, kAscii, uint32_t(count), std::vector<uint8_t>(count, 0)};
    std::memcpy(it.bytes.data(), text, std::min(count, std::strlen(text)));
    items.push_back(std::move(it));
  }
  void Doubles(uint16_t tag, const double* v, size_t n) {
    Item it{tag, kDouble, uint32_t(n), std::vector<uint8_t>(n * 8)};
    std::memcpy(it.bytes.data(), v, n * 8);  // little-endian machine, little-endian file
    items.push_back(std::move(it));
  }
};

}  // namespace

bool KitTiffMemorySource::Read(uint64_t offset, void* buffer, size_t size) {
  if (offset > m_size || size > m_size - offset) return false;
  std::memcpy(buffer, m_data + offset, size);
  return true;
}

int KitRoadCode(const CoordInfo& c) {
  const CoordInfoData& cd = c.Data();
  if (c.IsDegree()) return c.IsJgd() ? 4612 : 4301;
  if (c.IsUtm()) {
    const int zone = cd.UtmZone;
    if (zone >= 51 && zone <= 55) return c.IsJgd() ? zone + 3046 : zone + 3041;
    return zone + 32600;
  }
  const int k = cd.RectKei;
  return c.IsJgd() && KwGetProfileInt(u"GeoTiff", u"JGD", 1) != 0 ? k + 2442 : k + 30160;
}

int KitReadTiffHeader(KitTiffSource& in, bool& big, uint64_t& first) {
  uint8_t h[8];
  if (!in.Read(0, h, 8)) return kKitTiffErrFormat;
  if (h[0] == 'I' && h[1] == 'I') big = false;
  else if (h[0] == 'M' && h[1] == 'M') big = true;
  else return kKitTiffErrFormat;
  Reader r{in, big};
  if (r.U16(h + 2) != 42) return kKitTiffErrFormat;
  first = r.U32(h + 4);
  return 0;
}

int KitReadTiffDirGeo(KitTiffSource& in, bool big, uint64_t offset, KitTiffDir& dir, GeoTiffInfo& info) {
  info.Reset();
  dir = KitTiffDir();
  Reader r{in, big};
  uint8_t b2[2];
  if (!in.Read(offset, b2, 2)) return kKitTiffErrFormat;
  dir.entries = r.U16(b2);
  std::vector<uint8_t> raw(size_t(dir.entries) * 12 + 4);
  if (!in.Read(offset + 2, raw.data(), raw.size())) return kKitTiffErrFormat;
  dir.nextFieldAt = offset + 2 + uint64_t(dir.entries) * 12;
  dir.nextDirectory = r.U32(&raw[size_t(dir.entries) * 12]);

  Held originLong, originLat, falseEasting, falseNorthing, scale, linearSize, angularSize, semiMajor, semiMinor;
  std::vector<double> doubles;
  std::string citation;
  for (uint16_t i = 0; i < dir.entries; ++i) {
    const uint8_t* p = &raw[size_t(i) * 12];
    Entry e;
    e.tag = r.U16(p), e.type = r.U16(p + 2), e.count = r.U32(p + 4);
    std::memcpy(e.raw, p + 8, 4);
    e.at = offset + 2 + uint64_t(i) * 12;
    uint32_t v = 0;
    std::vector<double> d;
    std::string text;
    switch (e.tag) {
      case 256:
        if (!r.Uint(e, dir.width)) return kKitTiffErrFormat;
        break;
      case 257:
        if (!r.Uint(e, dir.height)) return kKitTiffErrFormat;
        dir.height = std::min(dir.height, kMaxLength);
        break;
      case 258:
        if (e.count < 1 || e.count > 4 || !r.Uint(e, v)) return kKitTiffErrFormat;
        dir.bitsPerSample = uint16_t(v);
        break;
      case 259:
        if (!r.Uint(e, v)) return kKitTiffErrFormat;
        dir.compression = uint16_t(v);
        break;
      case 262:
        if (!r.Uint(e, v)) return kKitTiffErrFormat;
        dir.photometric = uint16_t(v);
        break;
      case 277:
        if (!r.Uint(e, v)) return kKitTiffErrFormat;
        dir.samples = uint16_t(v);
        break;
      case 284:
        if (!r.Uint(e, v)) return kKitTiffErrFormat;
        dir.planar = uint16_t(v);
        break;
      case 282:
      case 283: {
        std::vector<uint8_t> bytes;
        if (e.type != kRational || !r.Bytes(e, 1, bytes) || bytes.size() < 8) return kKitTiffErrFormat;
        const uint32_t num = r.U32(&bytes[0]), den = r.U32(&bytes[4]);
        if (den != 0) (e.tag == 282 ? dir.xres : dir.yres) = double(num) / den;
        break;
      }
      case 296:
        if (!r.Uint(e, v)) return kKitTiffErrFormat;
        dir.unit = uint16_t(v);
        break;
      case 297:
        dir.pageNumberEntryAt = e.at;
        break;
      case 320:
        dir.colorMapCount = e.count;
        break;
      case 285:
        if (r.Text(e, kMaxPageName, text)) info.pageName = KwMultiByteToStdWString(text, int(kCpOem));
        break;
      case 305:
        if (r.Text(e, kMaxSoftware, text)) info.scaleDenominator = TiffScaleInSoftware(text.c_str());
        break;
      case 33550:
        if (!r.Doubles(e, 3, d)) return kKitTiffErrFormat;
        d.resize(3, 0);
        info.pixelScale = {d[0], d[1], 1};
        info.hasPixelScale = 1;
        break;
      case 33922:
        if (!r.Doubles(e, 6, d)) return kKitTiffErrFormat;
        d.resize(6, 0);
        info.rasterTie = {d[0], d[1], 0};
        info.modelTie = {d[3], d[4], 0};
        info.hasTiePoint = 1;
        break;
      case 34264:
        if (!r.Doubles(e, 16, d)) return kKitTiffErrFormat;
        d.resize(16, 0);
        std::copy(d.begin(), d.end(), info.transformation);
        info.hasTransformation = 1;
        break;
      case 34735: {
        std::vector<uint8_t> bytes;
        if (e.type != kShort || !r.Bytes(e, 4 * 0x10000, bytes)) return kKitTiffErrFormat;
        for (size_t k = 8; k + 8 <= bytes.size(); k += 8) {
          const uint16_t key = r.U16(&bytes[k]), loc = r.U16(&bytes[k + 2]), val = r.U16(&bytes[k + 6]);
          const Held held{true, loc, val};
          switch (key) {
            case 1024: info.modelType = val; break;
            case 1025: info.rasterType = val; break;
            case 2048: info.geographicType = val; break;
            case 2050: info.geodeticDatum = val; break;
            case 2052: info.geogLinearUnits = val; break;
            case 2054: info.geogAngularUnits = val; break;
            case 2056: info.ellipsoid = val; break;
            case 3072: info.projectedCsType = val; break;
            case 3074: info.projection = val; break;
            case 3075: info.coordTransform = val; break;
            case 3076: info.linearUnits = val; break;
            case 2053: linearSize = held; break;
            case 2055: angularSize = held; break;
            case 2057: semiMajor = held; break;
            case 2058: semiMinor = held; break;
            case 3080: originLong = held; break;
            case 3081: originLat = held; break;
            case 3082: falseEasting = held; break;
            case 3083: falseNorthing = held; break;
            case 3092: scale = held; break;
            default: break;
          }
        }
        break;
      }
      case 34736:
        if (!r.Doubles(e, kMaxDoubles, doubles)) return kKitTiffErrFormat;
        break;
      case 34737:
        if (!r.Text(e, kMaxAscii, citation)) return kKitTiffErrFormat;
        break;
      default:
        break;
    }
  }
  dir.bits = int(std::min<uint32_t>(uint32_t(dir.bitsPerSample) * dir.samples, 0xFFFF));
  const auto at = [&](const Held& h) { return h.location == 34736 && h.index < doubles.size() ? doubles[h.index] : 0.0; };
  info.natOriginLong = originLong.present && originLong.location == 34736 ? at(originLong) : doubles.empty() ? 0 : doubles[0];
  info.natOriginLat = originLat.present && originLat.location == 34736 ? at(originLat) : doubles.size() < 2 ? 0 : doubles[1];
  info.falseEasting = at(falseEasting);
  info.falseNorthing = at(falseNorthing);
  info.scaleAtNatOrigin = at(scale);
  info.geogLinearUnitSize = at(linearSize);
  info.geogAngularUnitSize = at(angularSize);
  info.semiMajorAxis = at(semiMajor);
  info.semiMinorAxis = at(semiMinor);
  if (!citation.empty()) info.SetCitation(citation.c_str());
  return 0;
}

int KitTiffInfoGeo(const KwString& path, BITMAPINFOHEADER* header, int* xres, int page, GeoTiffInfo* georef,
                   int* cmyk) {
  FileSource in(path);
  if (!in.IsOpen()) return kKitTiffErrOpen;
  KitTiffDir dir;
  GeoTiffInfo info;
  if (const int r = OpenPage(in, page, dir, info); r != 0) return r;
  if (header) {
    *header = BITMAPINFOHEADER{};
    header->biSize = 40, header->biWidth = int32_t(dir.width), header->biHeight = int32_t(dir.height);
    header->biPlanes = 1, header->biBitCount = uint16_t(tiffpx::RoundBitCount(dir.bits));
  }
  if (xres) *xres = int(std::clamp(dir.xres, 0.0, 1e9));
  if (georef) georef->Copy(info);
  if (cmyk) *cmyk = dir.photometric == 5 && dir.samples == 4 && dir.bitsPerSample == 8 ? 512 : 0;
  return 0;
}

int KitLoadTifGeo(const KwString& path, KitImage* image, KwProgress* progress, int* compressionIndex, int* xres,
                  int page, GeoTiffInfo* georef) {
  FileSource in(path);
  if (!in.IsOpen()) return kKitTiffErrOpen;
  KitTiffDir dir;
  GeoTiffInfo info;
  if (const int r = OpenPage(in, page, dir, info); r != 0) return r;
  if (dir.compression == COMPRESSION_JPEG) return kKitTiffErrJpeg;
  if (!image) return 0;
  VltWTiff file;
  if (file.Open(path) <= 0) return kKitTiffErrFormat;
  VltImage decoded;
  if (file.ReadPage(&decoded, std::max(page, 1), nullptr, progress) != 1)
    return decoded.HasDib() ? kKitTiffErrFormat : kKitTiffErrMemory;
  image->dib = decoded.DetachDib();
  // The kit's palette: the colour map's high bytes, or greys when the map is missing or
  // larger than a 256-entry table.
  BITMAPINFOHEADER h = DibHeader(image->dib);
  if (h.biBitCount <= 8) {
    const uint32_t n = 1u << h.biBitCount;
    auto* table = reinterpret_cast<RGBQUAD*>(image->dib.data() + 40);
    TIFF* tif = file.GetHandle();
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    const bool map = dir.photometric == PHOTOMETRIC_PALETTE && dir.colorMapCount <= 768 &&
                     TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) == 1 && r && g && b;
    for (uint32_t i = 0; i < n && dir.photometric == PHOTOMETRIC_PALETTE; ++i) {
      const uint32_t inMap = std::min<uint32_t>(n, 1u << std::min<int>(dir.bitsPerSample, 16));
      if (map && i < inMap) table[i] = {uint8_t(b[i] >> 8), uint8_t(g[i] >> 8), uint8_t(r[i] >> 8), 0};
      else if (!map) table[i] = {uint8_t(i * 255 / (n - 1)), uint8_t(i * 255 / (n - 1)), uint8_t(i * 255 / (n - 1)), 0};
    }
  }
  if (compressionIndex) {
    int index = 0;
    switch (dir.compression) {
      case COMPRESSION_LZW: index = 1; break;
      case COMPRESSION_PACKBITS: index = 2; break;
      case COMPRESSION_CCITTRLE: index = 3; break;
      case COMPRESSION_CCITTFAX3: index = 4; break;
      case COMPRESSION_CCITTFAX4: index = 5; break;
      default: index = 0; break;
    }
    if (dir.photometric == 5 && dir.samples == 4 && dir.bitsPerSample == 8) index |= kKitTiffCmyk;
    *compressionIndex = index;
  }
  if (xres) *xres = int(std::clamp(dir.xres, 0.0, 1e9));
  if (georef) georef->Copy(info);
  return 0;
}

int KitSaveTifGeo(const KwString& path, const PackedDib& dib, KwProgress* progress, int options, int dpi, int,
                  const CoordInfo* descriptor, int planeSwitch, const char*, const char16_t* name) {
  if (dib.size() < 40) return kKitTiffErrFormat;
  const BITMAPINFOHEADER h = DibHeader(dib);
  const int bits = h.biBitCount;
  const uint32_t w = uint32_t(std::max(h.biWidth, 0)), H = uint32_t(std::abs(h.biHeight));
  const uint32_t colours = bits <= 8 ? (h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << bits) : 1u << bits) : 0;
  const uint64_t stride = (uint64_t(w) * bits + 31) / 32 * 4;
  const uint64_t bitsAt = 40 + uint64_t(bits <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << bits) : h.biClrUsed) * 4;
  if (w == 0 || H == 0 || dib.size() < bitsAt + stride * H) return kKitTiffErrFormat;

  GeoTiffKeys keys;
  keys.Reset();
  keys.FromCoordInfo(descriptor, int(w), int(H));
  keys.SetPlaneRectangular(planeSwitch);
  keys.pageName = name ? name : u"";

  const bool cmyk = (options & kKitTiffCmyk) != 0;
  int index = options & ~0x300;
  if (bits != 1 && index >= 3 && index <= 5) index = 0;
  if (index < 0 || index > 5) return kKitTiffErrCompression;
  static const uint16_t kCompression[6] = {1, 5, 32773, 2, 2, 4};
  const uint16_t compression = kCompression[index];
  const bool allowed = bits == 1 || ((bits == 4 || bits == 8 || bits == 24 || bits == 32) && index <= 2) ||
                       (bits == 16 && index == 0);
  if (!allowed) return kKitTiffErrCompression;
  if (progress) progress->SetPos(-1, H);

  const int spp = bits == 24 ? 3 : bits == 32 ? 4 : 1;
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(dib.data() + 40);
  // Photometric interpretation.
  uint16_t photometric = PHOTOMETRIC_PALETTE;
  bool invert = false;
  const auto isWhite = [](const RGBQUAD& c) { return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255; };
  const auto isBlack = [](const RGBQUAD& c) { return c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0; };
  if (bits >= 24) {
    photometric = PHOTOMETRIC_RGB;
  } else if (bits == 16) {
    photometric = PHOTOMETRIC_MINISBLACK;
  } else if (bits == 1) {
    if (compression == 2 || compression == 4) {
      photometric = PHOTOMETRIC_MINISWHITE;
      // Bit 0 must be the lighter colour for the file to show what the image shows.
      invert = colours >= 2 && Luma(table[0]) < Luma(table[1]);
    } else if (colours >= 2 && isWhite(table[0]) && isBlack(table[1])) {
      photometric = PHOTOMETRIC_MINISWHITE;
    }
  } else {
    bool grey = true;
    for (uint32_t i = 0; i < colours && grey; ++i) {
      const uint8_t v = uint8_t(i * 255 / ((1u << bits) - 1));
      grey = table[i].rgbRed == v && table[i].rgbGreen == v && table[i].rgbBlue == v;
    }
    if (grey && colours == (1u << bits)) photometric = PHOTOMETRIC_MINISBLACK;
  }
  if (cmyk) photometric = PHOTOMETRIC_SEPARATED;

  // Strips of whole rows within 16,384 bytes, encoded by libtiff into a private file.
  const uint64_t rowBytes = (uint64_t(w) * bits + 7) / 8;
  const uint32_t rowsPerStrip = uint32_t(std::clamp<uint64_t>(kStripBytes / std::max<uint64_t>(rowBytes, 1), 1, H));
  KwString scratchName;
  if (!KwMakeUniqueTempFile(scratchName)) return kKitTiffErrCreate;
  const std::string scratch = KwUtf16ToUtf8(scratchName);
  struct Unlink {
    std::string p;
    ~Unlink() { unlink(p.c_str()); }
  } cleanup{scratch};
  TiffInstallMessageHandlers();
  {
    TIFF* tif = TIFFOpen(scratch.c_str(), "wl");
    if (!tif) return kKitTiffErrCreate;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, H);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits / spp));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric == PHOTOMETRIC_PALETTE ? PHOTOMETRIC_MINISBLACK : photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<uint8_t> row(stride + 8);
    for (uint32_t j = 0; j < H; ++j) {
      if (progress && progress->SetPos(j, H) != 0) {
        TIFFClose(tif);
        return kKitTiffErrStrip;
      }
      const uint32_t src = h.biHeight > 0 ? H - 1 - j : j;
      std::memcpy(row.data(), dib.data() + bitsAt + src * stride, stride);
      if (bits == 24 || bits == 32)
        for (uint32_t x = 0; x < w; ++x) std::swap(row[size_t(x) * spp], row[size_t(x) * spp + 2]);
      if (invert)
        for (auto& byte : row) byte = uint8_t(~byte);
      if (TIFFWriteScanline(tif, row.data(), j, 0) < 0) {
        TIFFClose(tif);
        return kKitTiffErrStrip;
      }
    }
    TIFFClose(tif);
  }
  TIFF* enc = TIFFOpen(scratch.c_str(), "r");
  if (!enc) return kKitTiffErrStrip;
  struct Closer {
    TIFF* t;
    ~Closer() { TIFFClose(t); }
  } encCloser{enc};
  const uint32_t strips = TIFFNumberOfStrips(enc);
  uint64_t* counts = nullptr;
  if (TIFFGetField(enc, TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || !counts) return kKitTiffErrStrip;

  // Layout: header, strips, value area, directory.
  std::vector<uint32_t> offsets(strips), byteCounts(strips);
  uint64_t at = 8;
  for (uint32_t s = 0; s < strips; ++s) {
    offsets[s] = uint32_t(at), byteCounts[s] = uint32_t(counts[s]);
    at += counts[s];
  }
  if (at > 0xF0000000ull) return kKitTiffErrStrip;
  DirBuilder d;
  d.Long(254, {0});
  d.Short(255, {1});
  if (w > 65535) d.Long(256, {w});
  else d.Short(256, {uint16_t(w)});
  if (H > 65535) d.Long(257, {H});
  else d.Short(257, {uint16_t(H)});
  if (spp == 1) d.Short(258, {uint16_t(bits)});
  else d.Shorts(258, std::vector<uint16_t>(size_t(spp), 8));
  d.Short(259, {compression});
  d.Short(262, {photometric});
  const bool singleStripMono = bits == 1 && strips == 1;
  if (singleStripMono) d.Short(266, {1});
  else d.Ascii(269, kDocumentName, sizeof kDocumentName);
  d.Long(273, offsets);
  d.Short(277, {uint16_t(spp)});
  d.Long(278, {rowsPerStrip});
  d.Long(279, byteCounts);
  d.Rational(282, uint32_t(std::max(dpi, 0)), 1);
  d.Rational(283, uint32_t(std::max(dpi, 0)), 1);
  d.Short(284, {1});
  const std::string page = KwWideToStdString(keys.pageName, kCpOem).substr(0, 127);
  if (!page.empty()) d.Ascii(285, page.c_str(), std::max<size_t>(page.size() + 1, 5));
  d.Short(296, {2});
  const bool geo = keys.HasCoordInfo() != 0;
  if (geo) {
    char software[64];
    std::snprintf(software, sizeof software, "VLT(%d)", TiffScaleForSoftware(*keys.descriptor));
    d.Ascii(305, software, std::strlen(software) + 1);
  }
  if (compression == COMPRESSION_LZW) d.Short(317, {1});
  if (photometric == PHOTOMETRIC_PALETTE) {
    const uint32_t n = 1u << bits;
    std::vector<uint16_t> map(3 * size_t(n), 0);
    for (uint32_t i = 0; i < std::min(n, colours); ++i)
      map[i] = uint16_t(table[i].rgbRed << 8), map[n + i] = uint16_t(table[i].rgbGreen << 8),
      map[2 * n + i] = uint16_t(table[i].rgbBlue << 8);
    d.Shorts(320, map);
  }
  if (geo) {
    const int code = KitRoadCode(*keys.descriptor);
    TiffGeoArrays a;
    TiffBuildGeoArrays(keys, int(w), int(H), code, code, a);
    if (a.transformation) {
      d.Doubles(34264, a.matrix, 16);
    } else {
      d.Doubles(33550, a.pixelScale, 3);
      d.Doubles(33922, a.tiePoint, 6);
    }
    d.Shorts(34735, a.directory);
    if (!a.doubles.empty()) d.Doubles(34736, a.doubles.data(), a.doubles.size());
    if (!a.citation.empty()) d.Ascii(34737, a.citation.c_str(), a.citation.size());
  }
  std::sort(d.items.begin(), d.items.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
  // Values longer than four bytes go to the value area (word aligned).
  if (at & 1) ++at;
  std::vector<uint8_t> values;
  std::vector<uint8_t> ifd;
  DirBuilder::Put16(ifd, uint16_t(d.items.size()));
  for (const auto& it : d.items) {
    DirBuilder::Put16(ifd, it.tag), DirBuilder::Put16(ifd, it.type), DirBuilder::Put32(ifd, it.count);
    if (it.bytes.size() <= 4) {
      std::vector<uint8_t> inline4 = it.bytes;
      inline4.resize(4, 0);
      ifd.insert(ifd.end(), inline4.begin(), inline4.end());
    } else {
      DirBuilder::Put32(ifd, uint32_t(at + values.size()));
      values.insert(values.end(), it.bytes.begin(), it.bytes.end());
      if (values.size() & 1) values.push_back(0);
    }
  }
  DirBuilder::Put32(ifd, 0);
  const uint64_t ifdAt = at + values.size();

  KwReplaceFile out{KwStringView(path)};
  if (!out.Open()) return kKitTiffErrCreate;
  std::vector<uint8_t> header = {'I', 'I', 42, 0};
  DirBuilder::Put32(header, uint32_t(ifdAt));
  out.Write(header.data(), header.size());
  std::vector<uint8_t> strip;
  for (uint32_t s = 0; s < strips; ++s) {
    strip.resize(byteCounts[s]);
    if (TIFFReadRawStrip(enc, s, strip.data(), tmsize_t(strip.size())) != tmsize_t(strip.size())) return kKitTiffErrStrip;
    out.Write(strip.data(), strip.size());
  }
  if ((8 + [&] { uint64_t t = 0; for (uint32_t c : byteCounts) t += c; return t; }()) & 1) out.Write("\0", 1);
  out.Write(values.data(), values.size());
  out.Write(ifd.data(), ifd.size());
  return out.Commit() ? 0 : kKitTiffErrStrip;
}
