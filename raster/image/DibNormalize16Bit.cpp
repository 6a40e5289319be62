#include "raster/image/DibNormalize16Bit.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwProgress.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitImage.h"
#include "raster/kit/KitSamples.h"

namespace {
constexpr size_t kHeader = BITMAPINFOHEADER::kSize;
}  // namespace

bool DibNormalize16Bit(PackedDib& dib, int32_t sourceBits, int32_t flags, KwProgress* progress) {
  if (!DibIsValid(dib)) return false;
  BITMAPINFOHEADER h = DibHeader(dib);
  const int bits = h.biBitCount;
  if (bits != 16 && bits != 48 && bits != 64) return false;
  const bool grey = bits == 16;
  const bool scan = (flags & (kNorm16Scale | kNorm16Stretch)) != 0;
  SampleRule rule;
  rule.shift = grey ? std::clamp(sourceBits - 8, 0, 8) : 8;
  if (scan) {
    ScanSamples(dib, rule.low, rule.high);
    rule.kind = (flags & kNorm16Stretch) && rule.high > rule.low && rule.low != 0 ? SampleRule::kStretch
                                                                                    : SampleRule::kScale;
  }
  const int32_t rows = h.biHeight;
  const int64_t total = scan ? 2 * int64_t(rows) : rows;
  const int64_t first = scan ? rows : 0;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(rows), 0) : 0;
  const uint32_t inStride = gfx::DibStride(uint32_t(h.biWidth) * uint32_t(bits));
  const uint32_t outStride = gfx::DibStride(uint32_t(h.biWidth) * (grey ? 8u : 24u));
  uint8_t* in = dib.data() + kHeader + 4 * size_t(h.biClrUsed);
  // Each converted row goes to the start of the rows at its new stride: never behind the
  // row it is read from, so the block is converted in place.
  uint8_t* out = dib.data() + kHeader;
  for (int32_t y = 0; y < rows; ++y) {
    if (progress && (uint32_t(y) & mask) == 1) progress->SetPos(first + y, total);
    ReduceRow(in + size_t(inStride) * size_t(y), out + size_t(outStride) * size_t(y), h.biWidth, bits, rule,
              !(flags & kNorm16Bgr));
  }
  const size_t pixels = size_t(outStride) * size_t(rows);
  if (grey) {
    // The rows move behind a 256-entry grey table.
    dib.resize(std::max(dib.size(), kHeader + 1024 + pixels));
    std::memmove(dib.data() + kHeader + 1024, dib.data() + kHeader, pixels);
    WriteGreyTable(dib.data() + kHeader);
  }
  dib.resize(kHeader + (grey ? 1024 : 0) + pixels);
  h.biBitCount = grey ? 8 : 24;
  h.biClrUsed = grey ? 256 : 0;
  h.biSizeImage = uint32_t(pixels);
  DibSetHeader(dib, h);
  if (flags & kNorm16Contrast) DibAutoContrast(dib);
  return true;
}
