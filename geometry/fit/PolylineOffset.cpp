#include "geometry/fit/PolylineOffset.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/core/GeoValue.h"

namespace {

struct Segment {
  _FPOINT start, end;
};

double Dist(const _FPOINT& a, const _FPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

_FPOINT Unit(const _FPOINT& from, const _FPOINT& to) {
  _FPOINT u;
  UnitDirection(from, to, u);
  return u;
}

double Dot(const _FPOINT& a, const _FPOINT& b) { return a.x * b.x + a.y * b.y; }

// Removes the loops that offsetting makes at tight bends: the first proper crossing of
// two nearby output segments cuts out the points between them.
void RemoveLoops(std::vector<_FPOINT>& pts) {
  bool again = true;
  while (again) {
    again = false;
    const int count = static_cast<int>(pts.size());
    for (int i = 0; i <= count - 3 && !again; ++i) {
      const int jEnd = std::min(count - 3, i + 10);
      for (int j = i + 1; j < jEnd; ++j) {
        _FPOINT x;
        double s = 0, u = 0;
        if (!IntersectLines(pts[i], pts[i + 1], pts[j], pts[j + 1], x, s, u)) continue;
        const double lo = 1e-10, hi = 0.9999999999;
        if (s > lo && s < hi && u > lo && u < hi) {
          pts[i + 1] = x;
          pts.erase(pts.begin() + i + 2, pts.begin() + j + 1);
          again = true;
          break;
        }
      }
    }
  }
}

}  // namespace

void UnitDirection(const _FPOINT& base, const _FPOINT& p, _FPOINT& out) {
  const double dx = p.x - base.x, dy = p.y - base.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) {
    out.x = out.y = 0;
    return;
  }
  out.x = dx / len;
  out.y = dy / len;
}

int IntersectLines(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4, _FPOINT& out, double& s,
                   double& u) {
  if (KwPointEquals(p2, p3) || KwPointEquals(p1, p4) || KwPointEquals(p2, p4) || KwPointEquals(p1, p3)) return 0;
  const double d1x = p2.x - p1.x, d1y = p2.y - p1.y;
  const double d2x = p4.x - p3.x, d2y = p4.y - p3.y;
  const double wx = p4.x - p1.x, wy = p4.y - p1.y;
  const double den = d1x * d2y - d1y * d2x;
  if (std::fabs(den) < 1e-10) return 0;
  s = (wx * d2y - wy * d2x) / den;
  u = (d1x * wy - d1y * wx) / den;
  out.x = (1 - s) * p1.x + s * p2.x;
  out.y = (1 - s) * p1.y + s * p2.y;
  return 1;
}

_LPOINT MakeLPoint(const POINT& p) { return _LPOINT(p.x, p.y, 0); }

int PolylineOffset(KwArray<_FPOINT>& line, double dx, double dy, KwArray<_FPOINT>& out, int flags) {
  if (dx == 0 || dy == 0 || line.GetSize() < 2) return 0;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double tol = std::fabs(dx + dy);
  bool closed = KwPointEquals(line[0], line[line.GetSize() - 1]);

  if (!(flags & kOffsetNoPrePass)) {
    const double threshold = (flags & kOffsetShortFifth) ? d / 5 : d / 2;
    for (intptr_t k = line.GetSize() - 1; k >= 1; --k) {
      if (Dist(line[k - 1], line[k]) >= threshold) continue;
      if (k == line.GetSize() - 1) {
        line.RemoveAt(k - 1);
        --k;
      } else {
        line.RemoveAt(k);
      }
    }
  }

  const int n = static_cast<int>(line.GetSize());
  if (n < 1) return 0;
  const bool keepShort = (flags & (kOffsetShortFifth | kOffsetNoPrePass)) != 0;
  const int m = closed ? n + 1 : n - 1;
  std::vector<Segment> segs;
  segs.reserve(static_cast<size_t>(n) + 2);
  bool shortFirst = false, shortLast = false;
  for (int i = 0; i < m; ++i) {
    const _FPOINT& pa = line[i % n];
    const _FPOINT& pb = line[(i + 1) % n];
    const double len = Dist(pa, pb);
    if (len == 0) continue;
    if (!keepShort && len < d) {
      if (i > 0 && i < n - 2) continue;
      if (i == 0) shortFirst = true;
      if (i >= n - 2) shortLast = true;
    }
    const _FPOINT u = Unit(pa, pb);
    Segment sg{{pa.x + dx * u.y, pa.y - dy * u.x}, {pb.x + dx * u.y, pb.y - dy * u.x}};
    if ((flags & kOffsetSquareEnds) && !closed) {
      if (i == 0) {
        sg.start.x -= std::fabs(dx) * u.x;
        sg.start.y -= std::fabs(dy) * u.y;
      }
      if (i == m - 1) {
        sg.end.x += std::fabs(dx) * u.x;
        sg.end.y += std::fabs(dy) * u.y;
      }
    }
    segs.push_back(sg);
  }
  if (segs.empty()) return 0;

  std::vector<_FPOINT> pts;
  bool skip = false;
  for (size_t j = 0; j + 1 < segs.size(); ++j) {
    const Segment& c = segs[j];
    Segment& nx = segs[j + 1];
    if (!skip) pts.push_back(c.start);
    skip = false;
    _FPOINT x;
    double s = 0, u = 0;
    if (!IntersectLines(c.start, c.end, nx.start, nx.end, x, s, u)) continue;
    const _FPOINT dir = Unit(c.start, c.end);
    if (Dist(c.end, x) <= tol && Dist(nx.start, x) <= tol) {
      nx.start = x;
    } else if (Dot(Unit(c.end, x), dir) > 0) {
      const _FPOINT v = Unit(c.end, x);
      if (!(flags & kOffsetAltOuterJoin)) {
        pts.push_back(_FPOINT(c.end.x + v.x * tol, c.end.y + v.y * tol));
        const _FPOINT w = Unit(nx.start, x);
        nx.start.x += w.x * tol;
        nx.start.y += w.y * tol;
      } else if (Dist(nx.start, x) < tol / 2) {
        nx.start = x;
      } else {
        nx.start.x += v.x * tol / 2;
        nx.start.y += v.y * tol / 2;
      }
    } else if (Dot(Unit(c.start, x), dir) > 0) {
      nx.start = x;
    } else {
      skip = true;
    }
  }
  if (!skip) pts.push_back(segs.back().start);
  if (pts.empty()) return 0;
  if (!(shortLast && pts.size() > 1)) pts.push_back(segs.back().end);

  if (shortFirst && pts.size() > 2) {
    pts.erase(pts.begin() + 1);
    closed = false;
  }
  if (!(flags & kOffsetKeepRepeats)) {
    for (size_t i = 1; i < pts.size();) {
      if (KwPointEquals(pts[i - 1], pts[i]))
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
  }
  if (!(flags & kOffsetNoLoopRemoval)) {
    RemoveLoops(pts);
    if (closed && !(flags & kOffsetNoReversedPass)) {
      std::reverse(pts.begin(), pts.end());
      RemoveLoops(pts);
      std::reverse(pts.begin(), pts.end());
    }
  }
  const size_t count = pts.size();
  if (count > 1) {
    for (size_t k = 0; k < count; ++k) {
      const size_t src = std::min(k * static_cast<size_t>(n - 1) / (count - 1), static_cast<size_t>(n - 1));
      pts[k].z = line[static_cast<intptr_t>(src)].z;
    }
  } else {
    pts[0].z = line[0].z;
  }
  if (closed && count > 1) {
    if (count - 1 > 1) pts[0] = pts[count - 2];
    pts.pop_back();
  }
  out.SetSize(0);
  for (const _FPOINT& p : pts) out.Add(p);
  return static_cast<int>(out.GetSize());
}

namespace {

// Offsets a working copy in steps of at most about half the mean segment length.
int OffsetInSteps(KwArray<_FPOINT>& work, double dx, double dy, int flags, int stepMultiplier) {
  const intptr_t count = work.GetSize();
  if (count < 2) return 0;
  double total = 0;
  for (intptr_t i = 0; i + 1 < count; ++i) total += Dist(work[i], work[i + 1]);
  const double mean = total / static_cast<double>(count - 1);
  const double d = std::sqrt(dx * dx + dy * dy);
  // Points that all coincide have no mean length: one pass, which fails on them.
  int steps = (mean > 0) ? KwRound(2 * d / mean) + 1 : 1;
  if (stepMultiplier >= 2) steps *= stepMultiplier;
  KwArray<_FPOINT> result;
  for (int i = 0; i < steps; ++i) {
    if (PolylineOffset(work, dx / steps, dy / steps, result, flags) <= 1) return 0;
    std::swap(work, result);
  }
  return static_cast<int>(work.GetSize());
}

}  // namespace

int OffsetPolylineXY(const _FPOINT* points, int count, double dx, double dy, KwArray<_FPOINT>& out, int flags,
                     int stepMultiplier) {
  KwArray<_FPOINT> work;
  for (int i = 0; i < count; ++i) work.Add(points[i]);
  if (!OffsetInSteps(work, dx, dy, flags, stepMultiplier)) return 0;
  out.Copy(work);
  return static_cast<int>(out.GetSize());
}

int OffsetPolylineL(const _LPOINT* points, int count, double dx, double dy, KwArray<_LPOINT>& out, int flags) {
  KwArray<_FPOINT> work;
  for (int i = 0; i < count; ++i) {
    _FPOINT p;
    work.Add(LPointToFPoint(p, points[i]));
  }
  if (!OffsetInSteps(work, dx, dy, flags, 0)) return 0;
  out.SetSize(0);
  for (intptr_t i = 0; i < work.GetSize(); ++i) {
    _LPOINT l;
    out.Add(FPointToLPoint(l, work[i]));
  }
  return static_cast<int>(out.GetSize());
}

int OffsetPolylinePt(const POINT* points, int count, double dx, double dy, KwArray<POINT>& out, int flags) {
  KwArray<_FPOINT> work;
  for (int i = 0; i < count; ++i) {
    _FPOINT p;
    work.Add(LPointToFPoint(p, MakeLPoint(points[i])));
  }
  if (!OffsetInSteps(work, dx, dy, flags, 0)) return 0;
  out.SetSize(0);
  for (intptr_t i = 0; i < work.GetSize(); ++i) {
    POINT p;
    p.x = KwRound(work[i].x);
    p.y = KwRound(work[i].y);
    out.Add(p);
  }
  return static_cast<int>(out.GetSize());
}
