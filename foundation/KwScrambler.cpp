#include "foundation/KwScrambler.h"

#include <cstring>

#include "platform/KwFormat.h"

int KwScrambleRing::Init(const uint8_t* bytes, size_t length) {
  if (m_bytes) return 0;
  m_bytes = std::make_unique<uint8_t[]>(length);
  if (length) std::memcpy(m_bytes.get(), bytes, length);
  m_length = length;
  m_pos = 0;
  return 1;
}

uint8_t KwScrambleRing::Next() {
  if (m_length == 0) return 0;
  uint8_t b = m_bytes[m_pos];
  if (++m_pos == m_length) m_pos = 0;
  return b;
}

void KwScrambleKeyExpand(const uint8_t* key, size_t keyLength, uint8_t out[kKwScrambleKeyBlockSize]) {
  uint8_t acc = 0;
  for (size_t i = 0; i < kKwScrambleKeyBlockSize; ++i) {
    const unsigned k = key[i % keyLength];
    acc = static_cast<uint8_t>(acc + 17u * (k + static_cast<unsigned>(i)));
    out[i] = static_cast<uint8_t>(k * acc + key[(i + 1) % keyLength]);
  }
}

KwScrambler::KwScrambler(const void* key, size_t keyLength, int direction, int /*mode*/) : m_direction(direction) {
  if (key && keyLength > 0) Setup(key, keyLength);
}

int KwScrambler::Setup(const void* key, size_t keyLength) {
  if (!key || keyLength == 0) return 0;
  constexpr int n = kKwScrambleRingCount;
  constexpr size_t base = (kKwScrambleKeyBlockSize - static_cast<size_t>(n * (n - 1) / 2)) / n;
  static_assert(base > 0);
  uint8_t block[kKwScrambleKeyBlockSize];
  KwScrambleKeyExpand(static_cast<const uint8_t*>(key), keyLength, block);
  size_t offset = 0;
  int ok = 1;
  for (int j = 0; j < n; ++j) {
    const size_t length = base + static_cast<size_t>(j);
    if (!m_rings[j].Init(block + offset, length)) ok = 0;
    offset += length;
  }
  return ok;
}

uint8_t KwScrambler::NextKeyByte() {
  uint8_t k = 0;
  for (auto& ring : m_rings) k ^= ring.Next();
  return k;
}

void KwScrambler::Process(void* data, size_t length) {
  auto* p = static_cast<uint8_t*>(data);
  if (m_direction == kKwScrambleDirDecode) {
    for (size_t i = 0; i < length; ++i) DecodeByte(p[i]);
  } else {
    for (size_t i = 0; i < length; ++i) EncodeByte(p[i]);
  }
}

void KwScrambleCore(void* data, size_t length, const void* key, size_t keyLength, int flag) {
  if (!data || length == 0) return;
  KwScrambler scrambler(key, keyLength, flag == 1 ? kKwScrambleDirEncode : kKwScrambleDirDecode);
  scrambler.Process(data, length);
}

uint16_t KwRotl12(uint16_t value, int count) {
  for (int i = 0; i < count; ++i) {
    // Below 4096 the step is a rotation within 12 bits, so whole turns can be skipped.
    if (value < 0x1000) count = i + (count - i) % 12;
    if (i >= count) break;
    value = static_cast<uint16_t>(value << 1);
    if (value & 0x1000) value = static_cast<uint16_t>((value | 1) & 0x0FFF);
  }
  return value;
}

uint16_t KwScrambleParamText(std::string& out, std::string_view in, uint16_t s0, uint16_t s1, uint16_t s2) {
  out.clear();
  out.reserve(in.size() * 3 + 5);
  int k = 0;
  for (size_t i = in.size(); i-- > 0;) {
    const unsigned c = static_cast<unsigned char>(in[i]);
    uint16_t v = static_cast<uint16_t>(((c + s0) ^ 0x0FFFu) + s1);
    v = KwRotl12(v, ++k);
    out += KwFormatA("%03X", static_cast<unsigned>(v)).substr(0, 3);
  }
  const size_t length = out.size();
  uint16_t sum = 0;
  for (size_t j = 0; j < length; ++j) {
    const char ch = out[j];
    sum = static_cast<uint16_t>(sum + static_cast<unsigned char>(ch));
    if (ch >= '0' && ch <= '9') out[j] = static_cast<char>(ch + 24 + static_cast<int>((length - j + s2) % 7));
  }
  out += KwFormatA("%04X", static_cast<unsigned>(sum));
  return sum;
}
