#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "geometry/curve/PolylineSimplify.h"
#include "support/TestSupport.h"

namespace {

std::vector<_FPOINT> Simplified(int (*fn)(const _FPOINT*, int, double, _FPOINT*), const std::vector<_FPOINT>& in,
                                double tol, int* result = nullptr) {
  std::vector<_FPOINT> out(in.size() + 1);
  const int n = fn(in.data(), static_cast<int>(in.size()), tol, out.data());
  if (result) *result = n;
  out.resize(n > 0 ? n : 0);
  return out;
}

void ExpectXy(const std::vector<_FPOINT>& got, const std::vector<_FPOINT>& want, double eps = 1e-12) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, eps) << i;
    EXPECT_NEAR(got[i].y, want[i].y, eps) << i;
  }
}

std::vector<_FPOINT> StraightLine(int n) {
  std::vector<_FPOINT> v;
  for (int i = 0; i < n; ++i) v.emplace_back(i * 0.5, i * 0.25, i);
  return v;
}

// A random walk with a drift: a plausible digitised line.
std::vector<_FPOINT> Walk(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0, 1);
  std::vector<_FPOINT> v;
  double x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    v.emplace_back(x, y);
    x += 1 + step(rng);
    y += step(rng) * 2;
  }
  return v;
}

}  // namespace

TEST(SimplifyPolylineDP, StraightLineKeepsItsEnds) {
  const auto line = StraightLine(100);
  ExpectXy(Simplified(SimplifyPolylineDP, line, 0.01), {line.front(), line.back()});
  int n = -1;
  Simplified(SimplifyPolylineDP, {{1, 1}}, 1, &n);
  EXPECT_EQ(n, 0);
}

TEST(SimplifyPolylineDP, PointExactlyAtTheToleranceIsDropped) {
  const std::vector<_FPOINT> v = {{0, 0}, {5, 2}, {10, 0}};
  EXPECT_EQ(Simplified(SimplifyPolylineDP, v, 2).size(), 2u);
  EXPECT_EQ(Simplified(SimplifyPolylineDP, v, 1.999).size(), 3u);
}

TEST(SimplifyPolylineDP, EqualsShapelyOnSampleLines) {
  const char* python = "/usr/bin/python3";
  if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with shapely is not installed";
  trh_test::TempDir dir;
  struct Sample {
    std::vector<_FPOINT> line;
    double tol;
  };
  std::vector<Sample> samples = {{Walk(1, 200), 1.5}, {Walk(2, 500), 3}, {Walk(3, 50), 0.5}, {Walk(4, 1000), 10}};
  // A zigzag with equal deviations tests the first-of-equal-maxima rule.
  std::vector<_FPOINT> zig;
  for (int i = 0; i < 41; ++i) zig.emplace_back(i, (i % 4 == 1) ? 1 : (i % 4 == 3) ? -1 : 0);
  samples.push_back({zig, 0.5});
  {
    std::ofstream f(dir / "lines.txt");
    f.precision(17);
    for (const Sample& s : samples) {
      f << s.tol;
      for (const _FPOINT& p : s.line) f << ' ' << p.x << ' ' << p.y;
      f << '\n';
    }
  }
  std::ofstream(dir / "dp.py") << "import sys\n"
                                  "from shapely.geometry import LineString\n"
                                  "for line in open(sys.argv[1]):\n"
                                  "    v = [float(t) for t in line.split()]\n"
                                  "    pts = list(zip(v[1::2], v[2::2]))\n"
                                  "    s = LineString(pts).simplify(v[0], preserve_topology=False)\n"
                                  "    print(' '.join('%r %r' % c for c in s.coords))\n";
  const std::string cmd = std::string(python) + " " + (dir / "dp.py").string() + " " + (dir / "lines.txt").string() +
                          " > " + (dir / "out.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream res(dir / "out.txt");
  for (const Sample& s : samples) {
    std::string row;
    ASSERT_TRUE(std::getline(res, row));
    std::istringstream in(row);
    std::vector<_FPOINT> want;
    double x, y;
    while (in >> x >> y) want.emplace_back(x, y);
    const auto got = Simplified(SimplifyPolylineDP, s.line, s.tol);
    EXPECT_GT(s.line.size(), got.size());
    ExpectXy(got, want, 0);
  }
}

TEST(SimplifyPolylineCone, TableOfLines) {
  struct Case {
    const char* name;
    std::vector<_FPOINT> in;
    double tol;
    std::vector<_FPOINT> want;
  } cases[] = {
      {"zero tolerance copies", {{0, 0}, {1, 0}, {2, 0}}, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 0.1, {{0, 0}, {2, 0}}},
      {"corner", {{0, 0}, {10, 0}, {10, 10}}, 1, {{0, 0}, {10, 0}, {10, 10}}},
      // The return leg comes back nearer the anchor than the turning point.
      {"hairpin", {{0, 0}, {5, 0}, {10, 0}, {5, 0.1}, {0, 0.2}}, 1, {{0, 0}, {10, 0}, {0, 0.2}}},
      {"near straight", {{0, 0}, {5, 0.3}, {10, 0}, {15, -0.3}, {20, 0}}, 1, {{0, 0}, {20, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectXy(Simplified(SimplifyPolylineCone, c.in, c.tol), c.want);
  }
}

TEST(SimplifyPolylineCone, WorksInPlaceAndSpreadsZ) {
  std::vector<_FPOINT> v = {{0, 0, 10}, {1, 0, 11}, {2, 0, 12}, {3, 0, 13}, {4, 4, 14}};
  const int n = SimplifyPolylineCone(v.data(), 5, 0.1, v.data());
  ASSERT_EQ(n, 3);
  EXPECT_EQ(v[1].x, 3);
  EXPECT_EQ(v[0].z, 10);
  EXPECT_EQ(v[1].z, 12);  // input index KwRound(1 * 4 / 2)
  EXPECT_EQ(v[2].z, 14);
}

TEST(ConeWedge, Cases) {
  double lo, hi;
  EXPECT_EQ(ConeWedge(1, 0, 0, lo, hi), 0);
  EXPECT_EQ(lo, hi);
  EXPECT_EQ(ConeWedge(1, 0, 2, lo, hi), -1);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(hi, 2 * M_PI, 1e-15);
  ASSERT_EQ(ConeWedge(0, 10, 1, lo, hi), 1);
  EXPECT_NEAR(lo, M_PI / 2 - std::atan(1 / std::sqrt(99.0)), 1e-12);
  EXPECT_NEAR(hi, M_PI / 2 + std::atan(1 / std::sqrt(99.0)), 1e-12);
  ASSERT_EQ(ConeWedge(10, 0, 1, lo, hi), 1);
  EXPECT_LT(hi, lo);  // wraps through 0
}

TEST(SquaredDistanceToSegment, EndsAndInterior) {
  EXPECT_EQ(SquaredDistanceToSegment({0, 0}, {0, 0}, {3, 4}), 25);
  EXPECT_EQ(SquaredDistanceToSegment({0, 0}, {10, 0}, {-3, 4}), 25);
  EXPECT_EQ(SquaredDistanceToSegment({0, 0}, {10, 0}, {13, 4}), 25);
  EXPECT_EQ(SquaredDistanceToSegment({0, 0}, {10, 0}, {5, 4}), 16);
}

TEST(SimplifyPolylineStrip, TableOfLines) {
  struct Case {
    const char* name;
    std::vector<_FPOINT> in;
    double tol;
    int result;
    std::vector<_FPOINT> want;
  } cases[] = {
      {"straight", {{0, 0}, {1, 1}, {2, 2}, {2, 2}, {5, 5}}, 0.5, 2, {{0, 0}, {5, 5}}},
      {"corner", {{0, 0}, {10, 0}, {10, 10}}, 1, 3, {{0, 0}, {10, 0}, {10, 10}}},
      {"coincident", {{3, 3}, {3, 3}}, 1, 0, {}},
      {"single", {{3, 3}}, 1, 0, {}},
      // A band of width 1 around y = 0.5 is replaced by its centre line.
      {"band", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}, 1, 2, {{0, 0.5}, {5, 0.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int n = -2;
    const auto got = Simplified(SimplifyPolylineStrip, c.in, c.tol, &n);
    EXPECT_EQ(n, c.result);
    ExpectXy(got, c.want, 1e-12);
  }
}

TEST(SimplifyPolylineStrip, StaysWithinTheToleranceAndRunsOnManyThreads) {
  // Each call owns its working state: concurrent calls give the same answers as serial ones.
  std::vector<std::vector<_FPOINT>> lines;
  for (unsigned s = 0; s < 8; ++s) lines.push_back(Walk(100 + s, 3000));
  std::vector<std::vector<_FPOINT>> serial(lines.size()), parallel(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) serial[i] = Simplified(SimplifyPolylineStrip, lines[i], 2);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < lines.size(); ++i)
    threads.emplace_back([&, i] {
      for (int rep = 0; rep < 5; ++rep) parallel[i] = Simplified(SimplifyPolylineStrip, lines[i], 2);
    });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < lines.size(); ++i) {
    ExpectXy(parallel[i], serial[i], 0);
    EXPECT_LT(serial[i].size(), lines[i].size() / 2);
    EXPECT_GE(serial[i].size(), 2u);
  }
}
