#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "model/base/CoordConvert.h"
#include "model/base/CoordFrame.h"
#include "model/base/CoordInfo.h"

namespace {

CoordInfo Plane(int kei, _FPOINT c0, _FPOINT c2, double resolution = 1000, double scale = 2500) {
  CoordInfo c;
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = 1;
  d.RectKei = kei;
  d.RectCorners[0] = c0;
  d.RectCorners[2] = c2;
  d.RectResolution[0] = resolution;
  d.RectScaleDenomi = scale;
  c.SetCoordParam(d);
  return c;
}

CoordInfo Degrees(_FPOINT c0, _FPOINT c2, double hPixel = 10000, double vPixel = 10000) {
  CoordInfo c;
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = 1;
  d.DegCorners[0] = c0;
  d.DegCorners[2] = c2;
  d.HorizontalUnit = c2.x - c0.x;
  d.VerticalUnit = c2.y - c0.y;
  d.HorizontalPixel = hPixel;
  d.VerticalPixel = vPixel;
  c.SetCoordParam(d);
  return c;
}

}  // namespace

TEST(CoordFrame, RotatedFrameReadsBackItsAngle) {
  CoordInfo c = Plane(9, _FPOINT(0, 0), _FPOINT(10, 10));
  ASSERT_EQ(c.SetFrame(_ROTRECT{100, 200, 40, 20, 0.5}), 1);
  EXPECT_EQ(c.Data().FreeCorners, 1);
  _ROTRECT r;
  c.GetFrame(r);
  EXPECT_NEAR(r.angle, 0.5, 1e-12);
  EXPECT_NEAR(r.cx, 100, 1e-9);
  EXPECT_NEAR(r.width, 40, 1e-9);
  EXPECT_NEAR(r.height, 20, 1e-9);

  c.SetFrame(_ROTRECT{100, 200, 40, 20, 0});
  EXPECT_EQ(c.Data().FreeCorners, 0);
  c.GetFrame(r);
  EXPECT_EQ(r.angle, 0);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.cy, 200);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(c.Data().RectCorners[1].y, 210);
}

TEST(CoordFrame, SetCornersMarksTurnedCornersAsFree) {
  CoordInfo c = Plane(9, _FPOINT(0, 0), _FPOINT(10, 10));
  const _FPOINT square[4] = {{0, 0}, {0, 5}, {8, 5}, {8, 0}};
  ASSERT_EQ(c.SetCorners(square), 1);
  EXPECT_EQ(c.Data().FreeCorners, 0);
  _ROTRECT r{4, 2.5, 8, 5, -0.1};  // turned counter-clockwise by 0.1 radian
  _FPOINT turned[4];
  r.GetCorners(turned);
  c.SetCorners(turned);
  EXPECT_EQ(c.Data().FreeCorners, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Data().RectCorners[i].x, turned[i].x);

  CoordInfo paper;
  const _FPOINT sheet[4] = {{10, 20}, {10, 1520}, {2010, 1520}, {2010, 20}};
  paper.SetCorners(sheet);
  EXPECT_EQ(paper.Data().PaperOrigin.x, 10);
  EXPECT_EQ(paper.Data().PaperSize[0], 800);
}

TEST(CoordFrame, PixelSizeOfTheDefaultSheet) {
  CoordInfo paper;
  _FRECT size;
  ASSERT_EQ(paper.GetPixelSize(size), 1);
  EXPECT_EQ(size.maxx, 200000);
  EXPECT_EQ(size.maxy, 150000);
  _LRECT rect;
  EXPECT_TRUE(paper.GetPixelRect(&rect));
  EXPECT_EQ(rect.right, 200000);

  CoordInfo huge = Plane(9, _FPOINT(0, 0), _FPOINT(3e6, 10), 1000);
  EXPECT_FALSE(huge.GetPixelRect(&rect));
  CoordInfo empty = Plane(9, _FPOINT(5, 5), _FPOINT(5, 5));
  EXPECT_FALSE(empty.GetPixelRect(nullptr));
}

TEST(CoordFrame, ConvertToRectChoosesAPowerOfTenResolution) {
  // About 11.35 km across 0.125 degree of longitude at 35.4 N; the latitude axis is kept
  // far below by a small vertical grid.
  const struct {
    double unitsPerMetre;
    double resolution;
  } cases[] = {{20, 10}, {37, 100}, {0.2, 1}};
  for (const auto& c : cases) {
    CoordInfo deg = Degrees(_FPOINT(139, 35 + 20.0 / 60), _FPOINT(139.125, 35 + 25.0 / 60), c.unitsPerMetre * 11350, 1);
    ASSERT_EQ(deg.ConvertToRect(0), 1);
    EXPECT_TRUE(deg.IsCoordType(CoordInfoData::kTypePlane));
    EXPECT_EQ(deg.Data().FreeCorners, 1);
    EXPECT_EQ(deg.Data().RectResolution[0], c.resolution) << c.unitsPerMetre;
    EXPECT_EQ(deg.Data().RectScaleDenomi, 25000);
  }
}

TEST(CoordFrame, PlaneToDegreesAndBackKeepsTheFrame) {
  CoordInfo plane = Plane(9, _FPOINT(-2000, -1000), _FPOINT(2000, 1000), 10, 5000);
  CoordInfo deg(plane);
  ASSERT_EQ(deg.ConvertToDegree(), 1);
  EXPECT_TRUE(deg.IsDegree());
  EXPECT_EQ(deg.Data().HorizontalPixel, 40000);
  EXPECT_EQ(deg.Data().VerticalPixel, 20000);
  EXPECT_EQ(deg.Data().DegScaleDenomi, 5000);
  _FPOINT ll;
  PlaneRectToLonLat(9, plane.Data().RectCorners[1], ll, 1);
  EXPECT_DOUBLE_EQ(deg.Data().DegCorners[1].x, ll.x);
  // The plane block stays as it was, and converting back restores the corners.
  ASSERT_EQ(deg.ConvertToRect(9), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(deg.Data().RectCorners[i].x, plane.Data().RectCorners[i].x, 1e-6);
    EXPECT_NEAR(deg.Data().RectCorners[i].y, plane.Data().RectCorners[i].y, 1e-6);
  }

  // Another zone goes through degrees.
  CoordInfo zone8(plane);
  ASSERT_EQ(zone8.ConvertToRect(8), 1);
  EXPECT_EQ(zone8.Data().RectKei, 8);
  EXPECT_GT(zone8.Data().RectCorners[0].x, 100000);
}

TEST(CoordFrame, PlaneWithoutZoneCannotBecomeDegrees) {
  CoordInfo bare = Plane(0, _FPOINT(0, 0), _FPOINT(100, 100));
  const auto before = bare.Data().ToBytes();
  EXPECT_EQ(bare.ConvertToDegree(), 0);
  EXPECT_EQ(bare.Data().ToBytes(), before);
  _FPOINT corners[4];
  EXPECT_EQ(bare.GetLonLatCorners(corners), 0);
  EXPECT_EQ(bare.ConvertToRect(9), 0);
}

TEST(CoordFrame, ConvertToPaperKeepsSidesAndGrid) {
  CoordInfo plane = Plane(9, _FPOINT(100, 200), _FPOINT(2100, 1700), 1000, 2500);
  ASSERT_EQ(plane.ConvertToPaper(), 1);
  EXPECT_TRUE(plane.IsPaper());
  EXPECT_DOUBLE_EQ(plane.Data().PaperSize[0], 800);
  EXPECT_DOUBLE_EQ(plane.Data().PaperSize[1], 600);
  EXPECT_DOUBLE_EQ(plane.Data().PaperResolution[0], 2500);
  EXPECT_EQ(plane.Data().PaperOrigin.x, 100);
  EXPECT_EQ(plane.ConvertToPaper(), 0);
  ASSERT_EQ(plane.ConvertToRect(0), 1);
  EXPECT_DOUBLE_EQ(plane.Data().RectCorners[2].x, 2100);
  EXPECT_DOUBLE_EQ(plane.Data().RectResolution[0], 1000);
}

TEST(CoordFrame, TransposeUnionAndCrop) {
  CoordInfo plane = Plane(9, _FPOINT(10, 20), _FPOINT(210, 120));
  plane.Transpose(true);
  EXPECT_EQ(plane.Data().RectCorners[0].x, 10);
  EXPECT_EQ(plane.Data().RectCorners[2].x, 110);
  EXPECT_EQ(plane.Data().RectCorners[2].y, 220);

  CoordInfo a = Plane(9, _FPOINT(0, 0), _FPOINT(10, 10)), b = Plane(9, _FPOINT(5, -5), _FPOINT(20, 5));
  ASSERT_EQ(a.UnionFrame(b), 1);
  EXPECT_EQ(a.Data().RectCorners[0].y, -5);
  EXPECT_EQ(a.Data().RectCorners[1].y, 10);
  EXPECT_EQ(a.Data().RectCorners[2].x, 20);
  EXPECT_EQ(a.Data().RectCorners[3].y, -5);
  EXPECT_EQ(a.UnionFrame(Degrees(_FPOINT(139, 35), _FPOINT(140, 36))), 0);

  CoordInfo paper;
  CoordInfoData d = paper.Data();
  d.PaperScaleDenomi = 1000;
  paper.SetCoordParam(d);
  ASSERT_EQ(paper.CropFrame(0.25, 0.25, 0.75, 0.75), 1);
  EXPECT_EQ(paper.Data().PaperOrigin.x, 200);
  EXPECT_EQ(paper.Data().PaperOrigin.y, 150);
  EXPECT_EQ(paper.Data().PaperSize[0], 400);
  EXPECT_EQ(paper.Data().PaperSize[1], 300);

  // A Web Mercator degree frame is cropped in Web Mercator: the northern half of a frame
  // from the equator to 60 N begins near 35.26 N, not at 30 N.
  CoordInfo merc = Degrees(_FPOINT(0, 0), _FPOINT(10, 60));
  d = merc.Data();
  d.Projection = 1;
  merc.SetCoordParam(d);
  merc.CropFrame(0, 0.5, 1, 1);
  EXPECT_NEAR(merc.Data().DegCorners[0].y, 35.2644, 1e-3);
  EXPECT_NEAR(merc.Data().DegCorners[2].y, 60, 1e-6);
}

TEST(CoordFrame, FrameFromGridSquareCodeOrMapSheet) {
  CoordInfo c;
  ASSERT_EQ(c.SetFrameFromCode(u"533945"), 1);
  EXPECT_TRUE(c.IsDegree());
  EXPECT_NEAR(c.Data().DegCorners[2].x - c.Data().DegCorners[0].x, 0.125, 1e-12);
  EXPECT_NEAR(c.Data().DegCorners[2].y - c.Data().DegCorners[0].y, 1.0 / 12, 1e-12);
  EXPECT_EQ(c.Data().DegScaleDenomi, 25000);
  ASSERT_EQ(c.SetFrameFromCode(u"mesh:5339"), 1);
  EXPECT_NEAR(c.Data().DegCorners[2].x - c.Data().DegCorners[0].x, 1, 1e-12);
  EXPECT_NEAR(c.Data().DegCorners[2].y - c.Data().DegCorners[0].y, 2.0 / 3, 1e-12);
  EXPECT_EQ(c.Data().DegScaleDenomi, 200000);

  const auto before = c.Data().ToBytes();
  EXPECT_EQ(c.SetFrameFromCode(u""), 0);
  EXPECT_EQ(c.SetFrameFromCode(u"not a code"), 0);
  EXPECT_EQ(c.Data().ToBytes(), before);

  ASSERT_EQ(c.SetFrameFromCode(u"09LD351"), 1);
  EXPECT_TRUE(c.IsCoordType(CoordInfoData::kTypePlane));
  EXPECT_EQ(c.Data().RectKei, 9);
  EXPECT_EQ(c.Data().RectScaleDenomi, 2500);
}

TEST(CoordFrame, CornersInOtherSystems) {
  CoordInfo plane = Plane(9, _FPOINT(-2000, -1000), _FPOINT(2000, 1000));
  _FPOINT same[4], other[4], utm[4], ll[4];
  ASSERT_EQ(plane.GetRectCorners(0, same), 1);
  EXPECT_EQ(same[2].x, 2000);
  ASSERT_EQ(plane.GetRectCorners(10, other), 1);
  ASSERT_EQ(plane.GetUtmCorners(54, utm), 1);
  ASSERT_EQ(plane.GetLonLatCorners(ll), 1);
  _FPOINT u;
  LonLatToTm(ll[3], u, 141, 1);
  EXPECT_DOUBLE_EQ(utm[3].x, u.x);

  CoordInfo paper;
  EXPECT_EQ(paper.GetUtmCorners(54, utm), 0);
  EXPECT_EQ(paper.GetLonLatCorners(ll), 1);

  CoordInfo deg = Degrees(_FPOINT(139, 35), _FPOINT(139.5, 35.5));
  ASSERT_EQ(deg.GetRectCorners(0, other), 1);
  _FPOINT xy;
  int zone = 9;
  LonLatToPlaneRect(_FPOINT(139.5, 35.5), &zone, xy, 1);
  EXPECT_DOUBLE_EQ(other[2].x, xy.x);
}

TEST(CoordFrame, HelpersSquareAndInterpolateQuadrilaterals) {
  _FPOINT q[4] = {{0, 0, 5}, {1, 10}, {12, 9}, {10, -1}};
  _FPOINT mid;
  QuadBilinearPoint(q, 0.5, 0.5, mid);
  EXPECT_DOUBLE_EQ(mid.x, 5.75);
  EXPECT_DOUBLE_EQ(mid.y, 4.5);
  AxisAlignCorners(q);
  EXPECT_EQ(q[0].x, 0);
  EXPECT_EQ(q[0].y, -1);
  EXPECT_EQ(q[0].z, 5);
  EXPECT_EQ(q[2].x, 12);
  EXPECT_EQ(q[2].y, 10);
  _FRECT r;
  EXPECT_EQ(ParseMeshCode(u"2339", r), 0);
  EXPECT_EQ(ParseMeshCode(u"53394611", r), 4);
}

TEST(CoordFrame, AdoptKindOfWidensToBothExtents) {
  // Two plane frames of one zone: the union of their extents, turned frames included.
  CoordInfo a = Plane(9, _FPOINT(0, 0), _FPOINT(10, 10));
  CoordInfo b = Plane(9, _FPOINT(0, 0), _FPOINT(1, 1));
  const _FPOINT turned[4] = {{20, -5}, {15, 0}, {20, 5}, {25, 0}};
  b.SetCorners(turned);
  ASSERT_EQ(a.AdoptKindOf(b.Data()), 1);
  _FRECT e;
  a.GetExtent(e);
  EXPECT_EQ(e.minx, 0);
  EXPECT_EQ(e.miny, -5);
  EXPECT_EQ(e.maxx, 25);
  EXPECT_EQ(e.maxy, 10);
  EXPECT_EQ(a.Data().FreeCorners, 0);
  // A degree frame is first expressed in this frame's plane system.
  CoordInfo plane = Plane(9, _FPOINT(0, 0), _FPOINT(100, 100));
  _FPOINT ll;
  plane.NativeToLonLat(_FPOINT(5000, 5000), ll);
  const CoordInfo deg = Degrees(_FPOINT(ll.x, ll.y), _FPOINT(ll.x + 0.001, ll.y + 0.001));
  ASSERT_EQ(plane.AdoptKindOf(deg.Data()), 1);
  plane.GetExtent(e);
  EXPECT_NEAR(e.maxx, 5000 + 90.2, 1.0);
  EXPECT_NEAR(e.maxy, 5000 + 110.9, 1.0);
  // Degrees cannot be put on paper.
  CoordInfo paper;
  paper.SetCoordType(CoordInfoData::kTypePaper);
  EXPECT_EQ(paper.AdoptKindOf(deg.Data()), 0);
}

TEST(CoordFrame, SubFrameAndSheetNames) {
  CoordInfo plane = Plane(9, _FPOINT(0, 0), _FPOINT(100, 50));
  ASSERT_EQ(plane.SetSubFrame(0.25, 0.5, 1.5, 1), 1);
  _FRECT e;
  plane.GetExtent(e);
  EXPECT_NEAR(e.minx, 25, 1e-9);
  EXPECT_NEAR(e.miny, 25, 1e-9);
  EXPECT_NEAR(e.maxx, 150, 1e-9);  // beyond 1: wider than before
  EXPECT_NEAR(e.maxy, 50, 1e-9);
  CoordInfo named;
  ASSERT_EQ(named.SetFromSheetName(u"aerial_533945"), 1);
  EXPECT_TRUE(named.IsDegree());
  EXPECT_EQ(named.GetScaleDenominator(), 25000);
  EXPECT_EQ(named.SetFromSheetName(u"photo"), 0);
}

TEST(CoordFrame, OlderDescriptorPointsAreZeroed) {
  std::array<uint8_t, CoordInfoData::kLegacySize> legacy;
  legacy.fill(0xAB);
  CoordInfoData::InitLegacy(legacy);
  EXPECT_EQ(legacy[0], 0xAB);
  EXPECT_EQ(legacy[8], 0);
  EXPECT_EQ(legacy[8 + 95], 0);
  EXPECT_EQ(legacy[8 + 96], 0xAB);
  EXPECT_EQ(legacy[140 + 95], 0);
  EXPECT_EQ(legacy[292], 0);
  EXPECT_EQ(legacy[316 + 23], 0);
  EXPECT_EQ(legacy[340], 0xAB);
  EXPECT_EQ(legacy[396 + 23], 0);
}
