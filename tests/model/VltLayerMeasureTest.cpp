// Lengths and areas of arcs, rings and polygons, on the plane and on degree layers.
#include <cmath>

#include "VltLayerTestUtil.h"

using namespace layer_test;

namespace {

int32_t Square(VltLayer& layer, double x0, double y0, double size) {
  const int32_t a = AddSquareArc(layer, x0, y0, size);
  return a;
}

}  // namespace

TEST_F(LayerTest, PolygonAreaSubtractsDirectChildrenOnly) {
  VltLayer layer;
  const int32_t outer = AddPol(layer, {Square(layer, 0, 0, 10)});
  const int32_t hole = AddPol(layer, {Square(layer, 1, 1, std::sqrt(30.0))}, outer);
  AddPol(layer, {Square(layer, 2, 2, std::sqrt(5.0))}, hole);
  EXPECT_NEAR(layer.GetPolArea(outer, false, -1), 100, 1e-9);
  EXPECT_NEAR(layer.GetPolArea(outer, true, -1), 70, 1e-9);
  double ground = 0;
  ASSERT_EQ(layer.GetPolGroundArea(outer, ground, true, -1), 1);
  EXPECT_NEAR(ground, 70, 1e-9);
  double perimeter = 0;
  ASSERT_EQ(layer.GetPolPerimeter(outer, perimeter), 1);
  EXPECT_NEAR(perimeter, 40, 1e-9);
}

TEST_F(LayerTest, RingAreasSkipInvalidArcs) {
  VltLayer layer;
  const int32_t a = Square(layer, 0, 0, 1);
  const int32_t ring[] = {a, 99};
  EXPECT_NEAR(layer.GetRingArea(ring, 2, -1), 1, 1e-12);
  const int32_t reversed[] = {-a};
  EXPECT_NEAR(layer.GetRingArea(reversed, 1, -1), -1, 1e-12);
  double area = 5;
  EXPECT_EQ(layer.GetRingAreaEx(ring, 2, area, -1), 0);
  EXPECT_NEAR(area, 1, 1e-12);
  const int32_t none[] = {98, -99};
  EXPECT_EQ(layer.GetRingAreaEx(none, 2, area, -1), 1);
  EXPECT_EQ(area, 0);
  const int32_t single = AddArc(layer, {{5, 5}});
  EXPECT_EQ(layer.GetArcMapLength(single), 0);
  double length = 0;
  EXPECT_EQ(layer.GetArcLength(single, length), 0);
}

// Reference values computed once with GeographicLib (geodesic polygon areas and inverse
// distances on GRS80).
TEST_F(LayerTest, DegreeLayerMeasuresAgreeWithGeodesics) {
  VltLayer layer;
  layer.SetCoordType(CoordInfoData::kTypeDegrees);
  layer.SetJGD(1);
  layer.Recalc();
  struct {
    double x0, y0, size, area;
  } squares[] = {
      {139.70, 35.60, 0.10, 100479044.17938232},
      {139.72, 35.62, 0.02, 4020150.465601921},
  };
  for (const auto& s : squares) {
    const int32_t a = AddArc(
        layer,
        {{s.x0, s.y0}, {s.x0, s.y0 + s.size}, {s.x0 + s.size, s.y0 + s.size}, {s.x0 + s.size, s.y0}, {s.x0, s.y0}});
    const int32_t p = AddPol(layer, {a});
    double area = 0;
    ASSERT_EQ(layer.GetPolGroundArea(p, area, false, -1), 1);
    EXPECT_NEAR(area / s.area, 1, 1e-3) << s.x0;
    ASSERT_EQ(layer.GetPolGroundArea(p, area, false, 2), 1);
    EXPECT_NEAR(area / s.area, 1, 1e-3) << "conic " << s.x0;
  }
  // Across the prime meridian the ring is moved east as a whole first.
  const int32_t pm = AddArc(layer, {{-0.5, 51.4}, {-0.5, 51.5}, {0.5, 51.5}, {0.5, 51.4}, {-0.5, 51.4}});
  const int32_t ring[] = {pm};
  double area = 0;
  ASSERT_EQ(layer.GetRingAreaEx(ring, 1, area, -1), 1);
  EXPECT_NEAR(area / 773402123.770874, 1, 1e-3);

  const int32_t line = AddArc(layer, {{139.70, 35.60}, {139.75, 35.65}, {139.80, 35.62}});
  double length = 0;
  KwDoubleList segments;
  ASSERT_EQ(layer.GetArcLength(line, length, &segments), 1);
  EXPECT_NEAR(length, 12782.315728583926, 0.01);
  EXPECT_EQ(segments.GetSize(), 2);
}

TEST(LccRingArea, DensifiesLongEdgesAndNeedsThreePoints) {
  std::vector<_FPOINT> two{{0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(LccRingArea(two, 36, 35), 0);
  std::vector<_FPOINT> ring{{139, 35, 0}, {139, 36, 0}, {140, 36, 0}, {140, 35, 0}, {139, 35, 0}};
  EXPECT_GT(std::fabs(LccRingArea(ring, 35.66, 35.33)), 1e10);
}
