#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/core/PolygonClip.h"
#include "geometry/core/PolygonMeasure.h"
#include "support/TestSupport.h"

namespace {

std::vector<_FPOINT> Pts(const KwArray<_FPOINT>& a) { return a.Vector(); }

void ExpectRing(const std::vector<_FPOINT>& got, const std::vector<_FPOINT>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
    EXPECT_DOUBLE_EQ(got[i].z, want[i].z) << i;
  }
}

}  // namespace

TEST(ClipPolygonToRect, StagesCutAtEverySide) {
  const std::vector<_FPOINT> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  KwArray<_FPOINT> out;
  ASSERT_EQ(ClipPolygonToRect(square.data(), 5, _FRECT{1, 1, 3, 3}, out), 5);
  ExpectRing(Pts(out), {{1, 3}, {1, 1}, {3, 1}, {3, 3}, {1, 3}});

  const std::vector<_FPOINT> high{{2, 2, 5}, {6, 2, 5}, {6, 6, 5}, {2, 6, 5}, {2, 2, 5}};
  ASSERT_EQ(ClipPolygonToRect(high.data(), 5, _FRECT{0, 0, 4, 4}, out), 5);
  ExpectRing(Pts(out), {{2, 2, 5}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}, {2, 2, 5}});

  const std::vector<_FPOINT> inside{{1, 1, 7}, {2, 1, 7}, {1, 2, 7}, {1, 1, 7}};
  ASSERT_EQ(ClipPolygonToRect(inside.data(), 4, _FRECT{0, 0, 4, 4}, out), 4);
  ExpectRing(Pts(out), inside);

  const std::vector<_FPOINT> away{{10, 10}, {11, 10}, {11, 11}, {10, 10}};
  EXPECT_EQ(ClipPolygonToRect(away.data(), 4, _FRECT{0, 0, 4, 4}, out), 0);
  EXPECT_EQ(out.GetSize(), 0);
  const std::vector<_FPOINT> same{{1, 1}, {1, 1}, {1, 1}};
  EXPECT_EQ(ClipPolygonToRect(same.data(), 3, _FRECT{0, 0, 4, 4}, out), 0);
  EXPECT_EQ(ClipPolygonToRect(nullptr, 0, _FRECT{0, 0, 4, 4}, out), 0);
}

TEST(ClipPolygonToRect, IntegerFormRoundsCrossingsAwayFromZero) {
  // Edges from (0,0) to (4,5) and (4,-5) cross x = 2 at y = 2.5 and y = -2.5.
  const std::vector<_LPOINT> tri{{0, 0}, {4, 5}, {4, -5}, {0, 0}};
  KwArray<_LPOINT> out;
  ASSERT_GT(ClipLPolygonToRect(tri.data(), 4, _FRECT{-10, -10, 2, 10}, out), 0);
  bool up = false, down = false;
  for (const _LPOINT& p : out) {
    if (p.x == 2 && p.y == 3) up = true;
    if (p.x == 2 && p.y == -3) down = true;
  }
  EXPECT_TRUE(up);
  EXPECT_TRUE(down);
}

TEST(ClipPolygonSetToRect, ArchFallsApartIntoTwoRings) {
  const std::vector<_FPOINT> arch{{2, 5},  {4, 5}, {4, 12}, {6, 12}, {6, 5},
                                  {8, 5},  {8, 15}, {2, 15}, {2, 5}};
  std::vector<ClipRing> rings;
  ASSERT_EQ(ClipPolygonSetToRect(arch.data(), int32_t(arch.size()), _FRECT{0, 0, 10, 10}, rings), 2);
  ExpectRing(rings[0], {{8, 10}, {6, 10}, {6, 5}, {8, 5}, {8, 10}});
  ExpectRing(rings[1], {{4, 10}, {2, 10}, {2, 5}, {4, 5}, {4, 10}});
}

TEST(ClipPolygonSetToRect, WholeInsideOutsideCoveringAndHalf) {
  const _FRECT r{0, 0, 10, 10};
  std::vector<ClipRing> rings;
  const std::vector<_FPOINT> inside{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}};
  ASSERT_EQ(ClipRingVectorToRect(inside, r, rings), 1);
  ExpectRing(rings[0], inside);

  const std::vector<_FPOINT> cover{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}, {-5, -5}};
  EXPECT_EQ(ClipRingVectorToRect(cover, r, rings), 0);
  ASSERT_EQ(rings.size(), 1u);  // the rectangle's outline
  EXPECT_DOUBLE_EQ(std::fabs(PolygonSignedAreaVec(rings[0])), 100);

  EXPECT_EQ(ClipRingVectorToRect({{20, 20}, {30, 20}, {30, 30}, {20, 20}}, r, rings), 0);
  EXPECT_TRUE(rings.empty());

  const std::vector<_FPOINT> half{{5, -5}, {15, -5}, {15, 15}, {5, 15}, {5, -5}};
  ASSERT_EQ(ClipRingVectorToRect(half, r, rings), 1);
  ExpectRing(rings[0], {{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}});
}

TEST(ClipPolygonSetToRect, BorderHelpers) {
  const _FRECT r{0, 0, 10, 10};
  EXPECT_EQ(SegmentOnRectEdge({0, 1}, {1e-14, 5}, r, kClipBorderTolerance), 1);
  EXPECT_EQ(SegmentOnRectEdge({0, 10}, {5, 10}, r, kClipBorderTolerance), 2);  // left tested first
  EXPECT_EQ(SegmentOnRectEdge({0, 10}, {0, 0}, r, kClipBorderTolerance), 1);
  EXPECT_EQ(SegmentOnRectEdge({1, 1}, {2, 2}, r, kClipBorderTolerance), 0);
  EXPECT_EQ(RectCornerIndex({0, 10}, r, 1), 2);
  EXPECT_EQ(RectCornerIndex({1e-14, 10}, r, 1), 0);
  std::vector<ClipBoundaryRun> border;
  AddBoundaryPair(border, 1, {0, 2}, {0, 8});
  EXPECT_EQ(border[0].p0.y, 8);
  ClipRing piece{{5, 5}, {3, 0}};
  ClipBoundaryRun run;
  run.p0 = {3, 0};
  run.p1 = {10, 0};
  run.p2 = {10, 5};
  run.corner = 1;
  EXPECT_EQ(AttachBoundaryRun(piece, run), 2);
  EXPECT_EQ(piece.size(), 4u);
  EXPECT_EQ(piece.back().y, 5);
}

namespace {

// Simple star-shaped polygons round a centre, some poking out of the rectangle.
std::vector<std::vector<_FPOINT>> RandomPolygons() {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> radius(1, 9), centre(-2, 12);
  std::vector<std::vector<_FPOINT>> polys;
  for (int k = 0; k < 12; ++k) {
    const double cx = centre(rng), cy = centre(rng);
    const int n = 5 + k % 9;
    std::vector<_FPOINT> ring;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * 3.141592653589793 * i / n;
      const double rr = radius(rng);
      ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    ring.push_back(ring.front());
    polys.push_back(ring);
  }
  return polys;
}

// shapely comes as a Debian package for the system interpreter.
const char* kPython = "/usr/bin/python3";
bool HaveShapely() {
  return std::system((std::string(kPython) + " -c 'import shapely' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

// Areas and ring counts of clipped random polygons against shapely's intersection.
TEST(ClipPolygonSetToRect, AgreesWithShapely) {
  if (!HaveShapely()) GTEST_SKIP() << "python3 with shapely is not installed";
  trh_test::TempDir dir;
  const auto polys = RandomPolygons();
  {
    std::ofstream in(dir / "polys.txt");
    in.precision(17);
    for (const auto& ring : polys) {
      for (const _FPOINT& p : ring) in << p.x << ' ' << p.y << ' ';
      in << '\n';
    }
  }
  const std::string script =
      "import sys\n"
      "from shapely.geometry import Polygon, box\n"
      "r = box(0, 0, 10, 10)\n"
      "for line in open(sys.argv[1]):\n"
      "    v = [float(t) for t in line.split()]\n"
      "    p = Polygon(list(zip(v[0::2], v[1::2])))\n"
      "    c = p.intersection(r)\n"
      "    n = 0 if c.is_empty else len(getattr(c, 'geoms', [c]))\n"
      "    print('%.12f %.12f %d' % (p.area, c.area, n))\n";
  trh_test::WriteFileBytes(dir / "check.py", script);
  const std::string cmd = std::string(kPython) + " " + (dir / "check.py").string() + " " + (dir / "polys.txt").string() + " > " +
                          (dir / "out.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream answers(dir / "out.txt");
  for (const auto& ring : polys) {
    double area = 0, clippedArea = 0;
    int count = 0;
    ASSERT_TRUE(answers >> area >> clippedArea >> count);
    EXPECT_NEAR(std::fabs(PolygonSignedAreaVec(ring)), area, 1e-9);
    std::vector<ClipRing> rings;
    const int got = ClipRingVectorToRect(ring, _FRECT{0, 0, 10, 10}, rings);
    double sum = 0;
    for (const ClipRing& r : rings) sum += std::fabs(PolygonSignedAreaVec(r));
    EXPECT_NEAR(sum, clippedArea, 1e-9);
    // A clip that covers the rectangle reports 0 with the outline as its one ring.
    EXPECT_EQ(got == 0 && !rings.empty() ? 1 : got, count);
  }
}
