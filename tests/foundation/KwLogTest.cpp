#include "foundation/KwLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/TestSupport.h"

namespace {
KwString Name(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }
}  // namespace

TEST(KwLog, LineFormatCarriesProcessDateAndTimeAndWritesCrLf) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  EXPECT_EQ(KwLogLine(123, t, "abc"), "[00123] 2024/03/05 07:08:09  abc\r\n");
  EXPECT_EQ(KwLogLine(123, t, "a\nb"), "[00123] 2024/03/05 07:08:09  a\r\nb\r\n");
}

TEST(KwLog, WritesOnlyWhileOpenAndBelowTheThreshold) {
  trh_test::TempDir dir;
  const auto path = dir / "program.log";
  EXPECT_EQ(KwLogPrint(u"before %d", 1), 0);
  EXPECT_FALSE(std::filesystem::exists(path));

  KwLogOpen(Name(path).c_str(), 2);
  EXPECT_EQ(KwLogPrint(u"silent"), 0);
  EXPECT_FALSE(std::filesystem::exists(path));

  KwLogOpen(Name(path).c_str(), 0);
  EXPECT_EQ(KwLogPrint(u"%s %d", u"地図", 7), 1);
  KwLogClose();
  EXPECT_EQ(KwLogPrint(u"after"), 0);

  const std::string text = trh_test::ReadFileBytes(path);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\[\d{5,}\] \d{4}/\d\d/\d\d \d\d:\d\d:\d\d  地図 7\r\n)"))) << text;
}

TEST(KwLogHelper, CollectsSavesAndAppendsWithASeparator) {
  trh_test::TempDir dir;
  const KwString path = Name(dir / "report.txt");
  KwLogHelper log(0, 1);
  log.Printf(u"first %d", 1);
  log.Printf(u"二行目");
  KwString text;
  EXPECT_EQ(log.GetText(text), u"first 1\r\n二行目\r\n");

  EXPECT_EQ(log.SaveAs(u"", "wt"), 0);
  ASSERT_EQ(log.SaveAs(path, "wt"), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(KwUtf16ToUtf8(path)), "first 1\r\n\x93\xF1\x8D\x73\x96\xDA\r\n");  // Shift_JIS
  ASSERT_EQ(log.SaveAs(path, "at"), 1);
  const std::string saved = trh_test::ReadFileBytes(KwUtf16ToUtf8(path));
  const std::string once = saved.substr(0, saved.size() / 2 - 1);
  EXPECT_EQ(saved, once + "\r\n" + once);
  ASSERT_EQ(log.SaveAs(path, "wt"), 1);
  EXPECT_EQ(trh_test::ReadFileBytes(KwUtf16ToUtf8(path)), once);

  KwLogHelper stamped(1, 0);
  stamped.Printf(u"x");
  EXPECT_TRUE(std::regex_match(KwUtf16ToUtf8(stamped.GetText(text)), std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d  x)")));
}
