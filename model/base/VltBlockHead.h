#pragma once
// The fixed-size head of a block record as bytes: little-endian fields put and taken at
// their offsets, compact directory entries among them, and the write-placeholder /
// rewrite-at-the-end pattern every record with variable parts follows.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"

class VltBlockHead {
 public:
  explicit VltBlockHead(size_t size) : m_bytes(size, 0) { PutI32(0, static_cast<int32_t>(size)); }

  size_t Size() const { return m_bytes.size(); }
  uint8_t* Data() { return m_bytes.data(); }

  void PutI32(size_t at, int32_t v) { PutRaw(at, static_cast<uint64_t>(static_cast<uint32_t>(v)), 4); }
  void PutI64(size_t at, int64_t v) { PutRaw(at, static_cast<uint64_t>(v), 8); }
  void PutU8(size_t at, uint8_t v) { m_bytes.at(at) = v; }
  void PutF64(size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutRaw(at, bits, 8);
  }
  void PutF32(size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutRaw(at, bits, 4);
  }
  void PutEntry(size_t at, const _FILEPTR_S& e) {
    PutI32(at, e.size);
    PutI32(at + 4, e.count);
    PutI64(at + 8, e.offset);
  }
  void PutRotRect(size_t at, const _ROTRECT& r) {
    const double v[5] = {r.cx, r.cy, r.width, r.height, r.angle};
    for (size_t i = 0; i < 5; ++i) PutF64(at + 8 * i, v[i]);
  }

  int32_t I32(size_t at) const { return static_cast<int32_t>(static_cast<uint32_t>(GetRaw(at, 4))); }
  int64_t I64(size_t at) const { return static_cast<int64_t>(GetRaw(at, 8)); }
  uint8_t U8(size_t at) const { return m_bytes.at(at); }
  double F64(size_t at) const {
    const uint64_t bits = GetRaw(at, 8);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  float F32(size_t at) const {
    const uint32_t bits = static_cast<uint32_t>(GetRaw(at, 4));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  _FILEPTR_S Entry(size_t at) const {
    _FILEPTR_S e;
    e.size = I32(at);
    e.count = I32(at + 4);
    e.offset = I64(at + 8);
    return e;
  }
  _ROTRECT RotRect(size_t at) const {
    _ROTRECT r;
    r.cx = F64(at);
    r.cy = F64(at + 8);
    r.width = F64(at + 16);
    r.height = F64(at + 24);
    r.angle = F64(at + 32);
    return r;
  }

  void Write(CFile& file) const { file.Write(m_bytes.data(), static_cast<uint32_t>(m_bytes.size())); }
  // Reads the head at the file's position: false on a short read, a length offered that
  // cannot hold it, or a first int32 other than the head's size.
  bool Read(CFile& file, int64_t length) {
    if (length < static_cast<int64_t>(m_bytes.size())) return false;
    if (!VltReadExact(file, m_bytes.data(), m_bytes.size())) return false;
    return I32(0) == static_cast<int32_t>(m_bytes.size());
  }

 private:
  void PutRaw(size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) m_bytes.at(at + size_t(i)) = static_cast<uint8_t>(v >> (8 * i));
  }
  uint64_t GetRaw(size_t at, int bytes) const {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(m_bytes.at(at + size_t(i))) << (8 * i);
    return v;
  }

  std::vector<uint8_t> m_bytes;
};

// Writes the head as a placeholder, lets `parts` write the variable parts (filling the
// head's entries), then writes the head again at the record's start and returns to the end.
template <class Parts>
void VltWriteBlockWithParts(CFile& file, VltBlockHead& head, Parts parts) {
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  head.Write(file);
  parts(start);
  const int64_t end = static_cast<int64_t>(file.GetPosition());
  file.Seek(start, CFile::begin);
  head.Write(file);
  file.Seek(end, CFile::begin);
}
