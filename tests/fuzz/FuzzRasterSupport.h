#pragma once
// The fuzz environment with the raster images started, and the checks every image body
// target makes of what a reader left: a DIB the image holds is one its code can use, and an
// image read whole writes a body that reads back to the same pixels.
#include "FuzzModelSupport.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwProfile.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"

namespace trh_fuzz {

inline void RasterEnv() {
  ModelEnv();
  static const bool started = [] {
    VltRasterStartup(*Runtime::Current());
    // Declared pixel sizes, not the fuzzer's memory, decide what is refused.
    KwWriteProfileInt(kKwLimitsSection, kKwLimitImageKey, 64);
    return true;
  }();
  (void)started;
}

inline void CheckImage(VltImage& image, bool read) {
  if (image.HasDib() && !DibIsValid(*image.GetDib())) __builtin_trap();
  if (!read || !image.HasDib()) return;
  KwMemFile body;
  if (!image.WriteBody(body, nullptr, nullptr)) __builtin_trap();
  body.SeekToBegin();
  VltImage back;
  if (!back.ReadBody(body, nullptr, nullptr)) __builtin_trap();
  // Lossy storage aside, the pixels come back as they were.
  const int32_t c = image.GetCompress();
  if (c != VltImage::kCompressJpeg && c != VltImage::kCompressJpegXr && *back.GetDib() != *image.GetDib())
    __builtin_trap();
}

// An older body read by `reader` as the image itself or as a further image of its container:
// the first byte chooses index 0 to 3 (2 + n is the n-th further image).
template <typename Reader>
void ReadIndexedBody(const uint8_t* data, size_t size, Reader reader) {
  RasterEnv();
  Splitter in(data, size);
  const int32_t index = in.Byte() % 4;
  InputFile input(in.data(), in.size());
  VltImage image;
  int32_t error = 0;
  const int32_t read = reader(image, *input.get(), index, &error, nullptr);
  CheckImage(image, read != 0);
}

}  // namespace trh_fuzz
