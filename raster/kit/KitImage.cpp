#include "raster/kit/KitImage.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/KwProgress.h"
#include "platform/KwBinary.h"
#include "raster/kit/KitSamples.h"

namespace {

constexpr size_t kHeader = BITMAPINFOHEADER::kSize;

// Sample at `index` of a row of little-endian 16-bit samples.
uint32_t Sample(const uint8_t* row, size_t index) { return row[2 * index] | uint32_t(row[2 * index + 1]) << 8; }

}  // namespace

int32_t KitErrorToCode(int32_t kitError) {
  switch (kitError) {
    case kKitErrUnknown: return 1011;
    case -38: case -24: case -23: case -22: case -21: case -20: case kKitErrNoMemory: return 90;
    case kKitErrUnsupported: return 1009;
    case kKitErrCreate: return 101;
    case kKitErrOpen: return 100;
    case kKitErrWrite: return 103;
    case kKitErrCancelled: return 9;
    default: return 1003;
  }
}

int32_t KitProgressCallback(KwProgress* progress, int32_t a, int32_t b) {
  if (!progress) return 0;
  if (a == -1) return int32_t(progress->GetStepMask(uint64_t(std::max(b, 0)), 0));
  return progress->SetPos(a, b);
}

// ---- sample rows ---------------------------------------------------------------------------

void ScanSamples(const PackedDib& dib, uint32_t& low, uint32_t& high) {
  low = 0xFFFF;
  high = 1;
  const BITMAPINFOHEADER h = DibHeader(dib);
  const uint32_t stride = gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount);
  const uint8_t* rows = dib.data() + kHeader + 4 * size_t(h.biClrUsed);
  const int perPixel = h.biBitCount / 16;
  const int colours = perPixel == 1 ? 1 : 3;
  for (int32_t y = 0; y < h.biHeight; ++y) {
    const uint8_t* row = rows + size_t(stride) * size_t(y);
    for (int32_t x = 0; x < h.biWidth; ++x)
      for (int c = 0; c < colours; ++c) {
        const uint32_t v = Sample(row, size_t(x) * perPixel + c);
        low = std::min(low, v);
        high = std::max(high, v);
      }
  }
}

void ReduceRow(const uint8_t* in, uint8_t* out, int32_t width, int bits, const SampleRule& rule, bool swap) {
  if (bits == 16) {
    for (int32_t x = 0; x < width; ++x) out[x] = rule(Sample(in, size_t(x)));
    return;
  }
  const size_t perPixel = size_t(bits / 16);
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* p = in + 2 * perPixel * size_t(x);
    const uint8_t s0 = rule(Sample(p, 0)), s1 = rule(Sample(p, 1)), s2 = rule(Sample(p, 2));
    uint8_t* q = out + 3 * size_t(x);
    q[0] = swap ? s2 : s0;
    q[1] = s1;
    q[2] = swap ? s0 : s2;
  }
}

void KitWriteHeader(PackedDib& dib, const BITMAPINFOHEADER& header) {
  KwBinaryWriter w;
  header.Write(w);
  std::memcpy(dib.data(), w.Buffer().data(), kHeader);
}

void WriteGreyTable(uint8_t* table) {
  for (int i = 0; i < 256; ++i) {
    table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
    table[4 * i + 3] = 0;
  }
}

// ---- the kit's reduction -------------------------------------------------------------------

PackedDib KitImageReduceSamples(KitImage& image, int32_t flags, KwProgress* progress) {
  PackedDib& dib = image.dib;
  const std::optional<BITMAPINFOHEADER> known =
      dib.size() >= kHeader ? std::optional<BITMAPINFOHEADER>(DibHeader(dib)) : std::nullopt;
  if ((flags & kKitReduceKeep) || !known) return std::move(dib);
  BITMAPINFOHEADER h = *known;
  const int bits = h.biBitCount;
  const uint64_t inStride = ((uint64_t(uint32_t(h.biWidth)) * uint32_t(bits) + 31) >> 5) * 4;
  const bool grey = bits == 16;
  if ((!grey && bits != 48 && bits != 64) || h.biWidth <= 0 || h.biWidth > (1 << 25) || h.biHeight <= 0 ||
      dib.size() < kHeader + 4ull * h.biClrUsed + inStride * uint64_t(h.biHeight))
    return std::move(dib);
  SampleRule rule;
  if (flags & kKitReduceScale) {
    rule.kind = SampleRule::kScale;
    ScanSamples(dib, rule.low, rule.high);
  } else {
    rule.shift = KitReduceShift(flags);
  }
  const uint32_t outStride = gfx::DibStride(uint32_t(h.biWidth) * (grey ? 8u : 24u));
  const size_t table = grey ? 1024 : 0;
  // The result goes into a block of its own, so that a cancel leaves the picture as it was.
  PackedDib out;
  try {
    out.assign(kHeader + table + size_t(outStride) * size_t(h.biHeight), 0);
  } catch (const std::exception&) {
    return std::move(dib);
  }
  const uint8_t* in = dib.data() + kHeader + 4 * size_t(h.biClrUsed);
  const uint32_t mask = progress ? uint32_t(KitProgressCallback(progress, -1, h.biHeight)) : 0;
  for (int32_t y = 0; y < h.biHeight; ++y) {
    if (progress && (uint32_t(y) & mask) == 1 && KitProgressCallback(progress, y, h.biHeight) != 0)
      return std::move(dib);
    ReduceRow(in + inStride * size_t(y), out.data() + kHeader + table + size_t(outStride) * size_t(y), h.biWidth,
              bits, rule, true);
  }
  if (grey) WriteGreyTable(out.data() + kHeader);
  h.biBitCount = grey ? 8 : 24;
  h.biClrUsed = grey ? 256 : 0;
  h.biClrImportant = 0;
  h.biSizeImage = outStride * uint32_t(h.biHeight);
  KitWriteHeader(out, h);
  dib.clear();
  if (flags & kKitReduceContrast) DibAutoContrast(out);
  return out;
}

// ---- contrast ------------------------------------------------------------------------------

bool DibAutoContrast(PackedDib& dib) {
  if (dib.size() < kHeader) return false;
  const BITMAPINFOHEADER h = DibHeader(dib);
  if (h.biSize != kHeader || (h.biBitCount != 8 && h.biBitCount != 24) || h.biWidth <= 0 || h.biHeight <= 0)
    return false;
  const uint32_t stride = gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount);
  const size_t offset = kHeader + 4 * size_t(h.biClrUsed);
  if (dib.size() < offset + uint64_t(stride) * uint64_t(h.biHeight)) return false;
  const size_t used = size_t(h.biWidth) * (h.biBitCount / 8);
  uint8_t low = 255, high = 0;
  for (int32_t y = 0; y < h.biHeight; ++y) {
    const uint8_t* row = dib.data() + offset + size_t(stride) * size_t(y);
    const auto [mn, mx] = std::minmax_element(row, row + used);
    low = std::min(low, *mn);
    high = std::max(high, *mx);
  }
  if (high <= low) return true;
  uint8_t map[256];
  for (int v = 0; v < 256; ++v) map[v] = uint8_t(std::clamp((v - low) * 255 / (high - low), 0, 255));
  for (int32_t y = 0; y < h.biHeight; ++y) {
    uint8_t* row = dib.data() + offset + size_t(stride) * size_t(y);
    for (size_t i = 0; i < used; ++i) row[i] = map[row[i]];
  }
  return true;
}
