#include "geometry/core/PolygonClip.h"

#include <algorithm>
#include <cmath>

namespace {

// Point traits of the two clip forms: double points interpolate exactly, integer points
// round the crossing (boundary value included) halves away from zero.
struct DoubleForm {
  using Point = _FPOINT;
  static double X(const Point& p) { return p.x; }
  static double Y(const Point& p) { return p.y; }
  static bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  static Point CrossVertical(const Point& in, const Point& out, double b) {
    const double s = (in.x - b) / (in.x - out.x);
    return {b, (1 - s) * in.y + s * out.y, 0};
  }
  static Point CrossHorizontal(const Point& in, const Point& out, double b) {
    const double s = (in.y - b) / (in.y - out.y);
    return {(1 - s) * in.x + s * out.x, b, 0};
  }
};

struct IntegerForm {
  using Point = _LPOINT;
  static double X(const Point& p) { return p.x; }
  static double Y(const Point& p) { return p.y; }
  static bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  // The coordinate difference is taken in 64 bits so that no pair of 32-bit values
  // overflows; the value is the same as the 32-bit difference wherever that is defined.
  static Point CrossVertical(const Point& in, const Point& out, double b) {
    const double s = (in.x - b) / double(int64_t(in.x) - out.x);
    return {KwRound(b), KwRound((1 - s) * in.y + s * out.y), 0};
  }
  static Point CrossHorizontal(const Point& in, const Point& out, double b) {
    const double s = (in.y - b) / double(int64_t(in.y) - out.y);
    return {KwRound((1 - s) * in.x + s * out.x), KwRound(b), 0};
  }
};

// Of a run of points with equal x and y the first stays.
template <class F>
void RemoveRepeats(std::vector<typename F::Point>& w) {
  auto last = std::unique(w.begin(), w.end(), [](const auto& a, const auto& b) { return F::Same(a, b); });
  w.erase(last, w.end());
}

template <class F>
int ClipStages(const typename F::Point* points, int32_t n, const _FRECT& r, KwArray<typename F::Point>& out) {
  using P = typename F::Point;
  out.RemoveAll();
  if (n <= 0 || !points) return 0;
  std::vector<P> w(points, points + n);
  std::vector<P> b;
  RemoveRepeats<F>(w);
  if (w.size() <= 1) return 0;
  for (int stage = 0; stage < 4; ++stage) {
    const bool vertical = stage == 0 || stage == 2;
    const double bound = stage == 0 ? r.minx : stage == 1 ? r.miny : stage == 2 ? r.maxx : r.maxy;
    auto outside = [&](const P& p) {
      switch (stage) {
        case 0: return F::X(p) < r.minx;
        case 1: return F::Y(p) < r.miny;
        case 2: return F::X(p) > r.maxx;
        default: return F::Y(p) > r.maxy;
      }
    };
    auto cross = [&](const P& in, const P& o) {
      return vertical ? F::CrossVertical(in, o, bound) : F::CrossHorizontal(in, o, bound);
    };
    b.clear();
    for (size_t i = 0; i < w.size(); ++i) {
      const bool wOut = outside(w[i]);
      if (i == 0) {
        if (!wOut) b.push_back(w[i]);
        continue;
      }
      const bool uOut = outside(w[i - 1]);
      if (!uOut && !wOut) {
        b.push_back(w[i]);
      } else if (!uOut && wOut) {
        b.push_back(cross(w[i - 1], w[i]));
      } else if (uOut && !wOut) {
        b.push_back(cross(w[i], w[i - 1]));
        b.push_back(w[i]);
      }
    }
    w.swap(b);
    RemoveRepeats<F>(w);
    if (w.size() <= 1) {
      if (stage == 3)
        for (const P& p : w) out.Add(p);
      return 0;
    }
    if (!F::Same(w.front(), w.back())) w.push_back(w.front());
  }
  out.Vector() = std::move(w);
  return int(out.GetSize());
}

}  // namespace

int ClipPolygonToRect(const _FPOINT* points, int32_t n, const _FRECT& rect, KwArray<_FPOINT>& out) {
  return ClipStages<DoubleForm>(points, n, rect, out);
}

int ClipLPolygonToRect(const _LPOINT* points, int32_t n, const _FRECT& rect, KwArray<_LPOINT>& out) {
  return ClipStages<IntegerForm>(points, n, rect, out);
}

int NearValue(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance ? 1 : 0; }

int SegmentOnRectEdge(const _FPOINT& a, const _FPOINT& b, const _FRECT& r, double tol) {
  if (NearValue(a.x, r.minx, tol) && NearValue(b.x, r.minx, tol)) return 1;
  if (NearValue(a.y, r.maxy, tol) && NearValue(b.y, r.maxy, tol)) return 2;
  if (NearValue(a.x, r.maxx, tol) && NearValue(b.x, r.maxx, tol)) return 3;
  if (NearValue(a.y, r.miny, tol) && NearValue(b.y, r.miny, tol)) return 4;
  return 0;
}

int RectCornerIndex(const _FPOINT& p, const _FRECT& r, double) {
  if (p.x == r.minx && p.y == r.miny) return 1;
  if (p.x == r.minx && p.y == r.maxy) return 2;
  if (p.x == r.maxx && p.y == r.maxy) return 3;
  if (p.x == r.maxx && p.y == r.miny) return 4;
  return 0;
}

void AddBoundaryPair(std::vector<ClipBoundaryRun>& border, int edge, const _FPOINT& a, const _FPOINT& b) {
  bool swap = false;
  switch (edge) {
    case 1: swap = b.y > a.y; break;  // left: downwards
    case 2: swap = b.x > a.x; break;  // top: leftwards
    case 3: swap = b.y < a.y; break;  // right: upwards
    case 4: swap = b.x < a.x; break;  // bottom: rightwards
  }
  ClipBoundaryRun first, second;
  first.edge = second.edge = edge;
  first.p0 = swap ? b : a;
  second.p0 = swap ? a : b;
  border.push_back(first);
  border.push_back(second);
}

bool BoundaryPointLess(const ClipBoundaryRun& a, const ClipBoundaryRun& b) {
  // Bottom, right, top, left.
  auto rank = [](int edge) { return edge == 4 ? 0 : edge == 3 ? 1 : edge == 2 ? 2 : 3; };
  if (rank(a.edge) != rank(b.edge)) return rank(a.edge) < rank(b.edge);
  switch (a.edge) {
    case 4: return a.p0.x < b.p0.x;
    case 3: return a.p0.y < b.p0.y;
    case 2: return a.p0.x > b.p0.x;
    default: return a.p0.y > b.p0.y;
  }
}

namespace {
bool NearPt(const _FPOINT& a, const _FPOINT& b) { return KwNearPoint(a, b, kClipBorderTolerance); }
}  // namespace

int AttachBoundaryRun(ClipRing& piece, const ClipBoundaryRun& run) {
  if (piece.empty()) return 0;
  if (run.corner) {
    if (NearPt(piece.front(), run.p2)) {
      piece.insert(piece.begin(), {run.p0, run.p1});
      return 2;
    }
    if (NearPt(piece.back(), run.p0)) {
      piece.push_back(run.p1);
      piece.push_back(run.p2);
      return 2;
    }
    return 0;
  }
  if (NearPt(piece.front(), run.p1)) {
    piece.insert(piece.begin(), run.p0);
    return 1;
  }
  if (NearPt(piece.back(), run.p0)) {
    piece.push_back(run.p1);
    return 1;
  }
  return 0;
}

int ClipPolygonSetToRect(const _FPOINT* points, int32_t n, const _FRECT& rect, std::vector<ClipRing>& out) {
  if (n <= 0 || !points) {
    out.clear();
    return 0;
  }
  return ClipRingVectorToRect(ClipRing(points, points + n), rect, out);
}

int ClipRingVectorToRect(const ClipRing& ring, const _FRECT& rect, std::vector<ClipRing>& out) {
  return ClipRingsToRect(std::vector<ClipRing>{ring}, rect, out);
}

int ClipRingsToRect(const std::vector<ClipRing>& rings, const _FRECT& r, std::vector<ClipRing>& out) {
  constexpr double tol = kClipBorderTolerance;
  out.clear();
  ClipRing c;
  KwArray<_FPOINT> clipped;
  for (const ClipRing& ring : rings) {
    ClipPolygonToRect(ring.data(), int32_t(ring.size()), r, clipped);
    c.insert(c.end(), clipped.begin(), clipped.end());
  }
  if (c.empty()) return 0;

  // Cut the clip into pieces off the border and border points.
  std::vector<ClipBoundaryRun> border;
  std::vector<ClipRing> pieces;
  ClipRing piece;
  for (size_t k = 0; k + 1 < c.size(); ++k) {
    const int e = SegmentOnRectEdge(c[k], c[k + 1], r, tol);
    if (e != 0) {
      AddBoundaryPair(border, e, c[k], c[k + 1]);
      if (!piece.empty()) {
        piece.push_back(c[k]);
        pieces.push_back(std::move(piece));
        piece.clear();
      }
    } else {
      piece.push_back(c[k]);
    }
  }
  if (!piece.empty()) {
    piece.push_back(c.back());
    pieces.push_back(std::move(piece));
  }
  if (pieces.empty()) {
    out.push_back(c);
    return 0;
  }
  if (pieces.size() == 1 && border.empty()) {
    ClipRing& only = pieces.front();
    if (only.front().x != only.back().x || only.front().y != only.back().y) only.push_back(only.front());
    out.push_back(only);
    return 1;
  }

  // Pair the sorted border points into runs along the border.
  std::stable_sort(border.begin(), border.end(), BoundaryPointLess);
  std::vector<ClipBoundaryRun> runs;
  const size_t m = border.size();
  for (size_t k = 0; k + 1 < m;) {
    ClipBoundaryRun run;
    run.edge = border[k].edge;
    run.p0 = border[k].p0;
    run.p1 = border[k + 1].p0;
    if (RectCornerIndex(run.p1, r, tol) != 0) {
      if (k + 2 < m) {
        run.p2 = border[(k + 3) % m].p0;
        run.corner = 1;
        k += 4;
      } else {
        k += 2;
      }
    } else {
      k += 2;
    }
    runs.push_back(run);
  }
  // A first run that starts at a corner continues the last run, which ends there. With a
  // single run there is nothing to join it to.
  if (runs.size() > 1 && RectCornerIndex(runs.front().p0, r, tol) != 0) {
    ClipBoundaryRun& first = runs.front();
    const _FPOINT oldP1 = first.p1;
    first.p1 = first.p0;
    first.p0 = runs.back().p0;
    first.p2 = oldP1;
    first.corner = 1;
    runs.pop_back();
  }
  // The clip began inside a piece: join its two halves.
  if (pieces.size() > 1 && NearPt(pieces.front().front(), pieces.back().back())) {
    pieces.back().insert(pieces.back().end(), pieces.front().begin() + 1, pieces.front().end());
    pieces.erase(pieces.begin());
  }
  if (runs.empty()) return 0;

  out = pieces;
  for (ClipRing& p : out) {
    if (NearPt(p.back(), p.front())) continue;
    for (size_t i = runs.size(); i-- > 0;)
      if (AttachBoundaryRun(p, runs[i])) runs.erase(runs.begin() + long(i));
  }
  // Join pieces that share ends.
  for (size_t i = out.size(); i-- > 1;) {
    ClipRing& a = out[i];
    for (size_t j = i; j-- > 0;) {
      ClipRing& b = out[j];
      if (NearPt(a.front(), b.front())) {
        for (size_t k = 1; k < a.size(); ++k) b.insert(b.begin(), a[k]);
      } else if (NearPt(b.back(), a.front())) {
        b.insert(b.end(), a.begin() + 1, a.end());
      } else if (NearPt(a.back(), b.front())) {
        for (size_t k = a.size() - 1; k-- > 0;) b.insert(b.begin(), a[k]);
      } else if (NearPt(a.back(), b.back())) {
        for (size_t k = a.size() - 1; k-- > 0;) b.push_back(a[k]);
      } else {
        continue;
      }
      out.erase(out.begin() + long(i));
      break;
    }
  }
  return int(out.size());
}
