// Control points of a layer and the transforms that move the whole layer onto its target.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "TopologyTestUtil.h"
#include "model/db/VltFieldType.h"

using namespace topology_test;

namespace {

class TransformTest : public TopologyTest {
 protected:
  static CoordInfoData Plane() {
    CoordInfoData d;
    d.Type = CoordInfoData::kTypePlane;
    return d;
  }
  static int32_t Control(VltLayer& layer, _FPOINT p, _FPOINT r, double w) {
    const int32_t id = layer.AddNrmPnt(&p, &r);
    layer.NrmPnts().Items[id].W = w;
    return id;
  }
  static std::vector<double> PosList(const KwArray<_BPOS>& list) {
    std::vector<double> out;
    for (intptr_t i = 0; i < list.GetSize(); ++i) out.push_back(list[i].pos.x * 1000 + list[i].pos.y);
    return out;
  }
};

_BPOS Pair(_FPOINT p, _FPOINT r, double w = 1) {
  _BPOS b;
  b.status = 1;
  b.pos = p;
  b.ref = r;
  b.weight = w;
  return b;
}

// Least squares by Householder QR of the design matrix (rows x cols), independent of the
// normal equations the fits solve; returns the coefficients.
std::vector<double> LeastSquares(std::vector<std::vector<double>> A, std::vector<double> b) {
  const size_t m = A.size(), n = A[0].size();
  for (size_t k = 0; k < n; ++k) {
    double norm = 0;
    for (size_t i = k; i < m; ++i) norm += A[i][k] * A[i][k];
    norm = std::sqrt(norm);
    const double alpha = A[k][k] > 0 ? -norm : norm;
    std::vector<double> v(m, 0);
    for (size_t i = k; i < m; ++i) v[i] = A[i][k];
    v[k] -= alpha;
    double vv = 0;
    for (size_t i = k; i < m; ++i) vv += v[i] * v[i];
    if (vv == 0) continue;
    for (size_t j = k; j < n; ++j) {
      double s = 0;
      for (size_t i = k; i < m; ++i) s += v[i] * A[i][j];
      for (size_t i = k; i < m; ++i) A[i][j] -= 2 * s / vv * v[i];
    }
    double s = 0;
    for (size_t i = k; i < m; ++i) s += v[i] * b[i];
    for (size_t i = k; i < m; ++i) b[i] -= 2 * s / vv * v[i];
  }
  std::vector<double> x(n, 0);
  for (size_t k = n; k-- > 0;) {
    double s = b[k];
    for (size_t j = k + 1; j < n; ++j) s -= A[k][j] * x[j];
    x[k] = s / A[k][k];
  }
  return x;
}

}  // namespace

TEST_F(TransformTest, CollectControlPointsOrdersCornersFirst) {
  {
    VltLayer layer;
    Control(layer, {50, 50}, {}, 1);
    Control(layer, {10, 90}, {}, -2);
    Control(layer, {0, 0}, {}, -1.2);
    Control(layer, {90, 5}, {}, -3.9);
    Control(layer, {60, 60}, {}, -7);
    Control(layer, {95, 95}, {}, -3);
    Control(layer, {70, 20}, {}, 0);
    KwArray<_BPOS> out;
    ASSERT_EQ(layer.CollectControlPoints(out), 1);
    EXPECT_EQ(PosList(out), (std::vector<double>{0, 10090, 95095, 90005, 50050, 70020}));
  }
  {
    VltLayer layer;
    Control(layer, {100, 100}, {}, 1);
    Control(layer, {1, 2}, {}, 1);
    Control(layer, {0, 99}, {}, 1);
    KwArray<_BPOS> out;
    ASSERT_EQ(layer.CollectControlPoints(out), 1);
    EXPECT_EQ(PosList(out), (std::vector<double>{1002, 99, 100100}));
  }
  {
    VltLayer layer;
    Control(layer, {5, 5}, {}, 1);
    KwArray<_BPOS> out;
    EXPECT_EQ(layer.CollectControlPoints(out), 0);
  }
}

TEST_F(TransformTest, FitsAgreeWithIndependentLeastSquaresOnEveryVertex) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(0, 1000), noise(-0.5, 0.5);
  std::vector<_FPOINT> source;
  for (int i = 0; i < 10000; ++i) source.push_back(_FPOINT(coord(rng), coord(rng), i));
  KwArray<_BPOS> pairs;
  for (int i = 0; i < 9; ++i) {
    const double x = coord(rng), y = coord(rng);
    pairs.Add(Pair({x, y}, {0.8 * x - 0.6 * y + 5000 + noise(rng), 0.6 * x + 0.8 * y - 300 + noise(rng) + 1e-4 * x * y}));
  }
  const size_t m = size_t(pairs.GetSize());
  // Oracles: affine six coefficients, similarity four, bilinear eight.
  std::vector<std::vector<double>> A6, A4, A8;
  std::vector<double> bx, by, b4;
  for (size_t i = 0; i < m; ++i) {
    const _BPOS& p = pairs[intptr_t(i)];
    A6.push_back({p.pos.x, p.pos.y, 1});
    A8.push_back({p.pos.x * p.pos.y, p.pos.x, p.pos.y, 1});
    bx.push_back(p.ref.x);
    by.push_back(p.ref.y);
    A4.push_back({p.pos.x, p.pos.y, 1, 0});
    A4.push_back({p.pos.y, -p.pos.x, 0, 1});
    b4.push_back(p.ref.x);
    b4.push_back(p.ref.y);
  }
  const auto ax = LeastSquares(A6, bx), ay = LeastSquares(A6, by);
  const auto h = LeastSquares(A4, b4);
  const auto qx = LeastSquares(A8, bx), qy = LeastSquares(A8, by);
  const struct {
    const char* name;
    std::function<_FPOINT(const _FPOINT&)> oracle;
    std::function<int(VltLayer&, const CoordInfoData*)> run;
  } cases[] = {
      {"affine", [&](const _FPOINT& p) { return _FPOINT(ax[0] * p.x + ax[1] * p.y + ax[2], ay[0] * p.x + ay[1] * p.y + ay[2]); },
       [&](VltLayer& l, const CoordInfoData* d) { return l.TransformByControlPoints(pairs, d, 0, nullptr, nullptr); }},
      {"helmert", [&](const _FPOINT& p) { return _FPOINT(h[0] * p.x + h[1] * p.y + h[2], -h[1] * p.x + h[0] * p.y + h[3]); },
       [&](VltLayer& l, const CoordInfoData* d) { return l.TransformHelmert(pairs, d, 0, nullptr, nullptr); }},
      {"bilinear",
       [&](const _FPOINT& p) {
         return _FPOINT(qx[0] * p.x * p.y + qx[1] * p.x + qx[2] * p.y + qx[3],
                        qy[0] * p.x * p.y + qy[1] * p.x + qy[2] * p.y + qy[3]);
       },
       [&](VltLayer& l, const CoordInfoData* d) { return l.TransformQuad(pairs, d, nullptr); }},
  };
  const CoordInfoData target = Plane();
  for (const auto& c : cases) {
    VltLayer layer;
    for (size_t i = 0; i < source.size(); i += 100)
      layer.AddArc(source.data() + i, 100, 0);
    ASSERT_EQ(c.run(layer, &target), 1) << c.name;
    EXPECT_EQ(layer.Data().Type, CoordInfoData::kTypePlane);
    double worst = 0;
    for (int32_t a = 1; a <= layer.Arcs().Count; ++a)
      for (int32_t k = 0; k < 100; ++k) {
        const _FPOINT& got = layer.Arcs().Items[a].Points[k];
        const _FPOINT want = c.oracle(source[size_t(a - 1) * 100 + size_t(k)]);
        worst = std::max({worst, std::fabs(got.x - want.x), std::fabs(got.y - want.y)});
        ASSERT_EQ(got.z, source[size_t(a - 1) * 100 + size_t(k)].z);
      }
    EXPECT_LT(worst, 1e-9 * 1000) << c.name;
  }
}

TEST_F(TransformTest, FallBacksAndRefusals) {
  const CoordInfoData target = Plane();
  // Three collinear pairs: the affine fit is singular, the similarity fit is used.
  {
    VltLayer layer;
    Arc(layer, {{0, 0, 3}, {10, 10, 4}});
    KwArray<_BPOS> pairs;
    for (double t : {0.0, 5.0, 10.0}) pairs.Add(Pair({t, t}, {-t, t}));
    KwTransform2D fit;
    ASSERT_EQ(layer.TransformByControlPoints(pairs, &target, 0, &fit, nullptr), 1);
    EXPECT_EQ(fit.kind, kKwTransformHelmert);
    EXPECT_NEAR(PointsOf(layer, 1)[1].x, -10, 1e-9);
    EXPECT_NEAR(PointsOf(layer, 1)[1].y, 10, 1e-9);
    EXPECT_EQ(PointsOf(layer, 1)[1].z, 4);
  }
  // One pair: a shift; the arc's unset label point and the point's z stay.
  {
    VltLayer layer;
    Arc(layer, {{0, 0, 3}, {10, 10, 4}});
    layer.Arcs().Items[1].Label = _FPOINT(77, 88, 0);
    const _FPOINT at{1, 1, 9};
    layer.AddPnt(1, &at, 0);
    KwArray<_BPOS> pairs;
    pairs.Add(Pair({1, 1}, {11, 21}));
    ASSERT_EQ(layer.TransformByControlPoints(pairs, &target, 0, nullptr, nullptr), 1);
    EXPECT_EQ(PointsOf(layer, 1)[1].x, 20);
    EXPECT_EQ(PointsOf(layer, 1)[1].y, 30);
    EXPECT_EQ(layer.Arcs().Items[1].Label.x, 77);
    EXPECT_EQ(layer.Pnts().Items[1].Pos.x, 11);
    EXPECT_EQ(layer.Pnts().Items[1].Pos.z, 9);
  }
  // Three pairs are too few for the bilinear transform.
  {
    VltLayer layer;
    Arc(layer, {{0, 0}, {10, 10}});
    const CoordInfoData before = layer.Data();
    KwArray<_BPOS> pairs;
    pairs.Add(Pair({0, 0}, {1, 1}));
    pairs.Add(Pair({10, 0}, {11, 1}));
    pairs.Add(Pair({0, 10}, {1, 11}));
    EXPECT_EQ(layer.TransformQuad(pairs, &target, nullptr), 0);
    EXPECT_EQ(PointsOf(layer, 1)[1].x, 10);
    EXPECT_EQ(layer.Data().Type, before.Type);
    EXPECT_EQ(layer.TransformShift(KwArray<_BPOS>(), &target, 0, nullptr), 0);
  }
}

TEST_F(TransformTest, AngleFieldsTurnWithTheNorthDirection) {
  for (const bool turn : {false, true}) {
    VltLayer layer;
    VltDb& db = *layer.GetDb(kVltKindPnt);
    db.AddFieldNamed(kVltTypeRotation, u"Angle", 0, 8);
    const _FPOINT at{10, 0};
    const int32_t p = layer.AddPnt(1, &at, 0);
    db.SetDouble(0, p, 30);
    // A turn by 30 degrees counter-clockwise: north maps to a direction of -30 degrees.
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    KwArray<_BPOS> pairs;
    for (const _FPOINT& q : {_FPOINT(0, 0), _FPOINT(100, 0), _FPOINT(0, 100)})
      pairs.Add(Pair(q, {c * q.x - s * q.y, s * q.x + c * q.y}));
    const CoordInfoData target = Plane();
    ASSERT_EQ(layer.TransformHelmert(pairs, &target, turn ? 0x10 : 0, nullptr, nullptr), 1);
    EXPECT_NEAR(db.GetDouble(0, p), turn ? 60 : 30, 1e-9);
  }
}

TEST_F(TransformTest, PaperTargetsAreMillimetresUnlessTakenAsGiven) {
  CoordInfoData paper;
  paper.Type = CoordInfoData::kTypePaper;
  paper.PaperScaleDenomi = 1000;
  paper.PaperOrigin = _FPOINT(100, 200);
  for (const int flags : {0, 0x1000}) {
    VltLayer layer;
    Arc(layer, {{0, 0}, {1, 1}});
    KwArray<_BPOS> pairs;
    pairs.Add(Pair({0, 0}, {10, 20}));
    ASSERT_EQ(layer.TransformShift(pairs, &paper, flags, nullptr), 1);
    EXPECT_EQ(PointsOf(layer, 1)[0].x, flags ? 10 : 110);
    EXPECT_EQ(PointsOf(layer, 1)[0].y, flags ? 20 : 220);
  }
  // The similarity fit converts every target.
  VltLayer layer;
  Arc(layer, {{0, 0}, {1, 1}});
  KwArray<_BPOS> pairs;
  pairs.Add(Pair({0, 0}, {0, 0}));
  pairs.Add(Pair({10, 0}, {10, 0}));
  ASSERT_EQ(layer.TransformHelmert(pairs, &paper, 0, nullptr, nullptr), 1);
  EXPECT_NEAR(PointsOf(layer, 1)[1].x, 101, 1e-9);
  EXPECT_NEAR(PointsOf(layer, 1)[1].y, 201, 1e-9);
}
