// Header-only reading of image files: by the file's extension, as much of the file as gives
// the 40-byte bitmap header and the georeference, without decoding pixels (kinds that have
// no header reader are loaded whole). The result also says, as bits, what was learnt about
// the georeference.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "graphics/image/EpsgProjection.h"
#include "graphics/image/ExtRaster.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/VltInfoBlock.h"
#include "model/project/VltMgr.h"
#include "platform/KwBinary.h"
#include "raster/files/VltImageFileInfo.h"
#include "raster/image/GeoRefSidecar.h"
#include "raster/image/NaiBody.h"
#include "raster/image/VltImage.h"
#include "raster/pdf/VltPdfInfo.h"
#include "raster/tiff/KitTiffGeo.h"
#include "raster/tiff/VltWTiff.h"
#include "raster/widearea/VltWImage.h"

namespace {

bool ExtIs(const KwString& ext, std::initializer_list<const char16_t*> list) {
  for (const char16_t* e : list)
    if (KwAsciiEqualNoCase(ext, e)) return true;
  return false;
}

double F64At(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}
int32_t I32At(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
std::string TextAt(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Width, height and bit count from a JPEG file's frame header; false when none is found.
bool JpegHeader(const KwString& path, BITMAPINFOHEADER& header) {
  KwFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return false;
  try {
    const uint64_t length = file.GetLength();
    uint8_t b[2];
    if (!VltReadExact(file, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return false;
    uint64_t at = 2;
    while (at + 4 <= length) {
      uint8_t m[4];
      file.Seek(int64_t(at), CFile::begin);
      if (!VltReadExact(file, m, 4) || m[0] != 0xFF) return false;
      const uint8_t marker = m[1];
      if (marker == 0xFF) {
        ++at;
        continue;
      }
      const uint32_t size = uint32_t(m[2]) << 8 | m[3];
      if (size < 2) return false;
      const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        uint8_t f[6];
        if (size < 8 || !VltReadExact(file, f, 6)) return false;
        header = BITMAPINFOHEADER{};
        header.biHeight = int32_t(uint32_t(f[1]) << 8 | f[2]);
        header.biWidth = int32_t(uint32_t(f[3]) << 8 | f[4]);
        header.biBitCount = uint16_t(8 * f[5]);
        return header.biWidth > 0 && header.biHeight > 0 && f[5] > 0;
      }
      if (marker == 0xDA || marker == 0xD9) return false;
      at += 2 + size;
    }
  } catch (const CFileException&) {
  }
  return false;
}

// The paper frame of an image of w x h pixels at `dpi`.
void PaperFromResolution(CoordInfoData& d, int32_t w, int32_t h, int32_t dpi) {
  d.Type = CoordInfoData::kTypePaper;
  d.PaperSize[0] = double(w) / dpi * 25.4;
  d.PaperSize[1] = double(h) / dpi * 25.4;
  d.PaperResolution[0] = d.PaperResolution[1] = dpi / 25.4;
}

}  // namespace

int32_t ReadBmpInfoHeader(CFile& file, BITMAPINFOHEADER& out) {
  try {
    uint8_t head[14];
    if (!VltReadExact(file, head, sizeof(head)) || head[0] != 'B' || head[1] != 'M') return 0;
    uint8_t info[40];
    if (!VltReadExact(file, info, sizeof(info))) return 0;
    KwBinaryReader r(info);
    BITMAPINFOHEADER h;
    h.Read(r);
    if (h.biSize != 40 || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount == 0 ||
        h.biBitCount > 32)
      return 0;
    const uint64_t stride = ((uint64_t(h.biWidth) * h.biBitCount + 31) & ~uint64_t(31)) / 8;
    h.biSizeImage = uint32_t(std::min<uint64_t>(stride * uint64_t(std::abs(int64_t(h.biHeight))), UINT32_MAX));
    if (h.biClrUsed == 0 && h.biBitCount <= 8) h.biClrUsed = 1u << h.biBitCount;
    out = h;
    return 1;
  } catch (const CFileException&) {
    return 0;
  }
}

int32_t ExtRasterInfoToCoordData(const ExtRasterInfo& info, CoordInfoData& d) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&info);
  const int32_t width = info.width, height = info.height;
  const int32_t cellKind = I32At(p + 16);
  const double incX = F64At(p + 24), incY = F64At(p + 32), originX = F64At(p + 40), originY = F64At(p + 48);
  const std::string datum = TextAt(p + 56, 16), projection = TextAt(p + 72, 16);
  int32_t result = 1;
  if (cellKind == 2) {
    d.Type = CoordInfoData::kTypeDegrees;
    const double west = std::max(originX, -180.0), south = std::max(originY + incY * height, -90.0);
    const double east = std::min(originX + incX * width, 180.0), north = std::min(originY, 90.0);
    d.DegCorners[0] = {west, south, 0};
    d.DegCorners[2] = {east, north, 0};
  } else {
    d.Type = CoordInfoData::kTypePlane;
    const double x1 = originX + incX * width, y1 = originY + incY * height;
    d.RectCorners[0] = {std::min(originX, x1), std::min(originY, y1), 0};
    d.RectCorners[2] = {std::max(originX, x1), std::max(originY, y1), 0};
    const int32_t code = std::atoi(projection.c_str());
    int32_t zone = 0;
    if (code >= 30161 && code <= 30179) zone = code - 30160;
    else if (code >= 2443 && code <= 2461) zone = code - 2442;
    if (zone >= 1 && zone <= 19) {
      d.RectKei = zone;
      result = 3;
    }
  }
  std::string upper = datum;
  for (char& c : upper) c = char(KwAsciiUpper(char16_t(c)));
  if (!datum.empty() && upper != "RAW") {
    EpsgProjection epsg;
    if (epsg.FromTextA(datum) != EpsgProjection::kSupported) {
      epsg.Clear();
      epsg.FromTextA(projection);
    }
    if (epsg.Valid == EpsgProjection::kSupported) {
      epsg.ToCoordBlock(d);
      result |= 6;
    } else if (upper == "JGD2011") {
      d.JGD = CoordInfoData::kDatumJgd2011;
      result |= 4;
    } else if (upper == "WGS84" || upper == "JGD2000") {
      d.JGD = CoordInfoData::kDatumJgd2000;
      result |= 4;
    }
  }
  return result;
}

int32_t ExtRaster2RectToCoordData(const double rect[4], CoordInfoData& d) {
  const double x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
  if (x0 >= -180 && x1 <= 180 && y0 > -90 && y1 < 90) {
    d.Type = CoordInfoData::kTypeDegrees;
    d.DegCorners[0] = {x0, y0, 0};
    d.DegCorners[2] = {x1, y1, 0};
  } else {
    d.Type = CoordInfoData::kTypePlane;
    d.RectCorners[0] = {x0, y0, 0};
    d.RectCorners[2] = {x1, y1, 0};
  }
  return 1;
}

int32_t VltImage::ReadNaiHeaderInfo(VltImage& image, CFile& file, BITMAPINFOHEADER* out) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    BITMAPINFOHEADER older;
    auto olderForms = [&] {
      file.Seek(start, CFile::begin);
      const int32_t r = ReadV6HeaderInfo(image, file, older);
      if (r && out) *out = older;
      return r;
    };
    VltInfoBlock block;
    if (!block.Read(&file) || block.GetKind() != VltInfoBlock::kKindImage) return olderForms();
    if (block.GetFormat() < VltInfoBlock::kMinCurrentFormat) return olderForms();
    NaiHeader header;
    header.Init();
    uint8_t* h = header.bytes.data();
    if (!VltReadExact(file, h, NaiHeader::kSize) || uint32_t(I32At(h)) != uint32_t(NaiHeader::kSize)) return 0;
    KwBinaryReader hr(std::span<const uint8_t>(h + 4, 40));
    image.m_infoHeader.Read(hr);
    image.m_transparentColor = uint32_t(I32At(h + 60));
    image.m_transparent = I32At(h + 64);
    image.m_resolution = I32At(h + 68);
    image.m_tiffCompress = I32At(h + 72);
    image.m_compress = I32At(h + 76);
    image.m_jpegMode = I32At(h + 80);
    image.m_jpegQ = I32At(h + 84);
    image.m_headerFlag = h[88];
    image.m_cmyk = h[89];
    image.m_bigTiff = h[90];
    CoordInfoData descriptor = image.Data();
    descriptor.FromBytes(std::span<const uint8_t>(h + 92, CoordInfoData::kSize));
    image.Data() = descriptor;
    image.m_rotation = F64At(h + 784);
    image.m_compressRatio = I32At(h + 792);
    image.m_sampleFormat = I32At(h + 796);
    if (out) *out = image.m_infoHeader;
    KwString name;
    ReadSectionString(file, header.Entry(NaiHeader::kEntryName), name, start, 0);
    image.SetName(name.c_str());
    image.Recalc();
    return 1;
  } catch (const CFileException&) {
    return 0;
  }
}

int32_t VltImage::ReadFileInfo(const KwString& path, BITMAPINFOHEADER* header) {
  uint32_t flags = 0;
  return ReadFileInfoEx(path, header, &flags);
}

int32_t VltImage::ReadFileInfoEx(const KwString& path, BITMAPINFOHEADER* headerOut, uint32_t* flagsOut) {
  KwString ext;
  KwSplitPathW(path, nullptr, nullptr, nullptr, &ext);
  uint32_t internal = 0;
  bool sidecars = false;
  int32_t result = 0;
  if (ExtIs(ext, {u".nai"})) {
    KwFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return 0;
    BITMAPINFOHEADER h;
    result = ReadNaiHeaderInfo(*this, file, &h);
    if (result) internal = 0xFF;
  } else if (ExtIs(ext, {u".bmp"})) {
    KwFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return 0;
    result = ReadBmpInfoHeader(file, m_infoHeader);
    sidecars = true;
  } else if (ExtIs(ext, {u".ecw", u".jp2"})) {
    ExtRasterInfo info;
    if (ExtRasterGetInfo(path, &info, &m_infoHeader) > 0) {
      CoordInfoData d = Data();
      const int32_t bits = ExtRasterInfoToCoordData(info, d);
      SetCoordParam(d);
      SetCompressRatio(I32At(reinterpret_cast<const uint8_t*>(&info) + 12));
      sidecars = true;
      if (bits & 1) internal |= 1;
      if (bits & 4) internal |= 2;
      if (bits & 2) internal |= 4;
      result = 1;
    }
  } else if (ExtIs(ext, {u".sid"})) {
    ExtRaster2Geo geo{};
    if (ExtRaster2ReadInfo(path, &m_infoHeader, &geo) > 0) {
      CoordInfoData d = Data();
      ExtRaster2RectToCoordData(geo.data(), d);
      SetCoordParam(d);
      sidecars = true;
      internal |= 7;
      result = 1;
    }
  } else if (ExtIs(ext, {u".pdf"})) {
    _FPOINT corners[4];
    int32_t system = 0;
    if (!PdfReadGeoreferenceFile(path, corners, system)) return 0;
    SetJGD(1);
    SetCoordType(CoordInfoData::kTypeDegrees);
    SetCorners(corners);
    if (system > 0) {
      ConvertToRect(system);
      Recalc();
    }
    internal |= 7;
    result = 1;
  } else if (ExtIs(ext, {u".wnai"})) {
    VltWImage tiled;
    tiled.SetOwner(GetOwner());
    if (!tiled.Open(path)) return 0;
    BITMAPINFOHEADER h;
    h.biWidth = tiled.GetWidth();
    h.biHeight = tiled.GetHeight();
    h.biBitCount = uint16_t(tiled.GetBitCount());
    h.biClrUsed = uint32_t(tiled.GetColorsUsed());
    m_infoHeader = h;
    CoordInfoData d;
    tiled.GetData(d);
    SetCoordParam(d);
    SetCmyk(tiled.IsCmyk());
    internal = 7;
    result = 1;
  } else if (ExtIs(ext, {u".jpg", u".jpeg"})) {
    BITMAPINFOHEADER h;
    if (!JpegHeader(path, h)) return 0;
    m_infoHeader = h;
    sidecars = true;
    result = 1;
  } else if (ExtIs(ext, {u".tif", u".tiff"})) {
    GeoTiffInfo georef;
    CoordInfo descriptor;
    int32_t width = 0, height = 0;
    bool loadedWhole = false;
    if (UseLibTiffSetting() != 0) {
      VltWTiff tiff;
      if (tiff.Open(path) <= 0) return 0;
      tiff.GetInfoHeader(m_infoHeader);
      m_resolution = tiff.GetResolution();
      m_tiffCompress = tiff.GetCompression();
      if (tiff.GetResolution() > 0) internal |= 0x10;
      if (const GeoTiffInfo* g = tiff.GetGeoTiffInfo()) georef = *g;
      descriptor.SetCoordParam(tiff.Data());
      tiff.Close();
    } else {
      int32_t xres = 0, cmyk = 0;
      if (KitTiffInfoGeo(path, &m_infoHeader, &xres, -1, &georef, &cmyk) != 0) {
        if (!LoadFile(path, nullptr, nullptr)) return 0;
        m_infoHeader = DibHeader(m_dib);
        loadedWhole = true;
        sidecars = true;
      } else {
        if (xres > 0) {
          SetResolution(xres);
          internal |= 0x10;
        }
        if (!georef.pageName.empty()) SetName(georef.pageName.c_str());
        if (cmyk & 0x200) SetCmyk(1);
      }
    }
    result = 1;
    if (!loadedWhole) {
      width = m_infoHeader.biWidth;
      height = m_infoHeader.biHeight;
      const int bits = georef.ToCoordInfo(descriptor, width, height);
      if (bits) {
        SetCoordParam(descriptor.Data());
        if (!descriptor.Data().FreeCorners) SetRotation(georef.GetRotation());
        SetGeoRefKind(georef.projectedCsType == 32767 || georef.geographicType == 32767 ? 1 : 0);
        internal |= 1 | (uint32_t(bits) & (2 | 4 | 8));
        sidecars = false;
        if (!georef.citation.empty()) SetKey(u"GTCitationGeoKey", georef.citation.c_str());
      } else {
        SetCoordType(CoordInfoData::kTypePaper);
        if (m_resolution > 0) PaperFromResolution(Data(), width, height, m_resolution);
        sidecars = true;
      }
    }
  } else {
    if (!LoadFile(path, nullptr, nullptr) || m_dib.empty()) return 0;
    m_infoHeader = DibHeader(m_dib);
    sidecars = true;
    result = 1;
  }
  if (result == 0) return 0;
  if (sidecars) {
    // The sidecar readers take the image's size from its DIB: a header-only one stands in.
    const bool standIn = m_dib.empty();
    if (standIn) {
      KwBinaryWriter w;
      m_infoHeader.Write(w);
      SwapDibPointer(w.TakeBuffer());
    }
    KwString rasterName;
    if (ReadWorldFile(path, this, 0) || ApplyTabFile(path, rasterName, this)) internal |= 1;
    if (standIn) SwapDibPointer({});
  }
  if (!(internal & 7) && CoordFromFileName(path, this)) internal |= 5;
  if (!(internal & 7) && m_resolution > 0 && (internal & 0x10) && Data().Type == CoordInfoData::kTypePaper)
    PaperFromResolution(Data(), m_infoHeader.biWidth, std::abs(m_infoHeader.biHeight), m_resolution);
  if (headerOut) *headerOut = m_infoHeader;
  if (flagsOut) {
    if (internal & 1) *flagsOut |= 0x1000;
    if (internal & 2) *flagsOut |= 0x2000;
    if (internal & 4) *flagsOut |= 0x4000;
    if (internal & 8) *flagsOut |= 0x8000;
  }
  return result;
}
