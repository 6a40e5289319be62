#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "geometry/fit/KwTransform2D.h"
#include "platform/KwFormat.h"

#if __has_include(<Eigen/Dense>)
#include <Eigen/Dense>
#define TRH_HAVE_EIGEN 1
#endif

namespace {

KwArray<_FPOINT> Points(std::initializer_list<_FPOINT> pts) { return KwArray<_FPOINT>(pts); }

// Control points of a picture placed on a map: source in pixels, target in metres,
// target disturbed by up to half a metre.
struct NoisyPairs {
  KwArray<_FPOINT> src, dst;
};

template <class Model>
NoisyPairs MakeNoisy(int n, Model model, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pix(0, 800), noise(-0.5, 0.5);
  NoisyPairs p;
  for (int i = 0; i < n; ++i) {
    const _FPOINT s(pix(rng), pix(rng));
    _FPOINT t = model(s);
    t.x += noise(rng);
    t.y += noise(rng);
    p.src.Add(s);
    p.dst.Add(t);
  }
  return p;
}

_FPOINT Tilted(const _FPOINT& s) {
  return {-35000 + 0.31 * s.x - 0.02 * s.y + 1e-5 * s.x * s.y, 12000 + 0.015 * s.x + 0.29 * s.y};
}

}  // namespace

#ifdef TRH_HAVE_EIGEN
namespace {

// Least-squares solution of rows * coef = rhs by Householder QR, independent of the
// normal equations the fits build.
Eigen::VectorXd Lsq(const Eigen::MatrixXd& rows, const Eigen::VectorXd& rhs) {
  return rows.colPivHouseholderQr().solve(rhs);
}

void ExpectClose(const Eigen::VectorXd& want, std::initializer_list<double> got) {
  int i = 0;
  for (double g : got) {
    EXPECT_NEAR(g, want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << "coefficient " << i;
    ++i;
  }
}

}  // namespace

TEST(KwTransform2DOracle, FitsAgreeWithAnIndependentLeastSquaresSolve) {
  const NoisyPairs p = MakeNoisy(25, Tilted, 7);
  const int n = 25;
  // Helmert: x' = a x + b y + c, y' = -b x + a y + f.
  {
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(2 * n, 4);
    Eigen::VectorXd r(2 * n);
    for (int i = 0; i < n; ++i) {
      A.row(2 * i) << p.src[i].x, p.src[i].y, 1, 0;
      A.row(2 * i + 1) << p.src[i].y, -p.src[i].x, 0, 1;
      r[2 * i] = p.dst[i].x;
      r[2 * i + 1] = p.dst[i].y;
    }
    KwTransform2D t;
    ASSERT_EQ(t.FitHelmert(p.src, p.dst, nullptr, 0), 1);
    ExpectClose(Lsq(A, r), {t.a, t.b, t.c, t.f});
    EXPECT_EQ(t.d, -t.b);
    EXPECT_EQ(t.e, t.a);
  }
  // Affine, one system per axis.
  {
    Eigen::MatrixXd A(n, 3);
    Eigen::VectorXd rx(n), ry(n);
    for (int i = 0; i < n; ++i) {
      A.row(i) << p.src[i].x, p.src[i].y, 1;
      rx[i] = p.dst[i].x;
      ry[i] = p.dst[i].y;
    }
    KwTransform2D t;
    ASSERT_EQ(t.FitAffine(p.src, p.dst, nullptr, 0), 1);
    ExpectClose(Lsq(A, rx), {t.a, t.b, t.c});
    ExpectClose(Lsq(A, ry), {t.d, t.e, t.f});
  }
  // Bilinear.
  {
    Eigen::MatrixXd A(n, 4);
    Eigen::VectorXd rx(n), ry(n);
    for (int i = 0; i < n; ++i) {
      A.row(i) << p.src[i].x * p.src[i].y, p.src[i].x, p.src[i].y, 1;
      rx[i] = p.dst[i].x;
      ry[i] = p.dst[i].y;
    }
    KwTransform2D t;
    KwArray<_FPOINT> res;
    ASSERT_EQ(t.FitBilinear(p.src, p.dst, &res, 0), 1);
    ExpectClose(Lsq(A, rx), {t.coef[0], t.coef[1], t.coef[2], t.coef[3]});
    ExpectClose(Lsq(A, ry), {t.coef[4], t.coef[5], t.coef[6], t.coef[7]});
    // rms and standard error from the oracle's residuals.
    const double ssr = (A * Lsq(A, rx) - rx).squaredNorm() + (A * Lsq(A, ry) - ry).squaredNorm();
    EXPECT_NEAR(t.rms, std::sqrt(ssr / n), 1e-9);
    EXPECT_NEAR(t.stdError, std::sqrt(ssr / (2 * n - 8)), 1e-9);
    ASSERT_EQ(res.GetSize(), n);
  }
  // Projective, linearised: X (h6 x + h7 y + 1) = h0 x + h1 y + h2. Its normal equations
  // square the spread of X x, so the oracle pair is an oblique photo on local metres.
  {
    const NoisyPairs p = MakeNoisy(
        n,
        [](const _FPOINT& s) {
          const double den = 1 + 4e-4 * s.x + 2e-4 * s.y;
          return _FPOINT((12 + 0.3 * s.x - 0.05 * s.y) / den, (-8 + 0.04 * s.x + 0.27 * s.y) / den);
        },
        11);
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(2 * n, 8);
    Eigen::VectorXd r(2 * n);
    for (int i = 0; i < n; ++i) {
      const double x = p.src[i].x, y = p.src[i].y, X = p.dst[i].x, Y = p.dst[i].y;
      A.row(2 * i) << x, y, 1, 0, 0, 0, -X * x, -X * y;
      A.row(2 * i + 1) << 0, 0, 0, x, y, 1, -Y * x, -Y * y;
      r[2 * i] = X;
      r[2 * i + 1] = Y;
    }
    KwTransform2D t;
    ASSERT_EQ(t.FitProjective(p.src, p.dst, nullptr, 0), 1);
    const Eigen::VectorXd h = Lsq(A, r);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(t.coef[k], h[k], 1e-9 * std::max(1.0, std::fabs(h[k]))) << k;
  }
}
#endif

TEST(KwTransform2D, HelmertOfTwoPairsIsExact) {
  KwTransform2D t;
  const auto src = Points({{0, 0}, {10, 0}});
  const auto dst = Points({{100, 200}, {100, 220}});  // rotated 90 degrees, scale 2
  ASSERT_EQ(t.FitHelmert(src, dst, nullptr, 0), 1);
  EXPECT_NEAR(t.rms, 0, 1e-12);
  EXPECT_EQ(t.stdError, 0);
  _FPOINT out;
  ASSERT_EQ(t.Apply(_FPOINT(5, 5), out), 1);
  EXPECT_NEAR(out.x, 90, 1e-9);
  EXPECT_NEAR(out.y, 210, 1e-9);
}

TEST(KwTransform2D, HelmertOfThreePairsHasStandardErrorOverTwoDegrees) {
  KwTransform2D t;
  const auto src = Points({{0, 0}, {10, 0}, {0, 10}});
  const auto dst = Points({{0, 0}, {10, 0}, {0, 11}});
  KwArray<_FPOINT> res;
  ASSERT_EQ(t.FitHelmert(src, dst, &res, 0), 1);
  double ssr = 0;
  for (int i = 0; i < 3; ++i) ssr += res[i].x * res[i].x + res[i].y * res[i].y;
  EXPECT_GT(ssr, 0);
  EXPECT_NEAR(t.stdError, std::sqrt(ssr / 2), 1e-12);
  EXPECT_NEAR(t.rms, std::sqrt(ssr / 3), 1e-12);
}

TEST(KwTransform2D, HelmertRotationOnlyKeepsUnitScale) {
  const double th = 0.4;
  auto move = [&](double s, const _FPOINT& p) {
    return _FPOINT(s * (p.x * std::cos(th) - p.y * std::sin(th)) + 50,
                   s * (p.x * std::sin(th) + p.y * std::cos(th)) - 7);
  };
  const auto src = Points({{0, 0}, {10, 0}, {3, 8}, {-4, 2}});
  KwArray<_FPOINT> exact, doubled;
  for (int i = 0; i < 4; ++i) {
    exact.Add(move(1, src[i]));
    doubled.Add(move(2, src[i]));
  }
  KwTransform2D t;
  ASSERT_EQ(t.FitHelmert(src, exact, nullptr, kKwFitRotateTranslate), 1);
  EXPECT_NEAR(t.rms, 0, 1e-12);
  ASSERT_EQ(t.FitHelmert(src, doubled, nullptr, kKwFitRotateTranslate), 1);
  EXPECT_NEAR(t.a * t.a + t.b * t.b, 1, 1e-12);
  // Flags 2 and 4 together act as flag 2.
  KwTransform2D both;
  ASSERT_EQ(both.FitHelmert(src, doubled, nullptr, kKwFitRotateTranslate | kKwFitScaleTranslate), 1);
  EXPECT_EQ(both.a, t.a);
  EXPECT_EQ(both.c, t.c);
  EXPECT_EQ(both.stdError, t.stdError);
  // Flag 4: no rotation term.
  KwTransform2D sc;
  ASSERT_EQ(sc.FitHelmert(src, doubled, nullptr, kKwFitScaleTranslate), 1);
  EXPECT_EQ(sc.b, 0);
}

TEST(KwTransform2D, HelmertReportsASingularSystem) {
  // Every source point at the origin: the normal equations are singular.
  const auto src = Points({{0, 0}, {0, 0}, {0, 0}});
  const auto dst = Points({{1, 2}, {3, 4}, {5, 6}});
  KwTransform2D t;
  EXPECT_EQ(t.FitHelmert(src, dst, nullptr, 0), 0);
  EXPECT_EQ(t.kind, kKwTransformHelmert);
  EXPECT_EQ(t.n, 3);
}

TEST(KwTransform2D, RejectedInputLeavesTheRecordAlone) {
  struct Case {
    const char* name;
    int (*fit)(KwTransform2D&, const KwArray<_FPOINT>&, const KwArray<_FPOINT>&, int);
    int minimum;
  } cases[] = {
      {"helmert",
       [](KwTransform2D& t, const KwArray<_FPOINT>& s, const KwArray<_FPOINT>& d, int f) {
         return t.FitHelmert(s, d, nullptr, f);
       },
       2},
      {"affine",
       [](KwTransform2D& t, const KwArray<_FPOINT>& s, const KwArray<_FPOINT>& d, int f) {
         return t.FitAffine(s, d, nullptr, f);
       },
       3},
      {"bilinear",
       [](KwTransform2D& t, const KwArray<_FPOINT>& s, const KwArray<_FPOINT>& d, int f) {
         return t.FitBilinear(s, d, nullptr, f);
       },
       4},
      {"projective",
       [](KwTransform2D& t, const KwArray<_FPOINT>& s, const KwArray<_FPOINT>& d, int f) {
         return t.FitProjective(s, d, nullptr, f);
       },
       4},
  };
  for (const Case& c : cases) {
    KwArray<_FPOINT> few, fewT, zeroW, zeroWT;
    for (int i = 0; i < c.minimum - 1; ++i) {
      few.Add(_FPOINT(i, i * i));
      fewT.Add(_FPOINT(i, i));
    }
    for (int i = 0; i < c.minimum + 2; ++i) {
      zeroW.Add(_FPOINT(i, i * i, 0));
      zeroWT.Add(_FPOINT(i, i));
    }
    KwTransform2D t;
    t.kind = 77;
    EXPECT_EQ(c.fit(t, few, fewT, 0), 0) << c.name;
    fewT.Add(_FPOINT());
    fewT.Add(_FPOINT());
    EXPECT_EQ(c.fit(t, few, fewT, 0), 0) << c.name;  // unequal lengths
    // Weight sum zero: Helmert checks it only when centring.
    const int flags = kKwFitWeighted | (c.minimum == 2 ? kKwFitRotateTranslate : 0);
    EXPECT_EQ(c.fit(t, zeroW, zeroWT, flags), 0) << c.name;
    EXPECT_EQ(t.kind, 77) << c.name;
  }
}

TEST(KwTransform2D, AffineOfCollinearPairsFailsButFillsTheRecord) {
  const auto src = Points({{0, 0}, {1, 1}, {2, 2}});
  KwTransform2D t;
  EXPECT_EQ(t.FitAffine(src, src, nullptr, 0), 0);
  EXPECT_EQ(t.kind, kKwTransformAffine);
  EXPECT_EQ(t.n, 3);
}

TEST(KwTransform2D, WeightsCountIntoNWeight) {
  auto src = Points({{0, 0, 1}, {10, 0, 1}, {0, 10, 2}, {10, 10, 1}});
  const auto dst = Points({{1, 1}, {11, 1}, {1, 11}, {11, 11}});
  KwTransform2D t;
  ASSERT_EQ(t.FitAffine(src, dst, nullptr, kKwFitWeighted), 1);
  EXPECT_EQ(t.n, 4);
  EXPECT_EQ(t.nWeight, 5);
  ASSERT_EQ(t.FitAffine(src, dst, nullptr, 0), 1);
  EXPECT_EQ(t.nWeight, 4);
}

TEST(KwTransform2D, BilinearOfFourPairsEqualsTheExactSolution) {
  const _FPOINT s[4] = {{0, 0}, {0, 10}, {12, 11}, {10, -1}};
  const _FPOINT d[4] = {{100, 100}, {98, 150}, {160, 155}, {151, 97}};
  double exact[8];
  ASSERT_EQ(SolveBilinear4(s, d, exact), 1);
  KwTransform2D t;
  ASSERT_EQ(
      t.FitBilinear(KwArray<_FPOINT>({s[0], s[1], s[2], s[3]}), KwArray<_FPOINT>({d[0], d[1], d[2], d[3]}), nullptr, 0),
      1);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(t.coef[i], exact[i], 1e-9) << i;
  EXPECT_EQ(t.stdError, 0);
  KwTransform2D v;
  ASSERT_EQ(v.FitBilinearVec({s[0], s[1], s[2], s[3]}, {d[0], d[1], d[2], d[3]}, nullptr, 0), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v.coef[i], t.coef[i]);
  // A singular exact system leaves the output alone.
  const _FPOINT same[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  double untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(SolveBilinear4(same, d, untouched), 0);
  EXPECT_EQ(untouched[0], 9);
}

TEST(KwTransform2D, ProjectiveFitsAreAppliedAsProjective) {
  // A true perspective: the projective fit must reproduce every pair.
  const double h[8] = {2, 0.1, 5, -0.2, 1.5, 3, 0.001, 0.002};
  auto proj = [&](const _FPOINT& p) {
    const double den = h[6] * p.x + h[7] * p.y + 1;
    return _FPOINT((h[0] * p.x + h[1] * p.y + h[2]) / den, (h[3] * p.x + h[4] * p.y + h[5]) / den);
  };
  KwArray<_FPOINT> src, dst;
  for (const _FPOINT& p :
       {_FPOINT(0, 0), _FPOINT(100, 0), _FPOINT(100, 80), _FPOINT(0, 80), _FPOINT(40, 30), _FPOINT(70, 10)}) {
    src.Add(p);
    dst.Add(proj(p));
  }
  KwTransform2D t;
  KwArray<_FPOINT> res;
  ASSERT_EQ(t.FitProjective(src, dst, &res, 0), 1);
  EXPECT_EQ(t.kind, kKwTransformProjective);
  EXPECT_LT(t.rms, 1e-8);
  _FPOINT out;
  ASSERT_EQ(t.Apply(_FPOINT(55, 66), out), 1);
  EXPECT_NEAR(out.x, proj(_FPOINT(55, 66)).x, 1e-8);
  EXPECT_NEAR(out.y, proj(_FPOINT(55, 66)).y, 1e-8);
  double four[8];
  const _FPOINT s4[4] = {src[0], src[1], src[2], src[3]};
  const _FPOINT d4[4] = {dst[0], dst[1], dst[2], dst[3]};
  ASSERT_EQ(SolveProjective4(s4, d4, four), 1);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(four[i], h[i], 1e-9 * std::max(1.0, std::fabs(h[i])));
}

TEST(KwTransform2D, ApplyOfUnfittedKindsLeavesTheOutput) {
  KwTransform2D t;
  _FPOINT out(7, 8, 9);
  EXPECT_EQ(t.Apply(_FPOINT(1, 1), out), 0);
  t.kind = 6;
  EXPECT_EQ(t.Apply(_FPOINT(1, 1), out), 0);
  EXPECT_EQ(out.x, 7);
  // Cubic: terms y before x within a degree.
  t.kind = kKwTransformCubic;
  t.coef[1] = 1;       // y
  t.coef[10 + 2] = 1;  // x
  t.coef[9] = 0.5;     // x^3
  ASSERT_EQ(t.Apply(_FPOINT(2, 3), out), 1);
  EXPECT_EQ(out.x, 3 + 4);
  EXPECT_EQ(out.y, 2);
  EXPECT_EQ(out.z, 9);
}

TEST(TinCellTransform, AppliesBilinearOrAffineAndKeepsZ) {
  TinCellTransform c;
  c.InitAffine();
  const double aff[6] = {1, 2, 3, 4, 5, 6};
  std::copy(aff, aff + 6, c.affine);
  _FPOINT out;
  c.Apply(_FPOINT(1, 1, 42), out);
  EXPECT_EQ(out.x, 6);
  EXPECT_EQ(out.y, 15);
  EXPECT_EQ(out.z, 42);
  c.kind = 3;
  c.bilinear[0] = 1;
  c.bilinear[7] = 2;
  c.Apply(_FPOINT(2, 3, 1), out);
  EXPECT_EQ(out.x, 6);
  EXPECT_EQ(out.y, 2);
}

namespace {

std::vector<KwString> Lines(const KwString& text) {
  std::vector<KwString> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(u"\r\n", at);
    EXPECT_NE(end, KwString::npos) << "every line ends in CR LF";
    if (end == KwString::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace

TEST(KwTransform2DReport, AffineReportHasThePartsLineList) {
  const auto src = Points({{0, 0}, {10, 0}, {0, 10}, {10, 10}});
  const auto dst = Points({{1, 2}, {21, 2}, {1, 32}, {21, 32.5}});
  KwTransform2D t;
  ASSERT_EQ(t.FitAffine(src, dst, nullptr, 0), 1);
  const std::vector<KwString> lines = Lines(t.GetReport(3));
  ASSERT_EQ(lines.size(), 12u);
  const char16_t* keys[] = {u"a=", u"b=", u"c=", u"d=", u"e=", u"f=", u"n=", u"sqrt(残差平方和/n)="};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(lines[i].rfind(keys[i], 0), 0u) << i;
  EXPECT_EQ(lines[0], u"a=2");
  EXPECT_EQ(lines[2], u"c=" + KwFormatDouble(t.c, 20));
  EXPECT_EQ(lines[6], u"n=4");
  EXPECT_EQ(lines[7], u"sqrt(残差平方和/n)=" + KwFormat(u"%.3f", t.rms));
  EXPECT_EQ(lines[8], u"");
  EXPECT_EQ(lines[9], u"'残差標準偏差");
  EXPECT_EQ(lines[10], u"s=" + KwFormat(u"%.3f", t.stdError));
  EXPECT_EQ(lines[11], u"");
}

TEST(KwTransform2DReport, PlaneRectangularNamesTheAxesTheOtherWayRound) {
  KwTransform2D t;
  t.kind = kKwTransformHelmert;
  t.a = 1.5, t.b = 0.25, t.c = 100, t.f = 200, t.n = 2, t.nWeight = 2;
  const auto plane = Lines(t.GetReport(1));
  EXPECT_EQ(plane[0], u"a=0.25");
  EXPECT_EQ(plane[1], u"b=1.5");
  EXPECT_EQ(plane[2], u"x0=200");
  EXPECT_EQ(plane[3], u"y0=100");
  const auto other = Lines(t.GetReport(3));
  EXPECT_EQ(other[0], u"a=1.5");
  EXPECT_EQ(other[2], u"x0=100");
  t.kind = kKwTransformAffine;
  t.d = 4, t.e = 5;
  const auto affine = Lines(t.GetReport(1));
  EXPECT_EQ(affine[0], u"a=4");
  EXPECT_EQ(affine[3], u"d=1.5");
  EXPECT_EQ(affine[5], u"f=100");
}

TEST(KwTransform2DReport, WeightsDegreesAndEmptyRecords) {
  KwTransform2D empty;
  EXPECT_EQ(empty.GetReport(1), u"");
  auto src = Points({{0, 0, 1}, {10, 0, 2}, {0, 10, 1}, {10, 10, 1}});
  const auto dst = Points({{0, 0}, {10, 0}, {0, 10}, {10, 10.001}});
  KwTransform2D t;
  t.FitProjective(src, dst, nullptr, kKwFitWeighted);
  const auto lines = Lines(t.GetReport(2));
  EXPECT_EQ(lines[0].rfind(u"aa=", 0), 0u);
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), u','), 7);
  EXPECT_EQ(lines[1], u"n=4");
  EXPECT_EQ(lines[2], u"nWeight=5");
  KwString dms;
  KwFormatDmsStr(dms, t.stdError, 3);
  EXPECT_EQ(lines[6], u"s=" + dms);
}
