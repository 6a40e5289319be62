#include "render/background/images/DibCropMagnify.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/KwBinary.h"

namespace {

constexpr uint64_t kMaxResultBytes = 1073741824;  // one call never takes more than 1 GiB

bool IsNoData(const uint8_t* p, int bytes) { return bytes == 1 ? p[0] == 255 : (p[0] & p[1] & p[2]) == 255; }

}  // namespace

PackedDib DibCropMagnify(int x0, int y0, int w, int h, int f, const PackedDib* source, std::span<const uint8_t> rows) {
  const auto v = ViewDib(source, rows);
  if (!v || f < 1) return {};
  const int64_t W = int64_t(w) * f, H = int64_t(h) * f;
  if (W <= 0 || H <= 0 || W > std::numeric_limits<int32_t>::max() || H > std::numeric_limits<int32_t>::max()) return {};
  const int srcW = v->Width(), srcH = v->Height(), bits = v->BitCount();
  const int64_t availW = std::min<int64_t>(int64_t(srcW) - std::max(x0, 0), w);
  const int64_t availH = std::min<int64_t>(int64_t(srcH) - std::max(y0, 0), h);
  if (availW <= 0 || availH <= 0) return {};
  const int64_t Wp = availW < w ? W * availW / w : W, Hp = availH < h ? H * availH / h : H;
  if (Wp <= 0 || Hp <= 0) return {};

  const uint64_t stride = ((uint64_t(W) * bits + 31) & ~uint64_t(31)) / 8;
  const uint64_t colours = v->colorCount;
  const uint64_t size = stride * uint64_t(H + 2) + colours * 4 + BITMAPINFOHEADER::kSize;
  if (size == 0 || size > kMaxResultBytes) return {};
  PackedDib out;
  try {
    out.assign(size, 255);
  } catch (const std::bad_alloc&) {
    return {};
  }
  BITMAPINFOHEADER header = v->header;
  header.biWidth = int32_t(W);
  header.biHeight = int32_t(H);
  header.biSizeImage = uint32_t(stride * uint64_t(H));
  KwBinaryWriter hw;
  header.Write(hw);
  std::memcpy(out.data(), hw.Buffer().data(), BITMAPINFOHEADER::kSize);
  if (colours) std::memcpy(out.data() + BITMAPINFOHEADER::kSize, v->colors, colours * 4);
  uint8_t* const pixels = out.data() + BITMAPINFOHEADER::kSize + colours * 4;
  auto row = [&](int64_t r) { return pixels + stride * uint64_t(r); };

  // The no-data index of 1-bit images: the brighter of the two colour-table entries.
  int brighter = 1;
  if (bits == 1 && colours == 2) {
    const uint8_t* c = v->colors;
    brighter = c[0] + c[1] + c[2] > c[4] + c[5] + c[6] ? 0 : 1;
  }
  const int bytes = bits >= 8 ? bits / 8 : 0;
  const bool grows = bits == 8 || bits == 24;
  for (int64_t r = 0; r < H; ++r) {
    const int64_t u = int64_t(y0) + r / f;
    if (u < 0) continue;
    if (u >= srcH) break;
    const uint8_t* in = v->StoredRow(int(u));
    uint8_t* o = row(r);
    if (bits == 1 || bits == 4) {
      std::memset(o, 0, stride);
      for (int64_t c = 0; c < Wp; ++c) {
        const int64_t s = int64_t(x0) + c / f;
        int value;
        if (bits == 1)
          value = s >= 0 && s < srcW ? (in[s >> 3] >> (7 - (s & 7))) & 1 : brighter;
        else
          value = s >= 0 && s < srcW ? (in[s >> 1] >> ((s & 1) ? 0 : 4)) & 15 : 15;
        if (bits == 1)
          o[c >> 3] |= uint8_t(value << (7 - (c & 7)));
        else
          o[c >> 1] |= uint8_t(value << ((c & 1) ? 0 : 4));
      }
      continue;
    }
    if (bytes == 0) continue;  // other depths keep the fill
    for (int64_t c = 0; c < Wp; ++c) {
      const int64_t s = int64_t(x0) + c / f;
      if (s >= 0 && s < srcW) std::memcpy(o + c * bytes, in + s * bytes, size_t(bytes));
    }
    if (!grows) continue;
    int64_t first = 0;
    while (first < Wp && IsNoData(o + first * bytes, bytes)) ++first;
    if (first == Wp) continue;  // a row without data stays as it is
    if (first >= 1) std::memcpy(o + (first - 1) * bytes, o + first * bytes, size_t(bytes));
    int64_t last = Wp - 1;
    while (last >= 0 && IsNoData(o + last * bytes, bytes)) --last;
    if (last >= 0 && last < Wp - 1) std::memcpy(o + (last + 1) * bytes, o + last * bytes, size_t(bytes));
  }
  if (grows) {
    for (int64_t c = 0; c < Wp; ++c) {
      const size_t at = size_t(c * bytes);
      int64_t first = 0;
      while (first < Hp && IsNoData(row(first) + at, bytes)) ++first;
      if (first == Hp) continue;
      if (first >= 1) std::memcpy(row(first - 1) + at, row(first) + at, size_t(bytes));
      int64_t last = Hp - 1;
      while (last >= 0 && IsNoData(row(last) + at, bytes)) --last;
      if (last >= 0 && last < Hp - 1) std::memcpy(row(last + 1) + at, row(last) + at, size_t(bytes));
    }
  }
  return out;
}
