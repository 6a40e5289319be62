#include <gtest/gtest.h>

#include "model/eshape/EShapeSymbols.h"
#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/render/RenderParams.h"

using namespace eshape_test;

namespace {

// Map point (0, 0) lands on device (100, 100).
const EShapeViewMap kView{[](const _FPOINT& p) { return _FPOINT{100 + p.x, 100 - p.y, 0}; }, 0};

struct Symbols {
  Symbols() { AddEShapeSymbols(params); }
  RenderParams params;
};

EShapePick DevicePick(_FPOINT device, RenderParams& params, int32_t wanted = kEShapeHitInside) {
  EShapePick pick = Pick({0, 0, 0}, 1, wanted);
  pick.view = &kView;
  pick.renderParams = &params;
  pick.dpi = 254;  // 10 pixels per millimetre
  pick.scale = 500;
  pick.deviceQ = device;
  return pick;
}

VltEShapePoint Symbol(int32_t symbol, float sizeMm) {
  VltEShapePoint point(true);
  point.style.symbol = symbol;
  point.style.size = sizeMm;
  point.style.fix = 1;
  point.style.bylayer = 0;
  return point;
}

}  // namespace

TEST(VltEShapePoint, XmlWithOnlyAStyleStandsAtTheOrigin) {
  int accepted = 0;
  auto point = ReadXml<VltEShapePoint>(
      "<Point Type=\"10\"><pointpack size=\"3.5\" angle=\"45\" fix=\"1\" type=\"2\" symbol=\"12\" "
      "col=\"255,0,0,255\" bylayer=\"0\"/></Point>",
      &VltEShapePoint::ReadPointXml, &accepted);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(point->Type, kEShapePoint);
  ExpectPoint(point->pos, 0, 0);
  EXPECT_EQ(point->style.size, 3.5f);
  EXPECT_EQ(point->style.angle, 45.0f);
  EXPECT_EQ(point->style.fix, 1);
  EXPECT_EQ(point->style.type, 2);
  EXPECT_EQ(point->style.symbol, 12);
  EXPECT_EQ(point->style.col, kArgbOpaqueBlue);
  EXPECT_EQ(point->style.bylayer, 0);

  auto bare = ReadXml<VltEShapePoint>("<POINT><POS>3, 4, 5</POS></POINT>", &VltEShapePoint::ReadPointXml, &accepted);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(bare->pos.z, 5);
  EXPECT_EQ(bare->style, PointPack());
}

TEST(VltEShapePoint, XmlAndBinaryFormsReadBack) {
  VltEShapePoint point = Symbol(7, 2.25f);
  point.pos = {-1.5, 2.75, 4};
  point.style.angle = 30;
  point.style.col = MakeArgb(128, 1, 2, 3);
  const std::string xml = Xml(point);
  EXPECT_NE(xml.find("<pointpack size=\"2.25\" angle=\"30\" fix=\"1\" type=\"0\" symbol=\"7\" col=\"128,1,2,3\" "
                     "bylayer=\"0\"/>"),
            std::string::npos)
      << xml;
  auto fromXml = ReadXml<VltEShapePoint>(xml, &VltEShapePoint::ReadPointXml);
  EXPECT_EQ(Xml(*fromXml), xml);

  auto back = RoundTrip(point);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->style, point.style);
  EXPECT_EQ(back->pos.z, 4);
  EXPECT_EQ(Bytes(*back), Bytes(point));
  std::vector<uint8_t> cut = Bytes(point);
  cut.pop_back();
  VltEShapePoint shortened;
  EXPECT_EQ(ReadInto(shortened, cut), 0);
}

TEST(VltEShapePoint, SymbolBoxesFollowTheSymbolsFrame) {
  Symbols symbols;
  _FPOINT box[4];
  // Vector symbol, 10 mm: 10 pixels per symbol unit around the anchor.
  VltEShapePoint vector = Symbol(1, 10);
  ASSERT_TRUE(vector.SymbolBox(DevicePick({}, symbols.params), box));
  ExpectPoint(box[0], 50, 150);
  ExpectPoint(box[2], 150, 50);
  // Bitmap, 10 mm wide: 100 by 50 pixels, the anchor in pixels.
  VltEShapePoint bitmap = Symbol(2, 10);
  ASSERT_TRUE(bitmap.SymbolBox(DevicePick({}, symbols.params), box));
  ExpectPoint(box[0], 98, 103);
  ExpectPoint(box[2], 198, 47);
  // No box for an extended symbol, an unknown code, or without a view.
  EXPECT_FALSE(Symbol(3, 10).SymbolBox(DevicePick({}, symbols.params), box));
  EXPECT_FALSE(Symbol(4, 10).SymbolBox(DevicePick({}, symbols.params), box));
  EShapePick blind = DevicePick({}, symbols.params);
  blind.view = nullptr;
  EXPECT_FALSE(vector.SymbolBox(blind, box));
}

TEST(VltEShapePoint, TinySymbolsGiveNoInsideHitButAVertexHit) {
  Symbols symbols;
  VltEShapePoint point = Symbol(1, 0.29f);  // 2.9 pixels: 2 after truncation
  EShapePick pick = DevicePick({100, 100, 0}, symbols.params);
  EXPECT_EQ(point.HitTest(pick), 0);
  pick = DevicePick({100, 100, 0}, symbols.params, kEShapeHitInside | kEShapeHitVertex);
  EXPECT_EQ(point.HitTest(pick), kEShapeHitVertex);
  point.style.size = 0.3f;  // 3 pixels
  pick = DevicePick({100.5, 100.5, 0}, symbols.params);
  EXPECT_EQ(point.HitTest(pick), kEShapeHitInside);
}

TEST(VltEShapePoint, ByLayerTakesTheSubLayersSymbolAndSize) {
  Symbols symbols;
  VltEShape layer;
  EShapeLayer* sub = layer.AddLayerNamed(4, u"symbols");
  sub->point.symbol = 1;
  sub->point.size = 2;
  sub->refScale = 1000;
  VltEShapePoint point = Symbol(99, 0.1f);
  point.Layer = 4;
  point.style.bylayer = 1;
  EShapePick pick = DevicePick({}, symbols.params);
  pick.layer = &layer;
  _FPOINT box[4];
  // 2 mm at twice the reference scale: 4 mm, 4 pixels per symbol unit.
  ASSERT_TRUE(point.SymbolBox(pick, box));
  ExpectPoint(box[0], 80, 120);
  ExpectPoint(box[2], 120, 80);
  point.style.bylayer = 0;
  EXPECT_FALSE(point.SymbolBox(pick, box));
  point.Layer = 5;  // no such sub-layer: the element's own style
  point.style.bylayer = 1;
  EXPECT_FALSE(point.SymbolBox(pick, box));
}
