// Labels fitted into polygons: the visible pieces and baselines checked by shapely, and
// the polygon label pass placing one label per piece, the smaller font and cut texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "graphics/mask/PolyMaskOp.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "render/label/HtmlLabelDrawer.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/polygons/PolygonLabelFit.h"
#include "tests/model/VltLayerTestUtil.h"
#include "tests/render/LabelTestSupport.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

std::string Py(const LabelRing& r) {
  std::ostringstream s;
  s.precision(12);
  s << "[";
  for (const _FPOINT& p : r) s << "(" << p.x << "," << p.y << "),";
  return s.str() + "]";
}

TEST(PolygonLabelFit, PiecesAndBaselinesAgreeWithShapely) {
  if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with shapely is not installed";
  trh_test::TempDir dir;
  // A U whose bottom lies below the view, with a hole in its left arm; two pieces remain.
  const LabelRing outline = {{100, 100}, {300, 100}, {300, 1000}, {600, 1000}, {600, 100}, {800, 100},
                             {800, 1200}, {100, 1200}, {100, 100}};
  const std::vector<LabelRing> holes = {{{150, 300}, {150, 400}, {250, 400}, {250, 300}, {150, 300}}};
  const _FRECT view{0, 0, 1000, 900};
  PolyMaskOp mask;
  const std::vector<LabelRing> pieces = BuildLabelPieces(outline, holes, view, mask);
  ASSERT_EQ(pieces.size(), 2u);
  std::ostringstream py;
  py << "from shapely.geometry import Polygon, box\n"
        "from shapely.ops import unary_union\n"
        "import sys\n"
        "p = Polygon(" << Py(outline) << ", [" << Py(holes[0]) << "])\n"
        "clip = p.intersection(box(0, 0, 1000, 900))\n"
        "parts = sorted([g.area for g in getattr(clip, 'geoms', [clip])], reverse=True)\n"
        "pieces = []\n";
  for (const LabelRing& piece : pieces) py << "pieces.append(Polygon(" << Py(piece) << ").buffer(0))\n";
  py << "got = sorted([g.area for g in pieces], reverse=True)\n"
        "assert len(got) == len(parts), (got, parts)\n"
        "for a, b in zip(got, parts): assert abs(a - b) < 1e-6 * max(1, b), (got, parts)\n"
        "rects = []\n";
  int fitted = 0;
  for (const LabelRing& piece : pieces) {
    for (const double w : {120.0, 60.0}) {
      _FPOINT j, k;
      if (!FindLabelBaseline(piece, w, 30, 0, holes, LabelFitMargins{}, j, k)) continue;
      ++fitted;
      _FPOINT j2, k2;
      OffsetSegment(j, k, -30, j2, k2);
      py << "rects.append(Polygon(" << Py({j, k, k2, j2, j}) << "))\n";
      EXPECT_GE(std::hypot(k.x - j.x, k.y - j.y), w);
    }
  }
  py << "for r in rects: assert r.within(clip.buffer(0.01)), r.wkt\n"
        "print('ok', len(rects))\n";
  EXPECT_GE(fitted, 2);
  const std::string script = (dir / "check.py").string();
  std::ofstream(script) << py.str();
  EXPECT_EQ(std::system(("/usr/bin/python3 " + script).c_str()), 0) << py.str();
}

TEST(PolygonLabelFit, OffsetsGoToTheScreenRightOfTheDirectionForNegativeDistances) {
  _FPOINT a2, b2;
  OffsetSegment({0, 0, 0}, {10, 0, 0}, -2, a2, b2);  // pointing right; screen-right is down (y grows)
  EXPECT_DOUBLE_EQ(a2.y, 2);
  EXPECT_DOUBLE_EQ(b2.y, 2);
  EXPECT_TRUE(CompareRingAreaDesc({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{0, 0}, {5, 0}, {5, 5}, {0, 0}}));
}

// ---- the label pass ------------------------------------------------------------------------

class FitPassTest : public PaintTest {
 protected:
  static constexpr int32_t kPolIndex = 2;
  void SetUp() override {
    PaintTest::SetUp();
    layer = &project.Add(u"pol");
    VltDb* db = layer->GetDb(3);
    db->AddField(std::make_unique<VltDbField>(kVltTypeString));    // the label
    db->AddField(std::make_unique<VltDbField>(kVltTypeTextAlign));  // alignment
    entry.LayerTitle = u"pol";
    LayerDispField f;
    f.DispKeyF = 1;
    LayerDispField g;
    g.DispKeyF = 1;
    entry.Fields[size_t(kPolIndex)] = {f, g};
    LayerDisp& d = entry.Disps[size_t(2 * kPolIndex)];
    d.LDShape[0] = 1;
    d.SizeFix = 1;
    d.Font.lfHeight = -20;
  }
  int32_t Add(const std::vector<_FPOINT>& ring, const char16_t* text, int32_t align, int32_t parent = 0) {
    const int32_t node = layer_test::AddNode(*layer, ring[0]);
    layer->ReserveArcs(1);
    const int32_t arc = ++layer->Arcs().Count;
    VltArc& a = layer->Arcs().Items[arc];
    a.State = kVltLive;
    a.N1 = a.N2 = node;
    a.Points = static_cast<_FPOINT*>(VltLayer::AllocBlock(ring.size() * sizeof(_FPOINT)));
    std::copy(ring.begin(), ring.end(), a.Points);
    a.PointCount = int32_t(ring.size());
    layer->UpdateArcBounds(a);
    const int32_t id = layer_test::AddPol(*layer, {arc}, parent);
    VltDb* db = layer->GetDb(3);
    db->AddRecords(id - db->GetRecordCount(), -1);
    db->SetValueText(0, id, text, 0);
    db->SetValueText(1, id, KwUtf8ToUtf16(std::to_string(align)).c_str(), 0);
    return id;
  }
  // The label pass at step 321; the text calls made.
  std::vector<gfx::RecordedCall> TextOuts() {
    mode.AddLayerDispMode(entry);
    gfx::RecordingDC dc;
    VltPaint paint;
    paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    paint.SetDisplayMode(&mode);
    paint.SetCurrentLayer(layer);
    paint.SetCurrentStep(321);
    if (before) before(paint);
    const uint8_t flags[4] = {1, 0, 0, 1};
    paint.DrawPolygons(flags, 0, 321, nullptr);
    if (after) after(paint);
    return TextCalls(dc);
  }
  // The texts drawn.
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (const auto& c : TextOuts()) out.push_back(c.args);
    return out;
  }
  VltLayer* layer = nullptr;
  VltDispMode mode;
  LayerDispMode entry;
  std::function<void(VltPaint&)> before, after;
};

TEST_F(FitPassTest, EachVisiblePieceGetsItsOwnLabel) {
  // A U standing on the bottom edge of the view (world y up): its base is cut away.
  Add({{100, -300}, {100, 800}, {300, 800}, {300, 300}, {600, 300}, {600, 800}, {800, 800}, {800, -300}, {100, -300}},
      u"Field", 16);
  // Rectangles: drawn upright inside the view, the view cuts them at y = 0.
  const auto labels = Labels();
  EXPECT_EQ(labels.size(), 1u) << "the U's lower part joins both arms inside the view";

  // Lift the view's cut above the joining part: two arms, two labels.
  layer->FreePols();
  layer->ReservePols(1);
  Add({{100, -300}, {100, 800}, {300, 800}, {300, -100}, {600, -100}, {600, 800}, {800, 800}, {800, -300}, {100, -300}},
      u"Field", 16);
  EXPECT_EQ(Labels().size(), 2u);
}

TEST_F(FitPassTest, ANarrowPolygonTakesTheSmallFontAndSaysSoUnderDebug) {
  KwWriteProfileInt(u"SystemEnvMgr", u"AADebug", 1);
  // 600 x 22 pixels: the 20-pixel text needs 25, the 16-pixel one 20.
  Add({{200, 500}, {200, 522}, {800, 522}, {800, 500}, {200, 500}}, u"River", 16);
  const auto labels = Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_NE(labels[0].find("River\xE2\x91\xA1"), std::string::npos) << labels[0];  // "②"
}

TEST_F(FitPassTest, AHyphenatedTextThatFitsNowhereIsCutByTheCutMode) {
  struct Case {
    int32_t cutMode;
    const char* expect;
  } cases[] = {{0, "\"c\""}, {3, "\"-b-c\""}};
  for (const Case& c : cases) {
    KwWriteProfileInt(u"SystemEnvMgr", u"AACutMode", c.cutMode);
    layer->FreePols();
    layer->ReservePols(1);
    // A 12 x 12 square: nothing fits along an edge and the small box is larger.
    Add({{500, 500}, {500, 512}, {512, 512}, {512, 500}, {500, 500}}, u"aaaaaaaaaa-b-c", 16);
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 1u) << c.cutMode;
    EXPECT_NE(labels[0].find(c.expect), std::string::npos) << labels[0];
  }
}

}  // namespace

namespace {

TEST_F(FitPassTest, AUnionIsLabelledOnceAfterThePassWithTheValuesAtItsPilot) {
  const int32_t a = Add({{100, 100}, {100, 300}, {300, 300}, {300, 100}, {100, 100}}, u"Alpha", 0);
  const int32_t b = Add({{500, 100}, {500, 300}, {700, 300}, {700, 100}, {500, 100}}, u"Beta", 0);
  const int32_t members[2] = {a, b};
  const int32_t u = layer->AddUnion(3, 1, 2, members);
  layer->SetUnionPilot(3, u, 2, true);
  entry.Disps[size_t(2 * kPolIndex)].LDAttrib[6] = 1;
  mode.Block()[DispModeBlockAt::Union] = 1;
  const auto labels = Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_NE(labels[0].find("Beta"), std::string::npos) << labels[0];
}

TEST_F(FitPassTest, LabelsTooSmallToDrawAreNotDrawnAtAll) {
  Add({{100, 100}, {100, 300}, {300, 300}, {300, 100}, {100, 100}}, u"Alpha", 0);
  entry.Disps[size_t(2 * kPolIndex)].Font.lfHeight = -2;
  EXPECT_TRUE(Labels().empty());
}

TEST_F(FitPassTest, LongOutlinesAreFittedOnlyAtTheLabelPoint) {
  // The two-armed U of the piece test with 201 outline points: along an edge (mode 1) it
  // gets one label at its anchor; at the label point (mode 2) each arm gets its own.
  std::vector<_FPOINT> ring;
  for (int i = 0; i < 195; ++i) ring.push_back({100, -300 + i * 1100.0 / 195, 0});
  for (const _FPOINT& p : std::vector<_FPOINT>{{100, 800}, {300, 800}, {300, -100}, {600, -100}, {600, 800},
                                               {800, 800}, {800, -300}})
    ring.push_back(p);
  ring.push_back(ring[0]);
  ASSERT_EQ(ring.size(), 203u);
  const int32_t id = Add(ring, u"Lake", 16);
  EXPECT_EQ(Labels().size(), 1u);
  layer->GetDb(3)->SetValueText(1, id, u"20", 0);
  EXPECT_EQ(Labels().size(), 2u);
}

}  // namespace

namespace {

// In this view world and device points coincide.
std::vector<_FPOINT> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

// The top-left corner of a text call ("TextOut x,y ...").
POINT TextAt(const gfx::RecordedCall& c) {
  POINT p{};
  std::sscanf(c.args.c_str(), "%d,%d", &p.x, &p.y);
  return p;
}

TEST_F(FitPassTest, ABaselinePointingLeftIsRunFromItsEndAndStaysUpright) {
  // Triangles whose only edge long enough for the text is the base: at the bottom the
  // outline runs leftwards along it, at the top rightwards.
  const KwString text(45, u'x');  // 450 + 15 pixels: longer than the slanted edges
  const LabelRing below = {{800, 600}, {200, 600}, {500, 300}, {800, 600}};
  _FPOINT j, k;
  ASSERT_TRUE(FindLabelBaseline(below, 465, 20, 0, {}, LabelFitMargins{}, j, k));
  EXPECT_GT(j.x, k.x) << "the baseline points leftwards";
  struct Case {
    std::vector<_FPOINT> ring;
    POINT topLeft;  // of the text: bottom on the band's line below, top on it above
  } cases[] = {{{{200, 600}, {500, 300}, {800, 600}, {200, 600}}, {230, 575}},
               {{{200, 400}, {800, 400}, {500, 700}, {200, 400}}, {230, 405}}};
  for (const Case& c : cases) {
    layer->FreePols();
    layer->ReservePols(1);
    Add(c.ring, text.c_str(), 16);
    const auto calls = TextOuts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(TextAt(calls[0]).x, c.topLeft.x) << calls[0].Line();
    EXPECT_EQ(TextAt(calls[0]).y, c.topLeft.y) << calls[0].Line();
    EXPECT_EQ(calls[0].Line().find("/esc"), std::string::npos) << "upright: " << calls[0].Line();
  }
}

TEST_F(FitPassTest, ACentroidInAHoleMovesTheLabelIntoThePiece) {
  const int32_t outer = Add(Square(100, 100, 900, 900), u"Ring", 20);  // at the label point
  Add(Square(300, 300, 700, 700), u"", 0, outer);
  const auto calls = TextOuts();
  ASSERT_EQ(calls.size(), 1u);
  const POINT at = TextAt(calls[0]);
  const POINT centre{at.x + 20, at.y + 10};  // "Ring" is 40 x 20, centred
  EXPECT_TRUE(centre.x > 100 && centre.x < 900 && centre.y > 100 && centre.y < 900) << calls[0].Line();
  EXPECT_FALSE(centre.x > 300 && centre.x < 700 && centre.y > 300 && centre.y < 700)
      << "in the hole: " << calls[0].Line();
}

TEST_F(FitPassTest, ASmallBoxThatFitsThePieceKeepsTheWholeTextSmallAndUnturned) {
  KwWriteProfileInt(u"SystemEnvMgr", u"AADebug", 1);
  for (const int32_t cutMode : {0, 3}) {
    KwWriteProfileInt(u"SystemEnvMgr", u"AACutMode", cutMode);
    layer->FreePols();
    layer->ReservePols(1);
    // 60 x 60: every edge is shorter than the cut text, whose small box (about 110 x 16)
    // is smaller than the square.
    Add(Square(500, 500, 560, 560), u"a-bbbbbbbbbbbb", 16);
    const auto calls = TextOuts();
    ASSERT_EQ(calls.size(), 1u) << cutMode;
    EXPECT_NE(calls[0].Line().find("\"a-bbbbbbbbbbbb\xE2\x91\xA6\""), std::string::npos)  // "⑦"
        << cutMode << " " << calls[0].Line();
    EXPECT_NE(calls[0].Line().find("/-16/"), std::string::npos) << calls[0].Line();
    EXPECT_EQ(calls[0].Line().find("/esc"), std::string::npos) << calls[0].Line();
  }
}

TEST_F(FitPassTest, AStoredLabelPointOutsideTheViewIsKeptOnlyInPositionModeOne) {
  struct Case {
    int32_t positionMode;
    bool outside;  // the label is anchored at the stored point, off the view
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    layer->FreePols();
    layer->ReservePols(1);
    const int32_t id = Add(Square(100, 100, 400, 400), u"Far", 0);
    layer->Pols().Items[size_t(id)].Label = _FPOINT{1200, 250, 1};
    layer->SetKeyInt(u"@PolAttrCPos", c.positionMode);
    const auto calls = TextOuts();
    ASSERT_EQ(calls.size(), 1u) << c.positionMode;
    const POINT at = TextAt(calls[0]);
    if (c.outside) {
      EXPECT_GT(at.x, 1100) << calls[0].Line();
    } else {
      EXPECT_TRUE(at.x > 100 && at.x < 400 && at.y > 100 && at.y < 400) << calls[0].Line();
    }
  }
}

TEST_F(FitPassTest, FittedLabelsIgnoreTheTableEdgeKeys) {
  layer->GetDb(3)->SetKeyInt(u"@TextEdge", 1);
  const int32_t id = Add(Square(200, 200, 800, 400), u"Edge", 16);
  EXPECT_EQ(TextOuts().size(), 1u) << "fitted: no edge copies";
  layer->GetDb(3)->SetValueText(1, id, u"0", 0);
  EXPECT_GT(TextOuts().size(), 1u) << "at the anchor the edge is drawn";
}

TEST_F(FitPassTest, ScreenTextKeepsLabelsInsideTheScreenRectangleForThePassOnly) {
  layer->TextInScreen = 1;
  Add(Square(100, 100, 250, 250), u"Alpha", 0);
  Add(Square(500, 100, 700, 300), u"Beta", 0);
  int32_t frameAfter = -1;
  before = [](VltPaint& p) { p.SetScreenTextRect(_LRECT{0, 0, 300, 1000}); };
  after = [&](VltPaint& p) { frameAfter = p.TextPainter().clipCheck; };
  const auto labels = Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_NE(labels[0].find("Alpha"), std::string::npos) << labels[0];
  EXPECT_EQ(frameAfter, 0) << "the frame is cleared at the end of the pass";
  mode.GetLayerDispMode(0)->Disps[size_t(2 * kPolIndex)].Font.lfHeight = -2;  // too small: the pass ends early
  before = [](VltPaint& p) {
    p.SetScreenTextRect(_LRECT{0, 0, 300, 1000});
    p.TextPainter().SetFrameRect(_LRECT{0, 0, 1, 1});
  };
  EXPECT_TRUE(Labels().empty());
  EXPECT_EQ(frameAfter, 0);
}

// An HTML drawer that lays every text out 700 pixels wide and one default font high, and
// notes what it was asked.
class WideHtmlDrawer : public HtmlLabelDrawer {
 public:
  struct Log {
    std::vector<int32_t> measuredHeights;
    std::vector<KwString> drawn;
  };
  explicit WideHtmlDrawer(Log& log) : m_log(log) {}
  void SetDpi(int) override {}
  void SetDefaultFont(const LOGFONTW& font) override { m_font = font; }
  void SetCssStyles(KwStringView) override {}
  void SetLineHeightFactor(double) override {}
  HtmlDrawerStyle* GetDefaultStyle() override { return &m_style; }
  SIZE DrawHtml(gfx::DC&, KwStringView text, const RECT&, int mode) override {
    if (mode & kMeasureOnly)
      m_log.measuredHeights.push_back(std::abs(m_font.lfHeight));
    else
      m_log.drawn.emplace_back(text);
    return SIZE{700, std::abs(m_font.lfHeight)};
  }

 private:
  Log& m_log;
  LOGFONTW m_font;
  HtmlDrawerStyle m_style;
};

TEST_F(FitPassTest, RichTextsAreMeasuredByTheHtmlDrawerInBothFonts) {
  WideHtmlDrawer::Log log;
  HtmlLabelDrawer::SetFactory([&log] { return std::make_unique<WideHtmlDrawer>(log); });
  KwWriteProfileInt(u"SystemEnvMgr", u"AADebug", 1);
  layer->GetDb(3)->GetField(0)->Html = 1;
  // 600 x 40: the plain text would fit along an edge at once; laid out as HTML it is wider
  // than every edge, so it stays small and unturned at the anchor.
  Add(Square(200, 500, 800, 540), u"<b>River</b>", 16);
  TextOuts();
  HtmlLabelDrawer::SetFactory({});
  ASSERT_GE(log.measuredHeights.size(), 2u);
  EXPECT_EQ(log.measuredHeights[0], 20);
  EXPECT_EQ(log.measuredHeights[1], 16);
  ASSERT_FALSE(log.drawn.empty());
  EXPECT_EQ(log.drawn.back(), KwString(u"<b>River</b>\u2466"));  // "⑦"
}

}  // namespace
