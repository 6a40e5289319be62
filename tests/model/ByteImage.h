#pragma once
// A growable little-endian byte image written at fixed offsets, for building file
// fixtures byte by byte from their layout tables.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace model_test {

struct ByteImage {
  std::vector<uint8_t> b;
  size_t End() const { return b.size(); }
  size_t Size() const { return b.size(); }
  void Grow(size_t n) {
    if (b.size() < n) b.resize(n, 0);
  }
  void U8(size_t at, uint8_t v) {
    Grow(at + 1);
    b[at] = v;
  }
  void I32(size_t at, int32_t v) {
    Grow(at + 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  }
  void I64(size_t at, int64_t v) {
    Grow(at + 8);
    for (int i = 0; i < 8; ++i) b[at + size_t(i)] = uint8_t(uint64_t(v) >> (8 * i));
  }
  void F32(size_t at, float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    I32(at, i);
  }
  void F64(size_t at, double v) {
    int64_t i;
    std::memcpy(&i, &v, 8);
    I64(at, i);
  }
  // The bytes of `s` and a terminating zero.
  void Text(size_t at, const std::string& s) {
    Grow(at + s.size() + 1);
    std::memcpy(b.data() + at, s.data(), s.size());
  }
  size_t Append(const std::vector<uint8_t>& bytes) {
    const size_t at = b.size();
    b.insert(b.end(), bytes.begin(), bytes.end());
    return at;
  }
  size_t Zeros(size_t n) { return Append(std::vector<uint8_t>(n, 0)); }
};

}  // namespace model_test
