#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "foundation/KwScrambler.h"

namespace {

std::vector<uint8_t> KeyStream(std::string_view key, size_t n) {
  std::vector<uint8_t> zeros(n, 0);
  KwScrambleBytes(zeros.data(), zeros.size(), key);
  return zeros;
}

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t{0});
  return v;
}

}  // namespace

TEST(KwScrambler, KeyStreamIsPinned) {
  // Stored files depend on these exact bytes.
  const std::vector<uint8_t> expected = {0x55, 0x9b, 0x79, 0xc6, 0x63, 0x2c, 0xd8, 0x4b, 0x02, 0x7a, 0xee, 0x79};
  EXPECT_EQ(KeyStream("@ZpTorvali@", expected.size()), expected);
}

TEST(KwScrambler, ScrambleThenUnscrambleOrTwiceGivesDataBack) {
  const auto plain = Counting(1000);
  auto data = plain;
  KwScrambleBytes(data.data(), data.size(), "QK-Sandlot/Wyz");
  EXPECT_NE(data, plain);
  auto twice = data;
  KwUnscrambleBytes(data.data(), data.size(), "QK-Sandlot/Wyz");
  EXPECT_EQ(data, plain);
  KwScrambleBytes(twice.data(), twice.size(), "QK-Sandlot/Wyz");
  EXPECT_EQ(twice, plain) << "both directions are the same XOR";
}

TEST(KwScrambler, ZeroKeyAndMissingKeyLeaveDataUnchanged) {
  const auto plain = Counting(100);
  auto data = plain;
  const char zeroKey[3] = {0, 0, 0};
  KwScrambleBytes(data.data(), data.size(), zeroKey, sizeof zeroKey);
  EXPECT_EQ(data, plain);
  KwScrambleBytes(data.data(), data.size(), nullptr, 0);
  EXPECT_EQ(data, plain);
}

TEST(KwScrambler, PiecesContinueTheKeyStream) {
  const auto plain = Counting(15);
  auto whole = plain;
  KwScrambler a("key", 3, kKwScrambleDirEncode);
  a.Process(whole.data(), whole.size());
  auto pieces = plain;
  KwScrambler b("key", 3, kKwScrambleDirEncode);
  b.Process(pieces.data(), 10);
  b.Process(pieces.data() + 10, 5);
  EXPECT_EQ(pieces, whole);
}

TEST(KwScrambler, KeyStreamRepeatsAfter13800Bytes) {
  const auto s = KeyStream("x", 13800 * 2 + 10);
  EXPECT_TRUE(std::equal(s.begin(), s.begin() + 13810, s.begin() + 13800));
  // No shorter period made of a ring length: the three rings really combine.
  for (size_t p : {23u, 24u, 25u, 600u, 575u, 552u}) {
    EXPECT_FALSE(std::equal(s.begin(), s.begin() + 13800, s.begin() + p)) << p;
  }
}

TEST(KwScrambler, ARingAndAScramblerAreKeyedOnlyOnce) {
  KwScrambleRing ring;
  const uint8_t bytes[] = {1, 2};
  EXPECT_EQ(ring.Init(bytes, 2), 1);
  EXPECT_EQ(ring.Init(bytes, 2), 0);
  EXPECT_EQ(ring.Next(), 1);
  EXPECT_EQ(ring.Next(), 2);
  EXPECT_EQ(ring.Next(), 1) << "wraps";
  KwScrambler s("k", 1, kKwScrambleDirDecode);
  EXPECT_EQ(s.Setup("k", 1), 0);
}

TEST(KwScrambler, Rotl12RotatesWithinTwelveBits) {
  EXPECT_EQ(KwRotl12(0x800, 1), 0x001);
  EXPECT_EQ(KwRotl12(0x001, 12), 0x001);
  EXPECT_EQ(KwRotl12(0x123, 4), 0x231);
  EXPECT_EQ(KwRotl12(0x123, 4 + 12 * 1000), 0x231);
  EXPECT_EQ(KwRotl12(0x2000, 3), 0x0000) << "high bits shift out of 16 bits";
}

TEST(KwScrambler, ParamTextIsPinned) {
  std::string out;
  EXPECT_EQ(KwScrambleParamText(out, "", 1, 2, 3), 0);
  EXPECT_EQ(out, "0000");
  EXPECT_EQ(KwScrambleParamText(out, "abc", 0x1234, 0x0567, 3), 503);
  EXPECT_EQ(out, "QQTRBLTUU01F7");
  EXPECT_EQ(KwScrambleParamText(out, "Hello, world 123", 7, 0xfff0, 65535), 3011);
  EXPECT_EQ(out, "FTBEDBDBFCTFJRFFPDBQBQFTOEELFPTDEFPQEFUDFLCOFAKF0BC3");
}
