// The item chart painter: how a chart definition configures the pie or bar chart, and where
// the chart box, its leader and arrow land for an item's box record.
#include <gtest/gtest.h>

#include <cstring>

#include "model/base/VltChartDef.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/VltItemChartPainter.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "tests/render/PaintTestSupport.h"

namespace {

constexpr double kPxPerMm = 96 / 25.4;

// A box record: leader points in millimetres (y up), the leader style and the flags.
struct BoxRecord {
  uint8_t bytes[104] = {};
  BoxRecord() { Put(0, int32_t(104)); }
  template <class T>
  BoxRecord& Put(size_t at, T v) {
    std::memcpy(bytes + at, &v, sizeof v);
    return *this;
  }
  BoxRecord& Leader(std::initializer_list<std::pair<float, float>> pts, int32_t style = 0) {
    Put(28, int32_t(pts.size()));
    int i = 0;
    for (auto [x, y] : pts) Put(32 + 4 * i, x).Put(48 + 4 * i, y), ++i;
    return Put(64, style);
  }
  BoxRecord& Fixed() { return Put(76, uint8_t(1)); }
  BoxRecord& Arrow(uint8_t code, float sizeMm) { return Put(85, code).Put(88, sizeMm); }
};

// A one-bar chart of w x h pixels at 96 dpi.
VltChartDef Bar(int w, int h) {
  VltChartDef def;
  def.Kind = VltChartDef::kBar;
  def.Labels = {u"a"};
  def.Colors = {0xFF0000FF};
  def.Fields = {0};
  def.BarWidth = w / kPxPerMm;
  def.ValueFactor = 1 / kPxPerMm;  // one pixel per unit
  def.BarStyle = 1;
  (void)h;
  return def;
}

class ItemChartPainterTest : public paint_test::PaintTest {
 protected:
  VltItemChartPainter& Make(const VltChartDef& def, double rotation = 0, const _LRECT* contain = nullptr) {
    chart.Build(def, 96, 1.0, 1.0, rotation, contain);
    return chart;
  }
  VltItemChartPainter& MakeBar(int w, int h) {
    Make(Bar(w, h));
    chart.SetValue(0, h);
    return chart;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls())
      if (c.name == "LineTo") out.push_back(c.args);
    return out;
  }
  VltItemChartPainter chart;
  gfx::RecordingDC dc;
};

TEST_F(ItemChartPainterTest, BuildTurnsTheDefinitionIntoChartSettings) {
  VltChartDef def = Bar(5, 5);
  def.Kind = VltChartDef::kPie;
  Make(def);
  ASSERT_NE(chart.Pie(), nullptr);
  EXPECT_EQ(chart.Bar(), nullptr);
  EXPECT_EQ(chart.OutlinePen().style, 5u);  // outline off: no outline in either record
  EXPECT_EQ(chart.StyleRecord().style, 5);
  EXPECT_EQ(chart.Pie()->outlineInSize, 0);  // unlike a new pie, without the "Compat" setting

  def.Outline = 1;  // 0.2 mm at 96 dpi is 0.756 pixels, truncated
  VltItemChartPainter outlined;
  outlined.Build(def, 96, 1.0, 1.0, 0, nullptr);
  EXPECT_EQ(outlined.OutlinePen().style, 0u);
  EXPECT_EQ(outlined.OutlinePen().width, 0);
  EXPECT_DOUBLE_EQ(outlined.StyleRecord().width, 0.2);

  // The bar's depth is shortened by the diagonal: 10 mm is 37.8 pixels, drawn as 27.
  VltChartDef deep = Bar(5, 0);
  deep.Depth3D = 10;
  VltItemChartPainter bar;
  bar.Build(deep, 96, 1.0, 1.0, 0, nullptr);
  bar.SetValue(0, 0);
  RECT r{};
  bar.GetBounds(r, POINT{0, 0}, BoxRecord().bytes, 0);
  EXPECT_EQ(r.bottom - r.top, 27);
}

TEST_F(ItemChartPainterTest, AnUnknownKindMakesNoChartAndDrawsNothing) {
  VltChartDef def = Bar(5, 5);
  def.Kind = 3;
  Make(def);
  chart.SetValue(0, 100);
  RECT r{1, 2, 3, 4};
  EXPECT_EQ(chart.GetBounds(r, POINT{10, 10}, BoxRecord().bytes, 0), 0);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(chart.DrawChart(&dc, nullptr, POINT{10, 10}, BoxRecord().bytes, 0), 0);
}

TEST_F(ItemChartPainterTest, ForeignRecordsLeaveTheBoundsAlone) {
  MakeBar(10, 10);
  BoxRecord other;
  other.Put(0, int32_t(96));
  RECT r{1, 2, 3, 4};
  EXPECT_EQ(chart.GetBounds(r, POINT{10, 10}, other.bytes, 0), 0);
  EXPECT_EQ(chart.GetBounds(r, POINT{10, 10}, nullptr, 0), 0);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_EQ(chart.DrawChart(&dc, nullptr, POINT{10, 10}, other.bytes, 0), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(ItemChartPainterTest, BoundsFollowTheAlignmentAndTheTurnedOffset) {
  MakeBar(5, 7);
  RECT r{};
  EXPECT_EQ(chart.GetBounds(r, POINT{100, 100}, BoxRecord().Leader({{10, 0}}).Fixed().bytes, 5), 1);
  EXPECT_EQ(r.left, 138 - 2);  // halves truncated toward zero
  EXPECT_EQ(r.top, 100 - 3);
  EXPECT_EQ(r.right - r.left, 5);

  // A view turned by 90 degrees turns the offset to the right into one upward.
  Make(Bar(5, 7), 90);
  chart.SetValue(0, 7);
  chart.GetBounds(r, POINT{100, 100}, BoxRecord().Leader({{10, 0}}).Fixed().bytes, 0);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100 - 38);
}

TEST_F(ItemChartPainterTest, OffsetsScaleWithTheMapUnlessFixed) {
  chart.Build(Bar(5, 7), 96, 1.0, 2.0, 0, nullptr);
  chart.SetValue(0, 7);
  RECT r{};
  chart.GetBounds(r, POINT{0, 0}, BoxRecord().Leader({{10, 0}}).bytes, 0);
  EXPECT_EQ(r.left, 76);
  chart.GetBounds(r, POINT{0, 0}, BoxRecord().Leader({{10, 0}}).Fixed().bytes, 0);
  EXPECT_EQ(r.left, 38);
}

TEST_F(ItemChartPainterTest, LeaderRunsFromTheGrownBoxThroughItsBendsToTheItem) {
  MakeBar(40, 40);
  const BoxRecord rec = BoxRecord().Leader({{10, 0}, {5, 5}}).Fixed();
  EXPECT_EQ(chart.DrawChart(&dc, nullptr, POINT{100, 100}, rec.bytes, 0), 1);
  // Box (138,100)-(178,140) grown by 5% about its centre: top-left (137, 99).
  EXPECT_EQ(Lines(), (std::vector<std::string>{"(137,99) (119,81)", "(119,81) (100,100)"}));
  EXPECT_FALSE(dc.Calls("Polygon").empty());  // the bar
  EXPECT_FALSE(dc.GetClipRegion().has_value());
}

TEST_F(ItemChartPainterTest, NoLeaderWithoutAnOffsetOrWithTheNullPen) {
  struct Case {
    const char* name;
    BoxRecord rec;
  } cases[] = {
      {"first point at the item", BoxRecord().Leader({{0, 0}, {5, 5}, {5, 0}})},
      {"null pen", BoxRecord().Leader({{10, 0}, {5, 5}}, 5).Arrow(1, 3)},
  };
  for (auto& c : cases) {
    dc.Clear();
    MakeBar(40, 40);
    EXPECT_EQ(chart.DrawChart(&dc, nullptr, POINT{100, 100}, c.rec.bytes, 0), 1) << c.name;
    EXPECT_TRUE(Lines().empty()) << c.name;
    EXPECT_FALSE(dc.Calls("Polygon").empty()) << c.name;
  }
}

TEST_F(ItemChartPainterTest, TinyHugeAndUncontainedChartsAreNotDrawn) {
  struct Case {
    int w, h;
    int32_t expected;
  } cases[] = {{4, 4, 1}, {3, 40, 0}, {40, 3, 0}, {30000, 10, 0}};
  for (const Case& c : cases) {
    dc.Clear();
    MakeBar(c.w, c.h);
    EXPECT_EQ(chart.DrawChart(&dc, nullptr, POINT{100, 100}, BoxRecord().bytes, 0), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(chart.DrawChart(nullptr, nullptr, POINT{100, 100}, BoxRecord().bytes, 0), c.expected);
    if (!c.expected) {
      EXPECT_TRUE(dc.Calls().empty());
    }
  }
  const _LRECT screen{0, 0, 120, 120};
  Make(Bar(40, 40), 0, &screen);
  chart.SetValue(0, 40);
  EXPECT_EQ(chart.DrawChart(&dc, nullptr, POINT{60, 60}, BoxRecord().bytes, 5), 1);
  EXPECT_EQ(chart.DrawChart(&dc, nullptr, POINT{110, 110}, BoxRecord().bytes, 5), 0);
}

TEST_F(ItemChartPainterTest, ChartsPaintPixelsAtTheirBox) {
  auto bitmap = std::make_shared<gfx::Bitmap>(200, 200, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(RGB(255, 255, 255));
  gfx::CairoDC cairo(bitmap);
  MakeBar(20, 30);
  ASSERT_EQ(chart.DrawChart(&cairo, nullptr, POINT{100, 100}, BoxRecord().bytes, 5), 1);
  const COLORREF inside = bitmap->GetPixel(100, 100);  // the bar, centred on the item, in its shaded red
  EXPECT_GT(GetRValue(inside), 100);
  EXPECT_EQ(GetGValue(inside) + GetBValue(inside), 0);
  EXPECT_EQ(bitmap->GetPixel(100, 125), RGB(255, 255, 255));
  EXPECT_EQ(bitmap->GetPixel(115, 100), RGB(255, 255, 255));
}

TEST_F(ItemChartPainterTest, TheDecorationsMakeThisPainter) {
  InstallMapDecorations(runtime);
  EXPECT_NE(dynamic_cast<VltItemChartPainter*>(
                VltPaintNeighbours::Of(runtime).Decorations().MakeChartPainter().get()),
            nullptr);
}

// Chart fields of a table for a display slot.
TEST(DbChartFieldsTest, EnabledChartFieldsInFieldOrder) {
  VltDb db;
  std::vector<int32_t> fields{7};
  std::vector<_DBFIELD_DATA> values(2);
  db.AddField(std::make_unique<VltDbField>(kVltTypeReal));
  EXPECT_EQ(db.FindChartFields(0, fields, values), 0);
  EXPECT_TRUE(fields.empty());
  EXPECT_TRUE(values.empty());
  for (uint8_t f : {1, 0, 1}) {
    auto field = std::make_unique<VltDbField>(kVltTypeChart);
    field->DispKeyF = f;
    field->DispKeyB = uint8_t(!f);
    db.AddField(std::move(field));
  }
  EXPECT_EQ(db.FindChartFields(0, fields, values), 2);
  EXPECT_EQ(fields, (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1].SrcFieldIndex, 3);
  EXPECT_EQ(db.FindChartFields(1, fields, values), 1);
  EXPECT_EQ(fields, (std::vector<int32_t>{2}));
}

}  // namespace
