#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/core/PolygonMeasure.h"
#include "geometry/index/DelaunayDriver.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "support/TestSupport.h"

namespace {

struct Record {
  int32_t facetId = -1;
  std::vector<int32_t> ids;
  std::vector<int32_t> neighbours;
};

struct TriangleFile {
  int32_t facets = 0, triangles = 0;
  std::vector<Record> records;
};

// Copies the points to the C heap, prepares and triangulates them.
int Triangulate(const std::vector<_FPOINT>& pts, TriangleFile& out, bool neighbours = false, int* merged = nullptr,
                std::string* messages = nullptr) {
  auto* heap = static_cast<_FPOINT*>(std::malloc(sizeof(_FPOINT) * std::max<size_t>(pts.size(), 1)));
  std::copy(pts.begin(), pts.end(), heap);
  if (!PrepareDelaunayInput(static_cast<int>(pts.size()), heap)) {
    std::free(heap);
    return -1;
  }
  CMemFile file;
  FILE* err = std::tmpfile();
  const int r = RunDelaunay(nullptr, err, static_cast<int>(pts.size()), heap, &file, neighbours, merged);
  if (messages) {
    std::rewind(err);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, err)) > 0) messages->append(buf, n);
  }
  std::fclose(err);
  KwBinaryReader rd{std::span<const uint8_t>(file.GetBuffer(), file.GetLength())};
  out = TriangleFile();
  out.facets = rd.I32();
  out.triangles = rd.I32();
  for (int f = 0; f < out.facets && rd.ok(); ++f) {
    Record rec;
    if (neighbours) rec.facetId = rd.I32();
    const int32_t n = rd.I32();
    for (int i = 0; i < n; ++i) rec.ids.push_back(rd.I32());
    if (neighbours) {
      const int32_t m = rd.I32();
      for (int i = 0; i < m; ++i) rec.neighbours.push_back(rd.I32());
    }
    out.records.push_back(rec);
  }
  EXPECT_EQ(rd.Remaining(), 0u);
  return r;
}

std::multiset<std::vector<int32_t>> Regions(const TriangleFile& f) {
  std::multiset<std::vector<int32_t>> s;
  for (Record r : f.records) {
    std::sort(r.ids.begin(), r.ids.end());
    s.insert(r.ids);
  }
  return s;
}

double TriangleArea(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

// Area of every record, fanned from its first vertex.
double CoveredArea(const TriangleFile& f, const std::vector<_FPOINT>& pts) {
  double area = 0;
  for (const Record& r : f.records)
    for (size_t i = 1; i + 1 < r.ids.size(); ++i) area += TriangleArea(pts[r.ids[0]], pts[r.ids[i]], pts[r.ids[i + 1]]);
  return area;
}

double HullArea(const std::vector<_FPOINT>& pts) {
  KwArray<_FPOINT> src, hull;
  for (const _FPOINT& p : pts) src.Add(p);
  ConvexHull(src, hull, 1);
  return std::fabs(PolygonSignedArea(hull));
}

}  // namespace

TEST(DelaunayDriver, TooFewOrCocircularPointsFail) {
  TriangleFile f;
  EXPECT_EQ(Triangulate({{0, 0}, {1, 0}}, f), -1);  // refused by the preparation
  EXPECT_EQ(Triangulate({{0, 0}, {1, 0}, {0, 1}}, f), 0);
  std::string msg;
  EXPECT_EQ(Triangulate({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, f, false, nullptr, &msg), 0);
  EXPECT_FALSE(msg.empty());
  EXPECT_EQ(PrepareDelaunayInput(5, nullptr), 0);
}

TEST(DelaunayDriver, SquareBesideAFifthPointIsOneFourVertexRecord) {
  TriangleFile f;
  ASSERT_EQ(Triangulate({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, -20}}, f), 1);
  EXPECT_EQ(f.facets, 2);
  EXPECT_EQ(f.triangles, 3);
  EXPECT_EQ(Regions(f), (std::multiset<std::vector<int32_t>>{{0, 1, 2, 3}, {0, 1, 4}}));
}

TEST(DelaunayDriver, LargeCocircularFacetsAreFannedNotDropped) {
  std::vector<_FPOINT> pts;
  for (int i = 0; i < 24; ++i) pts.emplace_back(100 * std::cos(i * M_PI / 12), 100 * std::sin(i * M_PI / 12));
  pts.emplace_back(0, -400);
  TriangleFile f;
  ASSERT_EQ(Triangulate(pts, f), 1);
  int total = 0;
  for (const Record& r : f.records) {
    EXPECT_GE(r.ids.size(), 3u);
    EXPECT_LE(r.ids.size(), 10u);
    total += static_cast<int>(r.ids.size()) - 2;
  }
  EXPECT_EQ(total, f.triangles);
  EXPECT_EQ(static_cast<int>(f.records.size()), f.facets);
  EXPECT_NEAR(CoveredArea(f, pts), HullArea(pts), 1e-6 * HullArea(pts));
}

TEST(DelaunayDriver, PointsCloserThanSinglePrecisionAreMergedAndReported) {
  std::vector<_FPOINT> pts = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 40}, {50, 40 + 1e-9}, {20, 70}};
  TriangleFile f;
  int merged = -1;
  std::string msg;
  ASSERT_EQ(Triangulate(pts, f, false, &merged, &msg), 1);
  EXPECT_EQ(merged, 1);
  EXPECT_NE(msg.find("1 input points merged"), std::string::npos) << msg;
  std::set<int32_t> used;
  for (const Record& r : f.records) used.insert(r.ids.begin(), r.ids.end());
  EXPECT_EQ(used.size(), 6u);
  EXPECT_TRUE(used.count(6));  // ids keep the caller's order
  EXPECT_NEAR(CoveredArea(f, pts), 10000, 1e-6);
}

TEST(DelaunayDriver, NeighbourRecordsNameUpperHullFacets) {
  std::vector<_FPOINT> pts = {{0, 0}, {10, 1}, {20, 0}, {5, 9}, {15, 11}, {9, 20}};
  TriangleFile f;
  ASSERT_EQ(Triangulate(pts, f, true), 1);
  std::set<int32_t> written;
  for (const Record& r : f.records) written.insert(r.facetId);
  bool namesUnwritten = false;
  for (const Record& r : f.records) {
    EXPECT_EQ(r.neighbours.size(), r.ids.size());
    for (int32_t nb : r.neighbours) namesUnwritten = namesUnwritten || !written.count(nb);
  }
  EXPECT_TRUE(namesUnwritten);
}

TEST(DelaunayDriver, RegionsMatchTheQdelaunayProgram) {
  if (std::system("command -v qdelaunay >/dev/null 2>&1") != 0) GTEST_SKIP() << "qdelaunay is not installed";
  trh_test::TempDir dir;
  std::vector<std::vector<_FPOINT>> fixtures;
  // Random points on a 1/64 lattice: exact in single precision after centring.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> u(0, 64 * 1000);
  std::vector<_FPOINT> random;
  for (int i = 0; i < 300; ++i) random.emplace_back(u(rng) / 64.0 + 5000, u(rng) / 64.0 - 2000);
  fixtures.push_back(random);
  // A grid: every cell is a co-circular four-vertex region.
  std::vector<_FPOINT> grid;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) grid.emplace_back(x * 10, y * 10);
  fixtures.push_back(grid);
  for (size_t k = 0; k < fixtures.size(); ++k) {
    const auto& pts = fixtures[k];
    const auto in = dir / ("points" + std::to_string(k) + ".txt");
    {
      std::ofstream f(in);
      f.precision(17);
      f << "2\n" << pts.size() << "\n";
      for (const _FPOINT& p : pts) f << p.x << ' ' << p.y << '\n';
    }
    const auto out = dir / ("regions" + std::to_string(k) + ".txt");
    // The program's built-in options are d Qbb Qc (it refuses them spelt out).
    const std::string cmd = "qdelaunay Fv < " + in.string() + " > " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream res(out);
    int count = 0;
    res >> count;
    TriangleFile want;
    for (int i = 0; i < count; ++i) {
      Record r;
      int n = 0;
      res >> n;
      r.ids.resize(n);
      for (int& id : r.ids) res >> id;
      want.records.push_back(r);
    }
    TriangleFile got;
    ASSERT_EQ(Triangulate(pts, got), 1);
    EXPECT_EQ(Regions(got), Regions(want)) << "fixture " << k;
  }
}
