#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "foundation/KwCodePage.h"

namespace {

// glibc's CP932 converter, the table the program's code page 932 is made from.
class GlibcIconv {
 public:
  GlibcIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~GlibcIconv() {
    if (ok()) iconv_close(m_cd);
  }
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // The converted bytes, or false when glibc refuses the input.
  bool Convert(const std::string& in, std::string& out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string src = in;
    char buf[64];
    char* ip = src.data();
    char* op = buf;
    size_t il = src.size(), ol = sizeof(buf);
    if (iconv(m_cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0) return false;
    out.assign(buf, op);
    return true;
  }

 private:
  iconv_t m_cd;
};

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

KwString FromUtf16Le(const std::string& b) {
  KwString s;
  for (size_t i = 0; i + 1 < b.size(); i += 2) s.push_back(char16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8));
  return s;
}

}  // namespace

TEST(KwCodePage932, EveryDoubleByteCodeDecodesAsGlibcCp932Does) {
  GlibcIconv glibc("UTF-16LE", "CP932");
  ASSERT_TRUE(glibc.ok());
  int defined = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair = Bytes({lead, trail});
      std::string utf16;
      KwString strict, lenient;
      const bool ours = KwDecodeCodePage(kCp932, pair, strict, true);
      ASSERT_TRUE(KwDecodeCodePage(kCp932, pair, lenient, false));
      if (glibc.Convert(pair, utf16)) {
        ++defined;
        ASSERT_TRUE(ours) << std::hex << lead << trail;
        ASSERT_EQ(strict, FromUtf16Le(utf16)) << std::hex << lead << trail;
        ASSERT_EQ(lenient, strict);
      } else {
        ASSERT_FALSE(ours) << std::hex << lead << trail;
        ASSERT_EQ(lenient, KwString(1, kCp932Undefined)) << std::hex << lead << trail;
      }
    }
  }
  EXPECT_GT(defined, 9000);
}

TEST(KwCodePage932, EncodingAgreesWithGlibcExceptTheLookAlikes) {
  GlibcIconv decoder("UTF-16LE", "CP932"), encoder("CP932", "UTF-16LE");
  ASSERT_TRUE(encoder.ok());
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      std::string utf16, theirs;
      if (!decoder.Convert(Bytes({lead, trail}), utf16)) continue;
      const KwString ch = FromUtf16Le(utf16);
      ASSERT_TRUE(encoder.Convert(utf16, theirs));
      EXPECT_EQ(KwStringToSjis(ch), theirs) << std::hex << int(ch[0]);
    }
  }
}

TEST(KwCodePage932, SpotCodesAndPatches) {
  EXPECT_EQ(KwSjisToString(Bytes({0x87, 0x40})), u"\u2460");
  EXPECT_EQ(KwStringToSjis(u"\u2460"), Bytes({0x87, 0x40}));
  EXPECT_EQ(KwStringToSjis(u"\u2170"), Bytes({0xFA, 0x40}));  // the IBM code, not 0xEEEF
  EXPECT_EQ(KwStringToSjis(u"\u7E8A"), Bytes({0xFA, 0x5C}));  // never the NEC-selected copy
  EXPECT_EQ(KwStringToSjis(u"\u2235"), Bytes({0x81, 0xE6}));  // JIS X 0208 first
  EXPECT_EQ(KwSjisToString(Bytes({0x82, 0xA0})), u"\u3042");
  EXPECT_EQ(KwSjisToString(Bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF})), u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3");
  EXPECT_EQ(KwStringToSjis(u"\uF8F0\u0080\uF8F3"), Bytes({0xA0, 0x80, 0xFF}));
  EXPECT_EQ(KwSjisToString(Bytes({0x5C, 0x7E, 0xB1})), u"\\~\uFF71");
  EXPECT_EQ(KwSjisToString(Bytes({0xF0, 0x40})), u"\uE000");
}

TEST(KwCodePage932, BestFitAndTheLookAlikesThatBecomeQuestionMarks) {
  const struct {
    const char16_t* in;
    const char* out;
    bool defaulted;
  } cases[] = {
      {u"\u00E9", "e", false},       {u"\u00C5\u0107", "Ac", false}, {u"\u00A5", "\\", false},
      {u"\u2014", "?", true},        {u"\u2016", "?", true},         {u"\u203E", "?", true},
      {u"\u2212", "?", true},        {u"\u301C", "?", true},         {u"\U0001F600", "?", true},
      {u"\u0410", "\x84\x40", false},
  };
  for (const auto& c : cases) {
    std::string out;
    bool defaulted = false;
    ASSERT_TRUE(KwEncodeCodePage(kCp932, c.in, out, true, &defaulted));
    EXPECT_EQ(out, c.out) << KwUtf16ToUtf8(c.in);
    EXPECT_EQ(defaulted, c.defaulted) << KwUtf16ToUtf8(c.in);
  }
  std::string out;
  bool defaulted = false;
  KwEncodeCodePage(kCp932, u"\u00E9", out, false, &defaulted);
  EXPECT_EQ(out, "?");
  EXPECT_TRUE(defaulted);
}

TEST(KwCodePage932, BrokenPairsAreLenientOrFail) {
  KwString out;
  EXPECT_TRUE(KwDecodeCodePage(kCp932, Bytes({0x85, 0x40}), out));
  EXPECT_EQ(out, u"\u30FB");
  EXPECT_FALSE(KwDecodeCodePage(kCp932, Bytes({0x85, 0x40}), out, true));
  EXPECT_TRUE(KwDecodeCodePage(kCp932, Bytes({0x82, 0x20, 0x82}), out));
  EXPECT_EQ(out, u"\u30FB \u30FB");
  EXPECT_FALSE(KwDecodeCodePage(kCp932, Bytes({0x41, 0x82}), out, true));
  EXPECT_FALSE(KwDecodeCodePage(1252, "abc", out));
}

TEST(KwCodePage, CallerBuffersNeverOverflow) {
  const std::string sjis = Bytes({0x82, 0xA0, 0x82, 0xA2, 0x41});  // あいA
  char16_t buf[8];
  EXPECT_EQ(KwMultiByteToWide(sjis.data(), int(sjis.size()), nullptr, 0), 3);
  EXPECT_EQ(KwMultiByteToWide(sjis.data(), int(sjis.size()), buf, 8), 3);
  EXPECT_EQ(KwString(buf), u"あいA");
  buf[0] = u'x';
  EXPECT_EQ(KwMultiByteToWide(sjis.data(), int(sjis.size()), buf, 3), 0);  // no room for the terminator
  EXPECT_EQ(buf[0], 0);
  char bytes[8];
  EXPECT_EQ(KwWideToMultiByte(u"あいA", 3, bytes, 0), 5);
  EXPECT_EQ(std::string(bytes), sjis);
  EXPECT_EQ(KwMultiByteLength(u"あいA"), 5);
  KwString s;
  EXPECT_EQ(KwMultiByteToString(s, sjis.c_str()), u"あいA");
  EXPECT_EQ(KwMultiByteToCString(sjis.c_str(), 2, s), 1);
  EXPECT_EQ(KwWideToMultiByteCP(u"あいA", 0, bytes, 5, kCpUtf8), 0);  // 7 bytes + terminator
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(KwMultiByteToWideCP(nullptr, 0, buf, 8, kCpUtf8), 0);
  EXPECT_EQ(KwOemToWide(sjis.c_str(), 0, buf, 8), 3);
}

TEST(KwCodePage, VariationSelectorsAreDroppedOutsideUtf8) {
  const char16_t kuzu[] = u"\u845B\U000E0100";
  char out[16];
  ASSERT_EQ(KwWideToMultiByteCP(kuzu, 3, out, 16, kCp932), 2);
  EXPECT_EQ(std::string(out), KwStringToSjis(u"\u845B"));
  ASSERT_EQ(KwWideToMultiByteCP(kuzu, 3, out, 16, kCpUtf8), 7);
  EXPECT_EQ(std::string(out + 3), "\xF3\xA0\x84\x80");
  EXPECT_EQ(KwWideToStdString(kuzu, kCp932), KwStringToSjis(u"\u845B"));
}

TEST(KwCodePage, DetectionPicksUtf8OrOem) {
  EXPECT_EQ(KwMultiByteToStdWString("\xE3\x81\x82" "abcd", -1), u"あabcd");
  EXPECT_EQ(KwMultiByteToStdWString("\x82\xA0" "abcdef", -1), u"あabcdef");
  EXPECT_EQ(KwMultiByteToStdWString("\x82\xA0", -1), u"あ");
  EXPECT_EQ(KwMultiByteToStdWString(static_cast<const char*>(nullptr), -1), u"");
  const std::string big = "abc\xE3\x81\x82" "def";
  char16_t out[16];
  EXPECT_EQ(KwMultiByteToWideAuto(big.data(), big.size(), out, 16, kCpUtf8), 7u);
  EXPECT_EQ(KwString(out), u"abcあdef");
  EXPECT_EQ(KwMultiByteToWideAuto(big.data(), big.size(), nullptr, 0, kCpUtf8), 7u);
}

TEST(KwUtf8Codec, EncodesAndDecodesByTheProgramsRules) {
  char b[16];
  EXPECT_EQ(KwUtf8Encode(u"\u00E9", 1, b), 2u);
  EXPECT_EQ(std::string(b), "\xC3\xA9");
  EXPECT_EQ(KwUtf8Encode(u"\u3042", 1, b), 3u);
  EXPECT_EQ(std::string(b), "\xE3\x81\x82");
  EXPECT_EQ(KwUtf8Encode(u"\xD83D\xDE00", 2, b), 4u);
  EXPECT_EQ(std::string(b), "\xF0\x9F\x98\x80");
  EXPECT_EQ(KwUtf8Encode(u"\xD800", 1, b), 3u);
  EXPECT_EQ(std::string(b), "\xED\xA0\x80");
  char16_t w[8];
  EXPECT_EQ(KwUtf8Decode("\xF0\x9F\x98\x80", 4, w), 2u);
  EXPECT_EQ(KwString(w), u"\xD83D\xDE00");
  EXPECT_EQ(KwUtf8Decode("a\xE3\x81", 3, w), 1u);  // the cut sequence is dropped
  EXPECT_EQ(KwString(w), u"a");
  EXPECT_EQ(KwUtf8Decode("\xF7\xBF\xBF\xBF", 4, w), 1u);  // beyond U+10FFFF
  EXPECT_EQ(KwUtf8DecodeN("\xE3\x81\x82\xF0\x9F", 5, w), 1u);
}

TEST(KwUtf8Codec, EncodingTestsFollowTheirRules) {
  const struct {
    std::string bytes;
    int detect;
  } cases[] = {
      {"abcdefg", 0},
      {std::string("a\0b\0c\0d\0", 8), 1},
      {std::string("\0a\0b\0c\0d", 8), -1},
      {"ab\x82\xA0" "cdefg", 0},
      {"\xE3\x81\x82" "abcd", 2},
      {"ab\xC3\xA9" "cdefg", 0},
      {"\xF0\x9F\x98\x80" "abc", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KwDetectTextEncodingA(c.bytes.data(), ptrdiff_t(c.bytes.size())), c.detect) << c.bytes;
  EXPECT_EQ(KwIsUtf8("ab\xE3\x81\x82", -1), 1);
  EXPECT_EQ(KwIsUtf8("\x82\xA0\xE3\x81\x82", -1), 0);
  EXPECT_EQ(KwIsUtf8("\xF0\x9F\x98\x80", 4), 1);
  EXPECT_EQ(KwIsUtf8(nullptr, -1), 0);
  EXPECT_EQ(KwIsNotUtf8("\xC3" "a", -1), 1);
  EXPECT_EQ(KwIsNotUtf8("a\xA9", -1), 1);
  EXPECT_EQ(KwIsNotUtf8("\xC3\xA9", -1), 0);
}

TEST(KwLegacyCodes, JisEucAndEbcdicReachShiftJis) {
  EXPECT_EQ(KwJisPairToSjis(0x30, 0x21), 0x889F);
  EXPECT_EQ(KwJisPairToSjis(0x24, 0x22), 0x82A0);
  EXPECT_EQ(KwJisPairToSjis(0x20, 0x21), 0);
  EXPECT_EQ(KwJisPairToSjis(0x30, 0x7F), 0);
  EXPECT_EQ(KwEucToSjisChar(0xB0A1), 0x889F);
  EXPECT_TRUE(KwIsEucDoubleByte(0xA4A2));
  EXPECT_FALSE(KwIsJisDoubleByte(0x2420));
  const struct {
    std::string euc, sjis;
  } cases[] = {
      {"\xA4\xA2", "\x82\xA0"},
      {"\x8E\xB1", "\xB1"},
      {"A", "A"},
      {"\x8F\xB0\xA1" "A", "\x81\xAC" "A"},  // JIS X 0212: the geta mark, not U+4E9C
      {"A\xA4", "A"},                         // the cut pair is dropped
      {"\x8F\xB0", ""},
  };
  for (const auto& c : cases) {
    std::string out(c.euc.size() + 4, '\0');
    out.resize(KwEucToSjis(c.euc.data(), c.euc.size(), out.data()));
    EXPECT_EQ(out, c.sjis);
  }
  char16_t w[8];
  EXPECT_EQ(KwEucToWide("\xA4\xA2\x8F\xB0\xA1", 5, w), 2);
  EXPECT_EQ(KwString(w), u"あ〓");
  EXPECT_EQ(KwEbcdicToJis(0xC1), 0x41);
  EXPECT_EQ(KwEbcdicToJis(0x81), 0xB1);
  EXPECT_EQ(KwEbcdicToJis(0x40), 0x20);
  EXPECT_EQ(KwEbcdicToJis(0xF0), 0x30);
  EXPECT_EQ(KwEbcdicToJis(0x57), 'a');
}

TEST(KwJsonEscapes, EscapeAndTheUnescapeRules) {
  EXPECT_EQ(KwJsonEscapeUnicode(u"a\u3042"), u"\\u0061\\u3042");
  EXPECT_EQ(KwJsonUnescapeUnicode(u"\\u0061\\u3042"), u"a\u3042");
  EXPECT_EQ(KwJsonUnescapeUnicode(u"\\u30"), u"0");
  EXPECT_EQ(KwJsonUnescapeUnicode(u"a\\b"), u"ab");
  EXPECT_EQ(KwJsonUnescapeUnicode(u"\\U00E9x"), u"\u00E9x");
  EXPECT_EQ(KwJsonUnescapeUnicode(u"\\"), u"");
  EXPECT_EQ(KwHexDigit(u'f'), 15);
  EXPECT_EQ(KwHexDigit(u'g'), 0);
}
