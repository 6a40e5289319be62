#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/core/GeoValue.h"
#include "geometry/core/SafeMath.h"

TEST(GeoValue, RectangleFromPointsKeepsCornersAsGiven) {
  const _FRECT r = FRectFromPoints({5, 1, 9}, {2, 4, 9});
  EXPECT_EQ(r.minx, 5);
  EXPECT_EQ(r.maxx, 2);
  EXPECT_EQ(FRectWidth(r), -3);
  EXPECT_EQ(FRectHeight(r), 3);
  EXPECT_EQ(FRectCenterX(r), 3.5);
  EXPECT_EQ(FRectCenterY(r), 2.5);
}

TEST(GeoValue, RotatedRectangleFromRectangle) {
  const _ROTRECT rr = RotRectFromRect(_FRECT{0, 0, 10, 4});
  EXPECT_EQ(rr.cx, 5);
  EXPECT_EQ(rr.cy, 2);
  EXPECT_EQ(rr.width, 10);
  EXPECT_EQ(rr.height, 4);
  EXPECT_EQ(rr.angle, 0);
}

TEST(GeoValue, WideningByPointAndRectangle) {
  _FRECT r{0, 0, 5, 5};
  FPointExtendRect({-1, 7, 100}, r);
  EXPECT_EQ(r.minx, -1);
  EXPECT_EQ(r.miny, 0);
  EXPECT_EQ(r.maxx, 5);
  EXPECT_EQ(r.maxy, 7);
  _FRECT empty;  // all zero: widening always takes in the origin
  FRectUnionInto(_FRECT{2, 3, 4, 5}, empty);
  EXPECT_EQ(empty.minx, 0);
  EXPECT_EQ(empty.miny, 0);
  EXPECT_EQ(empty.maxx, 4);
  EXPECT_EQ(empty.maxy, 5);
}

TEST(GeoValue, PointConversionsRoundHalvesAwayFromZero) {
  _LPOINT l;
  FPointToLPoint(l, {2.5, -2.5, 0.49});
  EXPECT_EQ(l.x, 3);
  EXPECT_EQ(l.y, -3);
  EXPECT_EQ(l.z, 0);
  _FPOINT f;
  LPointToFPoint(f, _LPOINT(-7, 8, 2147483647));
  EXPECT_EQ(f.x, -7);
  EXPECT_EQ(f.z, 2147483647.0);
  EXPECT_EQ(KwLPointDiffers({1, 2, 3}, {1, 2, 9}), 0);
  EXPECT_EQ(KwLPointDiffers({1, 2, 3}, {1, 3, 3}), 1);
}

TEST(GeoValue, SequenceCopiesReplaceTheDestination) {
  KwArray<_FPOINT> arr;
  std::vector<_FPOINT> vec{{9, 9, 9}};
  FPointArrayToVector(arr, vec);
  EXPECT_TRUE(vec.empty());
  arr.Add({1, 2, 3});
  arr.Add({4, 5, 6});
  FPointArrayToVector(arr, vec);
  ASSERT_EQ(vec.size(), 2u);
  EXPECT_EQ(vec[1].z, 6);
  KwArray<_FPOINT> back;
  back.Add({0, 0, 0});
  FPointVectorToArray({}, back);
  EXPECT_EQ(back.GetSize(), 0);
  FPointVectorToArray(vec, back);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[0].y, 2);
}

namespace {
std::string g_lastFunction;
void CaptureSink(const char* function, double) { g_lastFunction = function; }
}  // namespace

TEST(SafeMath, FailingCallsGiveZeroAndAreReported) {
  const MathErrorSink previous = SetMathErrorSink(&CaptureSink);
  const long long before = MathErrorCount();
  struct Case {
    double value;
    const char* function;
  };
  const Case cases[] = {
      {SafeAcos(1.0000001), "acos"},
      {SafeAsin(-2), "asin"},
      {SafeLog(0), "log"},
      {SafeLog(-1), "log"},
      {SafeSqrt(-1e-300), "sqrt"},
      {SafeExp(1000), "exp"},
      {SafePow(0, -1), "pow"},
      {SafeAtanh(1), "atanh"},
      {SafeAcos(std::numeric_limits<double>::quiet_NaN()), "acos"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, 0.0) << c.function;
  EXPECT_EQ(MathErrorCount() - before, static_cast<long long>(std::size(cases)));
  g_lastFunction.clear();
  EXPECT_DOUBLE_EQ(SafeAcos(-1), 3.141592653589793);
  EXPECT_EQ(SafeSqrt(4), 2);
  EXPECT_TRUE(g_lastFunction.empty());  // good calls are not reported
  SetMathErrorSink(previous);
}
