#pragma once
// Style blobs built byte by byte for the style tests, independently of the writers under test.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/style/StyleRecords.h"

namespace style_test {

// A zeroed byte block with little-endian stores at given offsets.
struct Bytes {
  std::vector<uint8_t> b;
  explicit Bytes(size_t n) : b(n, 0) {}
  void U8(size_t at, uint8_t v) { b.at(at) = v; }
  void I32(size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
  }
  void F32(size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    I32(at, u);
  }
  void F64(size_t at, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.at(at + i) = static_cast<uint8_t>(u >> (8 * i));
  }
  void Text(size_t at, const char16_t* s) {
    for (size_t i = 0; s[i]; ++i) {
      b.at(at + 2 * i) = static_cast<uint8_t>(s[i]);
      b.at(at + 2 * i + 1) = static_cast<uint8_t>(s[i] >> 8);
    }
  }
};

struct Segment {
  int32_t kind;
  std::vector<uint8_t> payload;  // 108 bytes
  std::vector<double> xy;        // x, y pairs
};

// A VSymbol of the segments; `rect` x1, y1, x2, y2. The header's byte total is correct.
inline std::vector<uint8_t> MakeVSymbol(const std::vector<Segment>& segments, const double rect[4]) {
  size_t total = 56;
  for (const Segment& s : segments) total += 116 + 24 * (s.xy.size() / 2);
  Bytes out(total);
  out.I32(0, 56);
  for (int i = 0; i < 4; ++i) out.F64(8 + 8 * i, rect[i]);
  out.I32(44, static_cast<int32_t>(segments.size()));
  out.I32(48, static_cast<int32_t>(total - 56));
  size_t pos = 56;
  for (const Segment& s : segments) {
    const size_t n = s.xy.size() / 2;
    out.I32(pos, s.kind);
    out.I32(pos + 4, static_cast<int32_t>(n));
    std::memcpy(out.b.data() + pos + 8, s.payload.data(), std::min<size_t>(108, s.payload.size()));
    for (size_t i = 0; i < n; ++i) {
      out.F64(pos + 116 + 24 * i, s.xy[2 * i]);
      out.F64(pos + 116 + 24 * i + 8, s.xy[2 * i + 1]);
    }
    pos += 116 + 24 * n;
  }
  return out.b;
}

inline StyleBlob Blob(std::vector<uint8_t> bytes) { return std::make_shared<std::vector<uint8_t>>(std::move(bytes)); }

}  // namespace style_test
