#include "raster/kit/KitResample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/kit/KitImage.h"

namespace {

// The source cells one destination cell of an axis covers, with their shares.
struct Span {
  int32_t first = 0;
  std::vector<double> weights;
};

std::vector<Span> Spans(int32_t sourceSize, int32_t targetSize) {
  std::vector<Span> spans(static_cast<size_t>(targetSize));
  const double scale = double(sourceSize) / targetSize;
  for (int32_t t = 0; t < targetSize; ++t) {
    const double a = t * scale, b = (t + 1) * scale;
    Span& s = spans[size_t(t)];
    s.first = std::min(int32_t(std::floor(a)), sourceSize - 1);
    const int32_t last = std::min(int32_t(std::ceil(b)) - 1, sourceSize - 1);
    double total = 0;
    for (int32_t k = s.first; k <= std::max(last, s.first); ++k) {
      const double w = std::max(0.0, std::min(b, k + 1.0) - std::max(a, double(k)));
      s.weights.push_back(w);
      total += w;
    }
    for (double& w : s.weights) w = total > 0 ? w / total : 1.0 / double(s.weights.size());
  }
  return spans;
}

}  // namespace

int32_t KitResampleArea(const gfx::DibView& source, PackedDib& destination, KwProgress* progress) {
  const auto dv = ViewDib(&destination);
  const int bits = source.BitCount();
  if (!dv || (bits != 8 && bits != 24) || dv->BitCount() != bits) return kKitErrUnsupported;
  const int32_t SW = source.Width(), SH = source.Height(), W = dv->Width(), H = dv->Height();
  const uint32_t mask = uint32_t(KitProgressCallback(progress, -1, H));
  if (bits == 8) {
    for (int32_t i = 0; i < H; ++i) {
      if (progress && (uint32_t(i) & mask) == 1 && KitProgressCallback(progress, i, H) != 0) return kKitErrCancelled;
      const int32_t sy = std::min(int32_t((i + 0.5) * SH / H), SH - 1);
      const uint8_t* in = source.StoredRow(SH - 1 - sy);
      uint8_t* out = DibRow(destination, H - 1 - i);
      for (int32_t j = 0; j < W; ++j) out[j] = in[std::min(int32_t((j + 0.5) * SW / W), SW - 1)];
    }
    return kKitOk;
  }
  const std::vector<Span> xs = Spans(SW, W), ys = Spans(SH, H);
  std::vector<double> row(size_t(W) * 3);
  for (int32_t i = 0; i < H; ++i) {
    if (progress && (uint32_t(i) & mask) == 1 && KitProgressCallback(progress, i, H) != 0) return kKitErrCancelled;
    std::fill(row.begin(), row.end(), 0.0);
    const Span& vy = ys[size_t(i)];
    for (size_t k = 0; k < vy.weights.size(); ++k) {
      const uint8_t* in = source.StoredRow(SH - 1 - (vy.first + int32_t(k)));
      for (int32_t j = 0; j < W; ++j) {
        const Span& vx = xs[size_t(j)];
        for (size_t m = 0; m < vx.weights.size(); ++m) {
          const uint8_t* p = in + 3 * size_t(vx.first + int32_t(m));
          const double w = vy.weights[k] * vx.weights[m];
          for (int c = 0; c < 3; ++c) row[size_t(j) * 3 + size_t(c)] += w * p[c];
        }
      }
    }
    uint8_t* out = DibRow(destination, H - 1 - i);
    for (size_t n = 0; n < row.size(); ++n) out[n] = uint8_t(std::clamp(std::lround(row[n]), 0L, 255L));
  }
  return kKitOk;
}
