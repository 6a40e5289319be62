#include <gtest/gtest.h>

#include <sstream>

#include "platform/Runtime.h"
#include "support/TestSupport.h"
#include "ui/base/KwUiSystem.h"
#include "ui/html/KwHtmlColors.h"

namespace {

class HtmlColorsTest : public ::testing::Test {
 protected:
  void SetUp() override { names.FillColorNames(); }
  Runtime runtime;
  CPPHtmlColorNames names;
};

}  // namespace

TEST_F(HtmlColorsTest, ColourTextsGiveTheirColourOrThePrevious) {
  constexpr COLORREF kPrev = 0x123456;
  struct Case {
    const char16_t* text;
    COLORREF want;
  } cases[] = {
      {u"red", 0x0000FF},
      {u"Red", kPrev},  // names are compared exactly
      {u"lightgrey", 0xD3D3D3},
      {u"lightgray", kPrev},
      {u"darkseagreen", 0x8FBC8F},
      {u"#FF8000", 0x0080FF},
      {u"#ff8000", 0x0080FF},
      {u"#80FF8000", 0x800080FF},
      {u"#FFF", kPrev},
      {u"#", kPrev},
      {u"#FF8G00", 0x008},  // read as blue, green, red up to the first non-digit: "008"
      {u"#FF80G0", 0},
      {u"0x00FF00", 0x00FF00},
      {u"010", 8},
      {u"255", 0x0000FF},
      {u"16711680", 0xFF0000},
      {u"12px", 12},
      {u"0x", 0},
      {u"99999999999", 0xFFFFFFFF},
      {u"", kPrev},
      {u"nosuchcolour", kPrev},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names.ParseColor(c.text, kPrev), c.want) << KwUtf16ToUtf8(c.text);
}

TEST_F(HtmlColorsTest, ThemeNamesTakeTheColoursOfConstructionTime) {
  EXPECT_EQ(names.Count(), 168u);
  EXPECT_EQ(names.GetColorByName(u"buttonface", 1), KwGetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(names.GetColorByName(u"threedface", 1), KwGetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(names.GetColorByName(u"infobackground", 1), KwGetSysColor(COLOR_INFOBK));
  KwUiProvidersOf(runtime).sysColor = [](int) -> COLORREF { return 0x010203; };
  EXPECT_NE(names.GetColorByName(u"buttonface", 1), 0x010203u);  // built before the change
  CPPHtmlColorNames later;
  later.FillColorNames();
  EXPECT_EQ(later.GetColorByName(u"buttonface", 1), 0x010203u);
  later.SetColorName(u"brand", 0x00AA00);
  later.SetColorName(u"red", 0x000001);
  EXPECT_EQ(later.ParseColor(u"brand", 0), 0x00AA00u);
  EXPECT_EQ(later.ParseColor(u"red", 0), 0x000001u);
}

TEST_F(HtmlColorsTest, KeywordsEqualTheCssTableLessSevenSpellings) {
  if (!trh_test::HaveSystemPythonModule("webcolors")) GTEST_SKIP() << "python3-webcolors is not installed";
  const auto out = trh_test::RunSystemPython(
      "import webcolors\n"
      "skip = {'grey', 'darkgrey', 'darkslategrey', 'dimgrey', 'lightgray', 'lightslategrey', 'slategrey'}\n"
      "for n in sorted(webcolors.CSS3_NAMES_TO_HEX):\n"
      "    if n not in skip:\n"
      "        r, g, b = webcolors.name_to_rgb(n)\n"
      "        print(n, r | g << 8 | b << 16)\n",
      "");
  ASSERT_TRUE(out);
  std::istringstream lines(*out);
  std::string name;
  uint32_t value = 0;
  size_t count = 0;
  while (lines >> name >> value) {
    ++count;
    EXPECT_EQ(names.GetColorByName(KwUtf8ToUtf16(name), 0xFFFFFFFF), value) << name;
  }
  EXPECT_EQ(count, 140u);
}
