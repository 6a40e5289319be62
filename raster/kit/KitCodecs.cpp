#include "raster/kit/KitCodecs.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"
#include "raster/kit/KitImage.h"

namespace {

int32_t KitErrorOf(int wicStatus) {
  switch (wicStatus) {
    case kWicOk: return kKitOk;
    case kWicErrNoMemory: return kKitErrNoMemory;
    case kWicErrCancelled: return kKitErrCancelled;
    default: return kKitErrBadData;
  }
}

}  // namespace

int32_t KitJpegEncode(const PackedDib& dib, int32_t quality, int32_t mode, KwProgress* progress,
                      std::vector<uint8_t>& out) {
  const std::optional<gfx::DibView> view = ViewDib(&dib);
  if (!view) return kKitErrBadData;
  const int bits = view->BitCount();
  if (bits != 8 && bits != 24 && bits != 32) return kKitErrUnsupported;
  std::span<const uint8_t> pixels(view->bits, view->bitsSize);
  // A grey table whose entries are not their own index turns into grey levels first.
  std::vector<uint8_t> levels;
  if (bits == 8) {
    bool identity = view->colorCount == 256;
    for (uint32_t i = 0; i < view->colorCount && identity; ++i) identity = view->colors[4 * i + 2] == i;
    if (!identity) {
      levels.assign(pixels.begin(), pixels.begin() + ptrdiff_t(size_t(view->Stride()) * size_t(view->Height())));
      for (uint8_t& v : levels) v = v < view->colorCount ? view->colors[4 * v + 2] : 0;
      pixels = levels;
    }
  }
  const kwimage::EncodeInput input{view->header, pixels, float(std::clamp(quality, 0, 100)) / 100.0f,
                                   view->Stride(), nullptr, mode & 3, progress};
  KwMemoryStream stream;
  const int status = kwimage::EncodeJpeg(input, stream);
  if (status != kWicOk || stream.Bytes().empty()) return status == kWicOk ? kKitErrUnknown : KitErrorOf(status);
  out = stream.Bytes();
  return kKitOk;
}

int32_t KitJpegDecode(std::span<const uint8_t> bytes, KwProgress* progress, PackedDib& out) {
  KwMemoryStream stream(bytes);
  KwImageFrame frame;
  const int status = kwimage::DecodeJpeg(stream, frame, progress);
  if (status != kWicOk || frame.dib.empty()) return status == kWicOk ? kKitErrBadData : KitErrorOf(status);
  out = std::move(frame.dib);
  return kKitOk;
}

namespace {

int32_t DecodeAs(KwImageCodec codec, std::span<const uint8_t> bytes, PackedDib& out) {
  KwMemoryStream stream(bytes);
  KwWIC wic;
  int32_t status = kWicOk;
  PackedDib dib = wic.Decode(stream, codec, &status);
  if (dib.empty()) return status == kWicOk ? kKitErrBadData : KitErrorOf(status);
  out = std::move(dib);
  return kKitOk;
}

}  // namespace

int32_t KitPngDecode(std::span<const uint8_t> bytes, PackedDib& out) { return DecodeAs(KwImageCodec::Png, bytes, out); }

int32_t KitJpegXrDecode(std::span<const uint8_t> bytes, PackedDib& out) {
  return DecodeAs(KwImageCodec::Wmp, bytes, out);
}

int32_t KitJpegXrEncode(const PackedDib& dib, double quality, std::vector<uint8_t>& out) {
  KwMemoryStream stream;
  KwWIC wic;
  int32_t status = kWicOk;
  if (!wic.SaveStream(&dib, stream, KwImageCodec::Wmp, quality, &status) || stream.Bytes().empty())
    return status == kWicOk ? kKitErrUnknown : KitErrorOf(status);
  out = stream.Bytes();
  return kKitOk;
}

int32_t KitTiffG4Encode(const PackedDib& dib, std::vector<uint8_t>& out) {
  const std::optional<gfx::DibView> view = ViewDib(&dib);
  if (!view || view->BitCount() != 1) return kKitErrUnsupported;
  // A set bit is white when entry 1 of the table is the lighter one.
  auto light = [&](uint32_t i) {
    const COLORREF c = view->PaletteColor(i);
    return int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF);
  };
  const bool setIsWhite = light(1) >= light(0);
  KwMemoryStream stream;
  TIFF* tif = kwimage::OpenTiffStream(stream, "w");
  if (!tif) return kKitErrUnknown;
  const uint32_t w = uint32_t(view->Width()), h = uint32_t(view->Height());
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, setIsWhite ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  const int32_t ppm = view->header.biXPelsPerMeter;
  if (ppm > 0) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(ppm * 0.0254));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(ppm * 0.0254));
  }
  std::vector<uint8_t> line((w + 7) / 8);
  int32_t status = kKitOk;
  for (uint32_t y = 0; y < h && status == kKitOk; ++y) {
    std::memcpy(line.data(), view->StoredRow(int(h - 1 - y)), line.size());
    if (TIFFWriteScanline(tif, line.data(), y, 0) < 0) status = kKitErrWrite;
  }
  if (status == kKitOk && !TIFFWriteDirectory(tif)) status = kKitErrWrite;
  TIFFClose(tif);
  if (status != kKitOk) return status;
  out = stream.Bytes();
  return out.empty() ? kKitErrWrite : kKitOk;
}
