#include <gtest/gtest.h>

#include "platform/KwBinary.h"
#include "platform/KwDevMode.h"

namespace {

uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

std::vector<uint8_t> Units(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> out;
  for (uint16_t w : words) out.insert(out.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
  return out;
}

}  // namespace

TEST(KwDevMode, TheDevNamesBlockIsLaidOutAsTheHeaderAndThreeNames) {
  const std::vector<uint8_t> block = KwBuildDevNames(KwDevNames{u"D", u"P", u"X", 0});
  ASSERT_EQ(block.size(), 20u);
  EXPECT_EQ(Word(block, 0), 4);
  EXPECT_EQ(Word(block, 2), 6);
  EXPECT_EQ(Word(block, 4), 8);
  EXPECT_EQ(Word(block, 6), 0);
  EXPECT_EQ(block, Units({4, 6, 8, 0, u'D', 0, u'P', 0, u'X', 0}));
  EXPECT_EQ(KwDevNamesEntry(block, 0), u"D");
  EXPECT_EQ(KwDevNamesEntry(block, 1), u"P");
  EXPECT_EQ(KwDevNamesEntry(block, 2), u"X");
  EXPECT_EQ(KwBuildDevNames(KwDevNames{KwString(70000, u'a'), u"P", u"X"}), std::vector<uint8_t>{});
}

TEST(KwDevMode, ANameIsReadOnlyWithinItsBlock) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    bool found;
  } cases[] = {
      {"whole", Units({4, 6, 8, 0, u'D', 0, u'P', 0, u'X', 0}), true},
      {"offset past the end", Units({4, 60, 8, 0, u'D', 0, u'P', 0, u'X', 0}), false},
      {"offset on the last byte", {4, 0, 9, 0, 8, 0, 0, 0, 'D', 0, 0, 0, 'P', 0, 0, 0, 'X', 0, 0}, false},
      {"no end inside the block", Units({4, 6, 8, 0, u'D', 0, u'P', u'Q'}), false},
      {"no header", {4, 0, 6}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(KwDevNamesEntry(c.block, 1).has_value(), c.found) << c.what;
}

TEST(KwDevMode, TheDevModeKeepsItsFieldsAtTheirOffsets) {
  DEVMODEW dm;
  dm.SetDeviceName(u"プリンター");
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_FORMNAME;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPaperSize = DMPAPER_A3;
  dm.dmCopies = 3;
  dm.dmPrintQuality = 600;
  dm.SetFormName(u"A3");
  const std::vector<uint8_t> extra = {1, 2, 3};
  const std::vector<uint8_t> bytes = dm.Write(extra);
  ASSERT_EQ(bytes.size(), DEVMODEW::kSize + 3);
  EXPECT_EQ(Word(bytes, 0), u'プ');
  EXPECT_EQ(Word(bytes, 64), DM_SPECVERSION);
  EXPECT_EQ(Word(bytes, 68), 220);
  EXPECT_EQ(Word(bytes, 70), 3);
  EXPECT_EQ(Word(bytes, 72) | (Word(bytes, 74) << 16), static_cast<int>(dm.dmFields));
  EXPECT_EQ(Word(bytes, 76), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Word(bytes, 78), DMPAPER_A3);
  EXPECT_EQ(Word(bytes, 86), 3);
  EXPECT_EQ(Word(bytes, 90), 600);
  EXPECT_EQ(Word(bytes, 102), u'A');
  DEVMODEW back;
  ASSERT_TRUE(back.Read(bytes));
  EXPECT_EQ(back.DeviceName(), u"プリンター");
  EXPECT_EQ(back.FormName(), u"A3");
  back.dmDriverExtra = 0;
  EXPECT_EQ(back, dm);
  // A record that says it is shorter carries no fields beyond its size.
  std::vector<uint8_t> short_ = bytes;
  short_[68] = 80;
  ASSERT_TRUE(back.Read(short_));
  EXPECT_EQ(back.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(back.dmPaperSize, DMPAPER_A3);
  EXPECT_EQ(back.dmCopies, 0);
  EXPECT_EQ(back.dmFields, static_cast<uint32_t>(DM_ORIENTATION | DM_PAPERSIZE));
  EXPECT_FALSE(back.Read(std::vector<uint8_t>(75)));
}
