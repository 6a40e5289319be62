#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "geometry/index/PooledQuadTree.h"

namespace {

// A TIN over a k x k grid of unit cells, two triangles per cell, arrays numbered from 1.
struct GridTin {
  explicit GridTin(int k) : side(k) {
    points.emplace_back();  // entry 0 is never read
    for (int y = 0; y <= k; ++y)
      for (int x = 0; x <= k; ++x) points.emplace_back(x, y);
    triangles.emplace_back();
    for (int y = 0; y < k; ++y)
      for (int x = 0; x < k; ++x) {
        const int a = Id(x, y), b = Id(x + 1, y), c = Id(x + 1, y + 1), d = Id(x, y + 1);
        triangles.push_back(Tri(a, b, c));  // lower right half
        triangles.push_back(Tri(a, c, d));  // upper left half
      }
  }
  int Id(int x, int y) const { return y * (side + 1) + x + 1; }
  static TinTriangle Tri(int a, int b, int c) {
    TinTriangle t;
    t.status = 1;
    t.vertex[0] = a, t.vertex[1] = b, t.vertex[2] = c;
    return t;
  }
  int PointCount() const { return static_cast<int>(points.size()) - 1; }
  int TriangleCount() const { return static_cast<int>(triangles.size()) - 1; }
  int side;
  std::vector<_FPOINT> points;
  std::vector<TinTriangle> triangles;
};

}  // namespace

TEST(TinPointInTriangle, Cases) {
  const _FPOINT a(0, 0), b(10, 0), c(0, 10);
  struct {
    _FPOINT p;
    int want;
  } cases[] = {
      {{2, 2}, 1},    {{6, 6}, 0},
      {{-1, 1}, 0},   {{0, 0}, 1},
      {{5, 0}, 1},    {{0, 4 + 5e-7}, 1},           // axis-parallel edges, vertex
      {{5, 5}, 1},    {{5.0000001, 4.9999999}, 1},  // slanted edge
      {{5, 5.01}, 0}, {{11, 0}, 0},
  };
  for (const auto& k : cases) EXPECT_EQ(TinPointInTriangle(k.p, a, b, c), k.want) << k.p.x << "," << k.p.y;
  // Tiny triangles are scaled before the cross products.
  EXPECT_EQ(TinPointInTriangle({2e-7, 2e-7}, {0, 0}, {1e-6 * 9, 0}, {0, 1e-6 * 9}), 1);
}

TEST(KwRecordPool, FirstBlockAndNeverTheLastRecord) {
  FPOINTQuadTree t;
  ASSERT_EQ(t.Init(_FRECT{0, 0, 10, 10}, 990, 50), 1);  // 1000 item records, 50 node records
  EXPECT_EQ(t.ItemPool().Total(), 100000);
  EXPECT_EQ(t.NodePool().Total(), 100000);
  EXPECT_EQ(t.ItemPool().BlockCount(), 1u);
  EXPECT_EQ(t.Init(_FRECT{0, 0, 10, 10}, 990, 50), 0);  // the root is set only once

  KwRecordPool<QuadTreeItem> pool;
  ASSERT_EQ(pool.Reserve(250000), 1);
  EXPECT_EQ(pool.Total(), 250000);
  for (int i = 0; i < 249999; ++i) ASSERT_NE(pool.New(), nullptr);
  EXPECT_EQ(pool.Total(), 250000);
  // The last record is never handed out: the pool grows by half its first block instead.
  QuadTreeItem* r = pool.New();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->index, 0);
  EXPECT_EQ(pool.Total(), 250000 + 125000);
}

TEST(FPOINTQuadTree, MergesCoincidentPointsAndSplitsAtFiftyOne) {
  FPOINTQuadTree t;
  ASSERT_EQ(t.Init(_FRECT{0, 0, 100, 100}, 60, 50), 1);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(t.AddPoint(_FPOINT(i * 2, i)), i);
  EXPECT_EQ(t.GetRoot()->children[0], nullptr);
  EXPECT_EQ(t.AddPoint(_FPOINT(99, 99)), 50);
  EXPECT_NE(t.GetRoot()->children[0], nullptr);
  // Within 1e-10: the stored index, no new point.
  EXPECT_EQ(t.AddPoint(_FPOINT(20 + 5e-11, 10 - 5e-11, 7)), 10);
  EXPECT_EQ(t.GetPointCount(), 51);
  EXPECT_EQ(t.FindPoint(_FPOINT(20, 10.001)), -1);
  for (int i = 51; i < 60; ++i) ASSERT_EQ(t.AddPoint(_FPOINT(i, 1)), i);
  EXPECT_EQ(t.AddPoint(_FPOINT(3, 77)), -1);  // full
  _FPOINT* pts = t.TakePoints(1);
  EXPECT_EQ(t.GetPointCount(), 0);
  EXPECT_EQ(pts[10].x, 20);
  EXPECT_EQ(t.AddPoint(_FPOINT(1, 1)), -1);
  std::free(pts);
}

TEST(FPOINTQuadTree, PointsOnOneVerticalLineNeverSplit) {
  FPOINTQuadTree t;
  ASSERT_EQ(t.Init(_FRECT{5, 0, 5, 100}, 200, 50), 1);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(t.AddPoint(_FPOINT(5, i * 0.5)), i);
  EXPECT_EQ(t.GetRoot()->children[0], nullptr);
  EXPECT_EQ(t.GetRoot()->itemCount, 120);
  EXPECT_EQ(t.FindPoint(_FPOINT(5, 33)), 66);
}

TEST(TRIANGLEQuadTree, FindsTheTriangleUnderAPoint) {
  GridTin tin(20);
  TRIANGLEQuadTree t;
  ASSERT_EQ(t.Build(tin.PointCount(), tin.points.data(), tin.TriangleCount(), tin.triangles.data(), nullptr, 50), 1);
  EXPECT_NE(t.GetRoot()->children[0], nullptr);
  for (double x = 0.25; x < 20; x += 1.5)
    for (double y = 0.1; y < 20; y += 1.3) {
      const int32_t n = t.FindTriangle(_FPOINT(x, y), nullptr);
      ASSERT_GT(n, 0) << x << "," << y;
      const TinTriangle& tri = tin.triangles[n];
      EXPECT_EQ(TinPointInTriangle(_FPOINT(x, y), tin.points[tri.vertex[0]], tin.points[tri.vertex[1]],
                                   tin.points[tri.vertex[2]]),
                1);
    }
  EXPECT_EQ(t.FindTriangle(_FPOINT(-50, 3), nullptr), -2);
  // A start node that does not cover the point.
  QuadTreeNode* corner = t.GetRoot()->children[2];
  EXPECT_EQ(t.FindTriangle(_FPOINT(19, 19), corner), -3);
  // On the diagonal shared by two triangles: one of them, the same every time.
  const int32_t onEdge = t.FindTriangle(_FPOINT(5.5, 5.5), nullptr);
  EXPECT_GT(onEdge, 0);
  EXPECT_EQ(t.FindTriangle(_FPOINT(5.5, 5.5), nullptr), onEdge);
}

TEST(TRIANGLEQuadTree, FindsTrianglesByVertexAndEdge) {
  GridTin tin(6);
  std::vector<_FRECT> boxes(tin.triangles.size());
  TRIANGLEQuadTree t;
  ASSERT_EQ(t.Build(tin.PointCount(), tin.points.data(), tin.TriangleCount(), tin.triangles.data(), nullptr, 50), 1);
  for (int n = 1; n <= tin.TriangleCount(); ++n) t.TriangleBounds(tin.triangles[n], boxes[n]);
  TRIANGLEQuadTree withBoxes;
  ASSERT_EQ(
      withBoxes.Build(tin.PointCount(), tin.points.data(), tin.TriangleCount(), tin.triangles.data(), boxes.data(), 50),
      1);
  for (TRIANGLEQuadTree* tree : {&t, &withBoxes}) {
    const _FPOINT a(2, 2), b(3, 3), hull0(0, 0), hull1(1, 0);
    QuadTreeNode res{};
    EXPECT_EQ(tree->FindTriangleEx(nullptr, &a, &b, &res), 2);  // interior diagonal
    EXPECT_EQ(res.itemCount, 2);
    std::set<int32_t> found;
    for (QuadTreeItem* it = res.first; it; it = TRIANGLEQuadTree::NextResult(it)) found.insert(it->index);
    EXPECT_EQ(found.size(), 2u);
    QuadTreeNode hull{};
    EXPECT_EQ(tree->FindTriangleEx(nullptr, &hull0, &hull1, &hull), 1);
    QuadTreeNode star{};
    EXPECT_EQ(tree->FindTriangleEx(nullptr, &a, nullptr, &star), 6);  // triangles around an inner vertex
    EXPECT_EQ(tree->FindTriangleEx(nullptr, nullptr, nullptr, &star), 0);
  }
}

TEST(TRIANGLEQuadTree, TrianglesWithBadVertexNumbersAreNeverUsed) {
  GridTin tin(4);
  tin.triangles[3].vertex[1] = 0;       // deleted, zeroed
  tin.triangles[5].vertex[2] = 100000;  // damaged
  tin.triangles[7].vertex[0] = -4;
  TRIANGLEQuadTree t;
  ASSERT_EQ(t.Build(tin.PointCount(), tin.points.data(), tin.TriangleCount(), tin.triangles.data(), nullptr, 50), 1);
  _FPOINT c;
  double r;
  EXPECT_EQ(t.GetTriangleCircle(5, c, r), 0);
  EXPECT_EQ(t.GetTriangleCircle(0, c, r), 0);
  EXPECT_EQ(t.GetTriangleCircle(tin.TriangleCount() + 1, c, r), 0);
  ASSERT_EQ(t.GetTriangleCircle(1, c, r), 1);
  EXPECT_EQ(c.x, 0.5);
  EXPECT_NEAR(r, std::sqrt(0.5), 1e-15);
  for (double x = 0.2; x < 4; x += 0.5)
    for (double y = 0.3; y < 4; y += 0.5) {
      const int32_t n = t.FindTriangle(_FPOINT(x, y), nullptr);
      EXPECT_TRUE(n != 3 && n != 5 && n != 7);
    }
  EXPECT_EQ(t.Build(0, tin.points.data(), 3, tin.triangles.data(), nullptr, 50), 0);
  TRIANGLEQuadTree empty;
  EXPECT_EQ(empty.Build(tin.PointCount(), tin.points.data(), 0, tin.triangles.data(), nullptr, 50), 0);
  EXPECT_EQ(empty.Build(tin.PointCount(), nullptr, 3, tin.triangles.data(), nullptr, 50), 0);
}
