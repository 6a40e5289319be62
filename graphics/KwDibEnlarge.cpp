#include "graphics/KwDibEnlarge.h"

#include <algorithm>
#include <cstring>

PackedDib EnlargeDib(const PackedDib* dib, int factor, int flags) {
  auto v = ViewDib(dib);
  if (!v || v->BitCount() < 8 || factor < 1) return {};
  const int bits = v->BitCount();
  const int64_t w = int64_t{v->Width()} * factor, h = int64_t{v->Height()} * factor;
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return {};
  PackedDib out = NewDib(&v->header, static_cast<int>(w), static_cast<int>(h), bits, v->colors,
                         bits == 8 ? v->colorCount : 0, 0);
  if (out.empty()) return out;
  const int bytes = bits / 8;
  for (int r = 0; r < v->Height(); ++r) {
    const uint8_t* s = v->StoredRow(r);
    uint8_t* first = DibRow(out, r * factor);
    for (int x = 0; x < v->Width(); ++x)
      for (int k = 0; k < factor; ++k) std::memcpy(first + (int64_t{x} * factor + k) * bytes, s + x * bytes, bytes);
    const uint32_t stride = DibRowBytes(static_cast<uint32_t>(w) * bits);
    for (int k = 1; k < factor; ++k) std::memcpy(DibRow(out, r * factor + k), first, stride);
  }
  if (factor <= 2 || !(flags & kEnlargeSmooth)) return out;
  KwArray<int64_t> kernel;
  const int n = MakeBinomialKernel(std::max(3, 2 * std::min(factor - 1, 10) + 1), kernel);
  PackedDib smooth = SmoothDibKernel(&out, kernel.GetData(), n);
  return smooth.empty() ? out : smooth;
}

int MakeBinomialKernel(int n, KwArray<int64_t>& out) {
  n = n > 2 ? (n | 1) : 3;
  n = std::min(n, kMaxBinomialKernel);  // larger kernels' weights do not fit 64 bits
  std::vector<int64_t> row = {1, 2, 1};
  while (static_cast<int>(row.size()) < n) {
    std::vector<int64_t> next(row.size() + 1, 1);
    for (size_t i = 1; i < row.size(); ++i) next[i] = row[i - 1] + row[i];
    row = std::move(next);
  }
  out.SetSize(static_cast<intptr_t>(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) out[static_cast<intptr_t>(r) * n + c] = row[r] * row[c];
  return n;
}

PackedDib SmoothDibKernel(const PackedDib* dib, const int64_t* weights, int n) {
  auto v = ViewDib(dib);
  if (!v || v->BitCount() < 24 || !weights || n < 1) return {};
  PackedDib out = NewDib(&v->header, v->Width(), v->Height(), v->BitCount(), nullptr, 0, 0);
  if (out.empty()) return out;
  const int bytes = v->BitCount() / 8, half = n / 2;
  for (int y = 0; y < v->Height(); ++y) {
    uint8_t* d = DibRow(out, y);
    for (int x = 0; x < v->Width(); ++x) {
      int64_t sum[4] = {0, 0, 0, 0}, weightSum = 0;
      int used = 0;
      for (int dy = -half; dy <= half; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= v->Height()) continue;
        const uint8_t* s = v->StoredRow(yy);
        for (int dx = -half; dx <= half; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= v->Width()) continue;
          const int64_t wgt = weights[(half + dy) * n + (half + dx)];
          for (int k = 0; k < bytes; ++k) sum[k] += s[xx * bytes + k] * wgt;
          weightSum += wgt;
          ++used;
        }
      }
      const uint8_t* self = v->StoredRow(y) + x * bytes;
      for (int k = 0; k < bytes; ++k)
        d[x * bytes + k] = (weightSum < 1 || used < 2) ? self[k] : static_cast<uint8_t>(sum[k] / weightSum);
    }
  }
  return out;
}
