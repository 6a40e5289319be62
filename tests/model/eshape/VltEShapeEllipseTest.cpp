#include <gtest/gtest.h>

#include <cmath>

#include "model/eshape/EShapePick.h"
#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShapeEllipse.h"

using namespace eshape_test;

namespace {

VltEShapeEllipse Ellipse(_FPOINT c, _FPOINT a, _FPOINT b) {
  VltEShapeEllipse e;
  e.pts[0] = c;
  e.pts[1] = a;
  e.pts[2] = b;
  e.pts[3] = a;  // the outline starts at the first axis point
  e.Recalc();
  return e;
}

// C (0,0), A (2,0), B (0,1), from S (2,0) to E (0,1) through m.
VltEShapeEllipseArc Arc(_FPOINT m) {
  VltEShapeEllipseArc e;
  e.pts[1] = {2, 0};
  e.pts[2] = {0, 1};
  e.pts[3] = {2, 0};
  e.pts[4] = {0, 1};
  e.pts[5] = m;
  e.Recalc();
  return e;
}

}  // namespace

TEST(VltEShapeEllipse, CornersFollowTheAxes) {
  VltEShapeEllipse e = Ellipse({0, 0}, {2, 0}, {0, 1});
  ExpectPoint(e.corners[0], 2, 1);
  ExpectPoint(e.corners[1], -2, 1);
  ExpectPoint(e.corners[2], -2, -1);
  ExpectPoint(e.corners[3], 2, -1);
  _FRECT r;
  EXPECT_EQ(e.GetExtent(&r), 2);
  ExpectRect(r, -2, -1, 2, 1);

  const double h = std::sqrt(2.0) / 2, s2 = std::sqrt(2.0);
  VltEShapeEllipse turned = Ellipse({0, 0}, {h, h}, {0, 1});
  turned.GetExtent(&r);
  ExpectRect(r, -s2, -s2, s2, s2);

  // An axis point on the centre gives no direction: the axes are taken along x and y.
  VltEShapeEllipse flat = Ellipse({3, 3}, {3, 3}, {3, 4});
  EXPECT_EQ(flat.GetExtent(&r), 2);
  ExpectRect(r, 3, 2, 3, 4);

  flat.Type = 0;
  EXPECT_EQ(flat.Recalc(), 0);
  EXPECT_EQ(flat.GetExtent(nullptr), 0);
}

TEST(VltEShapeEllipse, XmlNeedsAllDefiningPoints) {
  int ok = -1;
  ReadXml<VltEShapeEllipse>("<Ellipse><points>0,0,0 2,0,0 0,1,0</points></Ellipse>", &VltEShapeEllipse::ReadEllipseXml,
                            &ok);
  EXPECT_EQ(ok, 0);
  auto e = ReadXml<VltEShapeEllipse>("<Ellipse><points>0,0,0 2,0,0 0,1,0 2,0,0 7,7,7</points></Ellipse>",
                                     &VltEShapeEllipse::ReadEllipseXml, &ok);
  EXPECT_EQ(ok, 1);
  ExpectPoint(e->pts[3], 2, 0);
  ReadXml<VltEShapeEllipseArc>("<EllipseArc><points>0,0,0 2,0,0 0,1,0 2,0,0 0,1,0</points></EllipseArc>",
                               &VltEShapeEllipseArc::ReadEllipseArcXml, &ok);
  EXPECT_EQ(ok, 0);

  VltEShapeEllipseArc arc = Arc({-2, 0});
  arc.line.type = 4;
  auto back = ReadXml<VltEShapeEllipseArc>(Xml(arc), &VltEShapeEllipseArc::ReadEllipseArcXml, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(back->line.type, 4);
  ExpectPoint(back->pts[5], -2, 0);
  EXPECT_EQ(Xml(arc).find("fillpack"), std::string::npos);
}

TEST(VltEShapeEllipse, ArcRunsThroughItsMiddlePoint) {
  const double h = std::sqrt(2.0) / 2;
  _FRECT r;
  VltEShapeEllipseArc shortArc = Arc({2 * h, h});
  EXPECT_EQ(shortArc.GetExtent(&r), 2);
  ExpectRect(r, 0, 0, 2, 1, 1e-6);
  VltEShapeEllipseArc longArc = Arc({-2, 0});
  longArc.GetExtent(&r);
  ExpectRect(r, -2, -1, 2, 1, 1e-3);  // 64 segments miss the extremes slightly
}

TEST(VltEShapeEllipse, PicksInsideAndNearTheOutline) {
  VltEShapeEllipse e = Ellipse({0, 0}, {2, 0}, {0, 1});
  EShapePick inside = Pick({0.5, 0.2}, 0.1, kEShapeHitInside);
  EXPECT_EQ(e.HitTest(inside), kEShapeHitInside);
  EShapePick outside = Pick({0, 1.02}, 0.1, kEShapeHitInside);
  EXPECT_EQ(e.HitTest(outside), kEShapeHitSegment);
  EXPECT_NEAR(outside.hits[0].distance, 0.02, 1e-3);
  EShapePick vertex = Pick({0.05, 0.95}, 0.1, kEShapeHitVertex | kEShapeHitSegment);
  EXPECT_EQ(e.HitTest(vertex), kEShapeHitVertex);
  EXPECT_EQ(vertex.hits[0].index, 2);
  EShapePick vertexOnly = Pick({0, 1.02}, 0.1, kEShapeHitVertex);
  vertexOnly.R = {-0.5, 1.01, 0.5, 1.5};  // the outline is near, but no defining point
  EXPECT_EQ(e.HitTest(vertexOnly), 0);

  VltEShapeEllipseArc arc = Arc({-2, 0});
  EShapePick noInside = Pick({0, 0}, 0.2, kEShapeHitInside | kEShapeHitSegment);
  EXPECT_EQ(arc.HitTest(noInside), 0);
  EShapePick onArc = Pick({0, -1.01}, 0.1, kEShapeHitSegment);
  EXPECT_EQ(arc.HitTest(onArc), kEShapeHitSegment);
  EShapePick offArc = Pick({-1.4, 0.71}, 0.1, kEShapeHitSegment);
  EXPECT_EQ(Arc({2 * std::sqrt(2.0) / 2, std::sqrt(2.0) / 2}).HitTest(offArc), 0);  // the short way misses it
}

TEST(VltEShapeEllipse, BinaryFormRecomputesWhatIsCached) {
  VltEShapeEllipse e = Ellipse({1, 1, 5}, {3, 1, 6}, {1, 2, 7});
  e.fill.type = 2;
  EXPECT_EQ(Bytes(e).size(), VltEShapeElm::kHeaderSize + LinePack::kSize + FillPack::kSize + 96);
  auto back = RoundTrip(e);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fill.type, 2);
  EXPECT_EQ(back->pts[2].z, 7);
  for (int i = 0; i < 4; ++i) ExpectPoint(back->corners[i], e.corners[i].x, e.corners[i].y);

  VltEShapeEllipseArc arc = Arc({-2, 0});
  EXPECT_EQ(Bytes(arc).size(), VltEShapeElm::kHeaderSize + LinePack::kSize + 144);
  auto arcBack = RoundTrip(arc);
  ASSERT_TRUE(arcBack);
  _FRECT r;
  EXPECT_EQ(arcBack->GetExtent(&r), 2);
  ExpectRect(r, -2, -1, 2, 1, 1e-3);  // 64 segments miss the extremes slightly
}
