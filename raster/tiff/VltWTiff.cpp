#include "raster/tiff/VltWTiff.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/KwCodePage.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTypes.h"
#include "graphics/image/KwImageCodecs.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/GeoTiffKeys.h"
#include "model/project/VltMgr.h"
#include "raster/image/VltImage.h"
#include "raster/tiff/TiffGeoTags.h"
#include "raster/tiff/TiffPixels.h"
#include "raster/tiff/TiffTagAccess.h"
#include "raster/tiff/VltWTiffLarge.h"

namespace {

constexpr char16_t kNoMemory[] = u"メモリ不足でイメージを生成できません";
constexpr char16_t kNoJpeg12[] = u"12 ビット JPEG の TIFF は読み込めません";

// The collector: texts by libtiff client handle, in the order added.
std::mutex g_logMutex;
std::multimap<uintptr_t, KwString>& Log() {
  static std::multimap<uintptr_t, KwString> log;
  return log;
}

void AddMessage(uintptr_t handle, KwString text) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  Log().emplace(handle, std::move(text));
}

void DropWarning(const char*, const char*, va_list) {}
void IgnoreError(const char*, const char*, va_list) {}

// Whether a buffer of the bytes may be allocated: within the decoder pixel limit (8 bytes
// a pixel at most) and the address space.
bool Affordable(uint64_t bytes) { return bytes > 0 && bytes / 8 <= KwImagePixelLimit() && bytes < (1ull << 40); }

uint32_t RowBytesOf(uint32_t width, int bits) { return ((uint64_t(width) * bits + 31) / 32) * 4; }

// Kit compression code of a TIFF Compression value.
int KitCode(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_CCITTRLE: return 3;
    case COMPRESSION_CCITTFAX3: return 4;
    case COMPRESSION_CCITTFAX4: return 5;
    case COMPRESSION_LZW: return 1;
    case COMPRESSION_PACKBITS: return 2;
    default: return 0;
  }
}

int Luma(const RGBQUAD& c) { return 11 * c.rgbBlue + 59 * c.rgbGreen + 30 * c.rgbRed; }

// Reads the no-data text of the current directory (UTF-8, 1 to 255 bytes).
KwString NoDataText(TIFF* tif) {
  std::string text;
  if (!tifftag::GetAscii(tif, 42113, text) || text.empty() || text.size() >= 255) return {};
  return KwUtf8ToUtf16(text);
}

// The band decode of the strip and tile paths: one strip or one row of tiles at a time,
// limited to a window of columns, converted a row at a time into DIB rows.
struct BandReader {
  TIFF* tif;
  const tiffpx::Layout& l;
  uint32_t x0 = 0, width = 0;        // the window: first column and columns
  uint64_t stride = 0, offset = 0;   // band row size and the window's start in it (bytes or RGBA values)
  uint32_t tileFrom = 0, tileTo = 0;  // tile columns of the window
  tiffpx::Layout window;
  std::vector<uint8_t> band, tile;
  std::vector<uint32_t> rgba, rgbaTile;

  BandReader(TIFF* t, const tiffpx::Layout& layout) : tif(t), l(layout) { SetWindow(0, layout.width); }

  // Columns [from, to) of the page; the window starts on a tile or on a byte boundary.
  void SetWindow(uint32_t from, uint32_t to) {
    from = std::min(from, l.width);
    to = std::clamp(to, from, l.width);
    const uint32_t rawBits = l.packed12 ? 36 : uint32_t(l.bps) * l.spp;
    if (l.tiled) {
      tileFrom = from / l.tileWidth, tileTo = (to + l.tileWidth - 1) / l.tileWidth;
      x0 = tileFrom * l.tileWidth;
      width = std::min<uint64_t>(uint64_t(tileTo) * l.tileWidth, l.width) - x0;
      stride = l.rgba ? uint64_t(tileTo - tileFrom) * l.tileWidth : uint64_t(tileTo - tileFrom) * TIFFTileRowSize64(tif);
      offset = 0;
    } else {
      x0 = from / 8 * 8;
      width = to - x0;
      stride = l.rgba ? l.width : l.srcRowBytes;
      offset = l.rgba ? x0 : uint64_t(x0) * rawBits / 8;
    }
    window = l;
    window.width = width;
  }

  // Decodes the band starting at page row `first`; what libtiff cannot decode stays 255.
  void Load(uint32_t first) {
    const uint32_t rows = std::min(l.bandRows, l.height - first);
    if (l.rgba) {
      rgba.assign(stride * l.bandRows, 0xFFFFFFFFu);
      if (!l.tiled) {
        rgbaTile.assign(uint64_t(l.width) * l.bandRows, 0xFFFFFFFFu);
        if (TIFFReadRGBAStrip(tif, first, rgbaTile.data()) == 1)
          for (uint32_t r = 0; r < rows; ++r)  // bottom-up in the strip
            std::memcpy(&rgba[uint64_t(r) * stride], &rgbaTile[uint64_t(rows - 1 - r) * l.width], 4ull * l.width);
        return;
      }
      rgbaTile.resize(uint64_t(l.tileWidth) * l.tileLength);
      for (uint32_t t = tileFrom; t < tileTo; ++t) {
        const uint32_t tx = t * l.tileWidth;
        std::fill(rgbaTile.begin(), rgbaTile.end(), 0xFFFFFFFFu);
        if (TIFFReadRGBATile(tif, tx, first, rgbaTile.data()) != 1) continue;
        for (uint32_t r = 0; r < rows; ++r)
          std::memcpy(&rgba[uint64_t(r) * stride + uint64_t(t - tileFrom) * l.tileWidth],
                      &rgbaTile[uint64_t(l.tileLength - 1 - r) * l.tileWidth], 4ull * l.tileWidth);
      }
      return;
    }
    if (!l.tiled) {
      const uint64_t size = std::max<uint64_t>(uint64_t(TIFFStripSize64(tif)), stride * l.bandRows);
      if (band.size() < size) band.resize(size);
      if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, first, 0), band.data(), tmsize_t(band.size())) < 0)
        std::fill_n(band.begin(), stride * rows, 0xFF);
      return;
    }
    if (band.size() < stride * l.bandRows) band.resize(stride * l.bandRows);
    const uint64_t tileSize = uint64_t(TIFFTileSize64(tif)), tileRow = uint64_t(TIFFTileRowSize64(tif));
    if (tile.size() < tileSize) tile.resize(tileSize);
    for (uint32_t t = tileFrom; t < tileTo; ++t) {
      const bool ok =
          TIFFReadEncodedTile(tif, TIFFComputeTile(tif, t * l.tileWidth, first, 0, 0), tile.data(), tmsize_t(tile.size())) >= 0;
      if (!ok) std::fill(tile.begin(), tile.end(), 0xFF);
      const uint64_t col = uint64_t(t - tileFrom) * tileRow;
      for (uint32_t r = 0; r < rows; ++r) std::memcpy(&band[uint64_t(r) * stride + col], &tile[uint64_t(r) * tileRow], tileRow);
    }
  }

  // Row r of the loaded band, the window's columns, as a DIB row.
  void Convert(uint32_t r, uint8_t* dst) {
    if (l.rgba) tiffpx::ConvertRgbaRow(&rgba[uint64_t(r) * stride + offset], dst, width, l.bits);
    else tiffpx::ConvertRow(Raw(r), dst, window);
  }
  // The decoded window row r as the file holds it.
  const uint8_t* Raw(uint32_t r) const { return &band[uint64_t(r) * stride + offset]; }
  // Whether a decoded pixel has the image's size and needs at most a red-blue swap, so
  // that sampled pixels can be taken from the decoded row without converting it whole.
  bool Direct() const {
    if (l.rgba || l.photometric == PHOTOMETRIC_CIELAB || l.packed12) return false;
    if (l.spp == 1) return l.bps == l.bits && l.bits >= 8;
    return l.bps == 8 && ((l.spp == 3 && l.bits == 24) || (l.spp == 4 && l.bits == 32));
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Settings, collector and handlers.

int UseLibTiffSetting() { return KwGetProfileInt(u"SystemEnvMgr", u"LibTIFF", 1); }

void TiffErrorCollector(thandle_t handle, const char* module, const char* format, va_list args) {
  char text[2048];
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  std::string line = module && *module ? std::string(module) + " : " + text : std::string(text);
  AddMessage(reinterpret_cast<uintptr_t>(handle), KwMultiByteToStdWString(line, int(kCpOem)));
}

KwString TiffMessageLog() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  KwString out;
  for (const auto& [handle, text] : Log()) {
    if (!out.empty()) out += u"\r\n";
    out += text;
  }
  return out;
}

void TiffMessageLogClear() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  Log().clear();
}

void TiffInstallMessageHandlers() {
  TIFFSetWarningHandler(nullptr);
  TIFFSetWarningHandlerExt(nullptr);
  TIFFSetErrorHandler(IgnoreError);
  TIFFSetErrorHandlerExt(TiffErrorCollector);
  (void)DropWarning;
}

int ReadTiffPageByHelperDll(const std::string&, VltImage*, int) { return 0; }

int ReadTiffFile(const KwString& path, VltImage* image, GeoTiffInfo* georef, int page, KwProgress* progress) {
  TiffInstallMessageHandlers();
  VltWTiff file;
  if (file.Open(path) <= 0) return 0;
  if (file.ReadPage(image, page, georef, progress) != 1) return 0;
  image->SetBigTiffFlag(file.IsBigTiff());
  return 1;
}

// ---------------------------------------------------------------------------------------
// The object.

struct VltWTiff::PageLayout : tiffpx::Layout {};

VltWTiff::VltWTiff() = default;

VltWTiff::~VltWTiff() {
  if (m_large) CloseLarge();
  CloseHandle();
}

void VltWTiff::CloseHandle() {
  if (m_tif) TIFFClose(m_tif);
  m_tif = nullptr;
}

int VltWTiff::IsTiled() const { return m_tif && TIFFIsTiled(m_tif) ? 1 : 0; }

int VltWTiff::GetInfoHeader(BITMAPINFOHEADER& out) const {
  out = m_info;
  return m_info.biSize == 40 ? 1 : 0;
}

void VltWTiff::SetMessage(const KwString& text) {
  if (!m_tif) return;
  const uintptr_t handle = reinterpret_cast<uintptr_t>(TIFFClientdata(m_tif));
  std::lock_guard<std::mutex> lock(g_logMutex);
  Log().erase(handle);
  if (!text.empty()) Log().emplace(handle, text);
}

int VltWTiff::Open(const KwString& path) {
  if (path.empty() || m_tif) return 0;
  if (VltMgr* owner = GetOwner(); owner && owner->IsNetProject()) return 0;
  m_pages.clear();
  TiffInstallMessageHandlers();
  // Tile and strip offsets are read as they are needed: a large pyramid's arrays are
  // not loaded whole for every directory looked at.
  TIFF* tif = TiffOpenGeo(path, "rO");
  if (!tif) return 0;
  m_bigTiff = TIFFIsBigTIFF(tif) ? 1 : 0;
  m_path = path;
  m_geoInfo = std::make_unique<GeoTiffInfo>();
  TIFFSetDirectory(tif, 0);
  TiffReadGeoKeys(tif, m_geoInfo.get());
  const tdir_t count = TIFFNumberOfDirectories(tif);
  for (tdir_t d = 0; d < count; ++d) {
    if (TIFFSetDirectory(tif, d) != 1) break;
    Page p;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &p.tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &p.tileLength);
    m_pages.push_back(p);
  }
  TIFFSetDirectory(tif, 0);
  if (!m_pages.empty()) {
    const Page& p0 = m_pages[0];
    if (m_geoInfo->ToCoordInfo(*this, int(p0.width), int(p0.height)) == 0) {
      VltImage probe;
      BITMAPINFOHEADER h{};
      h.biSize = 40, h.biWidth = int32_t(p0.width), h.biHeight = int32_t(p0.height), h.biPlanes = 1;
      probe.SetInfoHeader(h);
      VltImage::ApplyWorldFile(&probe, path.c_str(), 0);
      CoordInfoData data;
      SetCoordParam(probe.GetCoordParam(data));
    } else if (!m_geoInfo->pageName.empty()) {
      SetName(m_geoInfo->pageName.c_str());
    }
    uint16_t bps = 1, spp = 1;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    m_info = BITMAPINFOHEADER{};
    m_info.biSize = 40, m_info.biWidth = int32_t(p0.width), m_info.biHeight = int32_t(p0.height);
    m_info.biPlanes = 1, m_info.biBitCount = uint16_t(tiffpx::BitCount(bps, spp));
  }
  if (GetName().empty()) SetName(KwSplitPath(path).name.c_str());
  uint16_t photometric = 1, compression = 1;
  float xres = 72;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) != 1 || !std::isfinite(xres)) xres = 72;
  TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &m_sampleFormat);
  m_noData = NoDataText(tif);
  m_compression = KitCode(compression) | (photometric == PHOTOMETRIC_SEPARATED ? 0x200 : 0);
  m_resolution = KwRound(std::clamp<double>(xres, -1e9, 1e9));
  SetPathName(path);
  m_tif = tif;
  return int(m_pages.size());
}

bool VltWTiff::ReadLayout(TIFF* tif, PageLayout& l, bool) { return tiffpx::ReadLayout(tif, l); }

int VltWTiff::ReadPage(VltImage* image, int page, GeoTiffInfo* georef, KwProgress* progress) {
  if (!m_tif || m_pages.empty() || !image) return 0;
  TIFF* tif = m_tif;
  if (page >= 1 && TIFFSetDirectory(tif, tdir_t(page - 1)) != 1) return 0;
  PageLayout l;
  const bool known = ReadLayout(tif, l, false);
  m_bitsPerSample = l.bps, m_samplesPerPixel = l.spp;
  if (!known) return 0;
  m_sampleFormat = l.sampleFormat;
  m_noData = NoDataText(tif);
  image->SetNoDataText(m_noData.c_str());
  if (l.photometric == PHOTOMETRIC_RGB && l.bits == 32) m_extraSample = l.extra;
  m_photometric = l.photometric, m_tiffCompression = l.compression, m_planar = l.planar;
  image->SetSampleFormat(l.sampleFormat);

  const uint64_t pixels = uint64_t(l.width) * l.height;
  if (pixels > KwImagePixelLimit() || !image->CreateEx(l.width, l.height, uint32_t(l.bits), 0, nullptr, 0, -1)) {
    SetMessage(kNoMemory);
    return 0;
  }
  image->SetName(u"");
  RGBQUAD table[256];
  if (l.bits <= 8 && tiffpx::ColorTable(tif, l, table, 1 << l.bits)) {
    uint8_t* pal = const_cast<uint8_t*>(image->GetPalette());
    const int n = std::min(1 << std::min<int>(l.bps, 8), 1 << l.bits);
    if (pal)
      for (int i = 0; i < n; ++i) std::memcpy(pal + 4 * i, &table[i], 4);
  }

  const uint32_t stride = image->GetStride();
  uint8_t* bits = image->GetBits();
  bool cancelled = false;
  if (l.compression == COMPRESSION_JPEG && l.packed12) {
    // A 12-bit JPEG page: libtiff decodes it when its JPEG codec is built for 12 bits.
    std::vector<uint8_t> probe(size_t(l.tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif)) + 1);
    const tmsize_t got = l.tiled ? TIFFReadEncodedTile(tif, 0, probe.data(), tmsize_t(probe.size()))
                                 : TIFFReadEncodedStrip(tif, 0, probe.data(), tmsize_t(probe.size()));
    if (got < 0 && ReadTiffPageByHelperDll(KwUtf16ToUtf8(m_path), image, page) == 0) {
      SetMessage(kNoJpeg12);
      return 0;
    }
  }
  if (l.rgba) {
    // The whole page through libtiff's RGBA reader.
    const uint64_t bytes = pixels * 4;
    if (!Affordable(bytes)) return 0;
    std::vector<uint32_t> raster;
    try {
      raster.resize(pixels);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.data(), ORIENTATION_BOTLEFT, 1) != 1) return 0;
    for (uint32_t r = 0; r < l.height; ++r)
      tiffpx::ConvertRgbaRow(&raster[uint64_t(r) * l.width], bits + uint64_t(r) * stride, l.width, l.bits);
  } else {
    // The decoded page, a band at a time, is never more than the pixel limit allows.
    if (!Affordable(l.srcRowBytes * l.height) || !Affordable(l.srcRowBytes * l.bandRows) ||
        (l.tiled ? !Affordable(uint64_t(TIFFTileSize64(tif))) : !Affordable(uint64_t(TIFFStripSize64(tif)))))
      return 0;
    BandReader reader(tif, l);
    const uint32_t mask = progress ? progress->GetStepMask(l.height, 0) : 0;
    uint64_t counter = 0;
    for (uint32_t first = 0; first < l.height && !cancelled; first += l.bandRows) {
      reader.Load(first);
      const uint32_t rows = std::min(l.bandRows, l.height - first);
      for (uint32_t r = 0; r < rows; ++r, ++counter) {
        if (progress && (counter & mask) == 1 && progress->SetPos(int64_t(counter), l.height) != 0) {
          cancelled = true;
          break;
        }
        reader.Convert(r, bits + uint64_t(l.height - 1 - (first + r)) * stride);
      }
    }
  }
  FinishPageMeta(image, tif, l, georef);
  return cancelled ? 0 : 1;
}

void VltWTiff::FinishPageMeta(VltImage* image, TIFF* tif, const PageLayout& l, GeoTiffInfo* georef) {
  std::string text;
  if (tifftag::GetAscii(tif, TIFFTAG_PAGENAME, text)) image->SetName(KwMultiByteToStdWString(text, int(kCpOem)).c_str());
  const int dpi = KwRound(std::clamp<double>(l.xres, -1e9, 1e9));
  image->SetResolution(dpi);
  GeoTiffInfo info;
  TiffReadGeoKeys(tif, &info);
  if (info.ToCoordInfo(*image, int(l.width), int(l.height)) != 0) {
    if (!info.pageName.empty()) {
      image->SetName(info.pageName.c_str());
      if (image->Data().RectFrameMode == 0 && image->Data().DegFrameMode == 0 && image->Data().FreeCorners == 0)
        image->SetRotation(info.GetRotation());
      if (!info.citation.empty()) image->SetKey(u"GTCitationGeoKey", info.citation.c_str());
    }
  } else {
    image->SetCoordType(CoordInfoData::kTypePaper);
    if (dpi > 0) {
      CoordInfoData& cd = image->Data();
      cd.PaperSize[0] = l.width / double(dpi) * 25.4;
      cd.PaperSize[1] = l.height / double(dpi) * 25.4;
      cd.PaperResolution[0] = cd.PaperResolution[1] = dpi / 25.4;
    }
    VltImage::ApplyWorldFile(image, m_path.c_str(), 0);
  }
  image->ResetGeoCache();
  if (georef) georef->Copy(info);
  image->SetTiffCompress(KitCode(l.compression));
  image->SetCmyk(l.photometric == PHOTOMETRIC_SEPARATED ? 1 : 0);
  if (image->GetName().empty()) image->SetName(KwSplitPath(m_path).name.c_str());
  if (tifftag::GetAscii(tif, TIFFTAG_COPYRIGHT, text) && !text.empty())
    image->SetKey(u"CopyRight", KwMultiByteToStdWString(text, -1).c_str());
}

// ---------------------------------------------------------------------------------------
// Region reads.

PackedDib VltWTiff::ReadRegion(RECT& rect, double scale) {
  if (!m_tif || m_pages.empty() || !(scale > 0)) return {};
  size_t page = 0;
  const double w0 = m_pages[0].width, h0 = m_pages[0].height;
  if (scale <= 0.5 && m_pages.size() >= 2) {
    page = m_pages.size() - 1;
    for (size_t i = 0; i < m_pages.size(); ++i)
      if (m_pages[i].width / w0 <= 1.5 * scale) {
        page = i;
        break;
      }
  }
  RECT r = rect;
  if (page > 0) {
    const double fx = m_pages[page].width / w0, fy = m_pages[page].height / h0;
    r.left = int32_t(r.left * fx), r.top = int32_t(r.top * fy);
    r.right = int32_t(r.right * fx + 0.5), r.bottom = int32_t(r.bottom * fy + 0.5);
  }
  const int W = std::min<int>(KwRound((rect.right - rect.left) * scale), r.right - r.left);
  const int H = std::min<int>(KwRound((rect.bottom - rect.top) * scale), r.bottom - r.top);
  if (TIFFCurrentDirectory(m_tif) != tdir_t(page) && TIFFSetDirectory(m_tif, tdir_t(page)) != 1) return {};
  PackedDib dib = ReadRegionDib(m_tif, r, W, H);
  rect.right -= 1, rect.bottom -= 1;
  return dib;
}

PackedDib VltWTiff::ReadRegionDib(TIFF* tif, const RECT& rect, int W, int H) {
  const int64_t rw = int64_t(rect.right) - rect.left, rh = int64_t(rect.bottom) - rect.top;
  if (!tif || W < 1 || H < 1 || rw < W || rh < H) return {};
  PageLayout l;
  if (!ReadLayout(tif, l, true)) return {};
  if (uint64_t(W) * uint64_t(H) > KwImagePixelLimit()) return {};
  VltImage out;
  if (!out.CreateEx(uint32_t(W), uint32_t(H), uint32_t(l.bits), 0, nullptr, 0, -1)) return {};
  RGBQUAD table[256];
  if (l.bits <= 8 && tiffpx::ColorTable(tif, l, table, 1 << l.bits)) {
    uint8_t* pal = const_cast<uint8_t*>(out.GetPalette());
    const int n = std::min(1 << std::min<int>(l.bps, 8), 1 << l.bits);
    if (pal)
      for (int i = 0; i < n; ++i) std::memcpy(pal + 4 * i, &table[i], 4);
  }
  // Rows and columns of the page that make the output.
  const int64_t top = std::max<int64_t>(rect.top, 0), bottom = std::min<int64_t>(rect.bottom, l.height);
  std::vector<int> rowOut(size_t(std::max<int64_t>(bottom - top, 0)), -1);
  std::vector<bool> taken(size_t(H), false);
  bool any = false;
  for (int64_t k = top; k < bottom; ++k) {
    const int o = int(double(k - rect.top) / double(rh) * H + 0.5);
    if (o >= 0 && o < H && !taken[size_t(o)]) taken[size_t(o)] = true, rowOut[size_t(k - top)] = o, any = true;
  }
  std::vector<int64_t> col(static_cast<size_t>(W));
  for (int c = 0; c < W; ++c) col[size_t(c)] = int64_t(double(c) / W * double(rw) + rect.left);
  if (!any || (l.tiled ? !Affordable(uint64_t(TIFFTileSize64(tif))) : !Affordable(uint64_t(TIFFStripSize64(tif)))) ||
      !Affordable(l.srcRowBytes * l.bandRows))
    return out.DetachDib();
  if (l.rgba && !Affordable(uint64_t(l.width) * l.bandRows * 4)) return out.DetachDib();

  const uint32_t stride = out.GetStride();
  uint8_t* bits = out.GetBits();
  const int pixelBytes = l.bits / 8;
  BandReader reader(tif, l);
  reader.SetWindow(uint32_t(std::clamp<int64_t>(rect.left, 0, l.width)), uint32_t(std::clamp<int64_t>(rect.right, 0, l.width)));
  std::vector<uint8_t> scratch(RowBytesOf(reader.width, l.bits) + 8);
  const int64_t x0 = reader.x0;
  const bool direct = reader.Direct();
  // The column map as positions in a converted window row: byte offsets for whole-byte
  // pixels, pixel indices below 8 bits, -1 outside the window.
  std::vector<int64_t> colAt(static_cast<size_t>(W));
  for (int c = 0; c < W; ++c) {
    const int64_t sx = col[size_t(c)] - x0;
    colAt[size_t(c)] = sx < 0 || sx >= int64_t(reader.width) ? -1 : l.bits >= 8 ? sx * (l.bits / 8) : sx;
  }
  for (uint64_t first = 0; first < uint64_t(bottom); first += l.bandRows) {
    const uint64_t last = std::min<uint64_t>(first + l.bandRows, l.height);
    if (last <= uint64_t(top)) continue;
    bool mapped = false;
    for (uint64_t k = std::max<uint64_t>(first, top); k < last && k < uint64_t(bottom) && !mapped; ++k)
      mapped = rowOut[size_t(k - top)] >= 0;
    if (!mapped) continue;
    reader.Load(uint32_t(first));
    for (uint64_t k = std::max<uint64_t>(first, top); k < last && k < uint64_t(bottom); ++k) {
      const int o = rowOut[size_t(k - top)];
      if (o < 0) continue;
      uint8_t* dst = bits + uint64_t(H - 1 - o) * stride;
      if (direct) {
        const uint8_t* src = reader.Raw(uint32_t(k - first));
        if (l.spp == 1) {
          for (int c = 0; c < W; ++c)
            if (const int64_t at = colAt[size_t(c)]; at >= 0)
              std::memcpy(dst + int64_t(c) * pixelBytes, src + at, size_t(pixelBytes));
        } else {
          // Red-green-blue(-alpha) to blue-green-red(-alpha).
          for (int c = 0; c < W; ++c)
            if (const int64_t at = colAt[size_t(c)]; at >= 0) {
              uint8_t* dp = dst + int64_t(c) * pixelBytes;
              dp[0] = src[at + 2], dp[1] = src[at + 1], dp[2] = src[at];
              if (pixelBytes == 4) dp[3] = src[at + 3];
            }
        }
        continue;
      }
      reader.Convert(uint32_t(k - first), scratch.data());
      if (l.bits >= 8) {
        // Whole pixels through the column map (offsets into the window, -1 outside it).
        if (pixelBytes == 3) {
          for (int c = 0; c < W; ++c)
            if (const int64_t at = colAt[size_t(c)]; at >= 0) {
              const uint8_t* sp = &scratch[size_t(at)];
              uint8_t* dp = dst + 3 * int64_t(c);
              dp[0] = sp[0], dp[1] = sp[1], dp[2] = sp[2];
            }
        } else {
          for (int c = 0; c < W; ++c)
            if (const int64_t at = colAt[size_t(c)]; at >= 0)
              std::memcpy(dst + int64_t(c) * pixelBytes, &scratch[size_t(at)], size_t(pixelBytes));
        }
        continue;
      }
      for (int c = 0; c < W; ++c) {
        const int64_t sx = colAt[size_t(c)];
        if (sx < 0) continue;
        if (l.bits == 1) {
          const int v = (scratch[size_t(sx >> 3)] >> (7 - (sx & 7))) & 1;
          if (v) dst[c >> 3] |= uint8_t(0x80 >> (c & 7));
          else dst[c >> 3] &= uint8_t(~(0x80 >> (c & 7)));
        } else {
          const int v = (scratch[size_t(sx >> 1)] >> ((sx & 1) ? 0 : 4)) & 15;
          uint8_t& b = dst[c >> 1];
          b = (c & 1) ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | (v << 4));
        }
      }
    }
  }
  return out.DetachDib();
}

// ---------------------------------------------------------------------------------------
// Writing pages.

int VltWTiff::Create(const KwString& path, int flags) {
  if (m_tif) return 0;
  m_bigTiff = (flags & 4) ? 1 : 0;
  TiffInstallMessageHandlers();
  m_tif = TiffOpenGeo(path, m_bigTiff ? "w8" : "w");
  if (!m_tif) return 0;
  m_path = path;
  return 1;
}

int VltWTiff::Close() {
  if (m_large) return CloseLarge() ? 1 : 0;
  if (!m_tif) return 0;
  TIFFFlush(m_tif);
  CloseHandle();
  return 1;
}

namespace {

// Makes a two-colour image's table black then white when it is just those two colours in
// the other order, so that the common case is written as white-is-zero.
void NormalizeMonoPalette(VltImage* image) {
  if (image->GetBitCount() != 1 || image->GetColorsUsed() == 1) return;
  auto* pal = reinterpret_cast<RGBQUAD*>(const_cast<uint8_t*>(image->GetPalette()));
  if (!pal) return;
  const auto isBlack = [](const RGBQUAD& c) { return c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0; };
  const auto isWhite = [](const RGBQUAD& c) { return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255; };
  if (isBlack(pal[0]) && isWhite(pal[1])) {
    // Black-is-zero reads back as it is; white first is what the writer prefers.
    std::swap(pal[0], pal[1]);
    uint8_t* bits = image->GetBits();
    const uint64_t n = uint64_t(image->GetStride()) * uint64_t(image->GetHeight());
    for (uint64_t i = 0; i < n; ++i) bits[i] = uint8_t(~bits[i]);
  }
}

}  // namespace

int VltWTiff::WritePage(VltImage* image, int page, int pageCount, int options) {
  if (!m_tif || !image || !image->HasDib()) return 0;
  TIFF* tif = m_tif;
  const int b = image->GetBitCount();
  const uint32_t w = uint32_t(image->GetWidth()), h = uint32_t(image->GetHeight());
  int s = b == 24 ? 3 : b == 32 ? 4 : 1;
  int bps = b / s;
  if (m_sampleFormat != 0) {
    if (b < 25) m_sampleFormat = 0;
    else s = 1, bps = b;
  }
  // Colour pages of 16 bits per sample are written as three or four 16-bit samples.
  const bool wide = (b == 48 || b == 64) && m_sampleFormat == 0;
  if (wide) s = b / 16, bps = 16;

  NormalizeMonoPalette(image);
  const auto* pal = reinterpret_cast<const RGBQUAD*>(image->GetPalette());
  const uint32_t colours = image->GetColorsUsed();
  int photometric = 0;
  if (b == 1) {
    const auto bw = [](const RGBQUAD& c) {
      return (c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0) ||
             (c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255);
    };
    if (pal && colours == 2 && (!bw(pal[0]) || !bw(pal[1]))) photometric = PHOTOMETRIC_PALETTE;
    else if (pal && colours >= 2 && Luma(pal[0]) < Luma(pal[1])) photometric = PHOTOMETRIC_MINISBLACK;
    else photometric = PHOTOMETRIC_MINISWHITE;
  } else if (b == 4 || b == 8) {
    photometric = pal && colours > 0 ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK;
  } else if (b == 24 || wide) {
    photometric = PHOTOMETRIC_RGB;
  } else if (b == 32) {
    photometric = m_sampleFormat ? PHOTOMETRIC_MINISBLACK : image->IsCmyk() ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB;
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(s));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bps));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
  if ((b == 32 && photometric == PHOTOMETRIC_RGB && !(options & kWriteNoExtraSamples)) || (wide && b == 64)) {
    const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
  }
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
  if (m_sampleFormat) TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, m_sampleFormat);
  const int dpi = image->GetResolution();
  if (dpi > 0) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
  }
  if (page < 1) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0));
  } else {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
  }
  char text[1024];
  std::snprintf(text, sizeof text, "%s", KwWideToStdString(image->GetName(), kCpOem).c_str());
  TIFFSetField(tif, TIFFTAG_PAGENAME, text);
  if (!m_noData.empty() && m_sampleFormat) {
    // Written as UTF-8, as it is read.
    std::snprintf(text, sizeof text, "%s", KwUtf16ToUtf8(m_noData).c_str());
    TIFFSetField(tif, 42113, text);
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    std::vector<uint16_t> r(1u << bps, 0), g(1u << bps, 0), bl(1u << bps, 0);
    for (uint32_t i = 0; i < std::min<uint32_t>(colours, 1u << bps) && pal; ++i)
      r[i] = uint16_t(pal[i].rgbRed * 257), g[i] = uint16_t(pal[i].rgbGreen * 257), bl[i] = uint16_t(pal[i].rgbBlue * 257);
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), bl.data());
  }
  const int k = image->GetTiffCompress();
  int compression = COMPRESSION_NONE;
  if (k < 0) compression = b == 1 ? COMPRESSION_CCITTFAX4 : (b == 4 || b == 8 || b == 24 || b == 32) ? COMPRESSION_LZW : 1;
  else if (k == 1 || (k >= 3 && k <= 5)) compression = b == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
  else if (k == 2) compression = COMPRESSION_PACKBITS;
  else if (k == 6) compression = COMPRESSION_JPEG;
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
  uint32_t rps = TIFFDefaultStripSize(tif, 0);
  if (compression == COMPRESSION_LZW && b > 7) TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, image->GetJpegQ());
    rps = (rps + 7) / 8 * 8;
  }
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rps);
  if (!(options & kWriteNoGeoKeys)) {
    GeoTiffKeys keys;
    keys.Reset();
    keys.FromCoordInfo(image, int(w), int(h));
    keys.SetPlaneRectangular(options & kWriteUserDefinedPlane);
    keys.pageName = image->GetName();
    if (!(options & kWriteNoReadGeoRef) && m_geoInfo) keys.FromGeoTiffInfo(*m_geoInfo);
    TiffWriteGeoKeys(tif, &keys, int(w), int(h), m_software == 0 ? kTiffGeoNoSoftware : 0);
  }
  const uint32_t stride = image->GetStride();
  const uint8_t* bits = image->GetBits();
  std::vector<uint8_t> row(stride + 8);
  const bool swap = (b == 24 || b == 32) && m_sampleFormat == 0;
  for (uint32_t j = 0; j < h; ++j) {
    std::memcpy(row.data(), bits + uint64_t(h - 1 - j) * stride, stride);
    if (swap) {
      const int n = b / 8;
      for (uint32_t x = 0; x < w; ++x) std::swap(row[uint64_t(x) * n], row[uint64_t(x) * n + 2]);
    } else if (wide) {
      const int n = b / 16;
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* p = &row[uint64_t(x) * n * 2];
        std::swap(p[0], p[4]), std::swap(p[1], p[5]);
      }
    }
    if (TIFFWriteScanline(tif, row.data(), j, 0) < 0) return -1;
  }
  const KwString copyright = image->GetKey(u"CopyRight");
  if (!copyright.empty()) TIFFSetField(tif, TIFFTAG_COPYRIGHT, KwUtf16ToUtf8(copyright).c_str());
  if (page > 0) TIFFWriteDirectory(tif);
  return 1;
}
