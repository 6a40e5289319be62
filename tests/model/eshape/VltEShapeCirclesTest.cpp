#include <gtest/gtest.h>

#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShapeCircles.h"

using namespace eshape_test;

namespace {

template <class T>
T ThreePoints(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  T e;
  e.pts[0] = a;
  e.pts[1] = b;
  e.pts[2] = c;
  e.Recalc();
  return e;
}

}  // namespace

TEST(VltEShapeCircles, ThreePointCircleHasItsCircumcircle) {
  auto c = ThreePoints<VltEShapeCirP3>({0, 0}, {2, 0}, {1, 1});
  ExpectPoint(c.centre, 1, 0);
  EXPECT_NEAR(c.radius, 1, 1e-12);
  _FRECT r;
  EXPECT_EQ(c.GetExtent(&r), 2);
  ExpectRect(r, 0, -1, 2, 1);
}

TEST(VltEShapeCircles, CollinearPointsHaveNoExtent) {
  auto fan = ThreePoints<VltEShapeFan>({0, 0}, {1, 1}, {2, 2});
  auto arc = ThreePoints<VltEShapeArcP3>({0, 0}, {1, 1}, {2, 2});
  auto cir = ThreePoints<VltEShapeCirP3>({0, 0}, {1, 1}, {2, 2});
  _FRECT r;
  for (VltEShapeElm* e : std::initializer_list<VltEShapeElm*>{&fan, &arc, &cir}) {
    EXPECT_EQ(e->Recalc(), 0);
    EXPECT_EQ(e->GetExtent(nullptr), 2);
    EXPECT_EQ(e->GetExtent(&r), 0);
  }
}

TEST(VltEShapeCircles, CircleByCentreAndRimPoint) {
  VltEShapeCirCR c;
  c.rim = {-3, 4};
  EXPECT_EQ(c.Recalc(), 1);
  EXPECT_EQ(c.radius, 5);
  _FRECT r;
  EXPECT_EQ(c.GetExtent(&r), 2);
  ExpectRect(r, -5, -5, 5, 5);

  const std::string xml = Xml(c);
  EXPECT_NE(xml.find("<points>\r\n   0,0,0\r\n   -3,4,0\r\n  </points>"), std::string::npos) << xml;
  int ok = 0;
  auto back = ReadXml<VltEShapeCirCR>(xml, &VltEShapeCirCR::ReadCirCRXml, &ok);
  EXPECT_EQ(ok, 1);
  ExpectPoint(back->rim, -3, 4);
  ReadXml<VltEShapeCirCR>("<CirCR><points>1,1,1</points></CirCR>", &VltEShapeCirCR::ReadCirCRXml, &ok);
  EXPECT_EQ(ok, 0);

  auto binary = RoundTrip(c);
  ASSERT_TRUE(binary);
  ExpectPoint(binary->rim, -3, 4);
  EXPECT_EQ(binary->radius, 5);
}

TEST(VltEShapeCircles, FanAndCircleShareTheThreePointReader) {
  int ok = -1;
  ReadXml<VltEShapeFan>("<FanP3><points>0,0,0 1,1,0</points></FanP3>", &VltEShapeFan::ReadCirP3Xml, &ok);
  EXPECT_EQ(ok, 0);
  auto fan = ReadXml<VltEShapeFan>("<FanP3 Type=\"3\"><points>1,0,0 0,1,0 -1,0,0 9,9,9</points></FanP3>",
                                   &VltEShapeFan::ReadCirP3Xml, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(fan->Type, kEShapeFan);  // a fan stays a fan
  ExpectPoint(fan->pts[2], -1, 0);
  fan->Recalc();
  _FRECT r;
  fan->GetExtent(&r);
  ExpectRect(r, -1, 0, 1, 1);  // the upper half disc, centre included
  ReadXml<VltEShapeArcP3>("<ArcP3><points>0,0,0 1,1,0</points></ArcP3>", &VltEShapeArcP3::ReadArcP3Xml, &ok);
  EXPECT_EQ(ok, 0);
}

TEST(VltEShapeCircles, ArcRoundTripsAndRecomputes) {
  auto arc = ThreePoints<VltEShapeArcP3>({0, -1}, {-1, 0}, {0, 1});  // the left half
  arc.line.col = 0x12345678;
  auto back = RoundTrip(arc);
  ASSERT_TRUE(back);
  ExpectPoint(back->pts[1], -1, 0);
  ExpectPoint(back->centre, 0, 0);
  EXPECT_NEAR(back->radius, 1, 1e-12);
  EXPECT_EQ(back->line.col, 0x12345678u);
  _FRECT r;
  EXPECT_EQ(back->GetExtent(&r), 2);
  ExpectRect(r, -1, -1, 0, 1);
  // The arc has no fill: its body is the line style and three points.
  EXPECT_EQ(Bytes(arc).size(), VltEShapeElm::kHeaderSize + LinePack::kSize + 72);
  EXPECT_EQ(Xml(arc).find("fillpack"), std::string::npos);
  auto fan = ThreePoints<VltEShapeFan>({0, -1}, {-1, 0}, {0, 1});
  EXPECT_EQ(Bytes(fan).size(), VltEShapeElm::kHeaderSize + LinePack::kSize + FillPack::kSize + 72);
  auto fanBack = RoundTrip(fan);
  ASSERT_TRUE(fanBack);
  fanBack->GetExtent(&r);
  ExpectRect(r, -1, -1, 0, 1);
}
