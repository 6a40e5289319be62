#pragma once
// Small helpers shared by the model base tests: memory files and little-endian peeks.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/KwFile.h"

namespace model_test {

inline std::vector<uint8_t> Bytes(const CMemFile& file) {
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t offset) {
  return uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
         uint32_t(b[offset + 3]) << 24;
}

inline uint64_t U64At(const std::vector<uint8_t>& b, size_t offset) {
  return uint64_t(U32At(b, offset)) | uint64_t(U32At(b, offset + 4)) << 32;
}

inline void PutU32(std::vector<uint8_t>& b, size_t offset, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(offset + i) = uint8_t(v >> (8 * i));
}

// A read-only memory file over a copy of the bytes (kept alive by the object).
struct ByteHolder {
  std::vector<uint8_t> held;
};
class ByteFile : private ByteHolder, public KwMemFile {
 public:
  explicit ByteFile(std::vector<uint8_t> bytes)
      : ByteHolder{std::move(bytes)}, KwMemFile(held.data(), held.size(), 0, false) {}
};

}  // namespace model_test
