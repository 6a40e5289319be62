// The layer frame and the highlight steps: which style each draws with, clipping to the
// view, the range-scan vertex circles, and the painter's layer left as it was.
#include <gtest/gtest.h>

#include "model/base/CoordInfoData.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/LayerFrameAndHighlights.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "tests/render/PaintTestSupport.h"

namespace {

class KeyProject : public paint_test::FakeProject {
 public:
  int32_t GetKeyInt(const char16_t* key, int32_t def) const override {
    return KwStringView(key) == u"@RangeScanVertex" ? rangeScanVertex : def;
  }
  int32_t rangeScanVertex = 0;
};

ArcPen Pen(int32_t code, COLORREF c) {
  ArcPen p;
  p.Range0 = p.Range1 = code;
  p.Color = c;
  return p;
}

class LayerFrameHighlightTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    const ArcPen pens[] = {Pen(141, 0x000141), Pen(142, 0x000142), Pen(103, 0x000103)};
    params.AddArcPens(pens, 3, 0);
    PolBrush brush;
    brush.Range0 = brush.Range1 = 201;
    brush.Color = 0x000201;
    params.AddPolBrushes(&brush, 1, 0);
    keys.defaultParams = &params;
    layer = &keys.Add(u"a");
    other = &keys.Add(u"b");
  }
  // A 1000 x 1000 view of the world square (0,0)-(1000,1000), drawing `drawing`.
  void Begin(VltLayer* drawing) {
    dc.Clear();
    paint.Setup(nullptr, &dc, &keys, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(drawing);
  }
  void Corners(VltLayer& l, std::array<_FPOINT, 4> c) {
    CoordInfoData d;
    l.GetCoordParam(d);
    d.Type = CoordInfoData::kTypePlane;
    std::copy(c.begin(), c.end(), d.RectCorners);
    l.SetCoordParam(d);
  }
  // The lines drawn, each as "colour points".
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& c : dc.Calls())
      if (c.name == "Polyline" || c.name == "PolyPolyline" || c.name == "LineTo") out.push_back(c.args);
    return out;
  }
  std::string Pens() const {
    std::string s;
    for (const auto& c : dc.Calls())
      if (c.name == "Polyline" || c.name == "PolyPolyline") s += c.state + ";";
    return s;
  }

  KeyProject keys;
  RenderParams params;
  VltLayer* layer = nullptr;
  VltLayer* other = nullptr;
  VltPaint paint;
  gfx::RecordingDC dc;
};

TEST_F(LayerFrameHighlightTest, FramesUseTheStyleOfTheirSetAndAreClipped) {
  Corners(*layer, {{{100, 100, 0}, {100, 1500, 0}, {800, 1500, 0}, {800, 100, 0}}});
  Begin(layer);
  DrawLayerFrame(paint, 0, 0);
  EXPECT_TRUE(dc.Calls().empty()) << "no frame with the flag off";

  DrawLayerFrame(paint, 1, 0);
  const std::string current = Pens();
  EXPECT_NE(current.find("#410100"), std::string::npos) << dc.Dump();
  // The top side runs outside the view and is cut at its edge; the other sides stay whole.
  const std::string all = dc.Dump();
  EXPECT_EQ(all.find("1500"), std::string::npos);
  EXPECT_NE(all.find("(100,900)"), std::string::npos) << all;

  dc.Clear();
  DrawLayerFrame(paint, 1, 1);
  EXPECT_NE(Pens().find("#420100"), std::string::npos) << dc.Dump();

  Corners(*layer, {{{2000, 2000, 0}, {2000, 3000, 0}, {3000, 3000, 0}, {3000, 2000, 0}}});
  Begin(layer);
  DrawLayerFrame(paint, 1, 0);
  EXPECT_TRUE(Lines().empty()) << "a frame wholly outside adds no side";

  RenderParams none;
  keys.defaultParams = &none;
  Corners(*layer, {{{100, 100, 0}, {100, 500, 0}, {800, 500, 0}, {800, 100, 0}}});
  Begin(layer);
  DrawLayerFrame(paint, 1, 0);
  EXPECT_TRUE(Lines().empty()) << "a project without the style draws no frame";
}

TEST_F(LayerFrameHighlightTest, RangeScanDrawsItsLineAndVertexCirclesOnRequest) {
  Begin(layer);
  paint.Highlights().rangeScan = {{100, 100, 0}};
  DrawRangeScanVertices(paint);
  EXPECT_TRUE(dc.Calls().empty()) << "one point draws nothing";

  paint.Highlights().rangeScan = {{100, 100, 0}, {200, 100, 0}, {5000, 100, 0}};
  DrawRangeScanVertices(paint);
  EXPECT_NE(Pens().find("#030100"), std::string::npos) << dc.Dump();
  EXPECT_TRUE(dc.Calls("Ellipse").empty());

  keys.rangeScanVertex = 1;
  Begin(layer);
  paint.Highlights().rangeScan = {{100, 100, 0}, {200, 100, 0}, {5000, 100, 0}};
  DrawRangeScanVertices(paint);
  // 2.5 mm at 96 dpi: r = trunc(4.72 + 0.5) = 5, for the two points inside the view.
  const auto circles = dc.Calls("Ellipse");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].args, "95,895,106,906");
}

TEST_F(LayerFrameHighlightTest, HighlightPolygonsFillWithTheirStyleAndKeepTheLayer) {
  keys.current = other;
  Begin(layer);
  paint.Highlights().mode = VltPaintHighlights::kPolygon;
  paint.Highlights().points = {{2000, 2000, 0}, {2100, 2000, 0}, {2100, 2100, 0}};
  DrawHighlightShape(paint);
  EXPECT_TRUE(dc.Calls("Polygon").empty());
  EXPECT_EQ(paint.GetCurrentDrawLayer(), layer) << "outside the view: the layer is put back";

  paint.Highlights().points = {{100, 100, 0}, {300, 100, 0}, {300, 300, 0}};
  DrawHighlightShape(paint);
  ASSERT_FALSE(dc.Calls("Polygon").empty()) << dc.Dump();
  EXPECT_NE(dc.Dump().find("#010200"), std::string::npos);
  EXPECT_EQ(paint.GetCurrentDrawLayer(), layer);

  dc.Clear();
  paint.Highlights().mode = VltPaintHighlights::kEllipse;
  paint.Highlights().rect = _FRECT{100, 100, 300, 200};
  DrawHighlightShape(paint);
  const auto ellipses = dc.Calls("Ellipse");
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(ellipses[0].args, "100,800,301,901");

  dc.Clear();
  paint.Highlights().polygons = {{{100, 100, 0}, {300, 100, 0}, {300, 300, 0}},
                                 {{5000, 5000, 0}, {5100, 5000, 0}, {5100, 5100, 0}}};
  DrawHighlightPolygons(paint);
  EXPECT_EQ(dc.Calls("Polygon").size(), 1u);
}

TEST_F(LayerFrameHighlightTest, TheDecorationsDrawTheFrameOfTheGroupFlag) {
  Corners(*layer, {{{100, 100, 0}, {100, 500, 0}, {800, 500, 0}, {800, 100, 0}}});
  Begin(layer);
  VltMapDecorations decorations;
  const uint8_t off[4] = {0, 1, 1, 1}, on[4] = {1, 0, 0, 0};
  decorations.DrawLayerFrame(paint, off, 0);
  EXPECT_TRUE(Lines().empty());
  decorations.DrawLayerFrame(paint, on, 0);
  EXPECT_FALSE(Lines().empty());
}

}  // namespace
