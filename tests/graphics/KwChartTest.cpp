#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/chart/KwBarChart.h"
#include "graphics/chart/KwPieChart.h"
#include "graphics/vector/VltRecordingDraw.h"
#include "platform/gfx/GdiPlusContext.h"
#include "platform/gfx/RecordingDC.h"

using namespace gfx;
using Kind = VltRecordingDraw::Kind;

namespace {

template <class Chart>
void Fill(Chart& chart, std::initializer_list<double> values) {
  chart.SetItemCount(static_cast<int>(values.size()));
  int i = 0;
  for (double v : values) chart.SetItemValue(i++, v);
}

std::vector<std::string> Args(const RecordingDC& dc, const std::string& name) {
  std::vector<std::string> out;
  for (const RecordedCall& c : dc.Calls(name)) out.push_back(c.args);
  return out;
}

}  // namespace

TEST(KwBaseChart, ValueTransformsFactorAndTotals) {
  struct Case {
    int mode;
    double param, value, transformed;
  } cases[] = {
      {1, 0, 0, 0},  {1, 0, 4, 0.25}, {2, 0, 9, 3},  {2, 0, -9, 0},  {3, 0, 0, 0},
      {3, 0, -1, 0}, {4, 0, 100, 2},  {4, 0, -3, 0}, {0, 10, -5, 5}, {7, 1, 2, 3},
  };
  for (const Case& c : cases) {
    KwBaseChart chart;
    chart.SetItemCount(1);
    chart.SetValueTransform(c.mode, c.param);
    chart.SetItemValue(0, c.value);
    EXPECT_DOUBLE_EQ(chart.GetItem(0).transformedValue, c.transformed) << c.mode << " " << c.value;
    EXPECT_DOUBLE_EQ(chart.GetItem(0).size, c.transformed);
  }
  KwBaseChart chart;
  chart.SetItemCount(3);
  chart.SetValueFactor(0);
  chart.SetItemValue(0, 7);
  EXPECT_EQ(chart.GetItem(0).size, 7);
  EXPECT_EQ(chart.GetItem(0).scaledValue, 0);
  chart.SetValueFactor(2);
  chart.SetItemValue(1, -3);
  chart.SetItemValue(3, 99);  // out of range: ignored
  EXPECT_EQ(chart.GetTotal(1), 4);
  EXPECT_EQ(chart.GetTotal(0), 1);
  EXPECT_EQ(chart.GetTotal(2), -6);
  EXPECT_EQ(chart.GetTotal(4), 0);
  chart.SetItemColor(1, 0x11);
  EXPECT_EQ(chart.GetItem(1).color, 0x11u);
  chart.SetItemColor(-1, 0x22);
  EXPECT_EQ(chart.GetItem(0).color, 0x22u);
  chart.SetItemColor(3, 0x33);
  EXPECT_EQ(chart.GetItem(2).color, 0x33u);
  // The base kind has no size and draws nothing.
  SIZE s{5, 5};
  EXPECT_EQ(chart.GetSize(s), 0);
  EXPECT_EQ(s.cx, 5);
  RecordingDC dc;
  EXPECT_EQ(chart.Draw(&dc, nullptr, POINT{}, 0), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST(KwPieChart, RadiusFromReferenceFixedSizeOrTotal) {
  KwPieChart pie;
  pie.SetReferenceSize(5, 100, 4);
  pie.SetValueTransform(kChartTransformSqrt, 0);
  Fill(pie, {150, 250});
  EXPECT_DOUBLE_EQ(pie.GetRadius(), 40);  // sqrt(400 / 100) x 5 x 4

  KwPieChart fixed;
  Fill(fixed, {1, 2});
  fixed.SetValueFactor(-12);
  EXPECT_EQ(fixed.GetRadius(), 12);
  fixed.SetValueFactor(12);
  fixed.SetFixedSize(1);
  EXPECT_EQ(fixed.GetRadius(), 12);

  // A negative total gives no pie at all, never a negative size.
  KwPieChart negative;
  Fill(negative, {-5, 2});
  EXPECT_EQ(negative.GetRadius(), 0);
  SIZE s, e;
  negative.GetSizeEx(s, e);
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(s.cy, 0);
}

TEST(KwPieChart, SizeWithTiltWallAndOutline) {
  KwPieChart pie;
  pie.SetValueFactor(20);
  pie.SetFixedSize(1);
  Fill(pie, {1});
  pie.SetView3D(10, 90, 0.6);
  EXPECT_EQ(pie.GetTilt(), 0);  // a right angle folds to a flat pie
  pie.SetView3D(10, 100, 0.6);
  EXPECT_FLOAT_EQ(pie.GetTilt(), 10);
  pie.SetView3D(10, 30, 0.6);
  SIZE s, e;
  pie.GetSizeEx(s, e);
  EXPECT_EQ(e.cx, 40);
  EXPECT_EQ(e.cy, static_cast<int>(40 * std::cos(30 * M_PI / 180)));
  EXPECT_EQ(s.cy, static_cast<int>(e.cy + 5.0));
  LogPen outline;
  outline.width = 3;
  pie.SetOutlinePen(outline);
  pie.GetSizeEx(s, e);
  EXPECT_EQ(s.cx, 46);  // twice the outline width
  _FPOINT sf, ef;
  pie.GetSizeExF(sf, ef);
  EXPECT_DOUBLE_EQ(sf.x, 40);
}

TEST(KwPieChart, SlicesAreDrawnBackToFrontClockwise) {
  KwPieChart pie;
  pie.SetValueFactor(20);
  pie.SetFixedSize(1);
  Fill(pie, {1, 1});
  RecordingDC dc;
  const Pen callerPen = Pen::Create(PS_DOT, 1, 0x00FF00);
  dc.SelectObject(callerPen);
  EXPECT_EQ(pie.Draw(&dc, nullptr, POINT{100, 100}, 0), 1);
  // The second slice (6 to 12 o'clock) crosses 12 o'clock and goes first; the device
  // context's pies run counter-clockwise, so each clockwise slice is given end first.
  EXPECT_EQ(Args(dc, "Pie"),
            (std::vector<std::string>{"99,100,139,139,119,100,119,140", "99,100,139,139,119,140,119,100"}));
  EXPECT_TRUE(dc.Calls("Pie")[0].snapshot.pen.IsNull());  // no outline pen
  EXPECT_EQ(dc.GetPen(), callerPen);

  KwPieChart one;
  one.SetValueFactor(20);
  one.SetFixedSize(1);
  Fill(one, {5});
  RecordingDC full;
  one.Draw(&full, nullptr, POINT{100, 100}, 0);
  EXPECT_EQ(Args(full, "Ellipse"), std::vector<std::string>{"99,100,139,139"});
  EXPECT_TRUE(full.Calls("Polygon").empty());  // flat: no wall
}

TEST(KwPieChart, SortModesOrderTheSlicesNotTheItems) {
  KwPieChart pie;
  pie.SetValueFactor(20);
  pie.SetFixedSize(1);
  pie.SetSortMode(1);
  Fill(pie, {1, 3, 2});
  RecordingDC dc;
  pie.Draw(&dc, nullptr, POINT{100, 100}, 0);
  // The 3 comes first from 12 o'clock: half the pie, ending at 6 o'clock.
  bool half = false;
  for (const std::string& a : Args(dc, "Pie")) half |= a == "99,100,139,139,119,140,119,100";
  EXPECT_TRUE(half);
  EXPECT_EQ(pie.GetItem(0).value, 1);
}

TEST(KwPieChart, WallsOfATiltedPieAndNegativeTotals) {
  KwPieChart pie;
  pie.SetValueFactor(20);
  pie.SetFixedSize(1);
  pie.SetView3D(10, 30, 0.5);
  Fill(pie, {5});
  pie.SetItemColor(-1, 0x00C8C8);
  RecordingDC dc;
  pie.Draw(&dc, nullptr, POINT{0, 0}, 0);
  // One full slice: its wall in three pieces split at the ellipse's left and right ends,
  // then the top face.
  const auto& calls = dc.Calls();
  ASSERT_EQ(calls.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].name, "Polygon");
    EXPECT_EQ(calls[i].snapshot.brush.Log().color, 0x006464u);
  }
  EXPECT_EQ(calls[3].name, "Ellipse");

  KwPieChart mixed;
  mixed.SetValueFactor(20);
  mixed.SetFixedSize(1);
  Fill(mixed, {5, -5});
  RecordingDC none;
  EXPECT_EQ(mixed.Draw(&none, nullptr, POINT{0, 0}, 0), 1);
  EXPECT_TRUE(none.Calls().empty());
  VltRecordingDraw v;
  EXPECT_EQ(mixed.DrawVector(&v, _FPOINT(0, 0), 5), 1);
  EXPECT_TRUE(v.Primitives().empty());
}

TEST(KwPieChart, VectorPathCentresAndUsesTheVectorPen) {
  KwPieChart pie;
  pie.SetValueFactor(10);
  pie.SetFixedSize(1);
  VltPenState pen;
  pen.style = PS_SOLID;
  pen.color = 0x0000FF;
  pie.SetVectorPen(pen);
  Fill(pie, {1});
  VltRecordingDraw v;
  pie.DrawVector(&v, _FPOINT(50, 50), ChartAnchorCenterX | ChartAnchorCenterY);
  const auto fills = v.Primitives(Kind::FillCircle);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_DOUBLE_EQ(fills[0].points[0].x, 50);
  EXPECT_DOUBLE_EQ(fills[0].points[0].y, 50);
  EXPECT_EQ(v.Primitives(Kind::OutlineCircle).at(0).pen.color, 0x0000FFu);

  // Without a vertical flag the point is the upper edge: the pie lies below it.
  Fill(pie, {1, 1});
  pie.SetView3D(6, 40, 0.6);
  VltRecordingDraw tilted;
  pie.DrawVector(&tilted, _FPOINT(0, 0), 0);
  ASSERT_FALSE(tilted.Primitives(Kind::FillPolygon).empty());
  for (const auto& p : tilted.Primitives(Kind::FillPolygon))
    for (const _FPOINT& q : p.points) EXPECT_LE(q.y, 1e-9);
}

TEST(KwBarChart, SizeOfSideBySideAndStackedBars) {
  KwBarChart bars;
  Fill(bars, {10, 25, 7});
  SIZE s, e;
  bars.GetSizeEx(s, e);
  EXPECT_EQ(s.cx, 88);  // 3 x 24 + 2 x 8
  EXPECT_EQ(s.cy, 25);
  bars.SetBarStyle(0);
  bars.SetView3D(6, 0.6);
  bars.GetSizeEx(s, e);
  EXPECT_EQ(s.cx, 94);
  EXPECT_EQ(s.cy, 31);

  KwBarChart negative;
  negative.SetBarStyle(0);
  Fill(negative, {10, -4, 6});
  negative.GetSizeEx(s, e);
  EXPECT_EQ(s.cy, 14);
  EXPECT_EQ(e.cy, 4);
  negative.SetAllowNegative(0);
  negative.GetSizeEx(s, e);
  EXPECT_EQ(s.cy, 10);
  EXPECT_EQ(e.cy, 0);

  KwBarChart stacked;
  stacked.SetStacked(1);
  Fill(stacked, {10, 20, -3});
  stacked.GetSizeEx(s, e);
  EXPECT_EQ(s.cx, 24);
  EXPECT_EQ(s.cy, 30);
  EXPECT_EQ(e.cy, 3);

  KwBarChart empty;
  empty.GetSizeEx(s, e);
  EXPECT_EQ(s.cx, -8);  // rejected by the painter
}

TEST(KwBarChart, DeviceLayoutOfBoxBars) {
  KwBarChart bars;
  bars.SetBarStyle(0);
  Fill(bars, {10, -4, 6});
  RecordingDC dc;
  EXPECT_EQ(bars.Draw(&dc, nullptr, POINT{0, 0}, 0), 0);
  // The baseline sits 4 pixels above the lower edge; the negative bar leaves its slot empty.
  EXPECT_EQ(Args(dc, "Polygon"),
            (std::vector<std::string>{"(0,10) (0,0) (24,0) (24,10) (0,10)", "(64,10) (64,4) (88,4) (88,10) (64,10)"}));

  KwBarChart stacked;
  stacked.SetBarStyle(0);
  stacked.SetStacked(1);
  Fill(stacked, {10.4, 20});
  RecordingDC st;
  stacked.Draw(&st, nullptr, POINT{0, 0}, 0);
  // The next bar starts at the truncated unrounded sum (30 - 10.4 -> 19), not at the
  // rounded top of the one below.
  EXPECT_EQ(Args(st, "Polygon"),
            (std::vector<std::string>{"(0,30) (0,20) (24,20) (24,30) (0,30)", "(0,19) (0,-1) (24,-1) (24,19) (0,19)"}));

  // Horizontal with depth: each bar sits d below its band's top with the top face above it.
  KwBarChart flat;
  flat.SetBarStyle(0);
  flat.SetHorizontal(1);
  flat.SetView3D(4, 0.5);
  Fill(flat, {10});
  flat.SetItemColor(-1, 0x0000C8);
  RecordingDC h;
  flat.Draw(&h, nullptr, POINT{0, 0}, 0);
  const auto polys = h.Calls("Polygon");
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_EQ(polys[0].args, "(0,4) (4,0) (14,0) (10,4) (0,4)");
  EXPECT_EQ(polys[0].snapshot.brush.Log().color, 0x000064u);
  EXPECT_EQ(polys[2].args, "(0,4) (10,4) (10,28) (0,28) (0,4)");
}

TEST(KwBarChart, CylinderCapsAreAtLeastTwoPixelsHigh) {
  KwBarChart bars;
  bars.SetView3D(1, 0.6);
  Fill(bars, {20});
  RecordingDC dc;
  bars.Draw(&dc, nullptr, POINT{0, 0}, 0);
  EXPECT_EQ(Args(dc, "Ellipse"), std::vector<std::string>{"0,-1,24,1"});
  ASSERT_EQ(dc.Calls("Polygon").size(), 1u);  // the body
  EXPECT_TRUE(dc.Calls("Polygon")[0].snapshot.pen.IsNull());
}

TEST(KwBarChart, VectorLayoutAndOutlines) {
  KwBarChart bars;
  bars.SetBarStyle(0);
  bars.SetHorizontal(1);
  VltPenState pen;
  pen.style = PS_SOLID;
  bars.SetVectorPen(pen);
  Fill(bars, {5, 6, 7});
  VltRecordingDraw v;
  EXPECT_EQ(bars.DrawVector(&v, _FPOINT(0, 0), ChartAnchorBottom), 0);
  const auto fronts = v.Primitives(Kind::FillPolygon);
  ASSERT_EQ(fronts.size(), 3u);
  EXPECT_EQ(fronts[0].points[0].y, 64);
  EXPECT_EQ(fronts[1].points[0].y, 32);
  EXPECT_EQ(fronts[2].points[0].y, 0);
  // The device outline is off, so the vector pen draws nothing either.
  EXPECT_TRUE(v.Primitives(Kind::Polyline).empty());
  EXPECT_TRUE(v.Primitives(Kind::OutlinePolygon).empty());

  LogPen outline;
  outline.style = PS_SOLID;
  bars.SetOutlinePen(outline);
  VltRecordingDraw lined;
  bars.DrawVector(&lined, _FPOINT(0, 0), ChartAnchorBottom);
  EXPECT_EQ(lined.Primitives(Kind::Polyline).size(), 3u);

  KwBarChart cylinders;
  cylinders.SetView3D(4, 0.6);
  Fill(cylinders, {10, 20});
  VltRecordingDraw c;
  cylinders.DrawVector(&c, _FPOINT(0, 0), ChartAnchorBottom);
  EXPECT_EQ(c.Primitives(Kind::FillPolygon).size(), 4u);  // a body and a cap each
}

TEST(KwCharts, AntiAliasedPathPaintsTheBox) {
  auto bmp = std::make_shared<Bitmap>(60, 60, BitmapFormat::Rgb24);
  bmp->Fill(0xFFFFFF);
  GdiPlusContext g(bmp);
  KwPieChart pie;
  pie.SetValueFactor(20);
  pie.SetFixedSize(1);
  pie.SetView3D(8, 30, 0.6);
  Fill(pie, {1, 2});
  pie.SetItemColor(-1, 0x0000FF);
  pie.Draw(nullptr, &g, POINT{30, 30}, ChartAnchorCenterX | ChartAnchorCenterY);
  KwBarChart bars;
  bars.SetBarSize(4, 2);
  bars.SetView3D(2, 0.6);
  Fill(bars, {5});
  bars.Draw(nullptr, &g, POINT{0, 59}, ChartAnchorBottom);
  g.Flush();
  EXPECT_NE(bmp->GetPixel(30, 28), 0xFFFFFFu);
  EXPECT_EQ(bmp->GetPixel(58, 2), 0xFFFFFFu);
}
