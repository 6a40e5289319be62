#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/core/KwLabelPoint.h"
#include "geometry/core/PointInPolygon.h"

namespace {
const std::vector<_FPOINT> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<_FPOINT> kHole = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
}  // namespace

TEST(KwLabelPoint, SquareWithAHoleSettlesInTheFirstCornerRegion) {
  KwLabelPoint lp;
  _FPOINT p;
  double clearance = 0;
  ASSERT_TRUE(lp.Find({kSquare, kHole}, p, &clearance));
  EXPECT_NEAR(p.x, 1.758, 2e-3);
  EXPECT_NEAR(p.y, 1.758, 2e-3);
  EXPECT_NEAR(clearance, 1.757, 2e-3);
}

TEST(KwLabelPoint, TheCentroidIsTheAnswerWhenNothingBeatsIt) {
  KwLabelPoint lp;
  _FPOINT p;
  double clearance = 0;
  EXPECT_EQ(lp.Search({kSquare}, p, &clearance), 1);
  ASSERT_TRUE(lp.Find({kSquare}, p, &clearance));
  EXPECT_DOUBLE_EQ(p.x, 5);
  EXPECT_DOUBLE_EQ(p.y, 5);
  EXPECT_DOUBLE_EQ(clearance, 5);
  // The centroid is scaled like the rings before it is compared.
  lp.SetScale(2, 3);
  ASSERT_TRUE(lp.Find({kSquare}, p, &clearance));
  EXPECT_NEAR(p.x, 5, 1e-9);
  EXPECT_NEAR(p.y, 5, 1e-9);
  EXPECT_NEAR(clearance, 10 / 2.0, 1e-9);
}

TEST(KwLabelPoint, NoAreaOrNoRingsGiveFalse) {
  KwLabelPoint lp;
  _FPOINT p(7, 7);
  EXPECT_FALSE(lp.Find({}, p));
  EXPECT_FALSE(lp.Find({{{0, 0}, {5, 5}, {10, 10}}}, p));
  EXPECT_EQ(p.x, 7);
}

TEST(KwLabelPoint, StartingCellSizeFollowsTheAspect) {
  struct {
    double w, h, half;
  } cases[] = {{1000, 5, 5}, {1000, 20, 5}, {5, 1000, 5}};
  for (const auto& c : cases) {
    KwLabelPoint lp;
    _FPOINT p;
    std::vector<KwLabelCell> cells;
    lp.Search({{{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}}}, p, nullptr, &cells);
    ASSERT_FALSE(cells.empty());
    EXPECT_DOUBLE_EQ(cells.front().half, c.half) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(cells.front().centre.x, c.half);
  }
}

TEST(KwLabelPoint, ConcavePolygonLabelLiesInside) {
  // An L shape of arms 2 wide: the best point sits in the corner square, equally far from
  // both outer edges and the inner corner: d = sqrt(2) (2 - d).
  const std::vector<_FPOINT> ell = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
  KwLabelPoint lp;
  _FPOINT p;
  double clearance = 0;
  ASSERT_TRUE(lp.Find({ell}, p, &clearance));
  const double d = 2 * std::sqrt(2.0) / (1 + std::sqrt(2.0));
  EXPECT_NEAR(clearance, d, 5e-3);
  EXPECT_NEAR(p.x, d, 5e-3);
  EXPECT_NEAR(p.y, d, 5e-3);
}

TEST(SegmentNearestToRectCenterScaled, WeightOneMatchesThePlainProjection) {
  double out[3];
  _FPOINT q;
  SegmentNearestToRectCenterScaled(out, {0, 0, 10}, {10, 0, 20}, _FRECT{4, 2, 6, 4}, 1, &q);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(q.z, 15);
  SegmentNearestToRectCenterScaled(out, {0, 0}, {10, 10}, _FRECT{4, 0, 6, 0}, 0, &q);
  EXPECT_EQ(q.x, 5);  // with k = 0 only x counts
}

// Awkward shapes whose label points, clearances and visited cells are held bit for bit:
// the search's answers feed stored label positions, so a faster distance routine must
// not move any of them.
TEST(KwLabelPoint, AwkwardShapesKeepTheirLabelPointsExactly) {
  std::vector<_FPOINT> circle;
  for (int i = 0; i < 360; ++i) {
    const double a = i * M_PI / 180;
    circle.push_back({135.5 + 0.01 * std::cos(a), 35.2 + 0.01 * std::sin(a)});
  }
  struct {
    const char* name;
    KwLabelRings rings;
    double sx, sy, divisor;
    double x, y, clearance;
    size_t cells;
    double cellSum;
  } cases[] = {
      {"concave U",
       {{{0, 0}, {9, 0}, {9, 7}, {6, 7}, {6, 2}, {3, 2}, {3, 7}, {0, 7}}},
       1,
       1,
       1000,
       0x1.88p+0,
       0x1.88p+0,
       0x1.88p+0,
       747,
       0x1.72da485fb74fbp+12},
      {"two holes",
       {{{0, 0}, {20, 0}, {20, 12}, {0, 12}, {0, 0}},
        {{2, 2}, {9, 2}, {9, 10}, {2, 10}},
        {{11, 3}, {18, 3}, {18, 4}, {11, 4}}},
       1,
       1,
       1000,
       0x1.b78p+3,
       0x1.008p+3,
       0x1.fe00000000004p+1,
       381,
       0x1.f7829a7bc21dcp+12},
      {"thin sliver",
       {{{0, 0}, {100, 0.3}, {100, 0.35}, {0, 0.05}}},
       1,
       1,
       1000,
       0x1.9p+5,
       0x1.6666666666665p-3,
       0x1.999920ce0b4fbp-6,
       34121,
       0x1.a76ad116c1405p+19},
      {"scaled circle",
       {circle},
       91000,
       111000,
       1000,
       0x1.0f000025afd15p+7,
       0x1.199999c0bf176p+5,
       0x1.47a27d88b4e04p-7,
       119,
       0x1.5e08498ff4b5bp+29},
      {"scaled circle, coarse",
       {circle},
       91000,
       111000,
       50,
       0x1.0f000025afd15p+7,
       0x1.199999c0bf176p+5,
       0x1.47a27d88b4e04p-7,
       23,
       0x1.0e978f614684p+27},
      {"near-vertical edge",
       {{{1e5, 0}, {1e5 + 1e-11, 50}, {1e5 - 30, 40}, {1e5 - 25, 2}}},
       1,
       1,
       1000,
       0x1.869fe2p+16,
       0x1.8420000000cfp+4,
       0x1.82bd49d287fecp+4,
       153,
       0x1.d3a87e901e2e8p+22},
  };
  for (const auto& c : cases) {
    KwLabelPoint lp;
    lp.SetScale(c.sx, c.sy);
    lp.SetPrecision(c.divisor);
    _FPOINT p;
    double clearance = 0;
    std::vector<KwLabelCell> cells;
    ASSERT_TRUE(lp.Find(c.rings, p, &clearance, &cells)) << c.name;
    EXPECT_EQ(p.x, c.x) << c.name;
    EXPECT_EQ(p.y, c.y) << c.name;
    EXPECT_EQ(clearance, c.clearance) << c.name;
    double sum = 0;
    for (const KwLabelCell& cell : cells) sum += cell.distance + 3 * cell.potential + cell.centre.x * 0.5;
    EXPECT_EQ(cells.size(), c.cells) << c.name;
    EXPECT_EQ(sum, c.cellSum) << c.name;
    // A second search with the same finder gives the same answer.
    _FPOINT again;
    ASSERT_TRUE(lp.Find(c.rings, again));
    EXPECT_EQ(again.x, p.x) << c.name;
    EXPECT_EQ(again.y, p.y) << c.name;
  }
}

namespace {

// The distance of a cell by the plain scan: every edge of every ring, every doubling of
// the reach, the inside test on a fresh copy of the ring.
double PlainCellDistance(const KwLabelRings& rings, const _FPOINT& centre, double half, double* potential) {
  double reach = half;
  for (int pass = 0; pass < 12; ++pass, reach *= 2) {
    const _FRECT square{centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach};
    double best = std::numeric_limits<double>::infinity();
    size_t bestRing = 0;
    for (size_t r = 0; r < rings.size(); ++r) {
      const size_t n = rings[r].size();
      for (size_t i = 0; i < n && n > 1; ++i) {
        double off[3];
        SegmentNearestToRectCenterScaled(off, rings[r][i], rings[r][(i + 1) % n], square, 1);
        if (off[0] > reach || off[1] > reach) continue;
        const double d = std::hypot(off[0], off[1]);
        if (d < best) {
          best = d;
          bestRing = r;
        }
      }
    }
    if (best == std::numeric_limits<double>::infinity()) continue;
    const int side = PointInPolygonVec(centre, rings[bestRing]);
    const double distance = (bestRing == 0 ? side : -side) * best;
    *potential = distance + half * std::sqrt(2.0);
    return distance;
  }
  return -1;
}

}  // namespace

// Cells skip the edges whose boxes lie beyond their reach; on rings with edges only a few
// units in the last place wide, far from the origin, with holes and with the cell on an
// edge, every distance still equals the plain scan's to the bit.
TEST(KwLabelCell, PreparedEdgesGiveThePlainScansDistances) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int shape = 0; shape < 60; ++shape) {
    const double cx = shape % 3 == 0 ? 1.2e7 + unit(rng) : 100 * unit(rng);
    const double cy = shape % 3 == 0 ? 4e6 + unit(rng) : 100 * unit(rng);
    const double radius = shape % 2 ? 1e-3 + unit(rng) : 5 + 50 * unit(rng);
    const int n = 3 + int(unit(rng) * (shape % 5 == 0 ? 200 : 10));
    KwLabelRings rings(1);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, r = radius * (0.3 + 0.7 * unit(rng));
      rings[0].push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    if (shape % 4 == 1) rings[0][1].x = std::nextafter(rings[0][2].x, 1e300);  // an edge one ulp wide
    if (shape % 4 == 2) rings[0][2].y = rings[0][1].y;                         // a horizontal edge
    if (shape % 6 == 0) rings[0].push_back(rings[0].front());                  // a closed ring
    if (shape % 5 == 1)
      rings.push_back({{cx - radius / 9, cy - radius / 9}, {cx + radius / 9, cy}, {cx, cy + radius / 9}});
    KwLabelEdges edges;
    edges.Build(rings);
    for (int k = 0; k < 200; ++k) {
      KwLabelCell cell;
      cell.rings = &rings;
      cell.edges = &edges;
      cell.half = radius * std::ldexp(1.0, -int(unit(rng) * 14));
      const size_t v = size_t(unit(rng) * n) % size_t(n);
      // Centres near a vertex, on an edge or anywhere around the shape.
      cell.centre =
          k % 3 == 0 ? _FPOINT(rings[0][v].x + cell.half * (unit(rng) - 0.5), rings[0][v].y)
          : k % 3 == 1
              ? _FPOINT((rings[0][v].x + rings[0][(v + 1) % n].x) / 2, (rings[0][v].y + rings[0][(v + 1) % n].y) / 2)
              : _FPOINT(cx + 2.5 * radius * (unit(rng) - 0.5), cy + 2.5 * radius * (unit(rng) - 0.5));
      double potential = 0;
      const double plain = PlainCellDistance(rings, cell.centre, cell.half, &potential);
      ASSERT_EQ(cell.ComputeDistance(), plain) << shape << "/" << k;
      if (plain != -1) {
        EXPECT_EQ(cell.distance, plain) << shape << "/" << k;
        EXPECT_EQ(cell.potential, potential) << shape << "/" << k;
      }
      // Without prepared edges the cell prepares its own and agrees.
      KwLabelCell alone = cell;
      alone.edges = nullptr;
      EXPECT_EQ(alone.ComputeDistance(), cell.ComputeDistance()) << shape << "/" << k;
    }
  }
}
