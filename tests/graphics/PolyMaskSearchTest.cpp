// The interior-point searches of PolyMaskOp and the convex shortcut they share.
#include <gtest/gtest.h>

#include "PolyMaskTestSupport.h"
#include "geometry/core/PolygonMeasure.h"
#include "graphics/mask/ConvexCentroid.h"
#include "graphics/mask/PolyMaskOp.h"

using namespace polymask_test;

namespace {

std::vector<POINT> Mirrored(const std::vector<POINT>& pts) {
  std::vector<POINT> out;
  for (const POINT& p : pts) out.push_back(POINT{p.y, p.x});
  return out;
}

// An L, 100 wide and 50 tall: not convex, so every mode scans.
const std::vector<POINT> kWideL{{0, 0}, {100, 0}, {100, 10}, {20, 10}, {20, 50}, {0, 50}};

}  // namespace

TEST(ConvexCentroid, RefusesFlagsClipsLargeRingsAndStars) {
  const POINT tri[3] = {{0, 0}, {30, 0}, {0, 30}};
  const uint8_t zeros[3] = {0, 0, 0};
  const RECT clip{0, 0, 10, 10};
  _FPOINT label(1, 2, 3);
  EXPECT_EQ(ConvexCentroid(tri, zeros, 3, label, nullptr), 0);
  EXPECT_EQ(ConvexCentroid(tri, nullptr, 3, label, &clip), 0);
  EXPECT_EQ(label.x, 1);
  EXPECT_EQ(ConvexCentroid(tri, nullptr, 3, label, nullptr), 1);
  EXPECT_EQ(label.x, 10);
  EXPECT_EQ(label.z, 3);
  std::vector<POINT> circle;
  for (int i = 0; i < 32; ++i) circle.push_back({KwRound(100 * std::cos(i * 0.19)), KwRound(100 * std::sin(i * 0.19))});
  EXPECT_EQ(ConvexCentroid(circle.data(), nullptr, 32, label, nullptr), 0);
  // The pentagram turns one way at every corner, so the convexity test passes it, but its
  // middle is outside under the even-odd rule.
  const _FPOINT star[5] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  EXPECT_EQ(IsConvexPolygonPts(star, 5), 1);
  EXPECT_EQ(ConvexCentroid(star, nullptr, 5, label, nullptr), 0);
}

TEST(PolyMaskSearch, WidePolygonIsSearchedMirroredWithMirroredCells) {
  PolyMaskOp op;
  op.SetMode(9, 0);
  _FPOINT mirroredPoint;
  const auto mirrored = Mirrored(kWideL);
  ASSERT_EQ(op.FindInteriorPointRows(mirrored.data(), nullptr, 6, mirroredPoint, nullptr), 1);
  op.SetMode(1, 0);
  _FPOINT point(0, 0, 5);
  ASSERT_EQ(op.FindInteriorPointDevice(kWideL.data(), nullptr, 6, point, nullptr), 1);
  EXPECT_EQ(op.Mode(), 1);  // restored
  EXPECT_EQ(point.x, mirroredPoint.y);
  EXPECT_EQ(point.y, mirroredPoint.x);
  EXPECT_EQ(point.z, 5);
  TestPolygon p{{{{0, 0}, {100, 0}, {100, 10}, {20, 10}, {20, 50}, {0, 50}}}};
  EXPECT_TRUE(p.Inside(point.x, point.y));
  // As tall as wide: searched as given.
  const std::vector<POINT> squareL{{0, 0}, {100, 0}, {100, 10}, {20, 10}, {20, 100}, {0, 100}};
  _FPOINT direct, viaDevice;
  op.FindInteriorPointRows(squareL.data(), nullptr, 6, direct, nullptr);
  op.FindInteriorPointDevice(squareL.data(), nullptr, 6, viaDevice, nullptr);
  EXPECT_EQ(direct.x, viaDevice.x);
  EXPECT_EQ(direct.y, viaDevice.y);
}

TEST(PolyMaskSearch, ResolutionIsRaisedFourfoldUpTo65536) {
  // A thin triangle (zero flags keep the convex shortcut away): at 8192 it rounds to a
  // sliver without a span one unit wide, at 32768 it shows one.
  PolyMaskOp op;
  const uint8_t zeros[3] = {0, 0, 0};
  auto triangle = [](double e) { return std::vector<_FPOINT>{{0, 0}, {1, 1}, {1 - e, 1}}; };
  const auto seen = triangle(2.2 / 32768);
  _FPOINT point;
  ASSERT_EQ(op.FindInteriorPoint(seen.data(), zeros, 3, point, nullptr, 0), 1);
  TestPolygon p{{seen}};
  EXPECT_TRUE(p.Inside(point.x, point.y));
  // Four times thinner: 8192 and 32768 show nothing and the next step is past 65536.
  const auto hidden = triangle(2.2 / 131072);
  EXPECT_EQ(op.FindInteriorPoint(hidden.data(), zeros, 3, point, nullptr, 0), 0);
  // Asked for directly, the finer raster shows it.
  EXPECT_EQ(op.FindInteriorPoint(hidden.data(), zeros, 3, point, nullptr, 131072), 1);
  // No width or no height: nothing inside.
  const std::vector<_FPOINT> flat{{0, 1}, {5, 1}, {9, 1}};
  EXPECT_EQ(op.FindInteriorPoint(flat.data(), nullptr, 3, point, nullptr, 0), 0);
}

TEST(PolyMaskSearch, RowSearchThinsTallBandsAndTakesTheSecondOfTwoSpans) {
  PolyMaskOp op;
  const uint8_t zeros[4] = {0, 0, 0, 0};
  // One band 1000 rows tall: only rows on multiples of 99 are sampled.
  const POINT tall[4] = {{0, 0}, {50, 0}, {50, 1000}, {0, 1000}};
  _FPOINT point;
  ASSERT_EQ(op.FindInteriorPointRows(tall, zeros, 4, point, nullptr), 1);
  EXPECT_EQ(int(point.y) % 99, 0);
  EXPECT_EQ(point.y, 495);
  EXPECT_EQ(point.x, 25);
  // Two rows give two spans: a central search takes the second.
  const POINT low[4] = {{0, 0}, {10, 0}, {10, 2}, {0, 2}};
  ASSERT_EQ(op.FindInteriorPointRows(low, zeros, 4, point, nullptr), 1);
  EXPECT_EQ(point.y, 1);
  EXPECT_EQ(point.x, 5);
}

TEST(PolyMaskSearch, BandSearchKeepsSixteenRecordsAndFallsBackToTheWidest) {
  PolyMaskOp op;
  // A saw-toothed left side gives 40 bands; only the first 16 are recorded.
  std::vector<POINT> saw;
  for (int i = 0; i <= 40; ++i) saw.push_back({i % 2 ? 10 : 0, i * 5});
  saw.push_back({100, 200});
  saw.push_back({100, 0});
  std::vector<uint8_t> zeros(saw.size(), 0);
  _FPOINT point;
  ASSERT_EQ(op.FindInteriorPointBands(saw.data(), zeros.data(), int32_t(saw.size()), point, nullptr), 1);
  EXPECT_LT(point.y, 16 * 5);
  // A broad head on a stem 2 wide: the middle records are slivers, so the widest of all wins.
  std::vector<POINT> mallet{{0, 0}, {100, 0}, {100, 10}};
  for (int y = 10; y <= 70; y += 10) mallet.push_back({51, y});
  for (int y = 70; y >= 10; y -= 10) mallet.push_back({49, y});
  mallet.push_back({0, 10});
  std::vector<uint8_t> z2(mallet.size(), 0);
  ASSERT_EQ(op.FindInteriorPointBands(mallet.data(), z2.data(), int32_t(mallet.size()), point, nullptr), 1);
  EXPECT_EQ(point.x, 50);
  EXPECT_EQ(point.y, 5);
}

TEST(PolyMaskSearch, ClipExcludingThePolygonFindsNothing) {
  PolyMaskOp op;
  op.SetMode(5, 0);
  const POINT rect[4] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
  const RECT away{100, 100, 200, 200};
  _FPOINT point(7, 7, 7);
  EXPECT_EQ(op.FindInteriorPointRows(rect, nullptr, 4, point, &away), 0);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);
  EXPECT_EQ(op.FindInteriorPointBands(rect, nullptr, 4, point, &away), 0);
  EXPECT_EQ(point.x, 20);  // the middle of the first two entries
  EXPECT_EQ(point.y, 20);
  EXPECT_EQ(point.z, 7);
}

TEST(PolyMaskSearch, FarAwayExtentsCostNoRowByRowWork) {
  // Device polygons spanning most of the 32-bit plane: hidden and thinned rows are stepped
  // over in one move, so these return at once.
  PolyMaskOp op;
  const POINT huge[4] = {
      {-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
  const uint8_t zeros[4] = {0, 0, 0, 0};
  const RECT clip{0, 0, 100, 100};
  _FPOINT point;
  EXPECT_EQ(op.FindInteriorPointRows(huge, zeros, 4, point, nullptr), 1);
  EXPECT_EQ(op.FindInteriorPointRows(huge, zeros, 4, point, &clip), 1);
  EXPECT_GE(point.y, 0);
  EXPECT_LE(point.y, 100);
  EXPECT_EQ(op.FindInteriorPointBands(huge, zeros, 4, point, &clip), 1);
  EXPECT_LE(point.y, 100);
}
