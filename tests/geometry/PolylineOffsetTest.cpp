#include <gtest/gtest.h>

#include <vector>

#include "geometry/fit/PolylineOffset.h"

namespace {

std::vector<std::pair<double, double>> Xy(const KwArray<_FPOINT>& a) {
  std::vector<std::pair<double, double>> v;
  for (intptr_t i = 0; i < a.GetSize(); ++i) v.emplace_back(a[i].x, a[i].y);
  return v;
}

using Xys = std::vector<std::pair<double, double>>;

}  // namespace

TEST(PolylineOffset, TableOfLines) {
  struct Case {
    const char* name;
    std::vector<_FPOINT> line;
    double dx, dy;
    int flags;
    Xys want;
  } cases[] = {
      {"open right", {{0, 0}, {10, 0}}, 1, 1, 0, {{0, -1}, {10, -1}}},
      {"open square ends", {{0, 0}, {10, 0}}, 1, 1, kOffsetSquareEnds, {{-1, -1}, {11, -1}}},
      {"open left", {{0, 0}, {10, 0}}, -1, -1, 0, {{0, 1}, {10, 1}}},
      {"corner right", {{0, 0}, {10, 0}, {10, 10}}, 1, 1, 0, {{0, -1}, {11, -1}, {11, 10}}},
      {"corner left", {{0, 0}, {10, 0}, {10, 10}}, -1, -1, 0, {{0, 1}, {9, 1}, {9, 10}}},
      {"closed ring",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
       1,
       1,
       0,
       {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}},
      {"short first segment", {{0, 0}, {0.9, 0}, {10, 0}}, 1, 1, 0, {{0, -1}, {10, -1}}},
  };
  for (Case& c : cases) {
    KwArray<_FPOINT> line;
    for (const _FPOINT& p : c.line) line.Add(p);
    KwArray<_FPOINT> out;
    EXPECT_EQ(PolylineOffset(line, c.dx, c.dy, out, c.flags), static_cast<int>(c.want.size())) << c.name;
    const Xys got = Xy(out);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.want[i].first, 1e-12) << c.name << " point " << i;
      EXPECT_NEAR(got[i].second, c.want[i].second, 1e-12) << c.name << " point " << i;
    }
  }
}

TEST(PolylineOffset, ZeroDistanceWritesNothing) {
  KwArray<_FPOINT> line({{0, 0}, {10, 0}});
  KwArray<_FPOINT> out({{5, 5}});
  EXPECT_EQ(PolylineOffset(line, 0, 1, out, 0), 0);
  EXPECT_EQ(PolylineOffset(line, 1, 0, out, 0), 0);
  EXPECT_EQ(out.GetSize(), 1);
  KwArray<_FPOINT> one({{1, 1}});
  EXPECT_EQ(PolylineOffset(one, 1, 1, out, 0), 0);
}

TEST(PolylineOffset, TightBendLoopIsCutOut) {
  // A narrow U turn offset inward makes the two legs' offsets cross.
  KwArray<_FPOINT> line({{0, 0}, {10, 0}, {10, 1}, {0, 1}});
  KwArray<_FPOINT> loops, cut;
  KwArray<_FPOINT> copy = line;
  const int kept = PolylineOffset(copy, -0.8, -0.8, loops, kOffsetNoLoopRemoval | kOffsetShortFifth);
  copy = line;
  const int cleaned = PolylineOffset(copy, -0.8, -0.8, cut, kOffsetShortFifth);
  EXPECT_GT(kept, 0);
  EXPECT_GT(cleaned, 0);
  EXPECT_LE(cleaned, kept);
  // No two non-adjacent segments of the cleaned line cross.
  for (int i = 0; i + 1 < cleaned; ++i)
    for (int j = i + 2; j + 1 < cleaned; ++j) {
      _FPOINT x;
      double s, u;
      if (IntersectLines(cut[i], cut[i + 1], cut[j], cut[j + 1], x, s, u)) {
        EXPECT_FALSE(s > 1e-10 && s < 1 - 1e-10 && u > 1e-10 && u < 1 - 1e-10) << i << " " << j;
      }
    }
}

TEST(PolylineOffset, ZIsSpreadFromTheInput) {
  KwArray<_FPOINT> line({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}});
  KwArray<_FPOINT> out;
  ASSERT_EQ(PolylineOffset(line, 1, 1, out, 0), 3);
  EXPECT_EQ(out[0].z, 1);
  EXPECT_EQ(out[1].z, 2);
  EXPECT_EQ(out[2].z, 3);
}

TEST(IntersectLines, CrossingAndSharedEnd) {
  _FPOINT x;
  double s = 0, u = 0;
  ASSERT_EQ(IntersectLines(_FPOINT(0, 0), _FPOINT(2, 0), _FPOINT(1, -1), _FPOINT(1, 1), x, s, u), 1);
  EXPECT_EQ(x.x, 1);
  EXPECT_EQ(x.y, 0);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(u, 0.5);
  EXPECT_EQ(IntersectLines(_FPOINT(0, 0), _FPOINT(1, 0), _FPOINT(1, 0), _FPOINT(2, 1), x, s, u), 0);
  EXPECT_EQ(IntersectLines(_FPOINT(0, 0), _FPOINT(1, 0), _FPOINT(0, 1), _FPOINT(1, 1), x, s, u), 0);
}

TEST(OffsetPolylineWrappers, StepwiseOffsetsOfThreePointTypes) {
  const _FPOINT f[] = {{0, 0}, {100, 0}, {100, 100}};
  KwArray<_FPOINT> fo;
  ASSERT_EQ(OffsetPolylineXY(f, 3, 4, 4, fo, 0, 0), 3);
  EXPECT_NEAR(fo[0].y, -4, 1e-9);
  EXPECT_NEAR(fo[1].x, 104, 1e-9);
  EXPECT_NEAR(fo[1].y, -4, 1e-9);
  const _LPOINT l[] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
  KwArray<_LPOINT> lo;
  ASSERT_EQ(OffsetPolylineL(l, 3, -4, -4, lo, 0), 3);
  EXPECT_EQ(lo[1].x, 96);
  EXPECT_EQ(lo[1].y, 4);
  const POINT pt[] = {{0, 0}, {100, 0}};
  KwArray<POINT> po;
  ASSERT_EQ(OffsetPolylinePt(pt, 2, 2.5, 2.5, po, 0), 2);
  EXPECT_EQ(po[0].y, -3);  // -2.5 rounds away from zero
  // Failure leaves the output alone.
  KwArray<POINT> keep;
  keep.Add(POINT{7, 7});
  const POINT same[] = {{3, 3}, {3, 3}};
  EXPECT_EQ(OffsetPolylinePt(same, 2, 1, 1, keep, 0), 0);
  EXPECT_EQ(OffsetPolylinePt(pt, 1, 1, 1, keep, 0), 0);
  EXPECT_EQ(keep.GetSize(), 1);
}
