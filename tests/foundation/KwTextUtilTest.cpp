#include "foundation/KwTextUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<KwString> Collect(char16_t* first, char16_t* (*next)(char16_t*)) {
  std::vector<KwString> out;
  for (char16_t* t = next(first); t; t = next(nullptr)) out.emplace_back(t);
  return out;
}
}  // namespace

TEST(KwTextUtil, FieldAndSeparatorTokenisersTreatEmptyFieldsDifferently) {
  KwString line = u"a,\"b,\"\"c\"\"\",,d";
  EXPECT_EQ(Collect(line.data(), KwStrTok), (std::vector<KwString>{u"a", u"b,\"c\"", u"", u"d"}));

  line = u"a,\"b,\"\"c\"\"\",,d";
  std::vector<KwString> tokens;
  int quoted = -1;
  for (char16_t* t = KwCsvToken(line.data(), u",", &quoted); t; t = KwCsvToken(nullptr, u",", &quoted))
    tokens.emplace_back(t);
  EXPECT_EQ(tokens, (std::vector<KwString>{u"a", u"b,\"c\"", u"d"}));

  line = u",,a";
  EXPECT_EQ(KwString(KwCsvToken(line.data(), u",", &quoted)), u"a");
  EXPECT_EQ(quoted, 0);
  line = u"\"x\"";
  EXPECT_EQ(KwString(KwCsvToken(line.data(), u",\"", &quoted)), u"x");  // a quote always starts a token
  EXPECT_EQ(quoted, 1);
}

TEST(KwTextUtil, FieldTokeniserEdgeCases) {
  struct Case { const char16_t* line; std::vector<KwString> fields; } cases[] = {
      {u"a,,b", {u"a", u"", u"b"}},
      {u"   ", {u""}},
      {u"a,", {u"a"}},
      {u" \tx , y", {u"x ", u"y"}},
      {u"a,b\r\nc,d", {u"a", u"b"}},
      {u"\"q\"x,z", {u"q", u"", u"z"}},  // the character after the closing mark is the separator
      {u"\"open", {u"open"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    KwString line = c.line;
    char16_t* context = nullptr;
    std::vector<KwString> got;
    for (char16_t* t = KwNextArg(line.data(), &context); t; t = KwNextArg(nullptr, &context)) got.emplace_back(t);
    EXPECT_EQ(got, c.fields) << KwUtf16ToUtf8(c.line);
  }
}

TEST(KwTextUtil, OwnContextsKeepScansApart) {
  KwString a = u"1;2", b = u"x;y";
  char16_t *ca = nullptr, *cb = nullptr;
  EXPECT_EQ(KwString(KwStrTokR(a.data(), u";", &ca)), u"1");
  EXPECT_EQ(KwString(KwStrTokR(b.data(), u";", &cb)), u"x");
  EXPECT_EQ(KwString(KwStrTokR(nullptr, u";", &ca)), u"2");
  EXPECT_EQ(KwString(KwStrTokR(nullptr, u";", &cb)), u"y");
  EXPECT_EQ(KwStrTokR(nullptr, u";", &ca), nullptr);
  // A surrogate pair whose low half equals no separator is never split.
  KwString pair = u"\U00020B9F;z";
  char16_t* cp = nullptr;
  EXPECT_EQ(KwString(KwStrTokR(pair.data(), u";", &cp)), u"\U00020B9F");

  std::vector<KwString> list;
  EXPECT_EQ(KwSplitToVector(u"  a  b c ", u" ", list), 3);
  EXPECT_EQ(list, (std::vector<KwString>{u"a", u"b", u"c"}));
  EXPECT_EQ(KwSplitToVector(nullptr, u" ", list), 0);
  EXPECT_TRUE(list.empty());
}

TEST(KwTextUtil, TrimsAndBoundedCopies) {
  char outA[8];
  const char bytes[] = {'a', 'b', '\x81', '\x40', ' '};
  EXPECT_STREQ(KwTrimRightA(bytes, 5, outA), "ab");
  char16_t outW[8];
  EXPECT_EQ(KwString(KwTrimRightW(u"ab \u3000 ", 5, outW)), u"ab");

  char16_t buf[4] = u"";
  EXPECT_EQ(KwStrCopy(buf, u"abcdef", 4), 1);
  EXPECT_EQ(KwString(buf), u"abc");
  EXPECT_EQ(KwStrCopy(buf, u"abcdef", 4), 1);  // stored text differs from the source
  EXPECT_EQ(KwStrCopy(buf, u"abc", 4), 0);
  EXPECT_EQ(KwStrCopy(buf, nullptr, 4), 1);
  EXPECT_EQ(KwString(buf), u"");
  EXPECT_EQ(KwStrCopy(buf, u"", 4), 0);
  EXPECT_EQ(KwStrCopy(buf, u"x", 0), 0);
  char16_t big[16];
  EXPECT_EQ(KwString(KwCopyWideN(u"hello", big, 0)), u"hello");
}

TEST(KwTextUtil, LetterTextRoundTrips) {
  const uint8_t data[] = {0x00, 0xFF, 0x4A};
  KwString text;
  KwBinToHex(data, 3, text, 0);
  EXPECT_EQ(text, u"AAPPEK");
  const int64_t measured = KwBinToHex(data, 3, text, 4);
  EXPECT_EQ(text, u"AAPP\r\nEK\r\n");
  EXPECT_GE(measured, static_cast<int64_t>(text.size() + 1));
  KwBinToHex(data, 3, text, 3);  // odd width: the test follows each byte
  EXPECT_EQ(text, u"AAPP\r\nEK\r\n");
  char narrow[32];
  EXPECT_EQ(KwBinToHexA(data, 3, narrow, 0), 7);
  EXPECT_STREQ(narrow, "AAPPEK");

  uint8_t out[4] = {};
  EXPECT_EQ(KwHexToBin(u"AA\r\nPP", out), 2);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(KwHexToBin(u"AAP", nullptr), 1);
  EXPECT_EQ(KwHexToBin(u"aaZZ", nullptr), 0);
}
