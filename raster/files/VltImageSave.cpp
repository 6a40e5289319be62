// A VltImage into an image file of the format its extension names, always through a
// sibling that replaces the target only when the whole file was written.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "graphics/image/ExtRaster.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"
#include "raster/files/JpegInfo.h"
#include "raster/files/VltImageFiles.h"
#include "raster/image/GeoRefSidecar.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitFiles.h"
#include "raster/kit/KitJ2k.h"
#include "raster/pdf/VltGeoPdfWriter.h"
#include "raster/tiff/KitTiffGeo.h"
#include "raster/tiff/VltWTiff.h"

namespace {

bool ExtIs(const KwString& ext, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (KwAsciiEqualNoCase(ext, n)) return true;
  return false;
}

// The index of the first table entry of the colour (0x00BBGGRR), or -1.
int32_t TableIndexOf(const PackedDib& dib, uint32_t colour) {
  auto view = ViewDib(&dib);
  if (!view) return -1;
  for (uint32_t i = 0; i < view->colorCount; ++i)
    if ((view->PaletteColor(i) & 0xFFFFFF) == (colour & 0xFFFFFF)) return int32_t(i);
  return -1;
}

bool WriteBytes(KwReplaceFile& out, const std::vector<uint8_t>& bytes) { return out.Write(bytes.data(), bytes.size()); }

}  // namespace

std::array<uint8_t, 88> MakeExtRasterEncodeRecord(VltImage& image) {
  std::array<uint8_t, 88> r{};
  auto put32 = [&](size_t at, int32_t v) {
    for (int b = 0; b < 4; ++b) r[at + size_t(b)] = uint8_t(uint32_t(v) >> (8 * b));
  };
  auto putDouble = [&](size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int b = 0; b < 8; ++b) r[at + size_t(b)] = uint8_t(bits >> (8 * b));
  };
  auto putText = [&](size_t at, const std::string& text) {
    std::memcpy(&r[at], text.data(), std::min<size_t>(text.size(), 15));
  };
  const int32_t w = image.GetWidth(), h = image.GetHeight();
  put32(0, w);
  put32(4, h);
  put32(8, 3);
  put32(12, image.GetCompressRatio());
  const CoordInfoData& d = image.Data();
  const bool degrees = d.Type == CoordInfoData::kTypeDegrees, plane = d.Type == CoordInfoData::kTypePlane;
  put32(16, degrees ? 2 : 1);
  if ((degrees || plane) && w > 0 && h > 0) {
    const _FPOINT* c = degrees ? d.DegCorners : d.RectCorners;  // bottom-left, top-left, top-right, bottom-right
    const double left = c[1].x, top = c[1].y, right = c[2].x, bottom = c[0].y;
    putDouble(24, (right - left) / w);
    putDouble(32, (bottom - top) / h);
    putDouble(40, left);
    putDouble(48, top);
    putText(56, image.IsJgd() ? "JGD2000" : "TOKYO");
    putText(72, degrees ? std::string("GEODETIC")
                        : std::to_string((image.IsJgd() ? 2442 : 30160) + d.RectKei));
  } else {
    putDouble(24, 1);
    putDouble(32, 1);
    putText(56, "RAW");
    putText(72, "RAW");
  }
  return r;
}

bool VltImage::WriteBmpFile(CFile& file, int32_t* errorOut, KwProgress* progress) {
  int32_t dummy = 0;
  int32_t& error = errorOut ? *errorOut : dummy;
  error = 0;
  PackedDib* dib = GetDib();
  if (!dib) return false;
  if (GetResolution() > 0) {
    const int32_t ppm = int32_t(std::lround(GetResolution() * 1000 / 25.4));
    for (int b = 0; b < 4; ++b) (*dib)[size_t(24 + b)] = (*dib)[size_t(28 + b)] = uint8_t(uint32_t(ppm) >> (8 * b));
  }
  const BITMAPINFOHEADER h = DibHeader(*dib);
  const uint64_t total = 40 + 4 * uint64_t(h.biClrUsed) + uint64_t(GetHeight()) * GetStride();
  if (total > dib->size() || total > 0xFFFFFFFFull - 14) return error = kImageErrFormat, false;
  uint8_t fh[14] = {'B', 'M'};
  const uint32_t size = uint32_t(14 + total), off = 14 + 40 + 4 * h.biClrUsed;
  for (int b = 0; b < 4; ++b) fh[2 + b] = uint8_t(size >> (8 * b)), fh[10 + b] = uint8_t(off >> (8 * b));
  try {
    file.Write(fh, 14);
    for (uint64_t done = 0; done < total;) {
      if (progress && progress->SetPos(int64_t(done), int64_t(total)) != 0) return error = kImageErrCancelled, false;
      const uint32_t piece = uint32_t(std::min<uint64_t>(total - done, 32768));
      file.Write(dib->data() + done, piece);
      done += piece;
    }
  } catch (...) {
    return error = kImageErrWrite, false;
  }
  return true;
}

bool VltImage::SaveFile(const KwString& path, int32_t* errorOut, KwProgress* progress) {
  int32_t dummy = 0;
  int32_t& error = errorOut ? *errorOut : dummy;
  error = 0;
  if (path.empty()) return error = kSaveErrCreate, false;
  const int32_t lockMode = GetLockModeValue();
  Unlock();
  auto relock = [&] {
    if (lockMode) Lock(lockMode);
  };
  KwString drive, folder, title, ext;
  KwSplitPathW(path, &drive, &folder, &title, &ext);
  if (ExtIs(ext, {u".naiex"})) {
    const bool ok = SaveXmlFile(path, &error, progress, 0);
    relock();
    return ok;
  }
  KwReplaceFile out{KwStringView(path)};
  if (!out.Open()) {
    relock();
    return error = kSaveErrCreate, false;
  }
  if (progress) progress->SetStatusText(path);
  const KwString temp = KwUtf8ToUtf16(out.TempPath());
  const PackedDib* dib = GetDib();
  bool ok = false;
  std::vector<uint8_t> bytes;
  int32_t kit = kKitOk;
  bool kitWriter = false;

  // Writers on a file object of the sibling.
  auto withFile = [&](auto write) {
    CFile file;
    if (!file.Open(temp, CFile::modeWrite | CFile::modeCreate)) return false;
    bool r = write(file);
    try {
      file.Close();
    } catch (...) {
      r = false;
      error = kImageErrWrite;
    }
    return r;
  };

  if (ExtIs(ext, {u".nai"})) {
    ok = withFile([&](CFile& f) { return WriteBody(f, &error, progress); });
  } else if (ExtIs(ext, {u".bmp"})) {
    ok = withFile([&](CFile& f) { return WriteBmpFile(f, &error, progress); });
  } else if (ExtIs(ext, {u".sid"})) {
    KwSetLastError(kImageErrFormat, u"MrSID ファイルは保存できません");
  } else if (ExtIs(ext, {u".ecw", u".jp2", u".j2k"})) {
    if (dib && GetBitCount() == 24) {
      if (ExtIs(ext, {u".ecw"})) {
        const auto record = MakeExtRasterEncodeRecord(*this);
        ok = ExtRasterSave(temp, const_cast<PackedDib*>(dib), record.data(), progress) == 1;
      } else {
        ok = KitWriteJ2k(*dib, GetCompressRatio(), ExtIs(ext, {u".jp2"}), bytes) == kKitOk && WriteBytes(out, bytes);
      }
    }
  } else if (ExtIs(ext, {u".hdp", u".heic"})) {
    // The sibling's own name has no picture extension: the target's names the encoder.
    KwWIC wic;
    KwMemoryStream stream;
    ok = dib && wic.SaveStream(dib, stream, KwWIC::EncoderFor(ext), GetJpegQ() / 100.0) &&
         WriteBytes(out, stream.Bytes());
  } else if (ExtIs(ext, {u".gif"})) {
    kitWriter = true;
    std::unique_ptr<VltImage> reduced;
    const PackedDib* source = dib;
    if (dib && GetBitCount() > 8) {
      int32_t err = 0;
      const auto rgb = ToRgb24();
      reduced = rgb ? rgb->KitReduceColors(256, true, &err, progress) : nullptr;
      source = reduced ? reduced->GetDib() : nullptr;
    }
    if (!source) {
      kit = kKitErrUnsupported;
    } else {
      const int32_t index = TableIndexOf(*source, GetTransparentColor());
      kit = KitWriteGif(*source, index >= 0 ? 2 : 0, index, bytes);
    }
  } else if (ExtIs(ext, {u".tif", u".tiff"})) {
    if (UseLibTiffSetting() != 0 || GetBigTiffFlag() || GetTiffCompress() == 6) {
      VltWTiff tiff;
      tiff.SetSampleFormat(uint16_t(GetSampleFormat()));
      const int options = (GetGeoRefKind() ? VltWTiff::kWriteUserDefinedPlane : 0) |
                          (KwGetProfileInt(u"SystemEnvMgr", u"NoGeoTiff", 0) > 0 ? VltWTiff::kWriteNoGeoKeys : 0);
      ok = tiff.Create(temp, GetBigTiffFlag() ? 4 : 0) && tiff.WritePage(this, 0, 0, options);
      tiff.Close();
      if (!ok) error = kImageErrFormat;
    } else if (dib) {
      kitWriter = true;
      const std::string citation = KwUtf16ToUtf8(GetKey(u"GTCitationGeoKey"));
      kit = KitSaveTifGeo(temp, *dib, progress, GetTiffCompress() | (IsCmyk() ? 0x200 : 0),
                          int(std::lround(GetResolution())), -1, this, GetGeoRefKind(), citation.c_str(),
                          GetName().c_str());
    }
  } else if (ExtIs(ext, {u".pcx"})) {
    kitWriter = true;
    kit = dib ? KitWritePcx(*dib, GetResolution(), bytes) : kKitErrBadData;
  } else if (ExtIs(ext, {u".tga"})) {
    kitWriter = true;
    kit = dib ? KitWriteTga(*dib, bytes) : kKitErrBadData;
  } else if (ExtIs(ext, {u".jpg", u".jpeg", u".jps"})) {
    kitWriter = true;
    kit = dib ? KitWriteJpeg(*dib, GetJpegQ(), GetJpegMode(), GetResolution(), progress, bytes) : kKitErrBadData;
    if (kit == kKitOk) {
      const KwString pos = GetKey(u"GPS-POS"), date = GetKey(u"MeasureDateTime"), copyright = GetKey(u"CopyRight");
      if (!pos.empty() || !date.empty() || !copyright.empty()) {
        _FPOINT p;
        if (!pos.empty()) {
          KwParseLatLon(p, pos.c_str());
          p.z = KwParseDouble(GetKey(u"GPS-ALTITUDE").c_str());
        }
        const std::vector<uint8_t> spliced = SpliceExifSegment(
            bytes, BuildGpsExifSegment(pos.empty() ? nullptr : &p, KwParseDouble(GetKey(u"GPS-IMAGEDIRECTION").c_str()),
                                       GetKey(u"GPS-UTC"), date, copyright));
        if (!spliced.empty()) bytes = spliced;
      }
    }
  } else if (ExtIs(ext, {u".png", u".pns"})) {
    kitWriter = true;
    KitPngResolution res{0, 0, 0};
    if (GetResolution() > 0) res = {double(GetResolution()), double(GetResolution()), 0};
    if (dib && DibHeader(*dib).biXPelsPerMeter > 0)
      res = {double(DibHeader(*dib).biXPelsPerMeter), double(DibHeader(*dib).biYPelsPerMeter), 1};
    uint32_t word = 0;
    if (IsTransparent() && dib) {
      if (GetBitCount() > 8) {
        word = GetTransparentColor() | 0x80000000u;
      } else {
        const int32_t index = TableIndexOf(*dib, GetTransparentColor());
        word = index >= 0 ? uint32_t(index) | 0x80000000u : 0;
      }
    }
    kit = dib ? KitWritePng(*dib, word, res, bytes) : kKitErrBadData;
  } else if (ExtIs(ext, {u".pdf"})) {
    VltGeoPdfWriter writer;
    writer.SetTitle(GetName());
    writer.SetAuthor(GetKey(u"Author"));
    writer.SetCreator(GetKey(u"Creator"));
    writer.SetProducer(GetKey(u"Producer"));
    writer.SetRights(GetKey(u"CopyRight"));
    std::vector<_BPOS> points;
    for (int32_t i = 0; i < GetCtrlPointCount() && size_t(i) < CtrlPoints().size(); ++i)
      if (CtrlPoints()[size_t(i)].status) points.push_back(CtrlPoints()[size_t(i)]);
    writer.AddImage(dib, {}, GetResolution(), &Data(),
                    IsTransparent() ? (GetTransparentColor() | VltGeoPdfWriter::kTransparentOn) : 0,
                    GetCompress() == kCompressJpeg ? GetJpegQ() : 0, points);
    ok = writer.WriteFile(out, nullptr) == 1;
  } else {
    kitWriter = true;
    kit = kKitErrBadData;
  }

  if (kitWriter) {
    if (kit == kKitOk && !bytes.empty()) ok = WriteBytes(out, bytes);
    else if (kit == kKitOk) ok = true;
    else error = KitErrorToCode(kit);
  }
  if (!ok) {
    out.Abort();
    relock();
    return false;
  }
  if (!out.Commit()) {
    // The old file stays as it was.
    relock();
    return error = kSaveErrReplace, false;
  }
  // No georeference goes inside a JPEG 2000 file: its frame goes into the world file beside it.
  if (ExtIs(ext, {u".jp2", u".j2k"}))
    ::WriteWorldFile(drive + folder + title + ext + u"w", Data(), GetWidth(), GetHeight());
  SetModified(false);
  SetPathName(path);
  SetSourceFile(path.c_str());
  relock();
  return true;
}
