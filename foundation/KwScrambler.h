#pragma once
// The program's light-weight key-stream scrambler. Stored or transmitted values that only
// need to be unreadable at a glance (protected settings texts, script files, cache files,
// request parameters, sections of model files) pass through it. It is a plain XOR with a
// key stream: a text key is expanded into a 72-byte block, cut into three rings of 23, 24
// and 25 bytes, and each key-stream byte is the XOR of the next byte of every ring. It
// keeps nothing secret; its output must stay byte-exact because files rely on it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Size of the expanded key block.
inline constexpr size_t kKwScrambleKeyBlockSize = 72;
// Number of rings every scrambler uses.
inline constexpr int kKwScrambleRingCount = 3;
// Directions of a scrambler: both run the same XOR, the direction only records intent.
inline constexpr int kKwScrambleDirEncode = 0;
inline constexpr int kKwScrambleDirDecode = 1;

// One ring of the key stream: filled once, read round and round.
class KwScrambleRing {
 public:
  // Fills the ring; 0 when it was already filled (a ring is filled only once).
  int Init(const uint8_t* bytes, size_t length);
  // The byte at the read position, advancing and wrapping; 0 for an unfilled ring.
  uint8_t Next();
  size_t Length() const { return m_length; }

 private:
  std::unique_ptr<uint8_t[]> m_bytes;
  size_t m_length = 0;
  size_t m_pos = 0;
};

// Expands a key of `keyLength` bytes (at least one) into the 72-byte key block.
void KwScrambleKeyExpand(const uint8_t* key, size_t keyLength, uint8_t out[kKwScrambleKeyBlockSize]);

// A scrambler keeps its ring positions across Process calls, so an owner that scrambles a
// stream in pieces must unscramble the same pieces in the same order.
class KwScrambler {
 public:
  // `mode` is accepted for compatibility with the stored call sites and has no effect.
  // A null or empty key leaves the rings empty: such a scrambler passes data unchanged.
  KwScrambler(const void* key, size_t keyLength, int direction, int mode = 0);
  KwScrambler(const KwScrambler&) = delete;
  KwScrambler& operator=(const KwScrambler&) = delete;

  // 1 when every ring was filled; 0 when the base length would be 0 or a ring was already
  // filled (a scrambler is keyed once).
  int Setup(const void* key, size_t keyLength);
  // Scrambles or unscrambles in place, continuing the key stream.
  void Process(void* data, size_t length);
  void EncodeByte(uint8_t& b) { b ^= NextKeyByte(); }
  void DecodeByte(uint8_t& b) { b ^= NextKeyByte(); }
  uint8_t NextKeyByte();
  int Direction() const { return m_direction; }

 private:
  KwScrambleRing m_rings[kKwScrambleRingCount];
  int m_direction;
};

// Builds a fresh scrambler (so the key stream starts from its beginning), processes the
// data in place and drops the scrambler. flag 1 scrambles, 0 unscrambles.
void KwScrambleCore(void* data, size_t length, const void* key, size_t keyLength, int flag);
inline void KwScrambleBytes(void* data, size_t length, const void* key, size_t keyLength) {
  KwScrambleCore(data, length, key, keyLength, 1);
}
inline void KwUnscrambleBytes(void* data, size_t length, const void* key, size_t keyLength) {
  KwScrambleCore(data, length, key, keyLength, 0);
}
// Convenience for the fixed single-byte keys of the program.
inline void KwScrambleBytes(void* data, size_t length, std::string_view key) {
  KwScrambleBytes(data, length, key.data(), key.size());
}
inline void KwUnscrambleBytes(void* data, size_t length, std::string_view key) {
  KwUnscrambleBytes(data, length, key.data(), key.size());
}

// Rotation within 12 bits as the parameter scrambler defines it: `count` times, shift the
// 16-bit value left by one; when bit 12 is then set, set bit 0 and keep the low 12 bits.
uint16_t KwRotl12(uint16_t value, int count);

// Turns a single-byte request parameter into a scrambled hexadecimal text: three characters
// per input byte (last byte first), decimal digits turned into letters, and the 16-bit sum
// of the text appended as four hexadecimal digits. Returns that sum; `out` is replaced.
uint16_t KwScrambleParamText(std::string& out, std::string_view in, uint16_t s0, uint16_t s1, uint16_t s2);
