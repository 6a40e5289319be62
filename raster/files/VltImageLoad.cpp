// Image files into a VltImage, the reader chosen by the file's extension, with the
// georeference the file, its sidecar files or its name give.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "graphics/image/ExtRaster.h"
#include "graphics/image/KwWIC.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/PrjInfo.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "raster/files/JpegInfo.h"
#include "raster/files/JpegInfoEx.h"
#include "raster/files/VltImageFiles.h"
#include "raster/image/GeoRefSidecar.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitCodecs.h"
#include "raster/kit/KitFiles.h"
#include "raster/pdf/PdfImport.h"
#include "raster/pdf/VltPdfInfo.h"
#include "raster/tiff/KitTiffGeo.h"
#include "raster/tiff/VltWTiff.h"

namespace {

constexpr const char16_t* kEnv = u"SystemEnvMgr";
// The local flag word: bits 0-3 become 0x1000-0x8000 of the error word, bit 4 says the
// file gave a resolution.
enum : uint32_t { kFramed = 1, kDatum = 2, kSystem = 4, kScale = 8, kResolution = 16 };

bool ExtIs(const KwString& ext, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (KwAsciiEqualNoCase(ext, n)) return true;
  return false;
}

// The descriptor of a picture without map position: paper at `dpi`.
void SetPaper(VltImage& image, int32_t dpi) {
  if (dpi <= 0) return;
  image.SetCoordType(CoordInfoData::kTypePaper);
  CoordInfoData& d = image.Data();
  d.PaperSize[0] = image.GetWidth() / double(dpi) * 25.4;
  d.PaperSize[1] = image.GetHeight() / double(dpi) * 25.4;
  d.PaperResolution[0] = d.PaperResolution[1] = dpi / 25.4;
}

// Plane corners turned into longitude and latitude through a projector with a datum shift.
template <class Projector>
void CornersToDegrees(VltImage& image, const Projector& projector) {
  CoordInfoData& d = image.Data();
  const int mode = KwGetProfileInt(kEnv, u"TMtoDegMode", 1);
  for (int i = 0; i < 4; ++i) {
    _FPOINT out;
    if (projector.ProjToLonLat(d.RectCorners[i], out, mode)) d.DegCorners[i] = {out.x, out.y, 0};
  }
  d.FreeCorners = 1;
  image.SetCoordType(CoordInfoData::kTypeDegrees);
}

PackedDib WicLoad(const KwString& path, int32_t& cmyk, int32_t* status = nullptr) {
  KwWIC wic;
  PackedDib dib = wic.LoadFile(path, status);
  cmyk = wic.m_cmyk;
  return dib;
}

// JPEG pictures inside a multi-picture file: every start of image followed by an APP1
// marker, the widest ones kept, then the first and the last side by side.
PackedDib ReadMpo(const KwString& path, KwProgress* progress) {
  std::vector<uint8_t> bytes;
  if (KitReadFileBytes(path, bytes) != kKitOk) return {};
  std::vector<PackedDib> pictures;
  static constexpr uint8_t kMark[4] = {0xFF, 0xD8, 0xFF, 0xE1};
  for (size_t pos = 0; pos + 4 <= bytes.size();) {
    const auto hit = std::search(bytes.begin() + long(pos), bytes.end(), kMark, kMark + 4);
    if (hit == bytes.end()) break;
    const size_t at = size_t(hit - bytes.begin());
    PackedDib dib;
    if (KitJpegDecode(std::span(bytes).subspan(at), progress, dib) == kKitOk) pictures.push_back(std::move(dib));
    pos = at + 256;
  }
  int32_t widest = 0;
  for (const PackedDib& p : pictures) widest = std::max(widest, DibHeader(p).biWidth);
  std::erase_if(pictures, [widest](const PackedDib& p) { return DibHeader(p).biWidth < widest; });
  if (pictures.empty()) return {};
  if (pictures.size() == 1) return std::move(pictures.front());
  VltImage first, last;
  first.SetDib(std::move(pictures.front()));
  last.SetDib(std::move(pictures.back()));
  auto joined = JoinImages(&first, &last, 2, 0);
  return joined ? joined->DetachDib() : PackedDib{};
}

}  // namespace

bool VltImage::LoadFile(const KwString& path, int32_t* error, KwProgress* progress) {
  uint32_t word = 0;
  const bool ok = LoadFileEx(path, &word, 0, progress);
  if (error) *error = int32_t(word);
  return ok;
}

bool VltImage::LoadFileEx(const KwString& path, uint32_t* errorOut, int32_t options, KwProgress* progress) {
  uint32_t dummy = 0;
  uint32_t& error = errorOut ? *errorOut : dummy;
  error = 0;
  KwString drive, folder, title, ext;
  KwSplitPathW(path, &drive, &folder, &title, &ext);
  KwString futureName = title;

  if (ExtIs(ext, {u".nai", u".pei"}) || ExtIs(ext, {u".naiex"})) {
    int32_t code = 0;
    const bool ok = ExtIs(ext, {u".naiex"}) ? ReadXmlFilePath(path, &code, progress, nullptr)
                                            : VltBase::LoadFile(path, &code, progress);
    error = ok ? 0xF000u : uint32_t(code);
    return ok;
  }
  {
    CFile probe;
    if (!probe.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
      error = kLoadErrOpen;
      KwSetLastError(kLoadErrOpen, u"画像ファイルを開けません: " + path);
      return false;
    }
  }
  if (ext.empty()) {
    error = kLoadErrUnknownFormat;
    return false;
  }

  PackedDib n;
  uint32_t f = 0;
  bool sidecars = false;
  int32_t kitAnswer = 0;   // the kit's answer for those
  KitImage kit;
  int32_t cmyk = 0;
  bool pdfPage = false;  // a rendered PDF page keeps no path of its own
  int32_t pdfDpi = 0;

  if (ExtIs(ext, {u".bmp", u".dib"})) {
    CFile file;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyNone)) n = DibReadBmpFile(file, nullptr, progress);
    if (n.empty()) {
      std::vector<uint8_t> bytes;
      int32_t r = KitReadFileBytes(path, bytes);
      if (r == kKitOk) r = KitReadBmp(bytes, kit);
      if (r == kKitOk) {
        n = KitImageReduceSamples(kit, kKitReduceKeep, progress);
      } else {
        error = r == kKitErrUnknown ? uint32_t(kLoadErrUnknownFormat) : uint32_t(KitErrorToCode(r));
        return false;
      }
    }
    const int32_t ppm = DibHeader(n).biXPelsPerMeter;
    if (ppm > 0) {
      SetResolution(int32_t(std::lround(ppm / 1000.0 * 25.4)));
      f |= kResolution;
    }
    sidecars = true;
  } else if (ExtIs(ext, {u".ecw", u".jp2", u".j2k", u".sid"})) {
    int32_t status = 0;
    ExtRaster2Geo geo{};
    n = ExtIs(ext, {u".ecw"}) ? ExtRasterReadImage(path, nullptr, &status, progress)
                              : ExtRaster2ReadImage(path, &geo, &status, progress);
    if (n.empty()) return false;  // the bridge has said why in the last error
    sidecars = true;
  } else if (ExtIs(ext, {u".hdp", u".heic"})) {
    n = WicLoad(path, cmyk);
    if (n.empty()) return false;
    SetCompress(kCompressJpegXr);
    SetCmyk(cmyk);
    sidecars = true;
  } else if (ExtIs(ext, {u".pdf"})) {
    auto page = ImportPdfAsImage(path, 0, 0);
    if (!page) {
      KwSetLastError(kLoadErrUnknownFormat, IsGhostscriptAvailable()
                                                ? u"PDF を画像に変換できません: " + path
                                                : u"Ghostscript が見つからないため PDF を読み込めません: " + path);
      return false;
    }
    n = page->DetachDib();
    if (!page->IsPaper()) {
      SetCoordParam(page->Data());
      f |= kFramed | kDatum | kSystem;
    } else {
      sidecars = true;
    }
    SetCompress(kCompressZlib);
    pdfDpi = int32_t(std::lround(DibHeader(n).biXPelsPerMeter / 1000.0 * 25.4));
    SetResolution(pdfDpi);
    if (page->IsPaper()) f |= kResolution;
    VltPdfInfo info;
    PdfReadMetadata(info, path, kPdfReadInfo | kPdfReadXmp);
    const std::pair<const char16_t*, KwString> keys[] = {
        {u"Author", info.author},         {u"Creator", info.GetCreator()}, {u"Producer", info.GetProducer()},
        {u"Company", info.GetCompany()}, {u"Title", info.GetTitle()},     {u"CopyRight", info.GetRights()}};
    for (const auto& [key, value] : keys)
      if (!value.empty()) SetKey(key, value.c_str());
    if (!info.GetTitle().empty()) futureName = info.GetTitle();
    pdfPage = true;
  } else if (ExtIs(ext, {u".mpo"})) {
    n = ReadMpo(path, progress);
    if (n.empty()) return false;
    SetCompress(kCompressJpeg);
  } else if (ExtIs(ext, {u".tif", u".tiff"})) {
    GeoTiffInfo georef;
    SetResolution(72);
    int32_t r = -1;
    if (UseLibTiffSetting() == 0) {
      int32_t compression = 0, xres = 0;
      r = KitLoadTifGeo(path, &kit, progress, &compression, &xres, -1, &georef);
      if (r == kKitOk) {
        n = KitImageReduceSamples(kit, kKitReduceKeep, progress);
        SetCmyk((compression & 0x200) ? 1 : 0);
        SetTiffCompress(compression & ~0x200);
        if (xres > 0) SetResolution(xres), f |= kResolution;
        if (!georef.pageName.empty()) futureName = georef.pageName;
      }
    }
    bool viaLibTiff = false;
    if (n.empty()) {
      TiffMessageLogClear();
      const int ok = ReadTiffFile(path, this, &georef, 0, progress);
      SetModified(false);
      if (progress && !TiffMessageLog().empty()) progress->PrintF(u"%s %s", path, TiffMessageLog());
      if (!ok || !HasDib()) {
        // A TIFF libtiff refuses may still be one the other decoders read.
        n = WicLoad(path, cmyk);
        if (n.empty()) {
          error = kLoadErrUnknownFormat;
          return false;
        }
        SetCmyk(cmyk);
        SetCompress(kCompressJpeg);
      } else {
        if (!georef.pageName.empty()) futureName = georef.pageName;
        n = DetachDib();
        viaLibTiff = true;
      }
    }
    CoordInfo descriptor;
    const int flags = georef.ToCoordInfo(descriptor, DibHeader(n).biWidth, DibHeader(n).biHeight);
    if (flags) {
      if (!viaLibTiff) {
        Copy(descriptor);
      } else {
        CoordInfoData& d = Data();
        const CoordInfoData& s = descriptor.Data();
        if (flags & GeoTiffInfo::kFrameKnown) {
          std::copy_n(s.RectCorners, 4, d.RectCorners);
          std::copy_n(s.DegCorners, 4, d.DegCorners);
        }
        if (flags & GeoTiffInfo::kCoordTypeSet) d.Type = s.Type;
        if (flags & GeoTiffInfo::kDatumKnown) d.JGD = s.JGD;
        if (flags & GeoTiffInfo::kSystemIdentified) d.RectKei = s.RectKei, d.UtmZone = s.UtmZone;
        if (flags & GeoTiffInfo::kScaleKnown) SetScaleDenominator(descriptor.GetScaleDenominator());
      }
      if (!descriptor.Data().FreeCorners) SetRotation(georef.GetRotation());
      f |= kFramed;
      if (flags & GeoTiffInfo::kDatumKnown) f |= kDatum;
      if (flags & GeoTiffInfo::kSystemIdentified) f |= kSystem;
      if (flags & GeoTiffInfo::kScaleKnown) f |= kScale;
      if (!georef.citation.empty()) SetKey(u"GTCitationGeoKey", georef.citation.c_str());
      if (viaLibTiff && Data().Type == CoordInfoData::kTypePlane && georef.GetProjectorKind() == 2) {
        SetDib(PackedDib(n));  // the corners need the picture's size
        CornersToDegrees(*this, georef);
        n = DetachDib();
        Data().JGD = CoordInfoData::kDatumJgd2000;
      }
    } else {
      const int32_t dpi = GetResolution();
      SetCoordType(CoordInfoData::kTypePaper);
      if (dpi > 0) {
        SetDib(PackedDib(n));
        SetPaper(*this, dpi);
        n = DetachDib();
      }
      sidecars = true;
    }
    if (viaLibTiff) {
      JpegInfo exif;
      ExifGpsRecord record;
      if (exif.ReadFile(path) && exif.GetRecord(record)) SetExifKeys(*this, record);
    }
  } else {
    // The kit's readers; anything else counts as a format the kit does not know.
    std::vector<uint8_t> bytes;
    kitAnswer = KitReadFileBytes(path, bytes);
    const bool jpeg = ExtIs(ext, {u".jpg", u".jpeg", u".jps"});
    if (kitAnswer == kKitOk) {
      if (ExtIs(ext, {u".gif"})) {
        uint32_t key = 0;
        kitAnswer = KitReadGif(bytes, kit, key);
        if (kitAnswer == kKitOk) {
          if (key < 0x1000000) SetTransparentColor(key);
          else SetTransparent(0);
        }
      } else if (ExtIs(ext, {u".pcx"})) {
        int32_t dpi = 0;
        kitAnswer = KitReadPcx(bytes, kit, dpi);
        if (kitAnswer == kKitOk && dpi > 0) {
          SetResolution(dpi);
          f |= kResolution;
        }
      } else if (ExtIs(ext, {u".tga"})) {
        kitAnswer = KitReadTga(bytes, kit);
      } else if (ExtIs(ext, {u".png", u".pns"})) {
        uint32_t word = 0;
        KitPngResolution res;
        kitAnswer = KitReadPng(bytes, kit, word, res);
        if (kitAnswer == kKitOk) {
          const BITMAPINFOHEADER h = DibHeader(kit.dib);
          if (word & 0x80000000u) {
            if (h.biBitCount > 8) {
              SetTransparentColor((word & 0xFF) << 16 | (word & 0xFF00) | (word >> 16 & 0xFF));
            } else if ((word & 0xFFFFFF) < h.biClrUsed) {
              auto view = ViewDib(&kit.dib);
              if (view) SetTransparentColor(view->PaletteColor(word & 0xFFFFFF));
            }
          }
          if (res.x > 0) {
            const bool perInch = res.unit == 0;
            SetResolution(perInch ? int32_t(res.x) : int32_t(res.x * 25.4 / 1000));
            const int32_t px = perInch ? int32_t(std::lround(res.x * 1000 / 25.4)) : int32_t(res.x);
            const int32_t py = perInch ? int32_t(std::lround(res.y * 1000 / 25.4)) : int32_t(res.y);
            for (int b = 0; b < 4; ++b) {
              kit.dib[size_t(24 + b)] = uint8_t(uint32_t(px) >> (8 * b));
              kit.dib[size_t(28 + b)] = uint8_t(uint32_t(py) >> (8 * b));
            }
          }
          SetCompress(kCompressLz77);
        }
      } else if (jpeg) {
        int32_t mode = 0, dpi = 0;
        if (KwGetProfileInt(kEnv, u"JpegByWIC", 0) != 0) {
          kit.dib = WicLoad(path, cmyk);
          kitAnswer = kit.dib.empty() ? kKitErrBadData : kKitOk;
        } else {
          kitAnswer = KitReadJpeg(bytes, kit, progress, mode, dpi);
          if (kitAnswer == kKitOk) {
            SetJpegMode(mode);
            if (dpi > 0) SetResolution(dpi), f |= kResolution;
          }
        }
        if (kitAnswer == kKitOk) SetCompress(kCompressJpeg);
      } else {
        kitAnswer = kKitErrUnknown;
      }
    }
    if (kitAnswer == kKitOk) {
      n = KitImageReduceSamples(kit, kKitReduceKeep, progress);
      if (jpeg) {
        // The photo's own orientation and tags.
        JpegInfo info;
        info.ParseGdiplus(bytes);
        if (!(options & kLoadNoExif)) {
          ExifGpsRecord record;
          info.GetRecord(record);
          static constexpr int kTurns[9][2] = {{-1, -1}, {-1, -1}, {4, -1}, {2, -1}, {3, -1},
                                               {0, 4},   {0, -1},  {1, 4},  {1, -1}};
          if (record.orientation >= 2 && record.orientation <= 8) {
            VltImage turned;
            turned.SetDib(PackedDib(n));
            bool ok = true;
            for (int t : kTurns[record.orientation]) {
              if (t < 0 || !ok) continue;
              auto r = turned.Rotate(t, nullptr, progress);
              if (r) turned.SetDib(r->DetachDib());
              else ok = false;
            }
            if (ok) n = turned.DetachDib();
          }
          SetExifKeys(*this, record);
          if (const KwString c = info.GetCopyright(); !c.empty()) SetKey(u"CopyRight", c.c_str());
        }
      }
    } else if (ExtIs(ext, {u".wnai"})) {
      return false;
    } else {
      n = WicLoad(path, cmyk);
      if (n.empty()) {
        if (kitAnswer == kKitErrUnknown) error = kLoadErrUnknownFormat;
        return false;
      }
      SetCmyk(cmyk);
      if (jpeg) {
        SetCompress(kCompressJpeg);
        ExifGpsRecord record;
        if (ReadJpegExifInfo(path, record, 1) > 0) SetExifKeys(*this, record);
      }
    }
    sidecars = jpeg || ExtIs(ext, {u".png", u".pns"}) || kitAnswer != kKitOk;
    if (jpeg && KwGetProfileInt(kEnv, u"JpegInfoEx", 0) > 0) {
      JpegInfoEx tags(&path);
      tags.SetKeys(*this);
    }
  }

  // ---- the tail: pixels, sidecar files, name ----
  if (n.empty()) return false;
  SetSourceFile(path.c_str());
  SetPathName(path);
  const int32_t resolution = GetResolution();
  SetDib(std::move(n));
  if (f & kResolution) SetResolution(resolution);
  if (f & kResolution) SetPaper(*this, resolution);  // sidecar files replace it
  if (sidecars) {
    KwString rasterName;
    if (ReadWorldFile(path, this, 0) || ApplyTabFile(path, rasterName, this)) f |= kFramed;
    PrjInfo prj;
    const int answer = prj.Read(drive + folder + title + u".prj", this);
    if (answer > 0) f |= kSystem;
    if (answer == 2) f |= kDatum;
    if (prj.GetProjectorKind() == 2 && Data().Type == CoordInfoData::kTypePlane) CornersToDegrees(*this, prj);
  }
  if (!(f & (kFramed | kDatum | kSystem)) && CoordFromFileName(path, this)) f |= kFramed | kSystem;
  if (!(f & (kFramed | kDatum | kSystem)) && GetResolution() > 0 && (f & kResolution) && IsPaper())
    SetPaper(*this, GetResolution());
  SetName(futureName.c_str());
  if (pdfPage) SetPathName(u""), SetResolution(pdfDpi);
  Normalize(1, 0);
  Recalc();
  error |= (f & 0xF) << 12;
  return HasDib();
}

// ---- BMP ------------------------------------------------------------------------------------

PackedDib DibReadBmpFile(CFile& file, int32_t* errorOut, KwProgress* progress) {
  int32_t dummy = 0;
  int32_t& error = errorOut ? *errorOut : dummy;
  error = 0;
  const uint64_t start = file.GetPosition();
  uint8_t fh[14];
  if (file.Read(fh, 14) < 14) return error = kImageErrShortFile, PackedDib{};
  if (fh[0] != 'B' || fh[1] != 'M') return error = kImageErrFormat, PackedDib{};
  const uint32_t offBits = uint32_t(fh[10]) | uint32_t(fh[11]) << 8 | uint32_t(fh[12]) << 16 | uint32_t(fh[13]) << 24;
  const uint64_t headerAt = file.GetPosition();
  uint8_t raw[124];
  if (file.Read(raw, 40) < 40) return error = kImageErrShortFile, PackedDib{};
  auto u32 = [&](int at) { return uint32_t(raw[at]) | uint32_t(raw[at + 1]) << 8 | uint32_t(raw[at + 2]) << 16 | uint32_t(raw[at + 3]) << 24; };
  auto u16 = [&](int at) { return uint16_t(raw[at] | raw[at + 1] << 8); };
  const uint32_t size = u32(0);
  if (size == 124) {
    file.Seek(int64_t(headerAt), CFile::begin);
    if (file.Read(raw, 124) < 124) return error = kImageErrShortFile, PackedDib{};
  } else if (size != 40) {
    return error = kImageErrFormat, PackedDib{};
  }
  BITMAPINFOHEADER h;
  h.biWidth = int32_t(u32(4));
  h.biHeight = int32_t(u32(8));
  h.biPlanes = u16(12);
  h.biBitCount = u16(14);
  h.biCompression = u32(16);
  h.biXPelsPerMeter = int32_t(u32(24));
  h.biYPelsPerMeter = int32_t(u32(28));
  h.biClrUsed = u32(32);
  if (h.biCompression != 0) return error = kImageErrFormat, PackedDib{};
  h.biCompression = 0;
  if (h.biHeight < 0) return error = kImageErrNoMemory, PackedDib{};
  static constexpr uint16_t kDepths[] = {1, 2, 4, 8, 16, 24, 32};
  if (h.biWidth <= 0 || h.biHeight == 0 || std::find(std::begin(kDepths), std::end(kDepths), h.biBitCount) == std::end(kDepths))
    return error = kImageErrFormat, PackedDib{};
  const uint64_t stride = ((uint64_t(h.biWidth) * h.biBitCount + 31) >> 5) * 4;
  const uint64_t pixelBytes = uint64_t(h.biHeight) * stride;
  if (h.biBitCount <= 8 && h.biClrUsed == 0) h.biClrUsed = 1u << h.biBitCount;
  if (h.biClrUsed > 256 || (h.biBitCount > 8 && h.biClrUsed > 256)) return error = kImageErrFormat, PackedDib{};
  // Nothing is allocated for more than the file holds.
  if (pixelBytes > file.GetLength() || uint64_t(h.biWidth) * uint64_t(h.biHeight) > KwImagePixelLimit())
    return error = kImageErrShortFile, PackedDib{};
  h.biSizeImage = uint32_t(pixelBytes);
  PackedDib dib;
  try {
    dib.resize(40 + 4 * size_t(h.biClrUsed) + size_t(pixelBytes));
  } catch (const std::bad_alloc&) {
    return error = kImageErrNoMemory, PackedDib{};
  }
  DibSetHeader(dib, h);
  const uint32_t table = 4 * h.biClrUsed;
  if (table && file.Read(dib.data() + 40, table) < table) return error = kImageErrShortFile, PackedDib{};
  if (offBits != 0) file.Seek(int64_t(start + offBits), CFile::begin);
  uint64_t done = 0;
  uint8_t* rows = dib.data() + 40 + table;
  while (done < pixelBytes) {
    if (progress && progress->SetRatio(double(done) / double(pixelBytes)) != 0) return error = kImageErrCancelled, PackedDib{};
    const uint32_t piece = uint32_t(std::min<uint64_t>(pixelBytes - done, 262144));
    const uint32_t got = file.Read(rows + done, piece);
    if (got == 0) break;
    done += got;
  }
  if (done < pixelBytes) return error = kImageErrShortFile, PackedDib{};
  return dib;
}
