// Labels fitted into polygons: the visible pieces and baselines checked by shapely, and
// the polygon label pass placing one label per piece, the smaller font and cut texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "graphics/mask/PolyMaskOp.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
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
  int32_t Add(const std::vector<_FPOINT>& ring, const char16_t* text, int32_t align) {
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
    const int32_t id = layer_test::AddPol(*layer, {arc});
    VltDb* db = layer->GetDb(3);
    db->AddRecords(id - db->GetRecordCount(), -1);
    db->SetValueText(0, id, text, 0);
    db->SetValueText(1, id, KwUtf8ToUtf16(std::to_string(align)).c_str(), 0);
    return id;
  }
  // The label pass at step 321; the texts drawn.
  std::vector<std::string> Labels() {
    mode.AddLayerDispMode(entry);
    gfx::RecordingDC dc;
    VltPaint paint;
    paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    paint.SetDisplayMode(&mode);
    paint.SetCurrentLayer(layer);
    paint.SetCurrentStep(321);
    const uint8_t flags[4] = {1, 0, 0, 1};
    paint.DrawPolygons(flags, 0, 321, nullptr);
    std::vector<std::string> out;
    for (const auto& c : TextCalls(dc)) out.push_back(c.args);
    return out;
  }
  VltLayer* layer = nullptr;
  VltDispMode mode;
  LayerDispMode entry;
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
