#include "ui/html/CPPHtmlDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwResourceModules.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "render/label/VltTextPainter.h"
#include "resources/TrhResources.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "support/TestSupport.h"
#include "ui/qr/KwQrCode.h"

namespace {

// The fake measurer: a 20-pixel font has tmHeight 20, ascent 16, half-width characters 10 wide.
constexpr char16_t kSheet[] = u"body {font-size: 20px; color:#000000}\r\n"
                              u"td {margin-left:0; margin-right:0; margin-top:0; margin-bottom:0}\r\n"
                              u"a:link {text-decoration:none; color:blue}\r\n"
                              u"a:hover {text-decoration:underline; color:blue}\r\n";

struct Text {
  int x = 0, y = 0;
  std::string text;
  LOGFONTW font;
  COLORREF color = 0;
};

std::vector<Text> Texts(const gfx::RecordingDC& dc) {
  std::vector<Text> out;
  for (const gfx::RecordedCall& c : dc.Calls("TextOut")) {
    Text t;
    const size_t quote = c.args.find('"');
    std::sscanf(c.args.c_str(), "%d,%d", &t.x, &t.y);
    t.text = c.args.substr(quote + 1, c.args.size() - quote - 2);
    t.font = c.snapshot.font.Log();
    t.color = c.snapshot.textColor;
    out.push_back(t);
  }
  return out;
}

class HtmlDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const KwStringView sheet = kSheet;
    drawer.LoadStyleSheet(&sheet);
  }
  SIZE Measure(KwStringView text) { return drawer.DrawHtml(dc, text, RECT{}, CPPHtmlDrawer::kMeasure); }
  // Measures, then draws into a rectangle of the given width.
  std::vector<Text> Draw(KwStringView text, int width = 400) {
    Measure(text);
    dc.Clear();
    drawer.DrawHtml(dc, text, RECT{0, 0, width, 400}, 0);
    return Texts(dc);
  }
  std::shared_ptr<gfx::Bitmap> Solid(int w, int h, COLORREF c) {
    auto b = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
    b->Fill(c);
    return b;
  }

  gfx::RecordingDC dc;
  CPPHtmlDrawer drawer;
};

}  // namespace

// ---- markup ----

TEST_F(HtmlDrawerTest, LessThanSignsAndStrayClosingTags) {
  auto t = Draw(u"a<<b<");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "a<b<");
  t = Draw(u"<b>x</i>y</b>z");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].font.lfWeight, 800);
  EXPECT_EQ(t[1].font.lfWeight, 800);  // the stray closing tag changed nothing
  EXPECT_EQ(t[2].font.lfWeight, 400);
  t = Draw(u"<font weight=700><b>x<b>y</b></b></font><p>z</p>");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].font.lfWeight, 900);
  EXPECT_EQ(t[1].font.lfWeight, 900);
  EXPECT_EQ(t[2].font.lfWeight, 400);  // "p" is ignored
}

TEST_F(HtmlDrawerTest, LineBreaksTabsAndControlCharacters) {
  struct Case {
    const char16_t* text;
    bool breakOn;
    int height;
    size_t lines;
  } cases[] = {
      {u"a<br=3>b", true, 80, 3},  // three line heights, one new record
      {u"a<br=0>b", true, 40, 3},
      {u"a<br>b", true, 40, 3},
      {u"a\nb", true, 40, 3},
      {u"a\r\nb", true, 40, 3},  // the carriage return vanishes
      {u"a\nb", false, 20, 2},
  };
  for (const Case& c : cases) {
    drawer.SetBreakOnControlChars(c.breakOn);
    const SIZE s = Measure(c.text);
    EXPECT_EQ(s.cy, c.height + 1) << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(drawer.Lines().size(), c.lines) << KwUtf16ToUtf8(c.text);
  }
  drawer.SetBreakOnControlChars(false);
  auto t = Draw(u"a\rb");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "ab");
  drawer.SetBreakOnControlChars(true);
  // Tabs: every 32 pixels from the left edge.
  EXPECT_EQ(Draw(u"a<t=2>b").back().x, 64);  // from 10: 32, then 64
  EXPECT_EQ(Draw(u"<t=2>b").back().x, 64);   // from 0
  EXPECT_EQ(Draw(u"<t>b").back().x, 32);
}

TEST_F(HtmlDrawerTest, DefaultFontAndFaceNames) {
  LOGFONTW font;
  font.lfHeight = -20;
  font.lfWeight = 0;  // any weight: the normal one
  font.SetFaceName(u"Label Face");
  drawer.SetDefaultFont(font);
  Measure(u"x");  // a measure without the whole default font: the sheet's size, weight 400
  dc.Clear();
  drawer.DrawHtml(dc, u"<b>x</b><font face=abcdefghijklmnopqrstuvwxyzABCDEFGHIJ>y</font>", RECT{}, 3);
  drawer.DrawHtml(dc, u"<b>x</b><font face=abcdefghijklmnopqrstuvwxyzABCDEFGHIJ>y</font>", RECT{0, 0, 100, 40}, 2);
  const auto t = Texts(dc);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].font.lfWeight, 800);
  EXPECT_EQ(t[0].font.FaceName(), u"Label Face");
  EXPECT_EQ(t[1].font.FaceName().size(), 31u);  // cut to what a font description holds
}

TEST_F(HtmlDrawerTest, TextTransformAndTagsOnlyStretch) {
  auto t = Draw(u"<span style=\"text-transform:capitalize\">hello wORLD</span>");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "Hello World");
  drawer.SetLineHeightFactor(1.5);
  EXPECT_EQ(Measure(u"<b></b>").cx, 1);
  EXPECT_EQ(Measure(u"<b></b>").cy, 31);  // tmHeight 20 x 1.5
  ASSERT_EQ(drawer.Lines().size(), 2u);
  EXPECT_EQ(drawer.Lines()[0].height, 30);
}

TEST_F(HtmlDrawerTest, PercentRuleSharesTheWidestLine) {
  const KwString text = u"xxxxxxxxxxxxxxxxxxxx<br>xxxxxxxxxxxxxxxx<hr width=50%>";
  EXPECT_EQ(Measure(text).cx, 261);  // 200 wide, 160 + 50 % of 200
  dc.Clear();
  drawer.DrawHtml(dc, text, RECT{0, 0, 300, 100}, 0);
  const auto lines = dc.Calls("LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args, "(160,30) (310,30)");  // 150 long, in the middle of the 20-pixel line
  EXPECT_NE(lines[0].state.find("SOLID/1/"), std::string::npos);
}

TEST_F(HtmlDrawerTest, OverlineAndEdges) {
  Draw(u"<font style=bo>x</font>");
  auto lines = dc.Calls("LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args, "(0,0) (10,0)");  // along the top of the line
  EXPECT_NE(lines[0].state.find("SOLID/2/"), std::string::npos);

  struct Case {
    const char16_t* text;
    COLORREF edge, color;
  } cases[] = {{u"<font edge=1px>x</font>", RGB(127, 127, 127), 0},
               {u"<font edge=1px color=#c86400>x</font>", RGB(71, 227, 127), RGB(200, 100, 0)},
               {u"<font edge=1px edgecolor=red>x</font>", RGB(255, 0, 0), 0}};
  for (const Case& c : cases) {
    const auto t = Draw(c.text);
    ASSERT_EQ(t.size(), 10u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(t[i].color, c.edge) << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(t[9].color, c.color);
    EXPECT_EQ(t[9].x, 0);
    EXPECT_EQ(t[0].x, 1);  // (x - i, y - j) from i = -1
  }
}

TEST_F(HtmlDrawerTest, LinksHoverAndAreas) {
  drawer.SetHoveredLink(1);
  const auto t = Draw(u"<a href=First>A</a> <a msg=Second>B</a>");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].font.lfUnderline, 0);
  EXPECT_EQ(t[2].font.lfUnderline, 1);  // the second link is hovered
  EXPECT_EQ(t[2].color, RGB(0, 0, 255));
  const auto& areas = drawer.LinkAreas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].kind, 1);
  EXPECT_EQ(areas[0].target, u"First");  // targets keep their case
  EXPECT_EQ(areas[1].kind, 2);
  EXPECT_EQ(areas[1].id, 1);
  EXPECT_EQ(areas[1].rect.left, 20);
  EXPECT_EQ(areas[1].rect.right, 30);
  Measure(u"x");
  EXPECT_TRUE(drawer.LinkAreas().empty());  // a measure pass forgets them
}

TEST_F(HtmlDrawerTest, QrCodes) {
  EXPECT_EQ(Measure(u"<qrcode file=ABC width=64 height=64>").cx, 65);
  EXPECT_EQ(Measure(u"<qrcode file=ABC width=64 height=64>").cy, 65);
  const SIZE alone = Measure(u"<qrcode srcdll=abc>");
  EXPECT_EQ(alone.cx, 1);  // nothing, no space
  dc.Clear();
  drawer.DrawHtml(dc, u"<qrcode srcdll=abc>", RECT{0, 0, 100, 100}, 0);
  EXPECT_TRUE(dc.Calls("StretchDIBits").empty());

  // On a real surface: the symbol of the lower-cased text, 3 pixels per module.
  const PackedDib expected = MakeQRCodeDib(u"abc", kQrLevelM, 1);
  const auto view = ViewDib(&expected);
  ASSERT_TRUE(view);
  const int modules = view->Width();
  auto bitmap = std::make_shared<gfx::Bitmap>(3 * modules, 3 * modules, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC cairo(bitmap);
  const KwString text = KwFormat(u"<qrcode file=ABC size=%d>", 3 * modules);
  drawer.DrawHtml(cairo, text, RECT{0, 0, 3 * modules, 3 * modules}, 0);
  int mismatches = 0;
  for (int y = 0; y < modules; ++y)
    for (int x = 0; x < modules; ++x)
      mismatches += (bitmap->GetPixel(3 * x + 1, 3 * y + 1) & 0xFFFFFF) != (view->Pixel(x, modules - 1 - y) & 0xFFFFFF);
  EXPECT_EQ(mismatches, 0);
}

// ---- style sheet and values ----

TEST_F(HtmlDrawerTest, DefaultSheetHeadingsAndColour) {
  struct Case {
    int size;
    int h[6];
  } cases[] = {{11, {15, 14, 13, 11, 10, 7}}, {10, {14, 13, 12, 10, 9, 7}}};
  for (const Case& c : cases) {
    drawer.SetDefaultStyleSheet(u"", c.size, RGB(255, 128, 0), 0);
    for (int i = 0; i < 6; ++i) {
      const KwString* rule = drawer.FindStyleRule(KwFormat(u"h%d", i + 1));
      ASSERT_NE(rule, nullptr);
      EXPECT_NE(rule->find(KwFormat(u"font-size: %dpt;", c.h[i])), KwString::npos) << KwUtf16ToUtf8(*rule);
    }
  }
  EXPECT_NE(drawer.StyleSheetText().find(u"color:#ff8000;"), KwString::npos);
  EXPECT_NE(drawer.StyleSheetText().find(u"\"MS UI GOTHIC\""), KwString::npos);
  const KwStringView sheet = u"BODY {color:red}\r\nbody {color:blue}\r\nbroken {";
  drawer.LoadStyleSheet(&sheet);
  ASSERT_NE(drawer.FindStyleRule(u"Body"), nullptr);
  EXPECT_EQ(*drawer.FindStyleRule(u"body"), u"color:blue");
  EXPECT_EQ(drawer.FindStyleRule(u"broken"), nullptr);
}

TEST_F(HtmlDrawerTest, LengthsAndWholeNumbers) {
  struct Case {
    const char16_t* value;
    double current;
    bool font;
    int dpi;
    int expected;
  } cases[] = {
      {u"9pt", 0, true, 96, 12},  {u"9pt", 0, true, 600, 75}, {u"5", 0, true, 96, 18},   {u"5", 0, true, 192, 36},
      {u"11", 0, true, 96, 14},   {u"65%", 20, true, 96, 13}, {u"12px", 0, true, 600, 12}, {u"1in", 0, false, 120, 120},
      {u"12.5", 0, false, 96, 12}, {u"-12px", 0, false, 96, 12}, {u"-50%", 20, false, 96, 20}, {u"", 7, false, 96, 7},
      {u"2.54cm", 0, false, 96, 96}, {u"1pc", 0, false, 96, 16}, {u"999999999999in", 0, false, 96, CPPHtmlDrawer::kMaxCoord},
  };
  for (const Case& c : cases) {
    drawer.SetDpi(c.dpi);
    EXPECT_EQ(static_cast<int>(drawer.ReadLength(c.value, c.current, c.font)), c.expected) << KwUtf16ToUtf8(c.value);
  }
  drawer.SetDpi(120);
  EXPECT_EQ(drawer.ReadInteger(u"101", 0), 101);  // ids and counts are not scaled
  EXPECT_EQ(drawer.ReadInteger(u"0x1F", 0), 31);
  EXPECT_EQ(drawer.ReadInteger(u"010", 0), 8);
  EXPECT_EQ(drawer.ReadInteger(u"", 5), 5);
  EXPECT_EQ(drawer.ReadInteger(u"99999999999999", 0), CPPHtmlDrawer::kMaxCoord);
  drawer.SetDpi(96);
  // "em" is the current font's tmHeight.
  const auto t = Draw(u"<font size=16px><font size=3em>x</font></font>");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].font.lfHeight, 48);
}

TEST_F(HtmlDrawerTest, DeclarationsAndKeywords) {
  HtmlStyle s;
  drawer.ApplyDeclarations(u"text-decoration: underline, overline", s);
  EXPECT_EQ(s.underline, 1);
  EXPECT_EQ(s.overline, 1);
  EXPECT_EQ(s.strikeOut, 0);
  s.strikeOut = 1;
  drawer.ApplyDeclarations(u"text-decoration:", s);
  EXPECT_EQ(s.underline + s.overline + s.strikeOut, 0);
  drawer.ApplyDeclarations(u"FONT-WEIGHT:550; Color:Red; background:#102030", s);
  EXPECT_EQ(s.weight, 550);
  EXPECT_EQ(s.textColor, RGB(255, 0, 0));
  EXPECT_EQ(s.bkMode, gfx::OPAQUE);
  EXPECT_EQ(s.bkColor, RGB(0x10, 0x20, 0x30));
  drawer.ApplyDeclarations(u"font-weight:heavy", s);
  EXPECT_EQ(s.weight, 0);
  s.borderWidth = 4;
  EXPECT_EQ(drawer.ParseBorderWidth(u"thin", 4), 3);
  EXPECT_EQ(drawer.ParseBorderWidth(u"thick", 4), 5);
  EXPECT_EQ(drawer.ParseBorderWidth(u"wide", 4), 0);
  struct Effect {
    const char16_t* name;
    int code;
  } effects[] = {{u"metal", 15}, {u"3", 3}, {u"Metal", 0}, {u"transparent", -1}, {u"", 7}};
  for (const Effect& e : effects) EXPECT_EQ(CPPHtmlDrawer::ParseBgEffect(e.name, 7), e.code) << KwUtf16ToUtf8(e.name);
}

// ---- pictures ----

TEST_F(HtmlDrawerTest, BitmapSizesAndShadow) {
  drawer.RegisterImageHandle(7, std::shared_ptr<const gfx::Bitmap>(Solid(200, 100, RGB(255, 0, 0))));
  struct Case {
    const char16_t* text;
    int w, h;
  } cases[] = {{u"<img handle=7 width=50>", 50, 25},  {u"<img handle=7 size=50>", 50, 25},
               {u"<img handle=7 height=50>", 100, 50}, {u"<img handle=7 width=50%>", 100, 50},
               {u"<img handle=7>", 200, 100},          {u"<img handle=7 width=50 style=s>", 54, 29},
               {u"<img handle=8>", 0, 20},             {u"<img src=http://host/a.png>", 0, 20},
               {u"<img file=/no/such/file.png>", 0, 20}};
  for (const Case& c : cases) {
    const SIZE s = Measure(c.text);
    EXPECT_EQ(s.cx, c.w + 1) << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(s.cy, c.h + 1) << KwUtf16ToUtf8(c.text);
  }
}

TEST_F(HtmlDrawerTest, IconsFromTheProgramsResources) {
  Runtime runtime;
  runtime.Get<KwResourceModules>().SetProgramModule(&TrhBuiltInResources());
  drawer.SetDpi(120);
  struct Case {
    const char16_t* text;
    int w;
  } cases[] = {{u"<icon idres=128>", 32},  // the id is not scaled by the resolution
               {u"<icon idres=0x10080>", 32},  // its low 16 bits name it
               {u"<icon idres=128 width=16 height=16>", 20},  // a length: 16 px at 96 dpi
               {u"<icon idres=129>", 0},
               {u"<icon iddll=128 srcdll=user32.dll>", 0},  // no library is ever loaded
               {u"<icon handle=128>", 0}};                  // not a registered token
  for (const Case& c : cases) EXPECT_EQ(Measure(c.text).cx, c.w + 1) << KwUtf16ToUtf8(c.text);
}

TEST_F(HtmlDrawerTest, HoveredHotStyleDrawsGrey) {
  drawer.RegisterImageHandle(7, std::shared_ptr<const gfx::Bitmap>(Solid(20, 20, RGB(255, 0, 0))));
  auto bitmap = std::make_shared<gfx::Bitmap>(40, 40, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC cairo(bitmap);
  const KwStringView text = u"<a href=x><img handle=7 hotstyle=g></a>";
  for (int hovered : {-2, 0}) {
    bitmap->Fill(RGB(255, 255, 255));
    drawer.SetHoveredLink(hovered);
    drawer.DrawHtml(cairo, text, RECT{0, 0, 40, 40}, 0);
    const COLORREF c = bitmap->GetPixel(10, 10) & 0xFFFFFF;
    if (hovered < 0) {
      EXPECT_EQ(c, RGB(255, 0, 0));
    } else {
      EXPECT_EQ(GetRValue(c), GetGValue(c));
      EXPECT_EQ(GetGValue(c), GetBValue(c));
    }
  }
}

TEST_F(HtmlDrawerTest, StripCellsAndTiledBackground) {
  // A 64 x 32 strip of eight 16 x 16 cells, cell i in grey level 20 i (cells on two rows).
  auto strip = std::make_shared<gfx::Bitmap>(64, 32, gfx::BitmapFormat::Rgb24);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const int i = (y / 16) * 4 + x / 16;
      strip->SetPixel(x, y, RGB(20 * i, 20 * i, 20 * i));
    }
  drawer.RegisterImageHandle(3, std::shared_ptr<const gfx::Bitmap>(strip));
  EXPECT_EQ(Measure(u"<ilst handle=3 cx=16 cy=16 index=8>").cx, 1);  // past the strip: no space
  EXPECT_EQ(Measure(u"<ilst index=0>").cx, 1);                        // no image list
  auto bitmap = std::make_shared<gfx::Bitmap>(32, 32, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC cairo(bitmap);
  bitmap->Fill(RGB(255, 255, 255));
  drawer.DrawHtml(cairo, u"<ilst handle=3 cx=16 cy=16 index=5>", RECT{0, 0, 32, 32}, 0);
  EXPECT_EQ(bitmap->GetPixel(8, 8) & 0xFFFFFF, RGB(100, 100, 100));  // column 1, row 1
  EXPECT_EQ(bitmap->GetPixel(20, 8) & 0xFFFFFF, RGB(255, 255, 255));

  trh_test::TempDir dir;
  gfx::Bitmap tile(10, 10, gfx::BitmapFormat::Rgb24);
  tile.Fill(RGB(0, 0, 255));
  tile.SetPixel(0, 0, RGB(255, 0, 0));
  const std::string path = (dir / "tile.png").string();
  ASSERT_TRUE(tile.WritePng(path));
  auto canvas = std::make_shared<gfx::Bitmap>(40, 30, gfx::BitmapFormat::Rgb24);
  canvas->Fill(RGB(255, 255, 255));
  gfx::CairoDC target(canvas);
  drawer.DrawBackgroundImage(target, 0, 0, 25, 15, u"file:" + KwUtf8ToUtf16(path));
  int marks = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) marks += (canvas->GetPixel(x, y) & 0xFFFFFF) == RGB(255, 0, 0);
  EXPECT_EQ(marks, 6);  // three columns by two rows, the last ones cut
  EXPECT_EQ(canvas->GetPixel(24, 14) & 0xFFFFFF, RGB(0, 0, 255));
  EXPECT_EQ(canvas->GetPixel(25, 14) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(canvas->GetPixel(24, 15) & 0xFFFFFF, RGB(255, 255, 255));
}

// ---- tables ----

TEST_F(HtmlDrawerTest, SpanningCellsShareTheirShortfall) {
  drawer.RegisterImageHandle(1, std::shared_ptr<const gfx::Bitmap>(Solid(4, 4, 0)));
  Measure(u"<table><tr><td colspan=2><img handle=1 width=101 height=1></td></tr>"
          u"<tr><td><img handle=1 width=20 height=1></td><td><img handle=1 width=30 height=1></td></tr></table>");
  ASSERT_EQ(drawer.TableSizes().size(), 2u);
  EXPECT_EQ(drawer.TableSizes()[0], (std::vector<int32_t>{45, 56}));
  Measure(u"<table><tr><td rowspan=3 height=100></td><td height=10></td></tr><tr><td height=10></td></tr>"
          u"<tr><td height=10></td></tr></table>");
  EXPECT_EQ(drawer.TableSizes()[1], (std::vector<int32_t>{34, 33, 33}));
  // Drawn 31 wider than its columns: 10 more each, the first one more again.
  const auto t = Draw(u"<table><tr><td>a</td><td>b</td><td>c</td></tr></table>", 61);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].x, 21);
  EXPECT_EQ(t[2].x, 41);
}

TEST_F(HtmlDrawerTest, TableAttributes) {
  drawer.SetDpi(192);
  EXPECT_EQ(CPPHtmlDrawer::GetTableSize(u"<table><tr><td colspan=2>a</td></tr></table>").cx, 2);
  Measure(u"<table><tr><td COLSPAN=2>a</td></tr></table>");
  ASSERT_EQ(drawer.TableGrids().size(), 2u);
  ASSERT_EQ(drawer.TableGrids()[1].size(), 2u);  // counted from the lower-cased copy
  EXPECT_EQ(drawer.TableGrids()[1][0].colSpan, 1);  // but the attribute is not read
  EXPECT_EQ(drawer.TableGrids()[1][1].cellWidth, 0);
  drawer.SetDpi(96);

  Draw(u"<table><tr><td>http://a.b/C</td><td>HTTP://x</td></tr></table>");
  ASSERT_EQ(drawer.LinkAreas().size(), 1u);
  EXPECT_EQ(drawer.LinkAreas()[0].target, u"http://a.b/C");

  const SIZE framed = Measure(u"<table border=2 borderstyle=double><tr><td></td></tr></table>");
  EXPECT_EQ(framed.cx, 6 + 12 + 1);
  EXPECT_EQ(framed.cy, 6 + 12 + 1);

  const KwStringView sheet = u"body {font-size: 20px} table {color:green} td {margin-left:0}";
  drawer.LoadStyleSheet(&sheet);
  auto t = Draw(u"<b>a</b><table align=right><tr><td><font color=red>x</font></td></tr></table>y");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2].color, 0u);  // the style before the table
  EXPECT_EQ(t[2].font.lfWeight, 400);

  const KwStringView plain = kSheet;
  drawer.LoadStyleSheet(&plain);
  EXPECT_EQ(Measure(u"<table align=right width=50%><tr><td>x</td></tr></table>").cx, 11);
  // The table moves right; its cell puts the text back on the left.
  EXPECT_EQ(Draw(u"<table align=right width=50%><tr><td align=left>x</td></tr></table>", 400)[0].x, 200);
  EXPECT_EQ(Draw(u"<table align=right><tr><td align=left>x</td></tr></table>", 400)[0].x, 0);

  Measure(u"<table height=30><tr><td>x</td><td>y</td></tr></table>");
  EXPECT_EQ(drawer.TableSizes()[1], (std::vector<int32_t>{30}));
}

TEST_F(HtmlDrawerTest, DamagedTablesKeepLaterTablesSizes) {
  const char16_t* damaged[] = {
      u"<table>no rows</table>",
      u"<table><tr><td>open",
      u"<table><tr><td colspan=1000000000>a</td></tr></table>",
      u"<table><tr><td rowspan=5 colspan=3>a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr></table>",
      u"<table><tr><td>a<table><tr><td>b</td></tr>",
      u"<table><tr><td>a</tr><tr><td>b<td>c<td>d</td></tr></table>",
      u"<table></table>",
  };
  for (const char16_t* middle : damaged) {
    const KwString text = KwString(u"<table><tr><td>a</td></tr></table>") + middle + u"<table><tr><td>bb</td></tr></table>";
    Measure(text);
    Draw(text);
    ASSERT_GE(drawer.TableSizes().size(), 2u) << KwUtf16ToUtf8(middle);
    EXPECT_EQ(drawer.TableSizes()[0], (std::vector<int32_t>{10})) << KwUtf16ToUtf8(middle);
  }
  // The last table keeps its own entry behind an empty one.
  Measure(u"<table><tr><td>a</td></tr></table><table></table><table><tr><td>bb</td></tr></table>");
  ASSERT_EQ(drawer.TableSizes().size(), 6u);
  EXPECT_TRUE(drawer.TableSizes()[2].empty());
  EXPECT_EQ(drawer.TableSizes()[4], (std::vector<int32_t>{20}));
  EXPECT_EQ(Measure(u"<table><tr><td colspan=1000000000>a</td></tr></table>").cx, 11);
}

// ---- the passes ----

TEST_F(HtmlDrawerTest, RunsAndTablesStack) {
  EXPECT_EQ(drawer.MeasureHtml(dc, u"").cx, 2);
  EXPECT_EQ(drawer.MeasureHtml(dc, u"").cy, 2);
  const SIZE s = Measure(u"ab<TABLE><tr><td>xyz</td></tr></TABLE>c");
  EXPECT_EQ(s.cx, 30 + 1);
  EXPECT_EQ(s.cy, 20 + 20 + 20 + 1);
  // A draw pass of a text that was not measured lays it out first.
  dc.Clear();
  drawer.DrawHtml(dc, u"one<br>two", RECT{0, 0, 100, 100}, 0);
  const auto t = Texts(dc);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].y, 20 + 16 - 16);
}

TEST_F(HtmlDrawerTest, NestingAndCountsAreBounded) {
  KwString deep;
  for (int i = 0; i < 3000; ++i) deep += u"<b>";
  deep += u"x<br=99999999999><t=99999999999>y";
  const SIZE s = Measure(deep);
  EXPECT_LE(s.cy, CPPHtmlDrawer::kMaxCoord + 1);
  EXPECT_GT(s.cy, 0);
  Draw(deep);
  KwString tables;
  for (int i = 0; i < 600; ++i) tables += u"<table><tr><td>";
  tables += u"x";
  for (int i = 0; i < 600; ++i) tables += u"</td></tr></table>";
  EXPECT_EQ(Measure(tables).cy, 1);  // the tables past the limit, and the text in them, are left out
  Draw(tables);
}

TEST(HtmlDrawerFactory, LabelsDrawInsideTheMeasuredRectangle) {
  KwInstallHtmlLabelDrawer();  // as the start-up does; left installed
  auto drawer = HtmlLabelDrawer::Create();
  ASSERT_NE(drawer, nullptr);
  auto bitmap = std::make_shared<gfx::Bitmap>(300, 200, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(RGB(255, 255, 255));
  gfx::CairoDC dc(bitmap);
  LOGFONTW font;
  font.lfHeight = -16;
  font.lfWeight = 400;
  font.SetFaceName(u"MS UI Gothic");
  drawer->SetDefaultFont(font);
  const KwString text = u"<b>北海道</b> <font color=red>Sapporo</font><br><table border=1 bgcolor=#ffff00>"
                        u"<tr><td>A</td><td>市町村</td></tr></table>";
  const SIZE size = drawer->DrawHtml(dc, text, RECT{}, 3);
  ASSERT_GT(size.cx, 40);
  ASSERT_GT(size.cy, 30);
  const RECT r{50, 40, 50 + size.cx, 40 + size.cy};
  drawer->DrawHtml(dc, text, r, 2);
  int inside = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      if ((bitmap->GetPixel(x, y) & 0xFFFFFF) == RGB(255, 255, 255)) continue;
      (x >= r.left && x < r.right && y >= r.top && y < r.bottom ? inside : outside)++;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  // The same through the label painter: its quad of the measured label holds every pixel.
  bitmap->Fill(RGB(255, 255, 255));
  VltTextPainter painter;
  POINT quad[4];
  painter.DrawTextBlock(dc, POINT{120, 90}, text, font, 0, 0, 0, 0, 0, 0, 0, quad, 0, 0, 1, 0, 0, nullptr);
  painter.DrawTextBlock(dc, POINT{120, 90}, text, font, 0, 0, 0, 0, 0, 0, 1, nullptr, 0, 0, 1, 0, 0, nullptr);
  RECT box{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
  for (const POINT& p : quad) {
    box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
  }
  inside = outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      if ((bitmap->GetPixel(x, y) & 0xFFFFFF) == RGB(255, 255, 255)) continue;
      (x >= box.left && x < box.right && y >= box.top && y < box.bottom ? inside : outside)++;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}
