// Arc labels: the middle of the longest visible run (checked against shapely's figures),
// every run's middle, stored label points, vertex texts, union labels, curved annotations
// and text along the line.
#include <cmath>
#include <cstring>

#include "render/paint/arcs/VisibleRunClipper.h"
#include "tests/render/ArcTestSupport.h"
#include "tests/render/LabelTestSupport.h"

using namespace arc_test;

namespace {

// Logs the point count of each curved annotation handed to the decorations.
class CurvedLog : public VltPaintDecorations {
 public:
  std::vector<int32_t> counts;
  void DrawCurvedAnnotation(VltPaint&, const VltCurvedAnnotation& c) override { counts.push_back(c.count); }
};

class ArcLabelsTest : public ArcTest {
 protected:
  // A text field, switched on as a label field in the display mode (set 0) when `label`.
  int32_t AddField(int32_t type, const char16_t* name, bool label) {
    db->AddFieldNamed(type, name, 0, 40);
    LayerDispField f;
    f.Name = name;
    f.DispKeyF = label ? 1 : 0;
    entry.Fields[size_t(VltItemTypeToIndex(1))].push_back(f);
    return db->GetFieldCount() - 1;
  }
  void Rotated() {
    paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0.3, 96, 2500);
    paint.SetDisplayMode(&mode);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(layer);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& c : paint_test::TextCalls(dc)) out.push_back(c.name + " " + c.args);
    return out;
  }
  void Labels() { Draw(121, 0, {1, 0, 0, 1}); }
};

// Expected points from shapely: the longest part of line.intersection(view) and its
// interpolate(0.5, normalized=True).
TEST_F(ArcLabelsTest, LabelSitsAtTheMiddleOfTheLongestVisibleRun) {
  const int32_t twice =
      AddArc({{-200, 100}, {300, 100}, {300, -100}, {600, -100}, {600, 200}, {1000, 200}, {1300, 500}});
  const int32_t across = AddArc({{100, -50}, {900, 850}, {900, 1200}});
  const int32_t outside = AddArc({{1100, 100}, {1200, 100}});
  Start();
  _FPOINT at;
  std::vector<_FPOINT> mids;
  ASSERT_TRUE(paint.GetVisibleLabelPos(twice, at, nullptr, &mids));
  EXPECT_NEAR(at.x, 700.0, 1e-9);
  EXPECT_NEAR(at.y, 200.0, 1e-9);
  ASSERT_EQ(mids.size(), 2u);
  EXPECT_NEAR(mids[0].x, 200.0, 1e-9);
  EXPECT_NEAR(mids[0].y, 100.0, 1e-9);
  int32_t table[4] = {3, -1, -1, -1};
  ASSERT_TRUE(paint.GetVisibleLabelPos(across, at, table, nullptr));
  EXPECT_NEAR(at.x, 572.0495101344661, 1e-9);
  EXPECT_NEAR(at.y, 481.05569890127447, 1e-9);
  EXPECT_EQ(table[across], 0);
  EXPECT_FALSE(paint.GetVisibleLabelPos(outside, at, nullptr, nullptr));
  // A rotated view clips against its quad.
  Rotated();
  const int32_t flat = AddArc({{-300, 600}, {1300, 600}});
  ASSERT_TRUE(paint.GetVisibleLabelPos(flat, at, nullptr, nullptr));
  EXPECT_NEAR(at.x, 530.9336249609687, 1e-6);
  EXPECT_NEAR(at.y, 600.0, 1e-6);
  ASSERT_TRUE(paint.GetVisibleLabelPos(twice, at, nullptr, nullptr));
  EXPECT_NEAR(at.x, 638.1327500780624, 1e-6);
  EXPECT_NEAR(at.y, 200.0, 1e-6);
}

TEST_F(ArcLabelsTest, SegmentIntersectionCases) {
  _FPOINT at;
  double t = 0, u = 0;
  struct Case {
    _FPOINT p, q, a, b;
    int32_t result;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, -1},   // proper crossing
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, 1},     // touches at AB's end
      {{0, 0}, {10, 0}, {10, -5}, {10, 5}, 1},  // at PQ's end
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0},    // parallel
      {{0, 0}, {10, 0}, {2, 0}, {8, 0}, -1},    // AB strictly inside PQ
      {{0, 0}, {10, 0}, {0, 0}, {8, 0}, 1},     // collinear sharing the start
      {{0, 0}, {10, 0}, {20, -5}, {20, 5}, 0},  // apart
      {{0, 0}, {0, 0}, {5, -5}, {5, 5}, 0},     // zero length
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntersectSegments(c.p, c.q, c.a, c.b, at, t, u), c.result) << c.a.x << "," << c.a.y;
  EXPECT_EQ(SnapToUnit(1 + 1e-12), 1.0);
  EXPECT_EQ(SnapToUnit(-1e-12), 0.0);
}

class ArcLabelDrawTest : public ArcLabelsTest {
 protected:
  void SetUp() override {
    ArcLabelsTest::SetUp();
    name = AddField(kVltTypeString, u"name", true);
    Disp(0).Font.lfHeight = -16;
  }
  int32_t Named(std::vector<_FPOINT> pts, const char16_t* text) {
    const int32_t id = AddArc(std::move(pts));
    db->SetValueText(name, id, text, 0);
    return id;
  }
  int32_t name = -1;
};

TEST_F(ArcLabelDrawTest, OneLabelAtTheLongerRunOrOneAtEveryRun) {
  Named({{-200, 100}, {300, 100}, {300, -100}, {600, -100}, {600, 200}, {1000, 200}, {1300, 500}}, u"A");
  Start();
  Labels();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 700,800 \"A\""})) << dc.Dump();
  dc.Clear();
  paint.m_settings.multiArcId = 1;
  Labels();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 200,900 \"A\"", "TextOut 700,800 \"A\""})) << dc.Dump();
}

TEST_F(ArcLabelDrawTest, StoredLabelPointWins) {
  const int32_t a = Named({{500, 500}, {1500, 500}}, u"A");
  layer->GetArc(a)->Label = _FPOINT{900, 500, 1};
  Start();
  Labels();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 750,500 \"A\""}));
  dc.Clear();
  Disp(0).LDAttrib[4] = 1;
  Start();
  paint.m_settings.multiArcId = 1;  // has no effect with stored points
  Labels();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 900,500 \"A\""})) << dc.Dump();
}

TEST_F(ArcLabelDrawTest, VertexTextsAlignLeftCentreRight) {
  Disp(0).LDAttrib[1] = 1;  // heights
  AddArc({{100, 500, 1.5}, {200, 500, 2.5}, {300, 500, 3.5}});
  Start();
  Labels();
  std::vector<std::string> aligns;
  for (const auto& c : paint_test::TextCalls(dc)) aligns.push_back(c.args + " " + std::to_string(c.snapshot.textAlign));
  ASSERT_EQ(aligns.size(), 3u) << dc.Dump();
  EXPECT_NE(aligns[0].find("100,500"), std::string::npos);
  EXPECT_EQ(aligns[0].substr(aligns[0].size() - 3), " 24");
  EXPECT_EQ(aligns[1].substr(aligns[1].size() - 3), " 30");
  EXPECT_EQ(aligns[2].substr(aligns[2].size() - 2), " 2");
}

TEST_F(ArcLabelDrawTest, UnionMembersAreLabelledAtTheirOwnMiddlesOnlyThePilotWithText) {
  const int32_t ids[3] = {Named({{100, 100}, {300, 100}}, u"one"), Named({{100, 300}, {300, 300}}, u"two"),
                          Named({{100, 500}, {300, 500}}, u"three")};
  const int32_t u = layer->AddUnion(1, 1, 3, ids);
  ASSERT_GT(u, 0);
  layer->SetUnionPilot(1, u, 2, true);
  Disp(0).LDAttrib[6] = 1;
  mode.Block()[DispModeBlockAt::Union] = 1;
  Start();
  Labels();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 200,700 \"two\""})) << dc.Dump();
}

TEST_F(ArcLabelDrawTest, CurvedAnnotationsNeedAllThreeFields) {
  const std::vector<int32_t>& curved = Install(std::make_shared<CurvedLog>()).counts;
  AddField(kVltTypeReal, u"字隔", false);
  AddField(kVltTypeReal, u"オフセット", false);
  Named({{100, 500}, {300, 500}}, u"A");
  Start();
  Labels();
  EXPECT_TRUE(curved.empty());
  EXPECT_EQ(Texts().size(), 1u);
  dc.Clear();
  AddField(kVltTypeString, u"表示位置", false);
  Start();
  Labels();
  EXPECT_EQ(curved, std::vector<int32_t>{2});
  EXPECT_TRUE(Texts().empty()) << dc.Dump();
}

TEST_F(ArcLabelDrawTest, NoTextAlongTheLineAtTwoPixelsOrLess) {
  const int32_t size = AddField(kVltTypeTextSize, u"size", false);
  const int32_t a = Named({{100, 500}, {400, 500}}, u"AB");
  Disp(0).LDShape[4] = 1;
  auto setHeight = [&](double mm) {
    uint8_t rec[40] = {};
    const int32_t kind = 40;
    std::memcpy(rec, &kind, 4);
    std::memcpy(rec + 16, &mm, 8);
    std::memcpy(rec + 24, &mm, 8);
    db->SetValue(size, a, rec, 0, 40);
  };
  // The text-size field counts only as the label's size field.
  entry.Fields[size_t(VltItemTypeToIndex(1))][size_t(size)].DispKeyF = 1;
  setHeight(0.5);  // 1.9 px
  Start();
  Labels();
  EXPECT_TRUE(Texts().empty()) << dc.Dump();
  setHeight(4);
  Labels();
  EXPECT_FALSE(Texts().empty()) << dc.Dump();
}

TEST_F(ArcLabelDrawTest, LabelSegmentTableIsOnTheLayerOnlyWhileLabelsAreDrawn) {
  const int32_t angle = AddField(kVltTypeRotation, u"angle", true);
  VltDbField* f = db->GetField(angle);
  f->Calc = std::make_unique<FieldCalc>();
  f->Calc->Expr = u"$DegCenterPos180";
  AddField(kVltTypeReal, u"字隔", false);
  AddField(kVltTypeReal, u"オフセット", false);
  AddField(kVltTypeString, u"表示位置", false);
  Named({{100, 500}, {300, 500}}, u"A");
  Named({{100, 600}, {300, 600}}, u"B");
  // What the layer's label segment table holds while each annotation is drawn.
  class SegTableLog : public VltPaintDecorations {
   public:
    explicit SegTableLog(VltLayer& layer) : m_layer(layer) {}
    std::vector<int32_t> seen;
    void DrawCurvedAnnotation(VltPaint&, const VltCurvedAnnotation&) override {
      seen.push_back(m_layer.LabelSegTable ? m_layer.LabelSegTable[0] : -99);
      seen.push_back(m_layer.LabelSegTableSize);
    }

   private:
    VltLayer& m_layer;
  };
  const std::vector<int32_t>& seen = Install(std::make_shared<SegTableLog>(*layer)).seen;
  Start();
  Labels();
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 2, 3}));
  EXPECT_EQ(layer->LabelSegTable, nullptr);
  EXPECT_EQ(layer->LabelSegTableSize, 0);
}

}  // namespace
