#include <gtest/gtest.h>

#include <cmath>

#include "DibTestSupport.h"
#include "StyleTestSupport.h"
#include "graphics/style/VltCmyk.h"
#include "graphics/vector/VltGdiDraw.h"
#include "graphics/vector/VltRecordingDraw.h"

using Kind = VltRecordingDraw::Kind;

namespace {

const _FRECT kClip{0, 0, 100, 100};

std::vector<std::pair<double, double>> Xy(const std::vector<_FPOINT>& pts) {
  std::vector<std::pair<double, double>> out;
  for (const _FPOINT& p : pts) out.emplace_back(p.x, p.y);
  return out;
}

using Line = std::vector<std::pair<double, double>>;

std::vector<Line> ClippedLines(std::vector<_FPOINT> pts) {
  VltRecordingDraw d;
  d.SetClip(kClip);
  d.DrawPolyline(pts.data(), static_cast<int>(pts.size()));
  std::vector<Line> out;
  for (const auto& p : d.Primitives(Kind::Polyline)) out.push_back(Xy(p.points));
  return out;
}

}  // namespace

TEST(VltGdiDraw, ClipsPolylinesToTheRectangle) {
  struct Case {
    const char* what;
    std::vector<_FPOINT> in;
    std::vector<Line> out;
  } cases[] = {
      {"through both sides", {{-50, 50}, {50, 50}, {150, 50}}, {{{0, 50}, {50, 50}, {100, 50}}}},
      {"a U-turn outside gives two pieces",
       {{50, 50}, {150, 50}, {150, 60}, {50, 60}},
       {{{50, 50}, {100, 50}}, {{100, 60}, {50, 60}}}},
      {"wholly inside", {{10, 10}, {20, 20}, {30, 10}}, {{{10, 10}, {20, 20}, {30, 10}}}},
      {"wholly beside", {{110, 10}, {120, 90}}, {}},
      {"diagonal across a corner, both ends outside", {{-10, 50}, {60, -20}}, {{{0, 40}, {40, 0}}}},
      {"past a corner, missing", {{-10, 5}, {5, -10}}, {}},
      {"repeated points add nothing", {{10, 10}, {10, 10}, {20, 10}}, {{{10, 10}, {20, 10}}}},
      {"one point", {{10, 10}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClippedLines(c.in), c.out) << c.what;
}

TEST(VltGdiDraw, UnclippedAndNullPenPolylines) {
  VltRecordingDraw d;
  const _FPOINT one[1] = {{500, 500}};
  d.DrawPolyline(one, 1);
  ASSERT_EQ(d.Primitives().size(), 1u);  // passed on unchanged without clipping
  EXPECT_EQ(d.Primitives()[0].points.size(), 1u);

  d.Clear();
  d.SelectStockObject(VltGdiDraw::kNullPen);
  const _FPOINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  d.DrawPolyline(tri, 3);
  EXPECT_TRUE(d.Primitives().empty());
  d.DrawPolygon(tri, 3);
  ASSERT_EQ(d.Primitives().size(), 1u);
  EXPECT_EQ(d.Primitives()[0].kind, Kind::FillPolygon);
  EXPECT_EQ(d.Primitives()[0].brush.color, 0xFFFFFFu);  // the fresh context's white brush

  d.Clear();
  d.SelectStockObject(VltGdiDraw::kBlackPen);
  d.SelectStockObject(VltGdiDraw::kNullBrush);
  d.DrawPolygon(tri, 3, one);
  ASSERT_EQ(d.Primitives().size(), 1u);
  EXPECT_EQ(d.Primitives()[0].kind, Kind::OutlinePolygon);
  EXPECT_EQ(d.Primitives()[0].data, one);

  const int counts[2] = {2, 1};
  d.Clear();
  d.DrawPolyPolyline(tri, counts, 2);
  EXPECT_EQ(d.Primitives().size(), 2u);
}

TEST(VltGdiDraw, PolygonsAreDroppedOnlyWhenTheirBoundsMissTheClip) {
  VltRecordingDraw d;
  d.SetClip(kClip);
  const _FPOINT around[4] = {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}};
  d.DrawPolygon(around, 4);
  EXPECT_EQ(d.Primitives().size(), 2u);  // fill, then outline
  EXPECT_EQ(d.Primitives()[0].kind, Kind::FillPolygon);
  EXPECT_EQ(d.Primitives()[1].kind, Kind::OutlinePolygon);
  d.Clear();
  const _FPOINT beside[3] = {{120, 0}, {150, 0}, {150, 50}};
  d.DrawPolygon(beside, 3);
  EXPECT_TRUE(d.Primitives().empty());
}

TEST(VltGdiDraw, EllipsesCirclesAndPies) {
  VltRecordingDraw d;
  d.DrawEllipse(0, 0, 10, 10);
  ASSERT_EQ(d.Primitives().size(), 2u);
  EXPECT_EQ(d.Primitives()[0].kind, Kind::FillCircle);
  EXPECT_DOUBLE_EQ(d.Primitives()[0].radius, 5);
  EXPECT_EQ(Xy(d.Primitives()[0].points), (Line{{5, 5}}));
  EXPECT_EQ(d.Primitives()[1].kind, Kind::OutlineCircle);

  d.Clear();
  d.DrawEllipse(0, 0, 20, 10);
  ASSERT_EQ(d.Primitives().size(), 2u);
  const auto& ring = d.Primitives()[0].points;
  ASSERT_GT(ring.size(), 16u);
  for (const _FPOINT& p : ring) EXPECT_NEAR(std::pow((p.x - 10) / 10, 2) + std::pow((p.y - 5) / 5, 2), 1, 1e-9);

  d.Clear();
  d.DrawEllipseOnAxes({0, 0}, {3, 0}, {0, 3});
  ASSERT_EQ(d.Primitives().size(), 2u);
  EXPECT_DOUBLE_EQ(d.Primitives()[0].radius, 3);

  d.Clear();
  d.SetClip(kClip);
  d.DrawEllipse(110, 10, 130, 20);  // both corners beyond the right edge
  EXPECT_TRUE(d.Primitives().empty());

  // A quarter pie: centre, the arc, centre.
  d.Clear();
  d.SetClipping(false);
  d.DrawPie(_FRECT{-10, -10, 10, 10}, {10, 0}, {0, 10}, {7.07, 7.07});
  ASSERT_EQ(d.Primitives().size(), 2u);
  const auto& pie = d.Primitives()[0].points;
  EXPECT_EQ(Xy({pie.front()}), (Line{{0, 0}}));
  EXPECT_EQ(Xy({pie.back()}), (Line{{0, 0}}));
  for (size_t i = 1; i + 1 < pie.size(); ++i) {
    EXPECT_NEAR(std::hypot(pie[i].x, pie[i].y), 10, 1e-9);
    EXPECT_GE(pie[i].x, -1e-9);
    EXPECT_GE(pie[i].y, -1e-9);
  }
  const _FPOINT pts[2] = {{0, 0}, {1, 1}};
  EXPECT_EQ(d.DrawPatternPolyline(pts, 2, ArcPen(), 1, 1), 1);
}

TEST(VltGdiDraw, SelectedObjectsBecomeMillimetreStates) {
  VltRecordingDraw d(96);
  LOGFONTW lf;
  lf.lfHeight = -16;
  lf.lfEscapement = 450;
  lf.SetFaceName(u"IPAGothic");
  EXPECT_FALSE(d.SelectFont(gfx::Font(lf)));
  const VltGdiFontState& f = d.GetFontState();
  EXPECT_NEAR(f.height, 4.2333, 1e-4);
  EXPECT_NEAR(f.width, 2.9633, 1e-4);
  EXPECT_DOUBLE_EQ(f.escapement, 45);
  EXPECT_EQ(f.valid, 1);
  EXPECT_EQ(f.face[0], u'I');

  const gfx::Pen wide = gfx::Pen::CreateExt(gfx::PS_GEOMETRIC | gfx::PS_DASH | gfx::PS_ENDCAP_FLAT, 12,
                                            gfx::LogBrush{gfx::BS_SOLID, RGB(255, 0, 0), 0, nullptr});
  d.SelectPen(wide);
  const VltGdiPenState& p = d.GetPenState();
  EXPECT_EQ(p.style, gfx::PS_DASH);
  EXPECT_DOUBLE_EQ(p.width, 12 / 96.0 * 25.4);
  EXPECT_EQ(p.color, RGB(255, 0, 0));
  EXPECT_EQ(p.pen.Style, wide.Log().style);
  EXPECT_EQ(p.cmyk, static_cast<int32_t>(VltRgbToCmyk(RGB(255, 0, 0))));
  EXPECT_EQ(p.source, kStateFromGdi);
  const auto previous = d.SelectPen(std::nullopt);  // none changes nothing
  ASSERT_TRUE(previous);
  EXPECT_EQ(*previous, wide);

  struct {
    int hatch;
    uint8_t pattern;
  } hatches[] = {{gfx::HS_HORIZONTAL, 6}, {gfx::HS_VERTICAL, 7}, {gfx::HS_FDIAGONAL, 5},
                 {gfx::HS_BDIAGONAL, 2},  {gfx::HS_CROSS, 3},    {gfx::HS_DIAGCROSS, 4}};
  for (const auto& h : hatches) {
    d.SelectBrush(gfx::Brush::Hatched(h.hatch, RGB(0, 0, 9)));
    EXPECT_EQ(d.GetBrushState().brush.Pattern, h.pattern);
    EXPECT_EQ(d.GetBrushState().style, gfx::BS_HATCHED);
  }
  d.SelectStockObject(VltGdiDraw::kNullBrush);
  EXPECT_EQ(d.GetBrushState().brush.Pattern, PolBrush::kHollow);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(d.SelectStockObject(42)));
  EXPECT_TRUE(std::holds_alternative<gfx::Brush>(d.GetGdiObject(VltGdiDraw::kWhiteBrush)));
}

TEST(VltGdiDraw, StylesCarryTheirSourceAndCmyk) {
  VltRecordingDraw d;
  ArcPen pen;
  pen.Style = gfx::PS_GEOMETRIC | gfx::PS_DOT;
  pen.Color = RGB(0, 0, 255);
  pen.Width = 0.35f;
  pen.PatternBitmap = style_test::Blob(dib_test::Solid24(2, 2, 0, 0, 0));
  d.SetArcPen(&pen);
  EXPECT_EQ(d.GetPenState().style, static_cast<int32_t>(pen.Style));
  EXPECT_FLOAT_EQ(static_cast<float>(d.GetPenState().width), 0.35f);
  EXPECT_EQ(d.GetPenState().source, kStateFromStyle);
  EXPECT_EQ(d.GetPenState().pen.PatternBitmap, pen.PatternBitmap);
  pen.SegmentFlag = 1;
  d.SetArcPen(&pen, 0x01020304);
  EXPECT_EQ(d.GetPenState().source, kStateFromSegment);
  EXPECT_EQ(d.GetPenState().cmyk, 0x01020304);
  d.SetArcPen(nullptr);
  EXPECT_EQ(d.GetPenState().cmyk, 0x01020304);

  PolBrush brush;
  brush.Pattern = PolBrush::kBitmap;
  brush.Color = RGB(9, 9, 9);
  brush.PatternImage = style_test::Blob(dib_test::Solid24(2, 2, 0, 0, 0));
  d.SetPolBrush(&brush);
  EXPECT_EQ(d.GetBrushState().style, gfx::BS_DIBPATTERNPT);
  EXPECT_EQ(d.GetBrushState().color, 0u);
  EXPECT_EQ(d.GetBrushState().cmyk, static_cast<int32_t>(VltRgbToCmyk(RGB(9, 9, 9))));
  brush.Pattern = 5;
  brush.SegmentFlag = 1;
  d.SetPolBrush(&brush);
  EXPECT_EQ(d.GetBrushState().style, gfx::BS_HATCHED);
  EXPECT_EQ(d.GetBrushState().hatch, gfx::HS_FDIAGONAL);
  EXPECT_EQ(d.GetBrushState().source, kStateFromSegment);
  brush.Pattern = PolBrush::kHollow;
  d.SetPolBrush(&brush);
  const _FPOINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  d.DrawPolygon(tri, 3);
  ASSERT_EQ(d.Primitives().size(), 1u);
  EXPECT_EQ(d.Primitives()[0].kind, Kind::OutlinePolygon);

  VltGdiPenState chartPen;
  chartPen.style = gfx::PS_NULL;
  d.SetPenState(chartPen);
  d.Clear();
  d.DrawPolyline(tri, 3);
  EXPECT_TRUE(d.Primitives().empty());
}

TEST(VltGdiDraw, AContextWithoutAResolutionCountsAs96Dpi) {
  VltRecordingDraw d(0);
  LOGFONTW lf;
  lf.lfHeight = -16;
  d.SelectFont(gfx::Font(lf));
  EXPECT_NEAR(d.GetFontState().height, 4.2333, 1e-4);
}
