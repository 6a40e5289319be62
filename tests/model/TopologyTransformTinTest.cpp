// The rubber-sheet transform: a piecewise-affine map over the Delaunay triangles of the
// control points, checked against GEOS's triangulation with barycentric interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

#include "GeosOracle.h"
#include "TopologyTestUtil.h"
#include "model/db/VltFieldType.h"

using topology_test::Arc;
using topology_test::CancelAt;
using topology_test::PointsOf;
using topology_test::TopologyFault;

namespace {

_BPOS Pair(_FPOINT p, _FPOINT r) {
  _BPOS b;
  b.status = 1;
  b.pos = p;
  b.ref = r;
  return b;
}

CoordInfoData Plane() {
  CoordInfoData d;
  d.Type = CoordInfoData::kTypePlane;
  return d;
}

KwArray<_BPOS> SquareShift(double dx, double dy) {
  KwArray<_BPOS> pairs;
  for (const _FPOINT& q : {_FPOINT(0, 0), _FPOINT(100, 0), _FPOINT(100, 100), _FPOINT(0, 100)})
    pairs.Add(Pair(q, _FPOINT(q.x + dx, q.y + dy)));
  return pairs;
}

// Every coordinate of the layer, in item order, for before-and-after comparisons.
std::vector<double> Coordinates(VltLayer& layer) {
  std::vector<double> out;
  auto put = [&out](const _FPOINT& p) { out.insert(out.end(), {p.x, p.y, p.z}); };
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id)
    for (const _FPOINT& p : PointsOf(layer, id)) put(p);
  for (int32_t id = 1; id <= layer.Nodes().Count; ++id) put(layer.Nodes().Items[id].Pos);
  for (int32_t id = 1; id <= layer.Pnts().Count; ++id) put(layer.Pnts().Items[id].Pos);
  return out;
}

}  // namespace

class TransformTinTest : public topology_test::TopologyTest {
 protected:
  // A new layer is on paper; these work in plane rectangular coordinates.
  static void OnPlane(VltLayer& layer) {
    const CoordInfoData plane = Plane();
    layer.SetCoordParam(&plane);
  }
};

TEST_F(TransformTinTest, AShiftMovesEverythingAlikeAndKeepsZAndNodes) {
  VltLayer layer;
  OnPlane(layer);
  Arc(layer, {{10, 10, 5}, {40, 70, 6}, {90, 20, 7}});
  Arc(layer, {{90, 20, 7}, {95, 95, 8}});
  const _FPOINT at{30, 60, 9};
  layer.AddPnt(1, &at, 0);
  const CoordInfoData target = Plane();
  int used = -1;
  ASSERT_EQ(layer.TransformTin(SquareShift(1000, 2000), &target, nullptr, &used, 0), 1);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(layer.Data().Type, CoordInfoData::kTypePlane);
  const std::vector<_FPOINT> want = {{1010, 2010, 5}, {1040, 2070, 6}, {1090, 2020, 7}};
  const auto got = PointsOf(layer, 1);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
    EXPECT_EQ(got[i].z, want[i].z);
  }
  EXPECT_NEAR(layer.Pnts().Items[1].Pos.x, 1030, 1e-9);
  EXPECT_EQ(layer.Pnts().Items[1].Pos.z, 9);
  // Arc ends stay equal to their nodes in three dimensions.
  EXPECT_EQ(TopologyFault(layer), "");
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
    const VltArc& a = layer.Arcs().Items[id];
    const _FPOINT& s = layer.Nodes().Items[a.N1].Pos;
    EXPECT_TRUE(s.x == a.Points[0].x && s.y == a.Points[0].y && s.z == a.Points[0].z);
  }
}

TEST_F(TransformTinTest, AgreesWithGeosDelaunayInterpolationOnRandomLayers) {
  // The first four control points span a rectangle and follow one affine map, so the four
  // corners around the layer land where that map puts them; the others are perturbed.
  auto affine = [](const _FPOINT& p) { return _FPOINT(0.9 * p.x - 0.2 * p.y + 5000, 0.3 * p.x + 1.1 * p.y - 700); };
  for (const unsigned seed : {3u, 11u, 29u}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(0, 1000), noise(-8, 8);
    KwArray<_BPOS> pairs;
    for (const _FPOINT& q : {_FPOINT(-50, -50), _FPOINT(-50, 1050), _FPOINT(1050, 1050), _FPOINT(1050, -50)})
      pairs.Add(Pair(q, affine(q)));
    for (int i = 0; i < 40; ++i) {
      const _FPOINT q(coord(rng), coord(rng));
      const _FPOINT a = affine(q);
      pairs.Add(Pair(q, _FPOINT(a.x + noise(rng), a.y + noise(rng))));
    }
    VltLayer layer;
    OnPlane(layer);
    std::vector<_FPOINT> source;
    for (int k = 0; k < 50; ++k) {
      std::vector<_FPOINT> line;
      for (int i = 0; i < 20; ++i) line.push_back(_FPOINT(coord(rng), coord(rng), i));
      Arc(layer, line);
      source.insert(source.end(), line.begin(), line.end());
    }
    // The same point set the transform triangulates: the control points and the corners
    // of their extent grown by 5 % about its centre (1100 wide, centred on 500).
    std::map<std::pair<double, double>, _FPOINT> to;
    std::vector<_FPOINT> from;
    for (intptr_t i = 0; i < pairs.GetSize(); ++i) {
      from.push_back(pairs[i].pos);
      to[{pairs[i].pos.x, pairs[i].pos.y}] = pairs[i].ref;
    }
    for (const double cx : {500 - 577.5, 500 + 577.5})
      for (const double cy : {500 - 577.5, 500 + 577.5}) {
        from.push_back(_FPOINT(cx, cy));
        to[{cx, cy}] = affine(_FPOINT(cx, cy));
      }
    bool available = false;
    const auto triangles = geos_oracle::DelaunayTriangles(from, &available);
    if (!available) GTEST_SKIP() << "built without GEOS";
    auto oracle = [&](const _FPOINT& p, _FPOINT& out) {
      for (const auto& t : triangles) {
        const double d = (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
        const double l0 = ((t[1].y - t[2].y) * (p.x - t[2].x) + (t[2].x - t[1].x) * (p.y - t[2].y)) / d;
        const double l1 = ((t[2].y - t[0].y) * (p.x - t[2].x) + (t[0].x - t[2].x) * (p.y - t[2].y)) / d;
        const double l2 = 1 - l0 - l1;
        if (l0 < -1e-12 || l1 < -1e-12 || l2 < -1e-12) continue;
        const _FPOINT a = to[{t[0].x, t[0].y}], b = to[{t[1].x, t[1].y}], c = to[{t[2].x, t[2].y}];
        out = _FPOINT(l0 * a.x + l1 * b.x + l2 * c.x, l0 * a.y + l1 * b.y + l2 * c.y);
        return true;
      }
      return false;
    };
    const CoordInfoData target = Plane();
    ASSERT_EQ(layer.TransformTin(pairs, &target, nullptr, nullptr, 0), 1);
    double worst = 0;
    for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
      const auto got = PointsOf(layer, id);
      ASSERT_EQ(got.size(), 20u);
      for (size_t i = 0; i < got.size(); ++i) {
        _FPOINT want;
        ASSERT_TRUE(oracle(source[size_t(id - 1) * 20 + i], want));
        worst = std::max({worst, std::fabs(got[i].x - want.x), std::fabs(got[i].y - want.y)});
        EXPECT_EQ(got[i].z, double(i));
      }
    }
    EXPECT_LT(worst, 1e-9 * 1000) << "seed " << seed;
    // Each control point lands on its target.
    VltLayer marks;
    OnPlane(marks);
    for (intptr_t i = 4; i < pairs.GetSize(); ++i) marks.AddPnt(1, &pairs[i].pos, 0);
    Arc(marks, {{0, 0}, {1000, 1000}});
    ASSERT_EQ(marks.TransformTin(pairs, &target, nullptr, nullptr, 0), 1);
    for (intptr_t i = 4; i < pairs.GetSize(); ++i) {
      EXPECT_NEAR(marks.Pnts().Items[i - 3].Pos.x, pairs[i].ref.x, 1e-6);
      EXPECT_NEAR(marks.Pnts().Items[i - 3].Pos.y, pairs[i].ref.y, 1e-6);
    }
  }
}

TEST_F(TransformTinTest, ARepeatedControlPointIsUsedOnce) {
  VltLayer layer;
  OnPlane(layer);
  const _FPOINT centre{50, 50};
  layer.AddPnt(1, &centre, 0);
  Arc(layer, {{10, 10}, {90, 90}});
  KwArray<_BPOS> pairs = SquareShift(0, 0);
  pairs.Add(Pair(centre, _FPOINT(60, 50)));
  pairs.Add(Pair(centre, _FPOINT(0, 0)));
  const CoordInfoData target = Plane();
  ASSERT_EQ(layer.TransformTin(pairs, &target, nullptr, nullptr, 0), 1);
  EXPECT_NEAR(layer.Pnts().Items[1].Pos.x, 60, 1e-9);
  EXPECT_NEAR(layer.Pnts().Items[1].Pos.y, 50, 1e-9);
}

TEST_F(TransformTinTest, AngleFieldsTurnWithTheSheetInsideTheControlPoints) {
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  KwArray<_BPOS> pairs;
  for (const _FPOINT& q : {_FPOINT(0, 0), _FPOINT(100, 0), _FPOINT(100, 100), _FPOINT(0, 100), _FPOINT(50, 40)})
    pairs.Add(Pair(q, _FPOINT(c * q.x - s * q.y, s * q.x + c * q.y)));
  for (const int flags : {0, 1}) {
    VltLayer layer;
    OnPlane(layer);
    VltDb& db = *layer.GetDb(kVltKindPnt);
    db.AddFieldNamed(kVltTypeRotation, u"Angle", 0, 8);
    const _FPOINT at{30, 70};
    const int32_t p = layer.AddPnt(1, &at, 0);
    db.SetDouble(0, p, 30);
    const CoordInfoData target = Plane();
    ASSERT_EQ(layer.TransformTin(pairs, &target, nullptr, nullptr, flags), 1);
    EXPECT_NEAR(db.GetDouble(0, p), flags ? 60 : 30, 1e-9);
    EXPECT_NEAR(layer.Pnts().Items[p].Pos.x, c * 30 - s * 70, 1e-9);
  }
}

TEST_F(TransformTinTest, FallBackRefusalAndCancelLeaveTheRightLayer) {
  const CoordInfoData target = Plane();
  CoordInfoData degrees;
  degrees.Type = CoordInfoData::kTypeDegrees;
  // Three pairs: the global fit does the work.
  {
    VltLayer layer;
    OnPlane(layer);
    Arc(layer, {{0, 0}, {10, 10}});
    KwArray<_BPOS> pairs = SquareShift(5, 7);
    pairs.RemoveAt(3);
    int used = -1;
    ASSERT_EQ(layer.TransformTin(pairs, &target, nullptr, &used, 0), 1);
    EXPECT_EQ(used, 0);
    EXPECT_NEAR(PointsOf(layer, 1)[1].x, 15, 1e-9);
    EXPECT_NEAR(PointsOf(layer, 1)[1].y, 17, 1e-9);
  }
  // Everything on one line: no triangle, so nothing is deleted and nothing moves.
  {
    VltLayer layer;
    OnPlane(layer);
    Arc(layer, {{0, 0}, {10, 0}, {20, 0}});
    KwArray<_BPOS> pairs;
    for (double t : {0.0, 5.0, 15.0, 20.0}) pairs.Add(Pair({t, 0}, {t + 1, t}));
    const auto coordinates = Coordinates(layer);
    EXPECT_EQ(layer.TransformTin(pairs, &degrees, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Coordinates(layer), coordinates);
    EXPECT_EQ(layer.Arcs().Items[1].State, kVltLive);
    EXPECT_EQ(layer.Data().Type, CoordInfoData::kTypePlane);
  }
  // A cancel at any report leaves every coordinate and the descriptor as they were.
  for (int n = 1; n <= 3; ++n) {
    VltLayer layer;
    OnPlane(layer);
    for (int k = 0; k < 300; ++k) Arc(layer, {{double(k % 90), 1}, {double(k % 90) + 5, 80}});
    const auto coordinates = Coordinates(layer);
    CancelAt progress(n);
    EXPECT_EQ(layer.TransformTin(SquareShift(3, 4), &degrees, &progress, nullptr, 0), 0) << n;
    EXPECT_TRUE(progress.Fired());
    EXPECT_EQ(Coordinates(layer), coordinates);
    EXPECT_EQ(layer.Data().Type, CoordInfoData::kTypePlane);
    EXPECT_EQ(TopologyFault(layer), "");
  }
}
