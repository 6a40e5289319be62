// Attribute charts at items through the chart-painter hook: which items get which chart,
// in which order, at which size, and the white rectangle of blank items.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/KwFile.h"
#include "model/base/VltChartDef.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/LayerElmDispFlags.h"
#include "model/layer/VltLayerItems.h"
#include "platform/gfx/RecordingDC.h"
#include "model/render/RenderParams.h"
#include "render/layout/picture/PolygonCentreMarks.h"
#include "render/paint/polygons/VltPaintChart.h"
#include "tests/model/VltLayerTestUtil.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

struct ChartLog {
  std::vector<std::string> calls;
};

class FakeChart : public VltPaintChart {
 public:
  explicit FakeChart(ChartLog& log) : m_log(log) {}
  void Build(const VltChartDef& def, int32_t, double sizeFactor, double, double, const _LRECT*) override {
    m_log.calls.push_back("build " + std::to_string(def.Fields.size()) + " x" + std::to_string(sizeFactor));
  }
  void SetValue(int32_t, double v) override { m_values += std::to_string(int(v)) + ","; }
  int32_t GetBounds(RECT& out, POINT at, const uint8_t*, uint8_t) override {
    out = {at.x - 5, at.y - 5, at.x + 5, at.y + 5};
    m_values.clear();
    return 1;
  }
  void Draw(gfx::DC&, KwGdiContext*, POINT at, const uint8_t* record, uint8_t align) override {
    m_log.calls.push_back("draw " + std::to_string(at.x) + " " + m_values + " a" + std::to_string(align) + " k" +
                          std::to_string(record[0]));
    m_values.clear();
  }
  void FreeCharts() override { m_log.calls.push_back("free"); }

 private:
  ChartLog& m_log;
  std::string m_values;
};

// The decorations' chart factory, making fake charts that share one log.
class Charts : public VltPaintDecorations {
 public:
  explicit Charts(ChartLog& log) : m_log(log) {}
  std::unique_ptr<VltPaintChart> MakeChartPainter() override { return std::make_unique<FakeChart>(m_log); }

 private:
  ChartLog& m_log;
};

// A painter whose layer reference scale a test can set.
class ChartPaint : public VltPaint {
 public:
  void SetLayerScale(double s) { m_layerScale = s; }
};

class ItemChartsTest : public PaintTest {
 protected:
  static constexpr int32_t kPntIndex = 3;  // item kind 4
  void SetUp() override {
    PaintTest::SetUp();
    Install(std::make_shared<Charts>(log));
    layer = &project.Add(u"pts");
    db = layer->GetDb(4);
    for (const char16_t* name : {u"a", u"b"}) {
      auto f = std::make_unique<VltDbField>(kVltTypeReal);
      f->Name = name;
      db->AddField(std::move(f));
    }
    entry.LayerTitle = u"pts";
    entry.Disps[size_t(2 * kPntIndex)].SizeFix = 1;
  }
  // A chart field over the two value fields; kind 1 pie, 0 unusable.
  int32_t ChartField(int32_t kind, int32_t nFields = 2) {
    VltChartDef def;
    def.Kind = kind;
    for (int32_t i = 0; i < nFields; ++i) {
      def.Labels.push_back(i == 0 ? u"a" : u"b");
      def.Fields.push_back(i);
      def.Colors.push_back(0xFF0000FF);
    }
    KwMemFile out;
    def.WriteBlock(out);
    auto f = std::make_unique<VltDbField>(kVltTypeChart);
    f->SetChartBlock(std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength()));
    f->DispKeyF = 1;
    db->AddField(std::move(f));
    return db->GetFieldCount() - 1;
  }
  int32_t Point(double x, double a, double b, uint32_t flags = 0) {
    const int32_t id = layer_test::AddPnt(*layer, {x, 500, 0});
    layer->Pnts().Items[id].Flags = flags;
    if (db->GetRecordCount() < id) db->AddRecords(id - db->GetRecordCount(), -1);
    db->SetValueText(0, id, KwUtf8ToUtf16(std::to_string(a)).c_str(), 0);
    db->SetValueText(1, id, KwUtf8ToUtf16(std::to_string(b)).c_str(), 0);
    for (int32_t f = 2; f < db->GetFieldCount(); ++f) {
      uint8_t record[104] = {};
      record[0] = 104;
      record[87] = 5;
      db->SetValue(f, id, record, 0, 104);
    }
    return id;
  }
  void Draw(uint8_t attrib = 1, double layerScale = 0, double symbolScale = 0, int32_t kind = 4,
            const LayerElmDispFlags* filter = nullptr) {
    LayerDispField on;
    on.DispKeyF = 1;
    entry.Fields[size_t(VltItemTypeToIndex(kind))].assign(size_t(db->GetFieldCount()), on);
    mode.AddLayerDispMode(entry);
    ChartPaint paint;
    paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    paint.SetDisplayMode(&mode);
    paint.SetCurrentLayer(layer);
    if (symbolScale > 0) paint.SetSymbolScale(symbolScale);
    if (layerScale > 0) paint.SetLayerScale(layerScale);
    paint.SetElmDispFlags(filter);
    const uint8_t flags[4] = {1, 0, 0, attrib};
    kind == 1 ? paint.DrawArcCharts(flags, 0) : kind == 4 ? paint.DrawPointCharts(flags, 0) : paint.DrawItemChartsOfKind(kind, flags, 0);
  }
  VltLayer* layer = nullptr;
  VltDb* db = nullptr;
  VltDispMode mode;
  LayerDispMode entry;
  ChartLog log;
  gfx::RecordingDC dc;
};

TEST_F(ItemChartsTest, EachChartFieldDrawsAtEveryPointInTurn) {
  ChartField(1);
  ChartField(1);
  Point(100, 1, 2);
  Point(300, 3, 4);
  Draw();
  const std::vector<std::string> expect = {
      "build 2 x1.000000", "draw 100 1,2, a5 k104", "draw 300 3,4, a5 k104", "free",
      "build 2 x1.000000", "draw 100 1,2, a5 k104", "draw 300 3,4, a5 k104", "free"};
  EXPECT_EQ(log.calls, expect);
}

TEST_F(ItemChartsTest, NothingWithTheAttributeSwitchOffOrAnUnusableDefinition) {
  ChartField(1);
  Point(100, 1, 2);
  Draw(0);
  EXPECT_TRUE(log.calls.empty());
  db->GetField(2)->SetChartBlock({});
  ChartField(1, 0);  // no labels: not a pie nor a bar
  Draw();
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(ItemChartsTest, ABlankPointGetsAWhiteRectangleInsteadOfItsChart) {
  ChartField(1);
  Point(100, 1, 2, 0x10000000);
  Draw();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"build 2 x1.000000", "free"}));
  ASSERT_EQ(dc.Calls("PatBlt").size(), 1u);
  EXPECT_NE(dc.Calls("PatBlt")[0].args.find("95,495,10,10"), std::string::npos) << dc.Calls("PatBlt")[0].args;
}

TEST_F(ItemChartsTest, UnionsChartOnlyAtTheirPilot) {
  ChartField(1);
  const int32_t a = Point(100, 1, 2), b = Point(200, 3, 4);
  Point(300, 5, 6);
  const int32_t members[2] = {a, b};
  const int32_t u = layer->AddUnion(4, 1, 2, members);
  layer->SetUnionPilot(4, u, 2, true);
  entry.Disps[size_t(2 * kPntIndex)].LDAttrib[6] = 1;
  mode.Block()[DispModeBlockAt::Union] = 1;
  Draw();
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"build 2 x1.000000", "draw 200 3,4, a5 k104", "draw 300 5,6, a5 k104", "free"}));
}

TEST_F(ItemChartsTest, WithoutSizeFixTheChartFollowsTheReferenceScales) {
  ChartField(1);
  Point(100, 1, 2);
  entry.Disps[size_t(2 * kPntIndex)].SizeFix = 0;
  Draw(1, 2500, 5000);
  ASSERT_FALSE(log.calls.empty());
  EXPECT_EQ(log.calls[0], "build 2 x0.500000");
}

// Polygons chart at their centre point: one without it gets none, a highlighted one a white
// box, one just outside the view its chart still.
TEST_F(ItemChartsTest, PolygonsChartAtTheirCentrePoint) {
  db = layer->GetDb(3);
  for (const char16_t* name : {u"a", u"b"}) {
    auto f = std::make_unique<VltDbField>(kVltTypeReal);
    f->Name = name;
    db->AddField(std::move(f));
  }
  ChartField(1);
  entry.Disps[size_t(2 * VltItemTypeToIndex(3))].SizeFix = 1;
  const struct {
    double x, z;
    uint32_t flags;
  } pols[] = {{100, 1, 0}, {200, 0, 0}, {300, 2, 0x10000000}, {1200, 1, 0}, {3000, 1, 0}};
  for (const auto& p : pols) {
    const int32_t id = layer_test::AddPol(*layer, {});
    layer->GetPol(id)->Label = {p.x, 500, p.z};
    layer->GetPol(id)->Flags = p.flags;
    if (db->GetRecordCount() < id) db->AddRecords(id - db->GetRecordCount(), -1);
    db->SetValueText(0, id, u"7", 0);
    db->SetValueText(1, id, u"8", 0);
    uint8_t record[104] = {};
    record[0] = 104;
    db->SetValue(2, id, record, 0, 104);
  }
  Draw(1, 0, 0, 3);
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"build 2 x1.000000", "draw 100 7,8, a0 k104", "draw 1200 7,8, a0 k104", "free"}));
  EXPECT_EQ(dc.Calls("PatBlt").size(), 1u) << "the highlighted polygon";
}

// Centre marks: a filled circle at every polygon's centre point, in the highlight colour
// for highlighted polygons; none without a centre point or with the marks switched off.
TEST_F(ItemChartsTest, PolygonCentreMarksTakeTheHighlightColourOfHighlightedPolygons) {
  RenderParams params;
  ArcPen pen;
  pen.Range0 = pen.Range1 = 112, pen.Color = 0x112233;
  params.AddArcPens(&pen, 1, 0);
  PolBrush lit;
  lit.Range0 = lit.Range1 = 200, lit.Color = 0x0000FF;
  params.AddPolBrushes(&lit, 1, 0);
  project.defaultParams = &params;
  project.sysEnv.arrowMetric = 2.0;
  const struct {
    double x, z;
    uint32_t flags;
  } pols[] = {{100, 1, 0x10000000}, {200, 1, 0}, {300, 2, 0x10000000}, {400, 0, 0}};
  for (const auto& p : pols) {
    const int32_t id = layer_test::AddPol(*layer, {});
    layer->GetPol(id)->Label = {p.x, 500, p.z};
    layer->GetPol(id)->Flags = p.flags;
  }
  for (int shown : {1, 0}) {
    entry.Disps[size_t(2 * VltItemTypeToIndex(3))].LDShape[3] = uint8_t(shown);
    VltDispMode marks;
    marks.AddLayerDispMode(entry);
    gfx::RecordingDC out;
    VltPaint paint;
    paint.Setup(nullptr, &out, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    paint.SetDisplayMode(&marks);
    paint.SetCurrentLayer(layer);
    picture_paint::DrawPolygonCentreMarks(paint, 0);
    const auto ellipses = out.Calls("Ellipse");
    if (!shown) {
      EXPECT_TRUE(ellipses.empty());
      continue;
    }
    ASSERT_EQ(ellipses.size(), 3u) << "the polygon without a centre point has none";
    const COLORREF want[3] = {0x0000FF, 0x112233, 0x0000FF};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ellipses[i].snapshot.brush.Log().color, want[i]) << i;
    // A 2 mm mark at 96 dpi: radius 4 pixels about (100, 500).
    EXPECT_NE(ellipses[0].args.find("96,496,105,505"), std::string::npos) << ellipses[0].args;
  }
}

// Arcs chart at their label point: one without it gets none. The element display filter,
// which hides items and labels, does not hide charts.
TEST_F(ItemChartsTest, ArcsChartAtTheirLabelPointAndTheItemFilterHidesNoChart) {
  db = layer->GetDb(1);
  for (const char16_t* name : {u"a", u"b"}) {
    auto f = std::make_unique<VltDbField>(kVltTypeReal);
    f->Name = name;
    db->AddField(std::move(f));
  }
  const int32_t chart = ChartField(1);
  const int32_t placed = layer_test::AddArc(*layer, {{100, 400}, {100, 600}});
  const int32_t unplaced = layer_test::AddArc(*layer, {{300, 400}, {300, 600}});
  layer->Arcs().Items[placed].Label = _FPOINT{100, 500, 1};
  layer->Arcs().Items[unplaced].Label = _FPOINT{300, 500, 0};
  db->AddRecords(unplaced - db->GetRecordCount(), -1);
  uint8_t record[104] = {};
  record[0] = 104;
  for (int32_t id : {placed, unplaced}) {
    db->SetValueText(0, id, u"1", 0);
    db->SetValueText(1, id, u"2", 0);
    db->SetValue(chart, id, record, 0, 104);
  }
  db->AddField(std::make_unique<VltDbField>(kVltTypeInteger));  // the filter's code field, 0 everywhere
  LayerElmDispFlags hideAll;
  hideAll.codeField = db->GetFieldCount() - 1;
  hideAll.ranges = {{5, 8, 1}};
  entry.Disps[size_t(2 * VltItemTypeToIndex(1))].SizeFix = 1;
  Draw(1, 0, 0, 1, &hideAll);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"build 2 x1.000000", "draw 100 1,2, a0 k104", "free"}));
}

}  // namespace
