// The print frame drawn on a 300 dpi PDF page and read back with poppler's tools, and the
// frame text drawer on image surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/print/PrintFrameText.h"
#include "support/TestSupport.h"

namespace {

constexpr int kDpi = 300;
double Pt(double px) { return px * 72.0 / kDpi; }

std::string Run(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  return text;
}

struct Box {
  double x0, y0, x1, y1;  // points, y down
};

// Every word of the page with its box, as pdftotext -bbox reports it.
std::multimap<std::string, Box> Words(const std::string& pdf) {
  const std::string html = Run("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  std::multimap<std::string, Box> out;
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.emplace(m[5].str(), Box{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return out;
}

class PrintFrameDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    doc = std::make_unique<VltMgr>(0);
    doc->SetName(u"FRAMEDOC");
    auto* layer = new VltLayer();
    layer->SetCoordType(CoordInfoData::kTypePlane);
    layer->SetRectKei(9);
    layer->SetScaleDenominator(2500);
    layer->SetFrame(_ROTRECT{0, 0, 100000, 100000, 0});
    doc->AddLayer(layer);
    doc->SetCurrentLayer(0, true);
    for (PrintFrameText& t : frame.Info.Texts) {
      t.Disp = 0;
      t.Size.Size = FontExtension::kInUse;
      t.Size.FontHeight = 4;
      t.Size.FontWidth = 2;
      t.Size.FontPitch = 0;
    }
  }
  static bool Tools() {
    return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") == 0;
  }
  std::string Print(const char* name) {
    const std::string pdf = (dir / name).string();
    gfx::PdfDocument page(pdf, 210, 297, kDpi);
    EXPECT_TRUE(page.Ok());
    EXPECT_EQ(frame.Draw(page.Page(), map, kDpi, doc.get(), corners, 2500, u"A4"), 1);
    EXPECT_TRUE(page.Finish());
    return pdf;
  }

  Runtime runtime;
  trh_test::TempDir dir;
  std::unique_ptr<VltMgr> doc;
  PrintFrame frame;
  const _FRECT map{600.4, 800, 1880, 2700.6};
  _FPOINT corners[4] = {{12345.678, 67890.123, 0}, {12345.678, 68890.123, 0}, {12300.0, 68890.123, 0},
                        {12300.0, 67890.123, 0}};
};

TEST_F(PrintFrameDrawTest, TwelveTextsSitAtTheirAnchorsAndCornersAreWritten) {
  if (!Tools()) GTEST_SKIP() << "poppler's tools are not installed";
  for (int i = 0; i < 12; ++i) {
    frame.Info.Texts[size_t(i)].Disp = 1;
    frame.Info.Texts[size_t(i)].Text = KwUtf8ToUtf16("TX" + std::to_string(i + 1) + "Q");
  }
  frame.Info.CoordFlag = 1;
  frame.Info.Km = 1;
  frame.Info.Mantissa = 2;
  const auto words = Words(Print("frame.pdf"));
  // R2 is the map rectangle rounded and widened by 10 mm (118.11 px) on each side.
  const double l = std::lround(600.4 - 118.11), t = std::lround(800 - 118.11), r = std::lround(1880 + 118.11),
               b = std::lround(2700.6 + 118.11);
  const double m = kDpi / 25.4, mx = double(int((l + r) / 2)), my = double(int((t + b) / 2));
  // Where the anchor must lie, and which point of the word's page box that is. Side texts
  // read upwards, so their left end is at the bottom of the page box and their top at its left.
  struct Expect {
    double x, y;
    int boxX, boxY;  // 0 min, 1 middle, 2 max
  } expect[12] = {
      {l, t - m, 0, 2},  {mx, t - m, 1, 2},  {r, t - m, 2, 2},  {l, b + m, 0, 0},  {mx, b + m, 1, 0},  {r, b + m, 2, 0},
      {l - m, t, 2, 0},  {l - m, my, 2, 1},  {l - m, b, 2, 2},  {r + m, t, 0, 0},  {r + m, my, 0, 1},  {r + m, b, 0, 2},
  };
  const double mm = 72 / 25.4;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "TX" + std::to_string(i + 1) + "Q";
    ASSERT_EQ(words.count(name), 1u) << name;
    const Box& box = words.find(name)->second;
    const double at[3][2] = {{box.x0, box.y0}, {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}, {box.x1, box.y1}};
    EXPECT_NEAR(at[expect[i].boxX][0], Pt(expect[i].x), mm) << name;
    EXPECT_NEAR(at[expect[i].boxY][1], Pt(expect[i].y), mm) << name;
  }
  EXPECT_EQ(words.count("12.35"), 2u) << "x of the left corners in kilometres";
  EXPECT_EQ(words.count("12.30"), 2u);
  EXPECT_EQ(words.count("67.89"), 2u);
}

TEST_F(PrintFrameDrawTest, FixedThreeDecimalsDropTrailingZerosAndLinesLieOnBothRectangles) {
  if (!Tools()) GTEST_SKIP() << "poppler's tools are not installed";
  frame.Info.CoordFlag = 1;
  frame.Info.Km = 1;
  frame.Info.F3 = 1;
  frame.Info.Mantissa = 3;
  frame.Info.FrameInPen.Width = 0.5;
  frame.Info.FrameOutPen.Width = 0.5;
  frame.Info.Texts[1].Disp = 1;
  frame.Info.Texts[1].Text = u"LINEA\\nLINEB";
  const std::string pdf = Print("f3.pdf");
  const auto words = Words(pdf);
  EXPECT_EQ(words.count("12.346"), 2u);
  EXPECT_EQ(words.count("12.3"), 2u);
  ASSERT_EQ(words.count("LINEA"), 1u);
  ASSERT_EQ(words.count("LINEB"), 1u);
  EXPECT_GT(words.find("LINEB")->second.y0, words.find("LINEA")->second.y1 - 1) << "two lines, the second below";

  ASSERT_EQ(std::system(("pdftoppm -r 300 -gray -singlefile '" + pdf + "' '" + (dir / "page").string() + "'").c_str()), 0);
  const std::string pgm = trh_test::ReadFileBytes(dir / "page.pgm");
  int w = 0, h = 0, maxv = 0, used = 0;
  ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &maxv, &used), 3);
  const size_t data = size_t(used) + 1;
  const auto dark = [&](int x, int y) {
    for (int dx = -2; dx <= 2; ++dx)
      if (uint8_t(pgm[data + size_t(y) * size_t(w) + size_t(x + dx)]) < 128) return true;
    return false;
  };
  const int midY = 1750;
  EXPECT_TRUE(dark(600, midY)) << "inner line, left";
  EXPECT_TRUE(dark(1880, midY)) << "inner line, right";
  EXPECT_TRUE(dark(482, midY)) << "outer line, left";
  EXPECT_TRUE(dark(1998, midY)) << "outer line, right";
  EXPECT_FALSE(dark(540, midY)) << "nothing between";
}

TEST_F(PrintFrameDrawTest, AllSwitchesOffDrawsNothing) {
  frame.Info.FrameInFlag = frame.Info.FrameOutFlag = frame.Info.CoordFlag = 0;
  frame.Info.Texts[4].Disp = 1;  // shown but empty: skipped
  gfx::RecordingDC dc(nullptr, kDpi);
  EXPECT_EQ(frame.Draw(dc, map, kDpi, doc.get(), corners, 2500, nullptr), 1);
  for (const char* drawing : {"LineTo", "TextOut", "DrawText", "Polyline"})
    EXPECT_TRUE(dc.Calls(drawing).empty()) << drawing;
}

// The ink box of what a drawing left on a white 300 dpi image.
RECT Ink(const std::function<void(gfx::DC&)>& draw) {
  auto bmp = std::make_shared<gfx::Bitmap>(1200, 1200, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bmp, kDpi);
  dc.PatBlt(0, 0, 1200, 1200, gfx::WHITENESS);
  draw(dc);
  RECT r{1200, 1200, -1, -1};
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1200; ++x)
      if ((bmp->GetPixel(x, y) & 0xFF) < 128) {
        r.left = std::min<int>(r.left, x);
        r.top = std::min<int>(r.top, y);
        r.right = std::max<int>(r.right, x);
        r.bottom = std::max<int>(r.bottom, y);
      }
  return r;
}

TEST_F(PrintFrameDrawTest, AnAtFaceSideTextIsWrittenDownwards) {
  FontExtension size;
  size.Size = FontExtension::kInUse;
  size.FontHeight = 5;
  size.FontWidth = 2.5;
  LOGFONTW font = PrintDefaultGuiFont();
  const RECT side = Ink([&](gfx::DC& dc) {
    frame.DrawFrameText(dc, kDpi, u"縦書きの文字", 600, 200, font, size, 0, 90, 8, true);
  });
  ASSERT_GE(side.right, side.left);
  EXPECT_GT(side.bottom - side.top, 2 * (side.right - side.left)) << "taller than wide";
  EXPECT_LE(side.right, 600) << "left of the anchor";
  const RECT flat = Ink([&](gfx::DC& dc) {
    frame.DrawFrameText(dc, kDpi, u"縦書きの文字", 100, 600, font, size, 0, 0, 0, false);
  });
  EXPECT_GT(flat.right - flat.left, 2 * (flat.bottom - flat.top)) << "the same text written across";
}

TEST(FixedPitchTextWidth, SumsStepsLessTheLastSpacing) {
  struct Case {
    const char16_t* text;
    double step, spacing, width;
  } cases[] = {
      {u"", 10, 2, 0},         {u"A", 10, 2, 4},        {u"字", 10, 2, 8},
      {u"AB", 10, 2, 9},       {u"A字", 10, 2, 13},     {u"字A", 10, 2, 14},
      {u"ｱｲ", 10, 0, 10},      {u"地図", 12.5, 1, 24},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(FixedPitchTextWidth(c.text, c.step, c.spacing), c.width) << KwUtf16ToUtf8(c.text);
}

}  // namespace
