#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "graphics/colour/KwColorConv.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace {

// Words of each line of an oracle's output.
std::vector<std::vector<std::string>> Lines(const std::optional<std::string>& output) {
  std::vector<std::vector<std::string>> lines;
  if (!output) return lines;
  std::istringstream in(*output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
  }
  return lines;
}

class ColorSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    KwSetProfilePath(KwUtf8ToUtf16((dir / "App.ini").string()).c_str());
  }
  void TearDown() override { KwSetProfilePath(u"@None"); }
  Runtime runtime;
  trh_test::TempDir dir;
};

}  // namespace

TEST(KwColorConv, HsvOfTheGivenColours) {
  struct Case {
    double r, g, b, h, s, v;
  } cases[] = {
      {0, 0, 1, 2.0 / 3, 1, 1},   // blue
      {0.5, 0.5, 0.5, 0, 0, 0.5},  // grey
      {0, 0, 0, 0, 0, 0},          // black
      {1, 0, 0.5, 11.0 / 12, 1, 1},
  };
  for (const Case& c : cases) {
    double h = -1, s = -1, v = -1;
    RgbToHsv(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_NEAR(h, c.h, 1e-12) << c.r << c.g << c.b;
    EXPECT_NEAR(s, c.s, 1e-12);
    EXPECT_NEAR(v, c.v, 1e-12);
  }
  EXPECT_EQ(HsvToColorRef(0.5, 1, 1), 0xFFFF00u);  // cyan
  EXPECT_EQ(HsvToColorRef(1, 1, 1), 0x0000FFu);    // hue 1 is red again
  EXPECT_EQ(HsvToColorRef(0, 0, 0.5), RGB(128, 128, 128));
}

// A negative hue wraps around the circle instead of leaving the outputs as they were.
TEST(KwColorConv, NegativeAndLargeHuesWrap) {
  for (double hue : {-0.25, -1.25, 2.75, 1e12 + 0.75}) {
    double r = -7, g = -7, b = -7;
    HsvToRgb(hue, 1, 1, &r, &g, &b);
    EXPECT_NEAR(r, 0.5, 1e-3) << hue;  // hue 0.75: violet
    EXPECT_NEAR(g, 0, 1e-9) << hue;
    EXPECT_NEAR(b, 1, 1e-9) << hue;
  }
  double r = -7, g = -7, b = -7;
  HsvToRgb(std::nan(""), 0.5, 1, &r, &g, &b);
  EXPECT_EQ(r, 1);  // a hue that is no number counts as red
  EXPECT_EQ(g, 0.5);
}

TEST(KwColorConv, HsvAgreesWithColorsys) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<COLORREF> colours = {0, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x010203};
  for (int i = 0; i < 400; ++i) colours.push_back(RGB(byte(rng), byte(rng), byte(rng)));
  std::ostringstream input;
  for (COLORREF c : colours) input << int(GetRValue(c)) << ' ' << int(GetGValue(c)) << ' ' << int(GetBValue(c)) << '\n';
  const auto lines = Lines(trh_test::RunSystemPython("import colorsys, sys\n"
                               "for line in open(sys.argv[1]):\n"
                               "    r, g, b = [int(t) / 255.0 for t in line.split()]\n"
                               "    h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
                               "    R, G, B = colorsys.hsv_to_rgb(h, s, v)\n"
                               "    print('%.15f %.15f %.15f %.15f %.15f %.15f' % (h, s, v, R, G, B))\n",
                               input.str()));
  ASSERT_EQ(lines.size(), colours.size()) << "python3 did not answer";
  for (size_t i = 0; i < colours.size(); ++i) {
    double h, s, v, r, g, b;
    ColorRefToHsv(colours[i], &h, &s, &v);
    EXPECT_NEAR(h, std::stod(lines[i][0]), 1e-12) << std::hex << colours[i];
    EXPECT_NEAR(s, std::stod(lines[i][1]), 1e-12);
    EXPECT_NEAR(v, std::stod(lines[i][2]), 1e-12);
    HsvToRgb(h, s, v, &r, &g, &b);
    EXPECT_NEAR(r, std::stod(lines[i][3]), 1e-12);
    EXPECT_NEAR(g, std::stod(lines[i][4]), 1e-12);
    EXPECT_NEAR(b, std::stod(lines[i][5]), 1e-12);
    EXPECT_EQ(HsvToColorRef(h, s, v), colours[i]);
  }
}

TEST(KwColorConv, UnitsBytesPercentsAndCmyk) {
  EXPECT_EQ(UnitToByte(0.998), 254);
  EXPECT_EQ(UnitToByte(1.0), 255);
  EXPECT_EQ(UnitToByte(-0.2), 0);
  EXPECT_EQ(UnitToByte(7.5), 255);
  EXPECT_EQ(UnitToByte(std::nan("")), 0);
  EXPECT_EQ(UnitToPercent(0.994), 99);
  EXPECT_EQ(UnitToPercent(0.995), 100);

  struct Case {
    COLORREF colour;
    uint8_t c, m, y, k;
  } cases[] = {{0xFFFFFF, 0, 0, 0, 0}, {0x000000, 0, 0, 0, 100}, {0x0000FF, 0, 100, 100, 0}, {0x808000, 100, 0, 0, 50}};
  for (const Case& t : cases) {
    uint8_t c, m, y, k;
    ColorRefToCmykPercent(GetRValue(t.colour), GetGValue(t.colour), GetBValue(t.colour), &c, &m, &y, &k);
    EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{t.c, t.m, t.y, t.k})) << std::hex << t.colour;
  }
  uint8_t c, m, y, k;
  ColorRefToCmykPercent(0x1FF, 0x100, 0x100, &c, &m, &y, &k);  // only the low bytes count
  EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{0, 100, 100, 0}));

  double r, g, b;
  CmykToRgbDoubles(0, 0, 0, 1, &r, &g, &b);
  EXPECT_EQ((std::vector<double>{r, g, b}), (std::vector<double>{0, 0, 0}));
  CmykToRgbDoubles(0, 0, 0, 0, &r, &g, &b);
  EXPECT_EQ((std::vector<double>{r, g, b}), (std::vector<double>{1, 1, 1}));
  CmykToRgbDoubles(0.5, 0, 1, 0.5, &r, &g, &b);
  EXPECT_DOUBLE_EQ(r, 0.25);
  EXPECT_DOUBLE_EQ(g, 0.5);
  EXPECT_DOUBLE_EQ(b, 0);
}

TEST(KwColorConv, NamedColoursAreCssExceptDarkSeaGreen) {
  ASSERT_EQ(NamedColorCount(), 134);
  EXPECT_EQ(NamedColor(3), 0x00D7FFu);  // gold
  EXPECT_EQ(NamedColor(43), 0x8BBC8Fu);  // darkseagreen, the program's own
  EXPECT_EQ(NamedColor(134), 0u);
  EXPECT_EQ(NamedColor(-1), 0u);
  if (!trh_test::HaveSystemPythonModule("webcolors")) GTEST_SKIP() << "python3-webcolors is not installed";
  std::string names;
  for (int i = 0; i < NamedColorCount(); ++i) names.append(KwUtf16ToUtf8(NamedColorName(i))).append("\n");
  const auto lines = Lines(trh_test::RunSystemPython("import sys, webcolors\n"
                               "for name in open(sys.argv[1]):\n"
                               "    r, g, b = webcolors.name_to_rgb(name.strip())\n"
                               "    print('%d' % (r | g << 8 | b << 16))\n",
                               names));
  ASSERT_EQ(lines.size(), 134u);
  for (int i = 0; i < 134; ++i) {
    if (i == 43) continue;
    EXPECT_EQ(NamedColor(i), static_cast<COLORREF>(std::stoul(lines[size_t(i)][0])))
        << KwUtf16ToUtf8(NamedColorName(i));
  }
}

TEST_F(ColorSettingsTest, ListColourWrapsAndTakesTheOverride) {
  EXPECT_EQ(ListColor(134), NamedColor(0));
  EXPECT_EQ(ListColor(-1), NamedColor(49));  // 0x7FFFFFFF mod 134: deepskyblue
  EXPECT_EQ(ListColor(-1), 0xFFBF00u);
  EXPECT_EQ(ListColor(INT32_MIN), NamedColor(0));
  KwWriteProfileColor(u"ColorList", u"COL0", RGB(1, 2, 3));
  EXPECT_EQ(ListColor(134), RGB(1, 2, 3));
  EXPECT_EQ(ListColor(0), RGB(1, 2, 3));
  EXPECT_EQ(NamedColor(0), 0xFF0000u);
}
