#pragma once
// Little-endian binary reading and writing of stored records, over a byte buffer or a
// file. Every read is bounds-checked: reading past the end fails (and the reader stays
// failed), it never reads out of range. Records are written field by field, never by
// copying a C++ struct.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/KwString.h"

class KwBinaryReader {
 public:
  // Reads from memory the caller keeps alive.
  explicit KwBinaryReader(std::span<const uint8_t> data);
  // Reads from an open file, from its current position to its end (not owned).
  explicit KwBinaryReader(std::FILE* file);

  bool ok() const { return m_ok; }
  uint64_t Position() const { return m_pos; }
  uint64_t Remaining() const { return m_size - m_pos; }

  bool ReadBytes(void* dst, size_t count);
  bool Skip(uint64_t count);
  bool ReadU8(uint8_t& v) { return ReadLE(v); }
  bool ReadU16(uint16_t& v) { return ReadLE(v); }
  bool ReadU32(uint32_t& v) { return ReadLE(v); }
  bool ReadU64(uint64_t& v) { return ReadLE(v); }
  bool ReadI8(int8_t& v) { return ReadLE(v); }
  bool ReadI16(int16_t& v) { return ReadLE(v); }
  bool ReadI32(int32_t& v) { return ReadLE(v); }
  bool ReadI64(int64_t& v) { return ReadLE(v); }
  bool ReadF32(float& v);
  bool ReadF64(double& v);

  // Value forms: 0 once the reader has failed (check ok()).
  uint8_t U8() { uint8_t v = 0; ReadU8(v); return v; }
  uint16_t U16() { uint16_t v = 0; ReadU16(v); return v; }
  uint32_t U32() { uint32_t v = 0; ReadU32(v); return v; }
  uint64_t U64() { uint64_t v = 0; ReadU64(v); return v; }
  int16_t I16() { int16_t v = 0; ReadI16(v); return v; }
  int32_t I32() { int32_t v = 0; ReadI32(v); return v; }
  int64_t I64() { int64_t v = 0; ReadI64(v); return v; }
  double F64() { double v = 0; ReadF64(v); return v; }
  float F32() { float v = 0; ReadF32(v); return v; }

  // A string stored as an int32 count of UTF-16 units followed by the units. A negative
  // count or one larger than what is left fails.
  bool ReadString(KwString& out);
  // A fixed field of `units` UTF-16 units; the text ends at the first NUL.
  bool ReadFixedString(KwString& out, size_t units);

 private:
  template <class T>
  bool ReadLE(T& v) {
    uint8_t b[sizeof(T)];
    if (!ReadBytes(b, sizeof(T))) return false;
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    v = static_cast<T>(u);
    return true;
  }

  std::span<const uint8_t> m_data;
  std::FILE* m_file = nullptr;
  uint64_t m_pos = 0;
  uint64_t m_size = 0;
  bool m_ok = true;
};

class KwBinaryWriter {
 public:
  // Appends to an internal buffer (see Buffer()).
  KwBinaryWriter() = default;
  // Writes to an open file (not owned); a failed write makes ok() false.
  explicit KwBinaryWriter(std::FILE* file) : m_file(file) {}

  bool ok() const { return m_ok; }
  const std::vector<uint8_t>& Buffer() const { return m_buffer; }
  std::vector<uint8_t> TakeBuffer() { return std::move(m_buffer); }
  uint64_t Size() const { return m_written; }

  void WriteBytes(const void* src, size_t count);
  void WriteZeros(size_t count);
  void WriteU8(uint8_t v) { WriteLE(v); }
  void WriteU16(uint16_t v) { WriteLE(v); }
  void WriteU32(uint32_t v) { WriteLE(v); }
  void WriteU64(uint64_t v) { WriteLE(v); }
  void WriteI8(int8_t v) { WriteLE(v); }
  void WriteI16(int16_t v) { WriteLE(v); }
  void WriteI32(int32_t v) { WriteLE(v); }
  void WriteI64(int64_t v) { WriteLE(v); }
  void WriteF32(float v);
  void WriteF64(double v);
  // int32 count of UTF-16 units, then the units.
  void WriteString(KwStringView text);
  // Exactly `units` UTF-16 units: the text cut to units-1 (a NUL always ends it), then zeros.
  void WriteFixedString(KwStringView text, size_t units);

 private:
  template <class T>
  void WriteLE(T v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    WriteBytes(b, sizeof(T));
  }

  std::vector<uint8_t> m_buffer;
  std::FILE* m_file = nullptr;
  uint64_t m_written = 0;
  bool m_ok = true;
};
