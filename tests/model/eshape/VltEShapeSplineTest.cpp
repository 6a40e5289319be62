#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShapeSpline.h"

using namespace eshape_test;

namespace {

VltEShapeSpline Spline(int n, int32_t options) {
  VltEShapeSpline s;
  for (int i = 0; i < n; ++i) s.points.Add({double(i), double((i * i) % 7), 0});
  s.options = options;
  s.Recalc();
  return s;
}

bool CurvePassesThrough(const KwArray<_FPOINT>& curve, const _FPOINT& p) {
  for (const _FPOINT& q : curve)
    if (std::fabs(q.x - p.x) < 1e-9 && std::fabs(q.y - p.y) < 1e-9) return true;
  return false;
}

const std::string kPoints3 = "<points>0,0,0 1,1,0 2,0,0</points>";
const std::string kPoints4 = "<points>0,0,0 1,1,0 2,0,0 3,1,0</points>";

}  // namespace

TEST(VltEShapeSpline, ThreeControlPointsMakeNoCurve) {
  VltEShapeSpline s = Spline(3, 0);
  _FRECT r;
  EXPECT_EQ(s.Recalc(), 0);
  EXPECT_EQ(s.GetExtent(nullptr), 2);
  EXPECT_EQ(s.GetExtent(&r), 0);
  int ok = -1;
  ReadXml<VltEShapeSpline>("<Spline>" + kPoints3 + "</Spline>", &VltEShapeSpline::ReadSplineXml, &ok);
  EXPECT_EQ(ok, 0);
  ReadXml<VltEShapeSpline>("<Spline>" + kPoints4 + "</Spline>", &VltEShapeSpline::ReadSplineXml, &ok);
  EXPECT_EQ(ok, 1);
}

TEST(VltEShapeSpline, OpenTypeOneIsABSplineSampledMoreFinelyForManyPoints) {
  struct Case {
    int n;
    double step;
    intptr_t samples;  // parameters -1 ... n
  } cases[] = {{5, 0.5, 13}, {65, 0.5, 133}, {101, 0.32, 319}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_DOUBLE_EQ(VltEShapeSpline::SampleStep(c.n), c.step);
    VltEShapeSpline s = Spline(c.n, 1);
    KwArray<_FPOINT> curve;
    EXPECT_EQ(s.MakeCurve(curve), 1);
    EXPECT_EQ(curve.GetSize(), c.samples);
    ExpectPoint(curve[0], 0, 0);  // the end points repeat, so the curve starts on P0
    if (c.step == 0.5)            // the last parameter is n itself, where the curve ends on the last point
      ExpectPoint(curve[curve.GetSize() - 1], s.points[c.n - 1].x, s.points[c.n - 1].y);
    EXPECT_FALSE(CurvePassesThrough(curve, s.points[2]));
  }
}

TEST(VltEShapeSpline, EveryOtherOptionInterpolatesThroughTheControlPoints) {
  for (int32_t options : {0, 2, 0x8001, 0x8000}) {
    SCOPED_TRACE(options);
    VltEShapeSpline s = Spline(5, options);
    KwArray<_FPOINT> curve;
    EXPECT_EQ(s.MakeCurve(curve), 1);
    for (const _FPOINT& p : s.points) EXPECT_TRUE(CurvePassesThrough(curve, p));
    _FRECT r;
    EXPECT_EQ(s.GetExtent(&r), 2);
    EXPECT_LE(r.minx, 0);
    EXPECT_GE(r.maxx, 4);
  }
}

TEST(VltEShapeSpline, OptionsChildrenCombine) {
  struct Case {
    const char* children;
    int32_t options;
  } cases[] = {
      {"<options sptype=\"2\" close=\"0\"/>", 2},
      {"<options sptype=\"2\"/><OPTIONS SPTYPE=\"1\"/>", 3},
      {"<options close=\"1\"/>", 0x8000},
      {"<options sptype=\"3\" close=\"-1\"/>", 3},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    auto s =
        ReadXml<VltEShapeSpline>("<Spline>" + kPoints4 + c.children + "</Spline>", &VltEShapeSpline::ReadSplineXml);
    EXPECT_EQ(s->options, c.options);
  }
}

TEST(VltEShapeSpline, WritesTypeAndClosedFlagOfTheOptions) {
  VltEShapeSpline s = Spline(4, 0x8003);
  s.fill.col = 0x01020304;
  const std::string xml = Xml(s);
  EXPECT_NE(xml.find("<options sptype=\"3\" close=\"1\"/>"), std::string::npos) << xml;
  EXPECT_LT(xml.find("</points>"), xml.find("<options"));
  auto back = ReadXml<VltEShapeSpline>(xml, &VltEShapeSpline::ReadSplineXml);
  EXPECT_EQ(back->options, 0x8003);
  EXPECT_EQ(back->fill.col, 0x01020304u);
  EXPECT_TRUE(back->IsClosed());

  auto binary = RoundTrip(s);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->options, 0x8003);
  EXPECT_EQ(binary->fill, s.fill);
  EXPECT_EQ(binary->points.GetSize(), 4);
  _FRECT a, b;
  EXPECT_EQ(binary->GetExtent(&a), 2);
  s.GetExtent(&b);
  ExpectRect(a, b.minx, b.miny, b.maxx, b.maxy);
}
