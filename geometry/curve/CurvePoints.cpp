#include "geometry/curve/CurvePoints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/core/VectorAngle.h"
#include "geometry/curve/BSplinePoint.h"
#include "geometry/curve/PolylineSimplify.h"
#include "geometry/fit/KwLinearSolve.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

void Reverse(KwArray<_FPOINT>& a) { std::reverse(a.begin(), a.end()); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Cubic spline

bool CubicSpline::Init(const _FPOINT* points, int count) {
  std::vector<_FPOINT> p;
  for (int i = 0; i < count; ++i)
    if (p.empty() || !Point3Equal(p.back(), points[i])) p.push_back(points[i]);
  m_n = static_cast<int>(p.size());
  if (m_n < 4) return false;
  const int n = m_n;
  for (auto* v : {&m_x, &m_y, &m_z, &m_tx, &m_ty, &m_ex, &m_ey, &m_r}) v->assign(n, 0);
  m_dx.assign(n, 0);
  m_dy.assign(n, 0);
  for (int i = 0; i < n; ++i) {
    m_x[i] = p[i].x;
    m_y[i] = p[i].y;
    m_z[i] = p[i].z;
  }
  for (int i = 0; i + 1 < n; ++i) {
    m_dx[i] = m_x[i + 1] - m_x[i];
    m_dy[i] = m_y[i + 1] - m_y[i];
  }
  for (int i = 0; i + 2 < n; ++i) {
    const double next = std::hypot(m_dx[i + 1], m_dy[i + 1]);
    // A span of no length in the plane (points differing only in z) gets ratio 1.
    m_r[i] = next > 0 ? std::hypot(m_dx[i], m_dy[i]) / next : 1;
  }
  m_r[n - 2] = 1;
  // Tridiagonal tangent system, solved by exactly ten Jacobi sweeps per coordinate.
  std::vector<double> lower(n, 0), main(n, 0), upper(n, 0), rx(n, 0), ry(n, 0);
  main[0] = 2;
  upper[0] = m_r[0];
  rx[0] = 3 * m_dx[0];
  ry[0] = 3 * m_dy[0];
  for (int j = 1; j <= n - 2; ++j) {
    const double r = m_r[j - 1];
    lower[j] = 1;
    main[j] = 2 * r * (1 + r);
    upper[j] = r * r * m_r[j];
    rx[j] = 3 * (m_dx[j - 1] + r * r * m_dx[j]);
    ry[j] = 3 * (m_dy[j - 1] + r * r * m_dy[j]);
  }
  lower[n - 1] = 1;
  main[n - 1] = 2 * m_r[n - 2];
  rx[n - 1] = 3 * m_dx[n - 2];
  ry[n - 1] = 3 * m_dy[n - 2];
  for (auto [t, rhs] : {std::pair{&m_tx, &rx}, std::pair{&m_ty, &ry}}) {
    std::vector<double>& T = *t;
    for (int j = 0; j < n; ++j) T[j] = (*rhs)[j] / main[j];
    std::vector<double> next(n);
    for (int sweep = 0; sweep < 10; ++sweep) {
      for (int j = 0; j < n; ++j) {
        double s = (*rhs)[j];
        if (j > 0) s -= lower[j] * T[j - 1];
        if (j < n - 1) s -= upper[j] * T[j + 1];
        next[j] = s / main[j];
      }
      T.swap(next);
    }
  }
  for (int i = 0; i + 1 < n; ++i) {
    m_ex[i] = m_r[i] * m_tx[i + 1];
    m_ey[i] = m_r[i] * m_ty[i + 1];
  }
  return true;
}

void CubicSpline::SampleSpan(int i, int steps, KwArray<_FPOINT>& out) const {
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    const double h1 = t * t * (3 - 2 * t), h2 = t * (t - 1) * (t - 1), h3 = t * t * (t - 1);
    out.Add(_FPOINT(m_x[i] + m_dx[i] * h1 + m_tx[i] * h2 + m_ex[i] * h3,
                    m_y[i] + m_dy[i] * h1 + m_ty[i] * h2 + m_ey[i] * h3, m_z[i]));
  }
}

int SplineInterpolate(const _FPOINT* points, int count, KwArray<_FPOINT>& out, double tolerance, int steps) {
  out.RemoveAll();
  if (steps <= 0) steps = 4;
  auto copyInput = [&] {
    for (int i = 0; i < count; ++i) out.Add(points[i]);
    return 0;
  };
  if (count < 2) return copyInput();
  const bool closed = KwPointEquals(points[0], points[count - 1]);
  CubicSpline spline;
  if (!closed) {
    if (!spline.Init(points, count)) return copyInput();
    for (int i = 0; i + 1 < spline.PointCount(); ++i) spline.SampleSpan(i, steps, out);
  } else {
    std::vector<_FPOINT> ext;
    ext.push_back(points[count - 2]);
    ext.insert(ext.end(), points, points + count);
    ext.push_back(points[1]);
    if (!spline.Init(ext.data(), static_cast<int>(ext.size()))) return copyInput();
    KwArray<_FPOINT> all;
    for (int i = 0; i + 1 < spline.PointCount(); ++i) spline.SampleSpan(i, steps, all);
    const intptr_t skip = steps + 1;
    const intptr_t keep = static_cast<intptr_t>(spline.PointCount() - 3) * (steps + 1);
    for (intptr_t i = skip; i < skip + keep && i < all.GetSize(); ++i) out.Add(all[i]);
  }
  if (tolerance > 0 && out.GetSize() > 0) {
    const int n = static_cast<int>(out.GetSize());
    std::vector<_FPOINT> strip(n);
    const int k = SimplifyPolylineStrip(out.GetData(), n, tolerance * 0.3, strip.data());
    if (k > 2) {
      const int e = SimplifyPolylineCone(strip.data(), k, tolerance, out.GetData());
      if (e < 2 || (e == 2 && KwPointEquals(out[0], out[1]))) {
        out.SetSize(k);
        std::copy(strip.begin(), strip.begin() + k, out.GetData());
      } else {
        out.SetSize(e);
      }
    }
    if (closed && out.GetSize() > 0) out[out.GetSize() - 1] = out[0];
  }
  return out.GetSize() > 0 ? 1 : 0;
}

int SplineInterpolateArr(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps) {
  return SplineInterpolate(points.GetData(), static_cast<int>(points.GetSize()), out, tolerance, steps);
}

int SmoothPolyline(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps, int flags) {
  if (steps < 4) steps = 20;
  out.RemoveAll();
  if (!SplineInterpolateArr(points, out, tolerance, steps)) out.Copy(points);
  if (tolerance > 0 && (flags & 2) && out.GetSize() > 0) {
    const int e = SimplifyPolylineCone(out.GetData(), static_cast<int>(out.GetSize()), tolerance, out.GetData());
    if (e < 2) return 0;
    if (e == 2 && KwPointEquals(out[0], out[1])) return 0;
    out.SetSize(e);
  }
  return out.GetSize() >= 2 ? 1 : 0;
}

int SampleCurveByStep(const KwArray<_FPOINT>& control, KwArray<_FPOINT>& out, double step) {
  out.RemoveAll();
  const intptr_t n = control.GetSize();
  if (!(step > 0) || n == 0) return 0;
  for (intptr_t k = 0;; ++k) {
    const double t = -1 + static_cast<double>(k) * step;
    if (t > static_cast<double>(n)) break;
    _FPOINT p;
    BSplinePoint(t, control, p);
    if (!out.IsEmpty() && Point3Equal(p, out[0])) continue;
    out.Add(p);
  }
  return out.GetSize() > 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Bezier spline

int BezierSplineControlPoints(const std::vector<_FPOINT>& pts, std::vector<_FPOINT>& first,
                              std::vector<_FPOINT>& second) {
  const int n = static_cast<int>(pts.size());
  if (n < 1) return 0;
  const int m = 2 * n, w = m + 1;
  first.assign(n, _FPOINT());
  second.assign(n, _FPOINT());
  std::vector<double> sys(static_cast<size_t>(m) * w);
  for (int axis = 0; axis < 3; ++axis) {
    auto coord = [&](int j) { return axis == 0 ? pts[j].x : axis == 1 ? pts[j].y : pts[j].z; };
    std::fill(sys.begin(), sys.end(), 0.0);
    auto at = [&](int row, int col) -> double& { return sys[static_cast<size_t>(row) * w + col]; };
    // Unknowns: C(j) at column 2j, D(j) at column 2j + 1.
    int row = 0;
    at(row, 0) = -2;
    at(row, 1) = 1;
    at(row, m) = -coord(0);
    ++row;
    for (int j = 1; j < n; ++j) {
      at(row, 2 * (j - 1) + 1) = 1;
      at(row, 2 * j) = 1;
      at(row, m) = 2 * coord(j);
      ++row;
      at(row, 2 * (j - 1)) = 1;
      at(row, 2 * (j - 1) + 1) = -2;
      at(row, 2 * j) = 2;
      at(row, 2 * j + 1) = -1;
      ++row;
    }
    at(row, 2 * (n - 1)) = 1;
    at(row, 2 * (n - 1) + 1) = -2;
    at(row, m) = -coord(n - 1);
    if (!GaussJordanSolve(sys.data(), m)) return 0;
    for (int j = 0; j < n; ++j) {
      double* c = axis == 0 ? &first[j].x : axis == 1 ? &first[j].y : &first[j].z;
      double* d = axis == 0 ? &second[j].x : axis == 1 ? &second[j].y : &second[j].z;
      *c = at(2 * j, m);
      *d = at(2 * j + 1, m);
    }
  }
  return 1;
}

namespace {

int BezierPoints(const std::vector<_FPOINT>& pts, int s, std::vector<_FPOINT>& out, bool mayClose) {
  const size_t n = pts.size();
  if (n < 4) return 0;
  if (mayClose && Point3Equal(pts.front(), pts.back())) {
    std::vector<_FPOINT> ext;
    ext.push_back(pts[n - 2]);
    ext.insert(ext.end(), pts.begin(), pts.end());
    ext.push_back(pts[1]);
    std::vector<_FPOINT> tmp;
    if (BezierPoints(ext, s, tmp, false)) {
      for (size_t i = static_cast<size_t>(s); i + static_cast<size_t>(s) < tmp.size(); ++i) out.push_back(tmp[i]);
      return 1;
    }
  }
  std::vector<_FPOINT> c, d;
  if (!BezierSplineControlPoints(pts, c, d)) return 0;
  for (size_t i = 0; i + 1 < n; ++i)
    for (int k = 0; k < s; ++k) {
      const double t = static_cast<double>(k) / s, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
      out.emplace_back(b0 * pts[i].x + b1 * c[i].x + b2 * d[i].x + b3 * pts[i + 1].x,
                       b0 * pts[i].y + b1 * c[i].y + b2 * d[i].y + b3 * pts[i + 1].y,
                       b0 * pts[i].z + b1 * c[i].z + b2 * d[i].z + b3 * pts[i + 1].z);
    }
  out.push_back(pts[n - 1]);
  return 1;
}

}  // namespace

int BezierSplinePoints(const std::vector<_FPOINT>& points, int steps, std::vector<_FPOINT>& out) {
  // The extended sequence of a closed curve is processed as open: no second extension.
  return BezierPoints(points, steps, out, true);
}

// ---------------------------------------------------------------------------------------
// Circles and arcs

namespace {

// Segments of an arc: one per degree of the sweep (rounded), within 16 ... 1440; a
// count of 8 or more is used as given. Arcs also respect |count| as a lower bound.
int SegmentCount(int count, double sweep, bool useCount) {
  if (count >= 8) return count;
  int c = static_cast<int>(360 * std::fabs(sweep) / kTwoPi + 0.5);
  if (useCount) c = std::max(c, std::abs(count));
  return std::clamp(c, 16, 1440);
}

// The counter-clockwise arc from angle a1 through a2 to a3: its range, and whether it
// runs from a3 to a1 (p1, p2, p3 clockwise).
bool ArcRange(double a1, double a2, double a3, double& from, double& to) {
  if (a3 == a1) {
    from = a1, to = a1 + kTwoPi;
    return false;
  }
  if (a3 > a1) {
    if (a1 <= a2 && a2 <= a3) {
      from = a1, to = a3;
      return false;
    }
    from = a3 - kTwoPi, to = a1;
    return true;
  }
  if (a3 <= a2 && a2 <= a1) {
    from = a3, to = a1;
    return true;
  }
  from = a1 - kTwoPi, to = a3;
  return false;
}

void ApplyDirection(KwArray<_FPOINT>& out, bool reversed, int* direction) {
  const int d = direction ? *direction : 0;
  if (d == 1) {
    Reverse(out);
  } else if (d == 0) {
    if (reversed) Reverse(out);
    if (direction) *direction = reversed ? 1 : -1;
  }
}

double Angle2Pi(const _FPOINT& from, const _FPOINT& to) { return DirectionAngle2Pi(to.x - from.x, to.y - from.y); }

}  // namespace

int ArcPoints(const _FPOINT& c, double radius, int count, double start, double end, KwArray<_FPOINT>& out) {
  out.RemoveAll();
  const double sweep = end - start;
  const int segs = SegmentCount(count, sweep, true);
  const double step = sweep / segs;
  for (int i = 0; i <= segs; ++i) {
    const double a = start + i * step;
    const _FPOINT p(c.x + radius * std::cos(a), c.y + radius * std::sin(a), c.z);
    if (!out.IsEmpty() && KwPointEquals(out[out.GetSize() - 1], p)) continue;
    out.Add(p);
  }
  return static_cast<int>(out.GetSize());
}

int CircleFrom3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, _FPOINT& centre, double& radius) {
  const double d = (p2.x - p1.x) * (p3.y - p1.y) - (p3.x - p1.x) * (p2.y - p1.y);
  if (std::fabs(d) < 1e-10) return 0;
  const double l2 = p2.x * p2.x + p2.y * p2.y - p1.x * p1.x - p1.y * p1.y;
  const double l3 = p3.x * p3.x + p3.y * p3.y - p1.x * p1.x - p1.y * p1.y;
  centre.x = (l2 * (p3.y - p1.y) - l3 * (p2.y - p1.y)) / d / 2;
  centre.y = (l2 * (p3.x - p1.x) - l3 * (p2.x - p1.x)) / (-d) / 2;
  centre.z = p2.z;
  radius = std::hypot(p1.x - centre.x, p1.y - centre.y);
  return 1;
}

int ArcThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, int count, KwArray<_FPOINT>& out,
                      int* direction) {
  _FPOINT c;
  double r = 0;
  if (!CircleFrom3Points(p1, p2, p3, c, r)) {
    out.RemoveAll();
    out.Add(p1);
    out.Add(p2);
    out.Add(p3);
    return 3;
  }
  double from = 0, to = 0;
  const bool reversed = ArcRange(Angle2Pi(c, p1), Angle2Pi(c, p2), Angle2Pi(c, p3), from, to);
  ArcPoints(c, r, count, from, to, out);
  ApplyDirection(out, reversed, direction);
  return static_cast<int>(out.GetSize());
}

int ArcThrough3PointsEx(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, int count, KwArray<_FPOINT>& out,
                        int* direction) {
  _FPOINT c;
  double r = 0;
  out.RemoveAll();
  if (!CircleFrom3Points(p1, p2, p3, c, r)) return 0;
  const double a1 = Angle2Pi(c, p1), a2 = Angle2Pi(c, p2), a3 = Angle2Pi(c, p3);
  ArcPoints(c, r, count, a1, a1 + kTwoPi, out);
  const bool reversed = (a3 > a1 && (a2 < a1 || a2 > a3)) || (a3 < a1 && a3 <= a2 && a2 <= a1);
  ApplyDirection(out, reversed, direction);
  return static_cast<int>(out.GetSize());
}

int CirclePoints(const _FPOINT& c, double radius, const _FPOINT& start, int reverse, int count, KwArray<_FPOINT>& out) {
  const double a0 = AngleOfVector(start.x - c.x, start.y - c.y);
  ArcPoints(c, radius, count, a0, a0 + kTwoPi, out);
  if (reverse) Reverse(out);
  return static_cast<int>(out.GetSize());
}

int CirclePointsRadius(const _FPOINT& c, double radius, int reverse, int count, KwArray<_FPOINT>& out) {
  return CirclePoints(c, radius, _FPOINT(c.x + radius, c.y), reverse, count, out);
}

// ---------------------------------------------------------------------------------------
// Ellipses

namespace {

struct Ellipse {
  Ellipse(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b)
      : centre(c), ra(std::hypot(a.x - c.x, a.y - c.y)), rb(std::hypot(b.x - c.x, b.y - c.y)), theta(Angle2Pi(c, a)) {}
  _FPOINT At(double t) const {
    const double ct = std::cos(t), st = std::sin(t), cr = std::cos(theta), sr = std::sin(theta);
    return {centre.x + ra * ct * cr - rb * st * sr, centre.y + ra * ct * sr + rb * st * cr, centre.z};
  }
  _FPOINT centre;
  double ra, rb, theta;
};

}  // namespace

int EllipseArcPoints(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, int count, double t0, double t1,
                     KwArray<_FPOINT>& out) {
  out.RemoveAll();
  const Ellipse e(c, a, b);
  const int segs = SegmentCount(count, t1 - t0, false);
  for (int i = 0; i <= segs; ++i) out.Add(e.At(t0 + i * (t1 - t0) / segs));
  return static_cast<int>(out.GetSize());
}

double EllipseParamAngle(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p) {
  const Ellipse e(c, a, b);
  const double cr = std::cos(e.theta), sr = std::sin(e.theta);
  const double x = (p.x - c.x) * cr + (p.y - c.y) * sr;
  const double y = -(p.x - c.x) * sr + (p.y - c.y) * cr;
  return DirectionAngle2Pi(x * e.rb, y * e.ra);
}

int EllipsePoints(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& start, int reverse, int count,
                  KwArray<_FPOINT>& out) {
  const double t0 = EllipseParamAngle(c, a, b, start);
  EllipseArcPoints(c, a, b, count, t0, t0 + kTwoPi, out);
  if (reverse) Reverse(out);
  return static_cast<int>(out.GetSize());
}

int EllipseArcPoints3(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& start, const _FPOINT& end,
                      const _FPOINT& middle, int count, KwArray<_FPOINT>& out, int* direction) {
  double from = 0, to = 0;
  const bool reversed = ArcRange(EllipseParamAngle(c, a, b, start), EllipseParamAngle(c, a, b, middle),
                                 EllipseParamAngle(c, a, b, end), from, to);
  EllipseArcPoints(c, a, b, count, from, to, out);
  ApplyDirection(out, reversed, direction);
  return static_cast<int>(out.GetSize());
}
