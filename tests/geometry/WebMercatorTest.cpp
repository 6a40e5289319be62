#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ProjectionOracle.h"
#include "geometry/projection/WebMercator.h"

namespace {

TEST(WebMercator, LatitudeClampAndScale) {
  WebMercator w;
  EXPECT_DOUBLE_EQ(WebMercator::MercatorY(90), 3.1415926535897882);
  _FPOINT a, b, c;
  w.Forward({0, 90}, a);
  w.Forward({0, 89}, b);
  w.Forward({0, WebMercator::kLatLimit}, c);
  EXPECT_EQ(a.y, w.yScale * 3.1415926535897882);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.y, c.y);

  w.SetScale(1, 1);
  _FPOINT p;
  w.Forward({180, 0, 7}, p);
  EXPECT_DOUBLE_EQ(p.x, 1);
  EXPECT_NEAR(p.y, 0, 1e-16);
  EXPECT_EQ(p.z, 7);
  w.Forward({200, 0}, p);  // longitudes are not wrapped
  EXPECT_DOUBLE_EQ(p.x, 200.0 / 180.0);

  w.Inverse({1, 1}, p);
  EXPECT_DOUBLE_EQ(p.x, 180);
  EXPECT_DOUBLE_EQ(p.y, WebMercator::kLatLimit);
  w.Inverse({0, 0}, p);
  EXPECT_EQ(p.x, 0);
  EXPECT_NEAR(p.y, 0, 1e-14);
}

// The projected plane at scale (1, 1) is the EPSG:3857 plane divided by pi x radius.
TEST(WebMercator, AgreesWithProj) {
  ProjOracle proj("+proj=merc +a=6378137 +b=6378137 +nadgrids=@null");
  ASSERT_TRUE(proj.ok());
  const double unit = std::numbers::pi * 6378137;
  WebMercator w;
  for (double lon = -180; lon <= 180; lon += 22.5)
    for (double lat = -85; lat <= 85; lat += 8.5) {
      double x = 0, y = 0;
      proj.Forward(lon, lat, x, y);
      _FPOINT p;
      w.Forward({lon, lat}, p);
      EXPECT_NEAR(p.x, x / unit, 1e-12) << lon << "," << lat;
      EXPECT_NEAR(p.y, y / unit, 1e-12) << lon << "," << lat;
      double lon2 = 0, lat2 = 0;
      proj.Inverse(x, y, lon2, lat2);
      _FPOINT q;
      w.Inverse({x / unit, y / unit}, q);
      EXPECT_NEAR(q.x, lon2, 1e-12);
      EXPECT_NEAR(q.y, lat2, 1e-12);
    }
}

TEST(WebMercator, DeviceMatricesAndSizes) {
  WebMercator w;
  const _ROTRECT world{135, 35, 10, 10, 0};
  const _FRECT device{0, 0, 400, 300};
  ASSERT_EQ(w.SetView(world, device, 0, 1), 1);
  _FPOINT d;
  w.ForwardDevice({130, 30}, d);  // the minimum corner falls on the bottom left
  EXPECT_NEAR(d.x, 0, 1e-9);
  EXPECT_NEAR(d.y, 300, 1e-9);
  w.ForwardDevice({140, 40}, d);
  EXPECT_NEAR(d.x, 400, 1e-9);
  EXPECT_NEAR(d.y, 0, 1e-9);
  _FPOINT back;
  w.InverseDevice({123.4, 56.7, 3}, back);
  w.ForwardDevice(back, d);
  EXPECT_NEAR(d.x, 123.4, 1e-8);
  EXPECT_NEAR(d.y, 56.7, 1e-8);
  EXPECT_EQ(back.z, 3);

  // A quarter turn puts the east edge's centre at the top of the device.
  ASSERT_EQ(w.SetView(world, device, std::numbers::pi / 2, 1), 1);
  w.ForwardDevice({140, w.YToLat((w.LatToY(30) + w.LatToY(40)) / 2)}, d);
  EXPECT_NEAR(d.x, 200, 1e-6);
  EXPECT_NEAR(d.y, 150 - 200, 1e-6);

  double width = 0, height = 0;
  w.GetSizeAt(180, 10, &width, &height, nullptr);
  EXPECT_DOUBLE_EQ(width, 1);
  EXPECT_DOUBLE_EQ(height, w.LatToY(5) - w.LatToY(-5));
  const _FPOINT at(0, 60);
  w.GetSizeAt(0, 10, nullptr, &height, &at);
  EXPECT_DOUBLE_EQ(height, w.LatToY(65) - w.LatToY(55));
}

TEST(WebMercator, FitExtent) {
  WebMercator w;
  const _FRECT device{0, 0, 500, 500};
  // Square in the projected plane about the equator.
  const double lat = w.YToLat(0.1);
  const _FRECT request{-18, -lat, 18, lat};
  _FRECT out;
  EXPECT_NEAR(w.FitExtent(request, device, out, 0, 1), 1, 1e-10);
  EXPECT_NEAR(out.minx, request.minx, 1e-9);
  EXPECT_NEAR(out.maxy, request.maxy, 1e-9);

  // A wide device fitted by its height: out spans more longitude, same latitudes.
  const _FRECT wide{0, 0, 1000, 500};
  w.FitExtent(request, wide, out, 2, 1);
  EXPECT_NEAR(out.maxx - out.minx, 72, 1e-9);
  EXPECT_NEAR(out.maxy, lat, 1e-9);
  // Mode 0 converges on equal scales.
  EXPECT_NEAR(w.FitExtent({130, 30, 140, 45}, wide, out, 0, 1), 1, 1e-9);
  EXPECT_NEAR(w.FitExtentAt({130, 30, 140, 45}, wide, out, 0, {135, 40}), 1, 1e-3);
  EXPECT_NEAR((out.minx + out.maxx) / 2, 135, 1e-9);
}

}  // namespace
