#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "model/db/VltDateTime.h"

namespace {

// Pins the local time zone to Japan for the test and restores the old one after.
class PinnedZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  void TearDown() override {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // 2024-06-15 10:20:30 JST.
  static constexpr std::time_t kNow = 1718414430;

 private:
  bool m_had = false;
  std::string m_old;
};

double Serial(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return DateTimeToSerial(y, m, d, h, mi, s); }

VltDateTimeParts Decode(double serial) {
  VltDateTimeParts p;
  EXPECT_EQ(VltDecodeSerial(serial, p), 1) << serial;
  return p;
}

TEST(VltDateTime, SerialsOfKnownDatesAndInvalidOnes) {
  EXPECT_EQ(Serial(1899, 12, 30), 0);
  EXPECT_EQ(Serial(1970, 1, 1), 25569);
  EXPECT_EQ(Serial(9999, 12, 31), 2958465);
  EXPECT_EQ(Serial(2023, 2, 29), kVltInvalidSerial);
  EXPECT_EQ(Serial(2023, 13, 1), kVltInvalidSerial);
  EXPECT_EQ(Serial(2024, 2, 29), Serial(2024, 3, 1) - 1);
  EXPECT_EQ(Serial(2024, 0, 0), Serial(2024, 1, 1));
  EXPECT_EQ(Serial(2024, 1, 1, 24, 0, 0), kVltInvalidSerial);
  EXPECT_EQ(Serial(-1, 1, 1), kVltInvalidSerial);  // 16-bit wrap: above 9999
  EXPECT_EQ(Serial(0, 1, 1), kVltMinSerial);
  EXPECT_DOUBLE_EQ(Serial(1899, 12, 29, 6, 0, 0), -1.25);
}

TEST(VltDateTime, DecodingRoundTripsEveryDayAcrossLeapRules) {
  // Every day of 1599-03-01 .. 2401-03-01 (century and 400-year leap rules) and a span
  // at the start of the valid range decode to the date they came from.
  for (double s : {Serial(1599, 3, 1), Serial(0, 1, 2)}) {
    for (int i = 0; i < (s < 0 && s < -600000 ? 800 : 293000); ++i) {
      VltDateTimeParts p;
      const double day = s + i;
      if (day == 0) continue;
      const double serial = day >= 0 ? day + 0.75 : day - 0.75;
      ASSERT_EQ(VltDecodeSerial(serial, p), 1) << day;
      ASSERT_EQ(Serial(p.year, p.month, p.day, p.hour, p.minute, p.second), serial) << day;
    }
  }
  VltDateTimeParts p = Decode(-0.25);
  EXPECT_EQ(p.year, 1899);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 30);
  EXPECT_EQ(p.hour, 6);
  p = Decode(Serial(2024, 2, 29, 23, 59, 59));
  EXPECT_EQ(p.month, 2);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.dayOfYear, 60);
  EXPECT_EQ(p.second, 59);
  EXPECT_EQ(Decode(25569).weekday, 5);  // a Thursday
  EXPECT_EQ(VltDecodeSerial(0, p), 0);
  EXPECT_EQ(VltDecodeSerial(kVltInvalidSerial, p), 0);
  EXPECT_EQ(VltDecodeSerial(kVltMinSerial - 1, p), 0);
}

TEST(VltDateTime, PartsAndFiscalYear) {
  EXPECT_EQ(VltSerialFiscalYear(Serial(2024, 3, 31)), 2023);
  EXPECT_EQ(VltSerialFiscalYear(Serial(2024, 4, 1)), 2024);
  const double s = Serial(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(VltSerialYear(s), 2024);
  EXPECT_EQ(VltSerialMonth(s), 3);
  EXPECT_EQ(VltSerialDay(s), 5);
  EXPECT_EQ(VltSerialHour(s), 7);
  EXPECT_EQ(VltSerialMinute(s), 8);
  EXPECT_EQ(VltSerialSecond(s), 9);
  EXPECT_EQ(VltSerialWeekday(s), 3);  // a Tuesday
  EXPECT_EQ(VltSerialYear(0), 0);
}

TEST(VltDateTime, AddAndDiff) {
  EXPECT_EQ(VltDateAdd(Serial(2024, 1, 31), 1, kVltDateMonths), Serial(2024, 2, 29));
  EXPECT_EQ(VltDateAdd(Serial(2023, 1, 31), 1, kVltDateMonths), Serial(2023, 2, 28));
  EXPECT_EQ(VltDateAdd(Serial(2024, 2, 29), 1, kVltDateYears), kVltInvalidSerial);
  EXPECT_EQ(VltDateAdd(Serial(2024, 1, 15), -1, kVltDateMonths), Serial(2023, 12, 15));
  EXPECT_EQ(VltDateAdd(Serial(2024, 1, 15), 25, kVltDateMonths), Serial(2026, 2, 15));
  EXPECT_EQ(VltDateAdd(Serial(2024, 1, 15, 10, 0, 0), 1, kVltDateMonths), Serial(2024, 2, 15, 10, 0, 0));
  EXPECT_DOUBLE_EQ(VltDateAdd(Serial(2024, 1, 1), 6, kVltDateHours), Serial(2024, 1, 1, 6, 0, 0));
  EXPECT_EQ(VltDateAdd(Serial(2024, 1, 1), 1, 6), 0);
  EXPECT_EQ(VltDateAdd(0, 1, kVltDateYears), 0);

  EXPECT_EQ(VltDateDiff(Serial(2024, 3, 1), Serial(2023, 3, 2), kVltDateYears), 0);
  EXPECT_EQ(VltDateDiff(Serial(2024, 3, 2), Serial(2023, 3, 2), kVltDateYears), 1);
  EXPECT_EQ(VltDateDiff(Serial(2023, 3, 2), Serial(2024, 3, 2), kVltDateYears), -1);
  EXPECT_EQ(VltDateDiff(Serial(2024, 3, 1), Serial(2024, 1, 31), kVltDateMonths), 1);
  EXPECT_EQ(VltDateDiff(Serial(2024, 1, 31), Serial(2024, 3, 1), kVltDateMonths), -1);
  EXPECT_EQ(VltDateDiff(Serial(2024, 1, 2, 12, 0, 0), Serial(2024, 1, 1), kVltDateHours), 36);
  EXPECT_EQ(VltDateDiff(Serial(2024, 1, 2), Serial(2024, 1, 1), kVltDateSeconds), 86400);
  EXPECT_EQ(VltDateDiff(Serial(2024, 1, 2), 0, kVltDateYears), 0);
  EXPECT_EQ(VltDateDiff(1, 2, 9), 0);
}

TEST(VltDateTime, TextForms) {
  struct Case {
    uint8_t type, sep;
    double serial;
    const char16_t* text;
  } cases[] = {
      {0x12, 0x00, Serial(2024, 3, 5, 7, 8, 9), u"2024/3/5  7:08:09"},
      {0x10, 0x10, Serial(2024, 3, 5), u"2024-3-5"},
      {0x20, 0x20, Serial(2024, 3, 5), u"5.3.2024"},
      {0x30, 0x00, Serial(2024, 3, 5), u"3/5/2024"},
      {0x40, 0x00, Serial(2023, 3, 1), u"令和5/3/1"},
      {0x50, 0x00, Serial(2024, 3, 5), u"2024年3月5日"},
      {0x60, 0x00, Serial(2019, 5, 1), u"令和1年5月1日"},
      {0x70, 0x00, Serial(2019, 5, 1), u"令和元年5月1日"},
      {0x70, 0x00, Serial(2019, 4, 30), u"平成31年4月30日"},
      {0x70, 0x00, Serial(1989, 1, 7), u"昭和64年1月7日"},
      {0x70, 0x00, Serial(1868, 3, 1), u"明治元年3月1日"},
      {0x70, 0x00, Serial(1865, 3, 1), u"慶応元年3月1日"},
      {0x60, 0x00, Serial(1865, 3, 1), u"K1年3月1日"},
      {0x90, 0x00, Serial(1862, 3, 1), u"B2年3月"},
      {0xA0, 0x00, Serial(1926, 12, 25), u"昭和元年12月"},
      {0xD0, 0x00, Serial(1700, 6, 1), u"元禄13年"},
      {0xC0, 0x00, Serial(1700, 6, 1), u"1700年"},
      {0xD0, 0x00, Serial(500, 6, 1), u"500年"},
      {0x80, 0x10, Serial(2024, 3, 5), u"2024-3"},
      {0xB0, 0x00, Serial(2024, 3, 5), u"2024"},
      {0x01, 0x01, Serial(2024, 3, 5, 17, 8, 9), u"17-08"},
      {0x03, 0x00, Serial(2024, 3, 5, 7, 8, 9), u" 7時08分"},
      {0x04, 0x00, Serial(2024, 3, 5, 7, 8, 9), u" 7時08分09秒"},
      {0x05, 0x00, Serial(2024, 3, 5, 7, 8, 9), u" 7"},
      {0x06, 0x00, Serial(2024, 3, 5, 7, 8, 9), u" 7時"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VltFormatDateTimeStr(c.type, c.sep, c.serial), KwString(c.text)) << int(c.type);
  }
  KwString out;
  EXPECT_EQ(VltFormatDateTime(0x12, 0, 0, out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(VltFormatDateTime(0xE7, 0, Serial(2024, 1, 1), out), 0);
}

TEST_F(PinnedZone, NowSerialUsesTheClock) {
  KwString out;
  EXPECT_EQ(VltFormatDateTimeAt(0x12, 0, kVltNowSerial, out, kNow), 1);
  EXPECT_EQ(out, u"2024/6/15 10:20:30");
}

TEST_F(PinnedZone, InstantsBecomeLocalSerialsBeforeAndAfter1970) {
  EXPECT_EQ(VltTimeTToSerial(kNow), Serial(2024, 6, 15, 10, 20, 30));
  // 1960-01-01 00:00 JST: a date of 1960, not of 3960.
  EXPECT_EQ(VltTimeTToSerial(-315651600), Serial(1960, 1, 1));
  EXPECT_EQ(VltSerialYear(VltTimeTToSerial(-1)), 1970);  // 1970-01-01 08:59:59 JST
}

TEST_F(PinnedZone, ParsingWesternEraAndTimeTexts) {
  struct Case {
    const char16_t* text;
    uint8_t sep;
    double serial;
  } cases[] = {
      {u"R5/3/1", 0, Serial(2023, 3, 1)},
      {u"r5/3/1", 0, Serial(2023, 3, 1)},
      {u"令和5年3月1日", 0, Serial(2023, 3, 1)},
      {u"令和元年5月1日", 0, Serial(2019, 5, 1)},
      {u"H31.4.30", 0, Serial(2019, 4, 30)},
      {u"昭和64年1月7日", 0, Serial(1989, 1, 7)},
      {u"元治2年1月1日", 0, Serial(1865, 1, 1)},
      {u"元禄13年5月1日", 0, Serial(1700, 5, 1)},
      {u"2024/3/5 7:08:09", 0, Serial(2024, 3, 5, 7, 8, 9)},
      {u"2024-3-5", 0x10, Serial(2024, 3, 5)},
      {u"12:30", 0, Serial(2024, 6, 15, 12, 30, 0)},
      {u"2023/2/29", 0, kVltInvalidSerial},
      {u"0/0/0", 0, Serial(1, 1, 1)},
      {u"", 0, kVltInvalidSerial},
      {u"x", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VltParseDateTimeAt(c.text, c.sep, kNow), c.serial) << std::string(KwUtf16ToUtf8(c.text));
  }
  EXPECT_EQ(VltParseDateTimeAt(nullptr, 0, kNow), kVltInvalidSerial);
}

TEST(VltDateTime, EraFormsReadBackThroughTheParser) {
  for (uint8_t type : {0x10, 0x40, 0x50, 0x60, 0x70}) {
    for (double s : {Serial(2019, 5, 1), Serial(1989, 1, 8), Serial(1926, 12, 25), Serial(1912, 7, 30),
                     Serial(1868, 1, 1), Serial(2024, 12, 31)}) {
      const KwString text = VltFormatDateTimeStr(type, 0, s);
      EXPECT_EQ(VltParseDateTime(text.c_str(), 0), s) << KwUtf16ToUtf8(text);
    }
  }
}

}  // namespace
