#include "platform/KwBinary.h"

#include <bit>
#include <cstring>
#include <sys/stat.h>

KwBinaryReader::KwBinaryReader(std::span<const uint8_t> data) : m_data(data), m_size(data.size()) {}

KwBinaryReader::KwBinaryReader(std::FILE* file) : m_file(file) {
  struct stat st{};
  long start = file ? std::ftell(file) : -1;
  if (!file || start < 0 || fstat(fileno(file), &st) != 0 || st.st_size < start) {
    m_ok = false;
    return;
  }
  m_size = static_cast<uint64_t>(st.st_size - start);
}

bool KwBinaryReader::ReadBytes(void* dst, size_t count) {
  if (!m_ok) return false;
  if (count > Remaining()) {
    m_ok = false;
    return false;
  }
  if (count == 0) return true;
  if (m_file) {
    if (std::fread(dst, 1, count, m_file) != count) {
      m_ok = false;
      return false;
    }
  } else {
    std::memcpy(dst, m_data.data() + m_pos, count);
  }
  m_pos += count;
  return true;
}

bool KwBinaryReader::Skip(uint64_t count) {
  if (!m_ok) return false;
  if (count > Remaining()) {
    m_ok = false;
    return false;
  }
  if (m_file && std::fseek(m_file, static_cast<long>(count), SEEK_CUR) != 0) {
    m_ok = false;
    return false;
  }
  m_pos += count;
  return true;
}

bool KwBinaryReader::ReadF32(float& v) {
  uint32_t u = 0;
  if (!ReadU32(u)) return false;
  v = std::bit_cast<float>(u);
  return true;
}

bool KwBinaryReader::ReadF64(double& v) {
  uint64_t u = 0;
  if (!ReadU64(u)) return false;
  v = std::bit_cast<double>(u);
  return true;
}

bool KwBinaryReader::ReadString(KwString& out) {
  int32_t count = 0;
  if (!ReadI32(count)) return false;
  if (count < 0 || static_cast<uint64_t>(count) * 2 > Remaining()) {
    m_ok = false;
    return false;
  }
  out.resize(static_cast<size_t>(count));
  for (auto& c : out) c = static_cast<char16_t>(U16());
  return m_ok;
}

bool KwBinaryReader::ReadFixedString(KwString& out, size_t units) {
  if (!m_ok || static_cast<uint64_t>(units) * 2 > Remaining()) {
    m_ok = false;
    return false;
  }
  out.clear();
  bool ended = false;
  for (size_t i = 0; i < units; ++i) {
    char16_t c = static_cast<char16_t>(U16());
    if (c == 0) ended = true;
    if (!ended) out.push_back(c);
  }
  return m_ok;
}

void KwBinaryWriter::WriteBytes(const void* src, size_t count) {
  if (count == 0) return;
  if (m_file) {
    if (!m_ok || std::fwrite(src, 1, count, m_file) != count) m_ok = false;
  } else {
    const auto* p = static_cast<const uint8_t*>(src);
    m_buffer.insert(m_buffer.end(), p, p + count);
  }
  m_written += count;
}

void KwBinaryWriter::WriteZeros(size_t count) {
  static const uint8_t zeros[256] = {};
  while (count > 0) {
    size_t n = count < sizeof zeros ? count : sizeof zeros;
    WriteBytes(zeros, n);
    count -= n;
  }
}

void KwBinaryWriter::WriteF32(float v) { WriteU32(std::bit_cast<uint32_t>(v)); }
void KwBinaryWriter::WriteF64(double v) { WriteU64(std::bit_cast<uint64_t>(v)); }

void KwBinaryWriter::WriteString(KwStringView text) {
  WriteI32(static_cast<int32_t>(text.size()));
  for (char16_t c : text) WriteU16(c);
}

void KwBinaryWriter::WriteFixedString(KwStringView text, size_t units) {
  if (units == 0) return;
  size_t n = text.size() < units - 1 ? text.size() : units - 1;
  for (size_t i = 0; i < n; ++i) WriteU16(text[i]);
  WriteZeros((units - n) * 2);
}
