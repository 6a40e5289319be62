// HTML labels: the style sheet built from the label font, measuring and drawing through
// the HTML drawer (a stub that lays every text out in a fixed box), and table call-outs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/RecordingDC.h"
#include "render/label/HtmlLabelDrawer.h"
#include "render/label/VltTextPainter.h"

namespace {

struct StubCall {
  RECT rect;
  int mode;
  gfx::Xform transform;
};

struct StubLog {
  int dpi = 0;
  LOGFONTW font;
  KwString css;
  double factor = 0;
  HtmlDrawerStyle style;
  std::vector<StubCall> calls;
};

class StubDrawer : public HtmlLabelDrawer {
 public:
  StubDrawer(StubLog& log, SIZE box) : m_log(log), m_box(box) {}
  void SetDpi(int dpi) override { m_log.dpi = dpi; }
  void SetDefaultFont(const LOGFONTW& font) override { m_log.font = font; }
  void SetCssStyles(KwStringView css) override { m_log.css = KwString(css); }
  void SetLineHeightFactor(double f) override { m_log.factor = f; }
  HtmlDrawerStyle* GetDefaultStyle() override { return &m_log.style; }
  SIZE DrawHtml(gfx::DC& dc, KwStringView, const RECT& rect, int mode) override {
    m_log.calls.push_back({rect, mode, dc.GetWorldTransform()});
    return m_box;
  }

 private:
  StubLog& m_log;
  SIZE m_box;
};

LOGFONTW Font(int height) {
  LOGFONTW lf;
  lf.lfHeight = -height;
  lf.lfWidth = 7;
  lf.SetFaceName(u"Sans");
  return lf;
}

class HtmlLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    HtmlLabelDrawer::SetFactory([this] { return std::make_unique<StubDrawer>(log, SIZE{100, 40}); });
  }
  void TearDown() override { HtmlLabelDrawer::SetFactory({}); }
  void Draw(KwStringView text, int htmlMode, int align = 0, double angle = 0, double* height = nullptr) {
    painter.DrawTextBlock(dc, POINT{200, 300}, text, Font(20), 0, 0, 0, 0, angle, align, 1, nullptr, 0, 0, htmlMode, 0,
                          0, height);
  }
  std::vector<gfx::RecordedCall> Tails() const { return dc.Calls("Polygon"); }
  StubLog log;
  VltTextPainter painter;
  gfx::RecordingDC dc;
};

}  // namespace

TEST(LabelCss, SheetForTenPointRedSans) {
  KwString css;
  BuildLabelCss(css, 10, u"Sans", 0xAB0000FF);  // the top byte is ignored
  const KwString want =
      u"body {font-size: 10.00pt; color:#ff0000; font-family:\"Sans\"}\r\n"
      u"p {font-size: 10.00pt; color:#ff0000; font-family:\"Sans\"; font-weight:bold}\r\n"
      u"h1 {font-size: 14.00pt; color:#ff0000; font-family:\"Sans\"; font-weight:bold}\r\n"
      u"h2 {font-size: 13.00pt; color:#ff0000; font-family:\"Sans\"; font-weight:bold}\r\n"
      u"h3 {font-size: 12.00pt; color:#ff0000; font-family:\"Sans\"; font-weight:bold}\r\n"
      u"h4 {font-size: 10.00pt; color:#ff0000; font-family:\"Sans\"; font-weight:normal}\r\n"
      u"h5 {font-size: 9.00pt; color:#ff0000; font-family:\"Sans\"; font-weight:normal}\r\n"
      u"h6 {font-size: 6.50pt; color:#ff0000; font-family:\"Sans\"; font-weight:normal}\r\n"
      u"pre {font-size: 9.00pt; font-family:\"Sans\";}\r\n"
      u"code {color:#990000; font-family:\"Sans\"}\r\n"
      u"sub {font-size:65%; vertical-align:bottom}\r\n"
      u"sup {font-size:65%; vertical-align:top}\r\n"
      u"big {font-size:125%}\r\n"
      u"small {font-size:75%}\r\n"
      u".cpp-comment {color:green; font-style:italic}\r\n";
  EXPECT_EQ(KwUtf16ToUtf8(css), KwUtf16ToUtf8(want));
  BuildLabelCss(css, 10, u"Sans", 0xFF);
  EXPECT_EQ(css, want + want) << "a second call appends";
}

TEST_F(HtmlLabel, DrawerIsSetUpFromTheLabelFontAndContext) {
  painter.dpi = 192;
  painter.htmlCss = u"td {color:blue}";
  dc.SetTextColor(0x00FF00);
  dc.SetBkMode(gfx::OPAQUE);
  dc.SetBkColor(0x123456);
  Draw(u"<b>x</b>", 1);
  EXPECT_EQ(log.dpi, 192);
  EXPECT_EQ(log.font.lfWidth, 0);
  EXPECT_EQ(log.font.lfHeight, -20);
  EXPECT_EQ(log.css.rfind(u"body {font-size: 7.50pt; color:#00ff00;", 0), 0u) << "20 px at 192 dpi";
  EXPECT_EQ(log.css.substr(log.css.size() - 15), u"td {color:blue}");
  EXPECT_DOUBLE_EQ(log.factor, 1.0);
  EXPECT_EQ(log.style.bkMode, gfx::OPAQUE);
  EXPECT_EQ(log.style.bkColor, 0x123456u);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].mode, 3) << "measure with the default font";
  EXPECT_EQ(log.calls[1].mode, 2);
  EXPECT_EQ(log.calls[1].rect, (RECT{200, 300, 300, 340}));

  double height = 30;
  log.calls.clear();
  Draw(u"x", 1, 0, 0, &height);
  EXPECT_EQ(log.font.lfHeight, -15) << "30 * 96 / 192";
  EXPECT_EQ(log.css.rfind(u"body {font-size: 11.25pt;", 0), 0u);
  height = 0;
  Draw(u"x", 1, 0, 0, &height);
  EXPECT_EQ(log.font.lfHeight, -20) << "a zero override leaves the font";
}

TEST_F(HtmlLabel, TablesGetATailOnlyInModeTwo) {
  struct Case {
    const char16_t* text;
    int mode;
    bool tail;
  };
  for (const Case& c :
       {Case{u"<table><tr><td>a</td></tr></table>", 1, false}, Case{u"<table><tr><td>a</td></tr></table>", 2, true},
        Case{u"<TABLE><TR><TD>a</TD></TR></TABLE>", 2, false}, Case{u"plain", 2, false}}) {
    dc.Clear();
    log.calls.clear();
    Draw(c.text, c.mode);
    EXPECT_EQ(Tails().size(), c.tail ? 1u : 0u) << KwUtf16ToUtf8(c.text) << " mode " << c.mode;
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[1].rect.left, c.tail ? 216 : 200) << "moved away from the tip";
  }
}

TEST_F(HtmlLabel, RotatedTableIsWidenedAndHasNoTail) {
  Draw(u"<table></table>", 2, 0, 30);
  EXPECT_TRUE(Tails().empty());
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[1].rect, (RECT{0, 0, 107, 40})) << "(int)(100 * 1.05) + 2";
  const gfx::Xform& x = log.calls[1].transform;
  EXPECT_NEAR(x.m11, 0.8660254, 1e-6);
  EXPECT_NEAR(x.m12, -0.5, 1e-9);
  EXPECT_NEAR(x.m21, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(x.dx, 200);
  EXPECT_DOUBLE_EQ(x.dy, 300);
  EXPECT_TRUE(dc.GetWorldTransform().IsIdentity()) << "the transform is given back";

  POINT quad[4];
  painter.DrawTextBlock(dc, POINT{200, 300}, u"x", Font(20), 0, 0, 0, 0, 90, 0, 0, quad, 0, 0, 1, 0, 0, nullptr);
  // A local point (x, y) maps to (x c + y s + tx, -x s + y c + ty); at 90 degrees
  // (0, 40) -> (240, 300) and (107, 0) -> (200, 193).
  EXPECT_EQ(quad[0], (POINT{240, 300}));
  EXPECT_EQ(quad[1], (POINT{200, 300}));
  EXPECT_EQ(quad[2], (POINT{200, 193}));
  EXPECT_EQ(quad[3], (POINT{240, 193}));
}

TEST_F(HtmlLabel, CentredTableHasNoTail) {
  Draw(u"<table></table>", 2, kLabelAlignCenter | kLabelAlignMiddle);
  EXPECT_TRUE(Tails().empty());
  EXPECT_EQ(log.calls[1].rect, (RECT{150, 280, 250, 320}));
}

TEST_F(HtmlLabel, TailColourFromBgcolor) {
  struct Case {
    const char16_t* text;
    COLORREF brush;
  };
  for (const Case& c : {Case{u"<table bgcolor=\"#ff8000\">", RGB(0xFF, 0x80, 0x00)},
                        Case{u"<table bgcolor=\"#40112233\">", RGB(0x11, 0x22, 0x33)},
                        Case{u"<table bgcolor=\"#zz\">", RGB(0, 0, 0)}, Case{u"<table>", RGB(0xFF, 0xFF, 0xFF)}}) {
    dc.Clear();
    Draw(c.text, 2);
    ASSERT_EQ(Tails().size(), 1u);
    EXPECT_EQ(Tails()[0].snapshot.brush.Log().color, c.brush) << KwUtf16ToUtf8(c.text);
  }
}

TEST_F(HtmlLabel, TailAt192DpiAndTheCalloutAnchor) {
  painter.dpi = 192;
  painter.SetCallout(1, POINT{150, 250});
  const gfx::Pen before = dc.GetPen();
  Draw(u"<table>", 2, 0);  // top-left: moved by (32, 32)
  ASSERT_EQ(Tails().size(), 1u);
  EXPECT_EQ(Tails()[0].args, "(150,250) (232,332) (280,332) (150,250)") << "tip, then a base 48 px wide";
  EXPECT_EQ(Tails()[0].snapshot.pen.Log().width, 4);
  EXPECT_EQ(dc.GetPen().Log().width, before.Log().width) << "the pen is given back";
  EXPECT_EQ(log.calls[1].rect, (RECT{232, 332, 332, 372}));

  struct Case {
    int align;
    const char* args;
  };
  painter.dpi = 96;
  painter.SetCallout(0, POINT{});
  for (const Case& c :
       {Case{2, "(200,300) (183,316) (159,316) (200,300)"}, Case{9, "(200,300) (188,283) (212,283) (200,300)"},
        Case{6, "(200,300) (183,288) (183,312) (200,300)"}}) {
    dc.Clear();
    const int align = c.align == 2   ? kLabelAlignRight
                      : c.align == 9 ? (kLabelAlignCenter | kLabelAlignBottom)
                                     : (kLabelAlignRight | kLabelAlignMiddle);
    Draw(u"<table>", 2, align);
    ASSERT_EQ(Tails().size(), 1u);
    EXPECT_EQ(Tails()[0].args, c.args) << c.align;
  }
}

TEST(HtmlLabelNoDrawer, MeasuresEmptyAndDrawsNothing) {
  VltTextPainter painter;
  gfx::RecordingDC dc;
  POINT quad[4];
  painter.DrawTextBlock(dc, POINT{5, 6}, u"<b>x</b>", Font(20), 0, 0, 0, 0, 0, 0, 0, quad, 0, 0, 1, 0, 0, nullptr);
  for (const POINT& p : quad) EXPECT_EQ(p, (POINT{5, 6}));
  painter.DrawTextBlock(dc, POINT{5, 6}, u"<table>", Font(20), 0, 0, 0, 0, 0, 0, 1, nullptr, 0, 0, 2, 0, 0, nullptr);
  EXPECT_TRUE(dc.Calls().empty());
}
