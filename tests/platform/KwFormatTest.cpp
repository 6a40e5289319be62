#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "platform/KwFormat.h"
#include "support/TestSupport.h"

namespace {

struct Case {
  const char* name;
  KwString expected;
  KwString actual;
};

std::vector<Case> FormatCases() {
  return {
      {"ini name", u"/home/u/TrHound2.ini", KwFormat(u"%s%s.ini", u"/home/u/", KwString(u"TrHound2"))},
      {"version", u"Version 2.01", KwFormat(u"Version %d.%d%d", 2, 0, 1)},
      {"padded int", u"   42, ", KwFormat(u"%5d, ", 42)},
      {"exponent", u"1.23456789012340e+02", KwFormat(u"%.14e", 123.45678901234)},
      {"small exponent has two digits", u"1.5e-07", KwFormat(u"%.1e", 1.5e-7)},
      {"hex byte", u"0A", KwFormat(u"%02X", 10)},
      {"log line", u"[01234] 2026/01/02 03:04:05  hello\n",
       KwFormat(u"[%05d] %04d/%02d/%02d %02d:%02d:%02d  %s\n", 1234, 2026, 1, 2, 3, 4, 5, u"hello")},
      {"narrow arg to %S", u"abc日本", KwFormat(u"%S", "abc\xE6\x97\xA5\xE6\x9C\xAC")},
      {"star width", u"[   7]", KwFormat(u"[%*d]", 4, 7)},
      {"negative star width left-aligns", u"[7   ]", KwFormat(u"[%*d]", -4, 7)},
      {"star precision", u"3.14", KwFormat(u"%.*f", 2, 3.14159)},
      {"string precision", u"ab", KwFormat(u"%.2s", u"abcdef")},
      {"left string", u"ab  |", KwFormat(u"%-4s|", u"ab")},
      {"I64", u"-9000000000", KwFormat(u"%I64d", int64_t{-9000000000})},
      {"ll", u"18446744073709551615", KwFormat(u"%llu", ~uint64_t{0})},
      {"plain %d cuts to 32 bits", u"705032704", KwFormat(u"%d", int64_t{5000000000})},
      {"%u of negative", u"4294967295", KwFormat(u"%u", -1)},
      {"%hd", u"-1", KwFormat(u"%hd", 65535)},
      {"%x lower", u"ff", KwFormat(u"%x", 255)},
      {"%o", u"17", KwFormat(u"%o", 15)},
      {"%c", u"A", KwFormat(u"%c", u'A')},
      {"%g", u"0.0001", KwFormat(u"%g", 0.0001)},
      {"%G", u"1E-05", KwFormat(u"%G", 0.00001)},
      {"%+.3f", u"+1.500", KwFormat(u"%+.3f", 1.5)},
      {"%%", u"100%", KwFormat(u"%d%%", 100)},
      {"%p", u"00000000000000FF", KwFormat(u"%p", reinterpret_cast<void*>(0xFF))},
      {"int to %f converts", u"2.00", KwFormat(u"%.2f", 2)},
      {"missing argument", u"a<?>b", KwFormat(u"a%db")},
      {"string for %d", u"<?>", KwFormat(u"%d", u"x")},
      {"number for %s", u"<?>", KwFormat(u"%s", 5)},
      {"double for %d", u"<?>", KwFormat(u"%d", 1.5)},
      {"%n never writes", u"<?>", KwFormat(u"%n", 1)},
  };
}

TEST(KwFormat, FormatsTheSystemsOwnFormatStrings) {
  for (const auto& c : FormatCases()) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(KwFormat, NarrowFormatTakesNarrowStringsForS) {
  EXPECT_EQ(KwFormatA("%s%s.ini", "/a/", std::string("b")), "/a/b.ini");
  EXPECT_EQ(KwFormatA("%S", u"日本"), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(KwFormatA("VltMgr::_Write(VltLayer) [%d] %s %u\n", 3, "a.nav", 10u),
            "VltMgr::_Write(VltLayer) [3] a.nav 10\n");
  EXPECT_EQ(KwFormatA("%.14e", 1.0), "1.00000000000000e+00");
}

TEST(KwFormat, NumbersIgnoreACommaDecimalLocale) {
  trh_test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale installed";
  for (const auto& c : FormatCases()) EXPECT_EQ(c.actual, c.expected) << c.name;
  EXPECT_EQ(KwFormatA("%.3f|%g|%e", 1.25, 0.5, 2.0), "1.250|0.5|2.000000e+00");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// What glibc's snprintf makes of a format, or a note that it refused it.
template <class... A>
std::string Glibc(const char* format, A... args) {
  std::string out(16384, '\0');  // above every capped output
  int n = std::snprintf(out.data(), out.size(), format, args...);
  if (n < 0 || static_cast<size_t>(n) >= out.size()) return "(glibc refused the format)";
  out.resize(static_cast<size_t>(n));
  return out;
}
#pragma GCC diagnostic pop

// Our narrow and wide output of one format.
template <class... A>
std::pair<std::string, std::string> Ours(const char* format, const A&... args) {
  return {KwFormatA(format, args...), KwUtf16ToUtf8(KwFormat(KwUtf8ToUtf16(format), args...))};
}

// The edge cases printf defines, narrow and wide, against glibc. Where a width or
// precision passes the documented cap, glibc is given the capped equivalent.
TEST(KwFormat, EdgeCasesAgreeWithGlibc) {
  struct Row {
    const char* name;
    std::pair<std::string, std::string> ours;
    std::string glibc;
  } rows[] = {
      {"%5%", Ours("[%5%]"), Glibc("[%5%]")},
      {"%-5%", Ours("[%-5%]"), Glibc("[%-5%]")},
      {"%05% takes no argument", Ours("[%05%%d]", 7), Glibc("[%05%%d]", 7)},
      {"%.3%", Ours("a%.3%b"), Glibc("a%.3%b")},
      {"star width", Ours("[%*d]", 5, 7), Glibc("[%*d]", 5, 7)},
      {"negative star width", Ours("[%*d]", -5, 7), Glibc("[%*d]", -5, 7)},
      {"negative star width with minus", Ours("[%-*d]", -5, 7), Glibc("[%-*d]", -5, 7)},
      {"INT_MIN star width", Ours("[%*d]", INT_MIN, 7), Glibc("[%*d]", -4096, 7)},
      {"INT_MIN star width of a string", Ours("[%*s]", INT_MIN, "ab"), Glibc("[%*s]", -4096, "ab")},
      {"INT_MAX star width", Ours("[%*d]", INT_MAX, 7), Glibc("[%*d]", 4096, 7)},
      {"width over the cap", Ours("[%5000d]", 7), Glibc("[%4096d]", 7)},
      {"INT_MIN star precision is none", Ours("[%.*d]", INT_MIN, 7), Glibc("[%.*d]", INT_MIN, 7)},
      {"negative star precision", Ours("[%.*f]", -1, 1.5), Glibc("[%.*f]", -1, 1.5)},
      {"star precision over the cap", Ours("[%.*f]", 100000, 1.0), Glibc("[%.*f]", 4096, 1.0)},
      {"precision over the cap", Ours("[%.5000e]", 1.0), Glibc("[%.4096e]", 1.0)},
      {"flags, width and precision", Ours("[%-12.3e|%+08.2f|%#x|% d]", 1234.5, -3.14159, 255, 42),
       Glibc("[%-12.3e|%+08.2f|%#x|% d]", 1234.5, -3.14159, 255, 42)},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.ours.first, r.glibc) << r.name;
    EXPECT_EQ(r.ours.second, r.glibc) << r.name;
  }
  // A '%' or an unfinished conversion at the end: older glibc wrote it as it stands, newer
  // refuses the whole format; both text forms keep it.
  for (const char* f : {"50%", "a%5", "a%-", "a%.", "a%l", "%"}) {
    EXPECT_EQ(KwFormatA(f), f);
    EXPECT_EQ(KwFormat(KwUtf8ToUtf16(f)), KwUtf8ToUtf16(f));
  }
}

TEST(KwFormat, LongOutputIsNotCut) {
  KwString big = KwFormat(u"%600.1f", 1.0);
  EXPECT_EQ(big.size(), 600u);
  EXPECT_EQ(KwFormat(u"%.300f", 1.0).size(), 302u);
}

}  // namespace
