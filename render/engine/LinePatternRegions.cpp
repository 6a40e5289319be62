#include "render/engine/LinePatternRegions.h"

#include <cmath>
#include <numbers>

#include "foundation/KwTypes.h"

using gfx::PointF;

double PointDistance(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

void PullPointBack(POINT& p, const POINT& q, double length) {
  if (length <= 0 || (p.x == q.x && p.y == q.y)) return;
  const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  p.x = int32_t(q.x + dx - dx / d * length);
  p.y = int32_t(q.y + dy - dy / d * length);
}

void UnitVector2(const POINT& from, const POINT& to, PointF& out) {
  const double l = PointDistance(from, to);
  out = l > 0 ? PointF{(to.x - from.x) / l, (to.y - from.y) / l} : PointF{0, 0};
}

int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, PointF& out,
                   double* outT) {
  const double det = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  if (det == 0) return 0;
  double t = ((x3 - x1) * (y4 - y3) - (y3 - y1) * (x4 - x3)) / det;
  if (t < -4 || t > 5) {
    if (!outT) return 0;
    t = t < 0 ? -4 : 5;
  }
  if (outT) *outT = t;
  out = PointF{(1 - t) * x1 + t * x2, (1 - t) * y1 + t * y2};
  return 1;
}

int OffsetCorner(const POINT& p, const POINT& a, const POINT& b, double d, PointF& out, double* outT) {
  if ((p.x == a.x && p.y == a.y) || (a.x == b.x && a.y == b.y)) return 0;
  PointF u1, u2;
  UnitVector2(p, a, u1);
  UnitVector2(a, b, u2);
  const double o1x = u1.y * d, o1y = -u1.x * d, o2x = u2.y * d, o2y = -u2.x * d;
  return IntersectLines(p.x + o1x, p.y + o1y, a.x + o1x, a.y + o1y, a.x + o2x, a.y + o2y, b.x + o2x, b.y + o2y, out,
                        outT);
}

int SegmentBand(const POINT& a, const POINT& b, double h, POINT out[5]) {
  if (a.x == b.x && a.y == b.y) return 0;
  const double l = PointDistance(a, b);
  const double ux = (b.x - a.x) / l, uy = (b.y - a.y) / l;
  // Half a pixel away from the segment before truncation, so the band never shrinks.
  const double sx = uy <= 0 ? 0.5 : -0.5;  // added on the -o side
  const double sy = ux <= 0 ? -0.5 : 0.5;
  auto at = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
  out[0] = POINT{at(a.x - h * uy + sx), at(a.y + h * ux + sy)};
  out[1] = POINT{at(a.x + h * uy - sx), at(a.y - h * ux - sy)};
  out[2] = POINT{at(b.x + h * uy - sx), at(b.y - h * ux - sy)};
  out[3] = POINT{at(b.x - h * uy + sx), at(b.y + h * ux + sy)};
  out[4] = out[0];
  return 1;
}

double ProjectedDistance(const POINT& p, const POINT& a, const POINT& x) {
  const double l = PointDistance(p, a);
  if (l <= 0) return 0;
  const double dot = static_cast<double>(a.x - p.x) * (x.x - a.x) + static_cast<double>(a.y - p.y) * (x.y - a.y);
  return std::abs(dot) / l;
}

void PointToward(const PointF& c, double d, const PointF& g, PointF& out) {
  const double l = std::hypot(g.x - c.x, g.y - c.y);
  if (l <= 0) {
    out = c;
    return;
  }
  out = PointF{c.x + d * (g.x - c.x) / l, c.y + d * (g.y - c.y) / l};
}

void RimCircle(const POINT points[2], int& left, int& top, int& width, int& height, KwArray<POINT>* outline) {
  const int r = static_cast<int>(std::trunc(PointDistance(points[0], points[1]) + 0.5));
  const int cx = points[0].x, cy = points[0].y;
  left = cx - r;
  top = cy - r;
  width = height = 2 * r;
  if (!outline) return;
  int n = std::min(r, 180);
  if (n < 16) n = 16;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    outline->Add(POINT{static_cast<int32_t>(std::trunc(cx + r * std::cos(a))),
                       static_cast<int32_t>(std::trunc(cy + r * std::sin(a)))});
  }
}

namespace {

POINT Rounded(const PointF& p) { return POINT{KwRound(p.x), KwRound(p.y)}; }
POINT Half(const POINT& a, const POINT& b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Corner points K+ and K- at v1 of v0->v1->v2 and the parameter of K-; false when parallel.
bool Corners(const POINT& v0, const POINT& v1, const POINT& v2, double h, PointF& kp, PointF& km, double& tm) {
  double tp = 0;
  return OffsetCorner(v0, v1, v2, h, kp, &tp) && OffsetCorner(v0, v1, v2, -h, km, &tm);
}

std::vector<POINT> Miter(bool start, const POINT& v0, const POINT& v1, const POINT& v2, double h, const POINT q[5],
                         double& ext) {
  PointF kp, km;
  double tm = 0;
  if (!Corners(v0, v1, v2, h, kp, km, tm)) return {};
  const PointF& kc = start ? kp : km;
  const double c = std::hypot(kc.x - v1.x, kc.y - v1.y);
  const double r = c > 0 ? 3 * h / c : 2;
  std::vector<POINT> poly;
  if (r >= 1) {
    poly = {Rounded(kp), Rounded(km), start ? q[0] : q[3], start ? q[1] : q[2]};
    ext = ProjectedDistance(v0, v1, start ? Rounded(kp) : Rounded(km));
  } else {
    // A sharp turn: the corner point lies far out, so the polygon is pulled toward the
    // vertex and the band by w = r^2.
    const double w = r * r;
    auto mix = [w](const PointF& k, double x, double y) {
      return POINT{KwRound(w * k.x + (1 - w) * x), KwRound(w * k.y + (1 - w) * y)};
    };
    const POINT& qa = start ? q[1] : q[2];  // +o side
    const POINT& qb = start ? q[0] : q[3];  // -o side
    const POINT tip = mix(kp, v1.x, v1.y);
    poly = {mix(kp, qa.x, qa.y), tip, mix(km, v1.x, v1.y), mix(km, qb.x, qb.y), qb, qa};
    ext = ProjectedDistance(v0, v1, tip);
  }
  poly.push_back(poly.front());
  return poly;
}

std::vector<POINT> Bevel(bool start, const POINT& v0, const POINT& v1, const POINT& v2, double h, const POINT q[5],
                         double& ext) {
  PointF kp, km;
  double tm = 0;
  if (!Corners(v0, v1, v2, h, kp, km, tm)) return {};
  POINT nb[5];
  if (!(start ? SegmentBand(v0, v1, h, nb) : SegmentBand(v1, v2, h, nb))) return {};
  const bool inner = tm > 0 && tm < 1;
  POINT m;
  std::vector<POINT> poly;
  if (start) {
    m = inner ? Half(q[1], nb[2]) : Half(q[0], nb[3]);
    poly = inner ? std::vector<POINT>{Rounded(km), m, q[1], q[0]} : std::vector<POINT>{Rounded(kp), m, q[0], q[1]};
  } else {
    m = inner ? Half(q[2], nb[1]) : Half(q[3], nb[0]);
    poly = inner ? std::vector<POINT>{Rounded(km), m, q[2], q[3]} : std::vector<POINT>{Rounded(kp), m, q[3], q[2]};
  }
  ext = ProjectedDistance(v0, v1, m);
  poly.push_back(poly.front());
  return poly;
}

std::vector<POINT> Round(bool start, const POINT& v0, const POINT& v1, const POINT& v2, double h, const POINT q[5],
                         double& ext) {
  PointF kp, km;
  double tm = 0;
  if (!Corners(v0, v1, v2, h, kp, km, tm)) return {};
  const bool inner = tm > 0 && tm < 1;
  const PointF kx = inner ? kp : km;
  // The arc runs from the corner point's direction to the band corner on the same side.
  const POINT qy = start ? (inner ? q[1] : q[0]) : (inner ? q[2] : q[3]);
  const POINT qz = start ? (inner ? q[0] : q[1]) : (inner ? q[3] : q[2]);
  const PointF v{static_cast<double>(v1.x), static_cast<double>(v1.y)};
  std::vector<POINT> poly;
  for (int k = 0; k < 16; ++k) {
    const double f = k / 16.0;
    const PointF g{(1 - f) * kx.x + f * qy.x, (1 - f) * kx.y + f * qy.y};
    PointF a;
    PointToward(v, h, g, a);
    poly.push_back(Rounded(a));
  }
  poly.push_back(qy);
  poly.push_back(qz);
  poly.push_back(Rounded(inner ? km : kp));
  ext = ProjectedDistance(v0, v1, poly.front());
  poly.push_back(poly.front());
  return poly;
}

OptRegion RegionOf(const std::vector<POINT>& poly) {
  if (poly.empty()) return std::nullopt;
  return gfx::Region::FromPolygon(poly.data(), static_cast<int>(poly.size()), gfx::ALTERNATE);
}

}  // namespace

std::vector<POINT> JoinPolygon(JoinKind kind, bool atStart, const POINT& p, const POINT& a, const POINT& b, double h,
                               const POINT q[5], double& outExt) {
  outExt = 0;
  std::vector<POINT> poly;
  switch (kind) {
    case JoinKind::Miter:
      poly = Miter(atStart, p, a, b, h, q, outExt);
      break;
    case JoinKind::Bevel:
      poly = Bevel(atStart, p, a, b, h, q, outExt);
      break;
    case JoinKind::Round:
      poly = Round(atStart, p, a, b, h, q, outExt);
      break;
  }
  if (poly.empty()) outExt = 0;
  return poly;
}

OptRegion MiterJoinStart(const POINT& p, const POINT& a, const POINT& b, double h, const POINT q[5], double& outExt) {
  return RegionOf(JoinPolygon(JoinKind::Miter, true, p, a, b, h, q, outExt));
}
OptRegion MiterJoinEnd(const POINT& a, const POINT& b, const POINT& c, double h, const POINT q[5], double& outExt) {
  return RegionOf(JoinPolygon(JoinKind::Miter, false, a, b, c, h, q, outExt));
}
OptRegion BevelJoinStart(const POINT& p, const POINT& a, const POINT& b, double h, const POINT q[5], double& outExt) {
  return RegionOf(JoinPolygon(JoinKind::Bevel, true, p, a, b, h, q, outExt));
}
OptRegion BevelJoinEnd(const POINT& a, const POINT& b, const POINT& c, double h, const POINT q[5], double& outExt) {
  return RegionOf(JoinPolygon(JoinKind::Bevel, false, a, b, c, h, q, outExt));
}
OptRegion RoundJoinStart(const POINT& p, const POINT& a, const POINT& b, double h, const POINT q[5], double& outExt) {
  return RegionOf(JoinPolygon(JoinKind::Round, true, p, a, b, h, q, outExt));
}
OptRegion RoundJoinEnd(const POINT& a, const POINT& b, const POINT& c, double h, const POINT q[5], double& outExt) {
  return RegionOf(JoinPolygon(JoinKind::Round, false, a, b, c, h, q, outExt));
}
