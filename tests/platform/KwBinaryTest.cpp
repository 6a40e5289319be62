#include <gtest/gtest.h>

#include "platform/KwBinary.h"
#include "platform/KwRecords.h"
#include "support/TestSupport.h"

TEST(KwBinary, ReaderRefusesToReadPastItsEnd) {
  const uint8_t bytes[] = {1, 2, 3};
  KwBinaryReader r(bytes);
  uint16_t a = 0;
  EXPECT_TRUE(r.ReadU16(a));
  EXPECT_EQ(a, 0x0201);
  uint32_t b = 0xDEAD;
  EXPECT_FALSE(r.ReadU32(b));
  EXPECT_EQ(b, 0xDEADu) << "a failed read leaves the target alone";
  EXPECT_FALSE(r.ok());
  uint8_t c = 0;
  EXPECT_FALSE(r.ReadU8(c)) << "the reader stays failed";
}

TEST(KwBinary, StringsWithHostileCountsFail) {
  for (int32_t count : {-1, 3, 0x7FFFFFFF}) {
    KwBinaryWriter w;
    w.WriteI32(count);
    w.WriteU16(u'a');
    KwBinaryReader r(w.Buffer());
    KwString s;
    EXPECT_FALSE(r.ReadString(s)) << count;
  }
}

TEST(KwBinary, StringsAndNumbersRoundTripLittleEndian) {
  KwBinaryWriter w;
  w.WriteI32(-2);
  w.WriteF64(1.25);
  w.WriteString(u"日本");
  w.WriteFixedString(u"abcdef", 4);
  EXPECT_EQ(w.Buffer().size(), 4u + 8 + 4 + 4 + 8);
  EXPECT_EQ(w.Buffer()[0], 0xFE);
  KwBinaryReader r(w.Buffer());
  EXPECT_EQ(r.I32(), -2);
  EXPECT_EQ(r.F64(), 1.25);
  KwString s, fixed;
  EXPECT_TRUE(r.ReadString(s));
  EXPECT_EQ(s, u"日本");
  EXPECT_TRUE(r.ReadFixedString(fixed, 4));
  EXPECT_EQ(fixed, u"abc");
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(KwBinary, FileReaderAndWriterAgreeWithMemory) {
  trh_test::TempDir dir;
  auto path = dir / "rec.bin";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    KwBinaryWriter w(f);
    RECT rc{1, -2, 3, 4};
    rc.Write(w);
    EXPECT_TRUE(w.ok());
    std::fclose(f);
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  KwBinaryReader r(f);
  RECT rc;
  EXPECT_TRUE(rc.Read(r));
  EXPECT_EQ(rc, (RECT{1, -2, 3, 4}));
  uint8_t extra;
  EXPECT_FALSE(r.ReadU8(extra));
  std::fclose(f);
}

template <class T>
size_t WrittenSize(const T& value) {
  KwBinaryWriter w;
  value.Write(w);
  KwBinaryReader r(w.Buffer());
  T back;
  EXPECT_TRUE(back.Read(r));
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_TRUE(back == value);
  return w.Buffer().size();
}

TEST(KwRecords, StoredRecordsHaveTheirExactSizes) {
  LOGFONTW lf;
  lf.lfHeight = -12;
  lf.lfWeight = 700;
  lf.lfCharSet = 128;
  lf.SetFaceName(u"ＭＳ ゴシック");
  EXPECT_EQ(WrittenSize(lf), 92u);
  EXPECT_EQ(lf.FaceName(), u"ＭＳ ゴシック");
  LOGFONTA la;
  la.lfHeight = 9;
  EXPECT_EQ(WrittenSize(la), 60u);
  EXPECT_EQ(WrittenSize(RECT{1, 2, 3, 4}), 16u);
  EXPECT_EQ(WrittenSize(POINT{5, 6}), 8u);
  EXPECT_EQ(WrittenSize(SIZE{7, 8}), 8u);
  EXPECT_EQ(WrittenSize(SYSTEMTIME{2026, 12, 3, 16, 20, 52, 1, 5}), 16u);
  EXPECT_EQ(WrittenSize(FILETIME{1, 2}), 8u);
  BITMAPINFOHEADER bih;
  bih.biWidth = 3;
  bih.biHeight = -2;
  bih.biBitCount = 24;
  EXPECT_EQ(WrittenSize(bih), 40u);
  EXPECT_EQ(WrittenSize(RGBQUAD{1, 2, 3, 0}), 4u);
  EXPECT_EQ(WrittenSize(DECIMAL{0, 2, DECIMAL::kSignNegative, 0, 12345}), 16u);
}

TEST(KwRecords, LongFaceNamesAreCutAndEndWithNul) {
  LOGFONTW lf;
  lf.SetFaceName(KwString(40, u'x'));
  EXPECT_EQ(lf.FaceName().size(), 31u);
  EXPECT_EQ(lf.lfFaceName[31], 0);
}

TEST(KwRecords, FileTimeConvertsToAndFromClockTime) {
  using namespace std::chrono;
  FILETIME epoch = FILETIME::FromTimePoint(system_clock::time_point{});
  EXPECT_EQ(epoch.Ticks(), 116444736000000000ULL);
  auto t = system_clock::time_point{} + seconds(1700000000) + milliseconds(123);
  EXPECT_EQ(FILETIME::FromTimePoint(t).ToTimePoint(), t);
}

TEST(KwRecords, OleDatesConvertBothWays) {
  struct Case {
    SYSTEMTIME st;
    DATE date;
  } cases[] = {
      {{1899, 12, 0, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 0, 1, 0, 0, 0, 0}, 2.0},
      {{1899, 12, 0, 29, 6, 0, 0, 0}, -1.25},
      {{2000, 1, 0, 1, 12, 0, 0, 0}, 36526.5},
  };
  for (const auto& c : cases) {
    DATE d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(c.st, d));
    EXPECT_DOUBLE_EQ(d, c.date);
    SYSTEMTIME back;
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, back));
    back.wDayOfWeek = 0;
    EXPECT_EQ(back, c.st);
  }
  SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
  DATE d;
  EXPECT_FALSE(SystemTimeToVariantTime(bad, d));
  SYSTEMTIME out;
  EXPECT_FALSE(VariantTimeToSystemTime(1e300, out));
}
