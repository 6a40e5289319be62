#pragma once
// A small style record: two option bytes and 32 data bytes (a bit mask byte, a colour
// mask byte and eight colours where pictures and background images use it). Its block
// form in files is 180 bytes: the size word 180, the two bytes at 16 and 17, the data
// bytes at 18, the rest zero.
#include <array>
#include <cstdint>

class CFile;

struct SmallStyleRecord {
  static constexpr int32_t kBlockSize = 180;
  uint8_t Byte0 = 0;  // the bit mask
  uint8_t Byte1 = 0;
  std::array<uint8_t, 32> Data{};

  void Clear() { *this = SmallStyleRecord(); }
  void Init(uint8_t first) {
    Clear();
    Byte0 = first;
  }
  void Copy(const SmallStyleRecord& other) { *this = other; }
  // Writes the 180-byte block at the file's position.
  void Write(CFile& file) const;
  // Reads the block at the file's position; false (record unchanged) unless size is 180
  // and the block holds its size word 180.
  bool Read(CFile& file, int64_t size);
  bool operator==(const SmallStyleRecord&) const = default;
};
