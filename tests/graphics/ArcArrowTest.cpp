#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/arrow/ArcArrow.h"
#include "graphics/vector/VltRecordingDraw.h"
#include "platform/gfx/GdiPlusContext.h"
#include "platform/gfx/RecordingDC.h"

using namespace gfx;
using Kind = VltRecordingDraw::Kind;

namespace {

std::vector<std::string> Shapes(const RecordingDC& dc) {
  std::vector<std::string> out;
  for (const RecordedCall& c : dc.Calls()) out.push_back(c.name + " " + c.args);
  return out;
}

std::vector<std::string> DrawDevice(int style, double x1, double y1, double x2, double y2, double offset = 0,
                                    double width = 1, double size = 10) {
  RecordingDC dc;
  ArcArrow(style, 0x0000FF, width).Draw(&dc, size, x1, y1, x2, y2, 0, offset);
  return Shapes(dc);
}

}  // namespace

TEST(ArcArrow, NegativeOffsetPushesTheTipBeyondTheEnd) {
  EXPECT_EQ(DrawDevice(2, 0, 0, 100, 0, -6), std::vector<std::string>{"Polygon (106,0) (97,-3) (97,3) (106,0)"});
  // The vector path shifts unrounded, and its wings are the device path's the other way round.
  VltRecordingDraw v;
  ArcArrow(2, 0x0000FF, 1).DrawVector(&v, 10, 0, 0, 100, 0, 0, -6);
  const auto fills = v.Primitives(Kind::FillPolygon);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_DOUBLE_EQ(fills[0].points[0].x, 106);
  EXPECT_GT(fills[0].points[1].y, 3.4);
  EXPECT_TRUE(v.Primitives(Kind::OutlinePolygon).empty());  // the fill has the null pen
}

TEST(ArcArrow, FillsUseTheColourWithoutOutlineAndRestoreTheSelection) {
  RecordingDC dc;
  const Pen pen = Pen::Create(PS_DASH, 1, 0x123456);
  dc.SelectObject(pen);
  ArcArrow(2, 0x0000FF, 3).Draw(&dc, 10, 0, 0, 100, 0, 0, 0);
  const RecordedCall poly = dc.Calls("Polygon").at(0);  // Calls hands back a copy
  EXPECT_EQ(poly.snapshot.brush.Log().color, 0x0000FFu);
  EXPECT_TRUE(poly.snapshot.pen.IsNull());
  EXPECT_EQ(dc.GetPen(), pen);
  // Open heads stroke with penWidth and the hollow brush.
  RecordingDC dc2;
  ArcArrow(1, 0x00FF00, 2.6).Draw(&dc2, 10, 0, 0, 100, 0, 0, 0);
  const RecordedCall lines = dc2.Calls("PolyPolyline").at(0);
  EXPECT_EQ(lines.snapshot.pen.Log().width, 3);
  EXPECT_TRUE(lines.snapshot.brush.IsNull());
}

TEST(ArcArrow, StyleCodesAndTheBuiltInCatalogue) {
  // 101 draws as 1 but is not a built-in code; 0, 8, 44 and negative codes draw nothing.
  EXPECT_EQ(DrawDevice(101, 0, 0, 100, 0), DrawDevice(1, 0, 0, 100, 0));
  for (int style : {0, 8, 10, 15, 29, 30, 44, -1, -101}) EXPECT_TRUE(DrawDevice(style, 0, 0, 100, 0).empty()) << style;
  int builtIn = 0;
  for (int code = -5; code < 200; ++code) builtIn += ArcArrow::IsBuiltinStyle(code);
  EXPECT_EQ(builtIn, 33);
  EXPECT_EQ(ArcArrow::IsBuiltinStyle(0), 1);
  EXPECT_EQ(ArcArrow::IsBuiltinStyle(101), 0);
  EXPECT_EQ(ArcArrow(-3, 0, 1).Style(), -3);
}

TEST(ArcArrow, BarThicknessFollowsThePenWidthFromTwoPixels) {
  struct Case {
    double width;
    int thickness;
  } cases[] = {{1, 2}, {2, 2}, {4, 4}};
  for (const Case& c : cases) {
    RecordingDC dc;
    ArcArrow(5, 0, c.width).Draw(&dc, 10, 0, 0, 100, 0, 0, 0);
    const auto polys = dc.Calls("Polygon");
    ASSERT_EQ(polys.size(), 1u);
    // Corners (x, 3) (x, -3) (x', -3) (x', 3): the bar's extent along the segment.
    int lo = 1000, hi = -1000;
    for (size_t at = polys[0].args.find('('); at != std::string::npos; at = polys[0].args.find('(', at + 1)) {
      const int x = std::stoi(polys[0].args.substr(at + 1));
      lo = std::min(lo, x), hi = std::max(hi, x);
    }
    EXPECT_EQ(hi - lo, c.thickness) << c.width;
  }
}

TEST(ArcArrow, CombinedCodesDrawTheHeadFirst) {
  const auto bar = DrawDevice(12, 0, 0, 100, 0);
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[0], DrawDevice(2, 0, 0, 100, 0)[0]);
  EXPECT_EQ(bar[1], DrawDevice(5, 0, 0, 100, 0)[0]);
  const auto dot = DrawDevice(21, 0, 0, 100, 0);
  ASSERT_EQ(dot.size(), 2u);
  EXPECT_EQ(dot[0].rfind("PolyPolyline", 0), 0u);
  // r = 0.6 x the half width of the wide head (3.42): the dot's own box.
  EXPECT_EQ(dot[1], "Ellipse 98,-2,103,3");
  EXPECT_EQ(DrawDevice(26, 0, 0, 100, 0).size(), 2u);
}

TEST(ArcArrow, CirclesSquaresAndMarksOnTheDevicePath) {
  EXPECT_EQ(DrawDevice(35, 0, 0, 100.7, 0.7), std::vector<std::string>{"Ellipse 95,-5,106,6"});
  RecordingDC dc;
  ArcArrow(36, 0xFF, 1).Draw(&dc, 10, 0, 0, 100, 0, 0, 0);
  EXPECT_TRUE(dc.Calls("Ellipse").at(0).snapshot.brush.IsNull());
  EXPECT_EQ(DrawDevice(37, 0, 0, 100, 0), std::vector<std::string>{"Polygon (100,-5) (100,5) (90,5) (90,-5) (100,-5)"});
  EXPECT_EQ(DrawDevice(42, 0, 0, 100, 0), std::vector<std::string>{"Polyline (107,-7) (93,7)"});
  const auto wave = DrawDevice(40, 0, 0, 100, 0);
  ASSERT_EQ(wave.size(), 1u);
  EXPECT_EQ(wave[0].rfind("Polyline (107,-7)", 0), 0u);
  const auto half = DrawDevice(7, 0, 0, 100, 0);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_NE(half[0].find("(100,-5)"), std::string::npos);  // the half-disc ahead of the tip
  EXPECT_NE(half[0].find("(105,0)"), std::string::npos);
}

TEST(ArcArrow, ZeroLengthSegmentsAreSafe) {
  // Wing-based heads collapse onto the tip; direction-based marks are left out.
  EXPECT_EQ(DrawDevice(2, 50, 50, 50, 50), std::vector<std::string>{"Polygon (50,50) (50,50) (50,50) (50,50)"});
  for (int style : {34, 37, 40, 42}) EXPECT_TRUE(DrawDevice(style, 50, 50, 50, 50, -6).empty()) << style;
  for (int style = 1; style <= 43; ++style) {
    VltRecordingDraw v;
    ArcArrow(style, 0xFF, 1).DrawVector(&v, 10, 50, 50, 50, 50, 0, -6);
    for (const auto& p : v.Primitives())
      for (const _FPOINT& q : p.points) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << style;
  }
}

TEST(ArcArrow, VectorPathUsesTheStyleRecords) {
  VltRecordingDraw v;
  ArcArrow(1, 0x00FF00, 1.5).DrawVector(&v, 10, 0, 0, 100, 0, 0, 0);
  const auto lines = v.Primitives(Kind::Polyline);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen.style, 0);
  EXPECT_DOUBLE_EQ(lines[0].pen.width, 1.5);
  EXPECT_EQ(lines[0].pen.color, 0x00FF00u);

  VltRecordingDraw none;
  ArcArrow(40, 0, 1).DrawVector(&none, 10, 0, 0, 100, 0, 0, 0);
  ArcArrow(42, 0, 1).DrawVector(&none, 10, 0, 0, 100, 0, 3, 0);
  EXPECT_TRUE(none.Primitives().empty());

  VltRecordingDraw slash;
  ArcArrow(42, 0, 1).DrawVector(&slash, 10, 0, 0, 100, 0, 1, 0);
  ASSERT_EQ(slash.Primitives(Kind::Polyline).size(), 1u);
  EXPECT_DOUBLE_EQ(slash.Primitives()[0].points[0].x, 90);

  // White heads become outlines on this path; circles keep the context's brush.
  VltRecordingDraw white;
  ArcArrow(33, 0, 1).DrawVector(&white, 10, 0, 0, 100, 0, 0, 0);
  EXPECT_EQ(white.Primitives(Kind::Polyline).size(), 1u);
  EXPECT_TRUE(white.Primitives(Kind::FillPolygon).empty());
  VltRecordingDraw ring;
  ArcArrow(36, 0xFF, 1).DrawVector(&ring, 10, 0, 0, 100, 0, 0, 0);
  ASSERT_EQ(ring.Primitives(Kind::OutlineCircle).size(), 1u);
  EXPECT_DOUBLE_EQ(ring.Primitives(Kind::OutlineCircle)[0].radius, 5.5);
}

TEST(ArcArrow, AntiAliasedPathHonoursAlphaExceptForTheDot) {
  auto probe = [](int style, unsigned colour) {
    auto bmp = std::make_shared<Bitmap>(40, 40, BitmapFormat::Rgb24);
    bmp->Fill(0xFFFFFF);
    GdiPlusContext g(bmp);
    ArcArrow a(style, colour, 1);
    a.SetGdiContext(&g);
    a.Draw(nullptr, 16, 0, 20, 20, 20, 0, 0);
    g.Flush();
    return bmp->GetPixel(20, 20);
  };
  EXPECT_EQ(probe(39, 0x000000FF) & 0xFFFFFF, 0x0000FFu);  // alpha 0 is opaque
  const COLORREF half = probe(39, 0x800000FF);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 255, 2);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 127, 3);
  EXPECT_EQ(probe(6, 0x800000FF) & 0xFFFFFF, 0x0000FFu);  // the dot stays opaque
}
