#include "geometry/curve/PolylineSimplify.h"

#include <cmath>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/core/VectorAngle.h"

double SquaredDistanceToSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p) {
  auto sq = [](double x, double y) { return x * x + y * y; };
  if (a.x == b.x && a.y == b.y) return sq(p.x - a.x, p.y - a.y);
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double u = (ex * (p.x - a.x) + ey * (p.y - a.y)) / (ex * ex + ey * ey);
  if (u <= 0) return sq(p.x - a.x, p.y - a.y);
  if (u >= 1) return sq(p.x - b.x, p.y - b.y);
  return sq(p.x - (a.x + u * ex), p.y - (a.y + u * ey));
}

int SimplifyPolylineDP(const _FPOINT* pts, int count, double tolerance, _FPOINT* out) {
  if (count < 2) return 0;
  const double t = tolerance * tolerance;
  // An explicit stack instead of recursion: a long, winding line must not exhaust the
  // call stack. Kept points come out in index order, as the recursive join gives them.
  std::vector<char> keep(static_cast<size_t>(count), 0);
  keep[0] = keep[count - 1] = 1;
  std::vector<std::pair<int, int>> stack{{0, count - 1}};
  while (!stack.empty()) {
    const auto [first, last] = stack.back();
    stack.pop_back();
    if (last - first < 2) continue;
    int far = first + 1;
    double best = 0;
    for (int k = first + 1; k < last; ++k) {
      const double dd = SquaredDistanceToSegment(pts[first], pts[last], pts[k]);
      if (dd > best) {
        best = dd;
        far = k;
      }
    }
    if (best > t) {
      keep[far] = 1;
      stack.emplace_back(far, last);
      stack.emplace_back(first, far);
    }
  }
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (keep[i]) out[n++] = pts[i];
  return n;
}

int ConeWedge(double dx, double dy, double radius, double& lo, double& hi) {
  const double d = AngleOfVector(dx, dy);
  if (radius < 1e-13) {
    lo = hi = d;
    return 0;
  }
  const double rest = dx * dx + dy * dy - radius * radius;
  if (rest <= 0) {
    lo = 0;
    hi = 2 * std::numbers::pi;
    return -1;
  }
  const double s = AngleOfVector(std::sqrt(rest), radius);
  lo = d - s;
  if (lo < 0) lo += 2 * std::numbers::pi;
  hi = d + s;
  if (hi > 2 * std::numbers::pi) hi -= 2 * std::numbers::pi;
  return 1;
}

int SimplifyPolylineCone(const _FPOINT* points, int count, double r, _FPOINT* out) {
  if (count < 2) return 0;
  std::vector<_FPOINT> in;
  std::vector<int> kept;
  try {
    in.assign(points, points + count);  // out may be the input array
    kept.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  double lo = 0, hi = 0;
  if (ConeWedge(in[1].x - in[0].x, in[1].y - in[0].y, r, lo, hi) == 0) {
    for (int i = 0; i < count; ++i) out[i] = in[i];
    return count;
  }
  int anchor = 0;
  kept.push_back(0);
  double g = std::hypot(in[1].x - in[0].x, in[1].y - in[0].y);
  for (int j = 2; j < count; ++j) {
    const double ax = in[j].x - in[anchor].x, ay = in[j].y - in[anchor].y;
    const double m = std::hypot(ax, ay);
    bool ends = g > m + r;
    if (!ends) {
      g = std::max(g, m);
      const double o = AngleOfVector(ax, ay);
      const bool wrapped = hi <= lo;
      ends = wrapped ? (o < lo && o > hi) : (o < lo || o > hi);
      double lo2 = 0, hi2 = 0;
      if (!ends && ConeWedge(ax, ay, r, lo2, hi2) != -1) {
        if (wrapped) {
          if (lo2 < hi || lo2 > lo) lo = lo2;
          if (hi2 < hi || hi2 > lo) hi = hi2;
        } else {
          if (lo < lo2 && lo2 < hi) lo = lo2;
          if (lo < hi2 && hi2 < hi) hi = hi2;
        }
      }
    }
    if (ends) {
      anchor = j - 1;
      kept.push_back(anchor);
      ConeWedge(in[j].x - in[anchor].x, in[j].y - in[anchor].y, r, lo, hi);
      g = std::hypot(in[j].x - in[anchor].x, in[j].y - in[anchor].y);
    }
  }
  kept.push_back(count - 1);
  const int n = static_cast<int>(kept.size());
  for (int k = 0; k < n; ++k) {
    const int zi = std::min(KwRound(static_cast<double>(k) * (count - 1) / (n - 1)), count - 1);
    out[k] = _FPOINT(in[kept[k]].x, in[kept[k]].y, in[zi].z);
  }
  return n;
}

namespace {

double Cross(const _FPOINT& o, const _FPOINT& a, const _FPOINT& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of one run, as a counter-clockwise cycle of point indexes.
class RunHull {
 public:
  explicit RunHull(const std::vector<_FPOINT>& pts) : m_pts(pts) {}

  void Start(int a, int b) { m_v = {a, b}; }

  // Adds point i; true when the hull changed in a way that can widen it.
  bool Add(int i) {
    const _FPOINT& p = m_pts[i];
    if (m_v.size() == 2) {
      const _FPOINT& a = m_pts[m_v[0]];
      const _FPOINT& b = m_pts[m_v[1]];
      const double c = Cross(a, b, p);
      if (c > 0) {
        m_v.push_back(i);
        return true;
      }
      if (c < 0) {
        m_v.insert(m_v.begin() + 1, i);
        return true;
      }
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double t = (ex * (p.x - a.x) + ey * (p.y - a.y)) / (ex * ex + ey * ey);
      if (t > 1)
        m_v[1] = i;
      else if (t < 0)
        m_v[0] = i;
      return false;
    }
    const int h = static_cast<int>(m_v.size());
    std::vector<char> visible(static_cast<size_t>(h));
    bool any = false;
    for (int e = 0; e < h; ++e) {
      visible[e] = Cross(m_pts[m_v[e]], m_pts[m_v[(e + 1) % h]], p) < 0;
      any = any || visible[e];
    }
    if (!any) return false;
    // The visible edges form one chain; find where it starts and ends.
    int first = 0;
    while (!(visible[first] && !visible[(first + h - 1) % h])) ++first;
    int last = first;
    while (visible[(last + 1) % h]) last = (last + 1) % h;
    // Keep the vertices from the end of the chain around to its start, then p.
    std::vector<int> next;
    for (int k = (last + 1) % h;; k = (k + 1) % h) {
      next.push_back(m_v[k]);
      if (k == first) break;
    }
    next.push_back(i);
    // Drop a neighbour of p that became collinear with p and its own neighbour.
    auto dropCollinear = [&](size_t at, size_t before, size_t after) {
      if (next.size() > 3 && Cross(m_pts[next[before]], m_pts[next[at]], m_pts[next[after]]) == 0) {
        next.erase(next.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
      }
      return false;
    };
    const size_t pi = next.size() - 1;
    dropCollinear(pi - 1, pi - 2, pi);     // the chain's start, just before p
    dropCollinear(0, next.size() - 1, 1);  // the chain's end, just after p
    m_v = std::move(next);
    return true;
  }

  // The narrowest strip around the hull: its width, and its centre line as a point and
  // a direction.
  double Narrowest(_FPOINT& origin, _FPOINT& dir) const {
    const int h = static_cast<int>(m_v.size());
    double best = -1;
    for (int v = 0; v < h; ++v) {
      const _FPOINT& s = m_pts[m_v[(v + h - 1) % h]];
      const _FPOINT& e = m_pts[m_v[v]];
      const double len = std::hypot(e.x - s.x, e.y - s.y);
      if (len == 0) continue;
      double far = -1;
      int farIdx = -1;
      for (int u = 0; u < h; ++u) {
        if (u == v || u == (v + h - 1) % h) continue;
        const double c = Cross(s, e, m_pts[m_v[u]]);
        if (c >= far) {
          far = c;
          farIdx = u;
        }
      }
      if (farIdx < 0) continue;
      const double width = far / len;
      if (best < 0 || width < best) {
        best = width;
        const _FPOINT& f = m_pts[m_v[farIdx]];
        origin = _FPOINT((e.x + f.x) / 2, (e.y + f.y) / 2);
        dir = _FPOINT(e.x - s.x, e.y - s.y);
      }
    }
    return best;
  }

 private:
  const std::vector<_FPOINT>& m_pts;
  std::vector<int> m_v;
};

// Foot of the perpendicular from p on the line through o with direction d; z from p.
_FPOINT Foot(const _FPOINT& p, const _FPOINT& o, const _FPOINT& d) {
  const double dd = d.x * d.x + d.y * d.y;
  if (dd == 0) return p;
  const double t = ((p.x - o.x) * d.x + (p.y - o.y) * d.y) / dd;
  return _FPOINT(o.x + t * d.x, o.y + t * d.y, p.z);
}

}  // namespace

int SimplifyPolylineStrip(const _FPOINT* points, int count, double tolerance, _FPOINT* out) {
  if (count < 2) return 0;
  try {
    std::vector<_FPOINT> pts;
    pts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      if (pts.empty() || !KwPointEquals(pts.back(), points[i])) pts.push_back(points[i]);
    const int n = static_cast<int>(pts.size());
    if (n < 2) return 0;
    const double w = 2 * tolerance;
    std::vector<_FPOINT> res;
    auto write = [&](const _FPOINT& p) {
      if (res.empty() || !KwPointEquals(res.back(), p)) res.push_back(p);
    };
    RunHull hull(pts);
    _FPOINT prevEnd;
    bool firstRun = true;
    int k = 0;
    for (;;) {
      const int i = k + 1;
      hull.Start(k, i);
      _FPOINT origin = pts[k];
      _FPOINT dir(pts[i].x - pts[k].x, pts[i].y - pts[k].y);
      int j = i + 1;
      for (; j < n; ++j) {
        if (!hull.Add(j)) continue;
        _FPOINT o, d;
        if (hull.Narrowest(o, d) > w) break;
        origin = o;
        dir = d;
      }
      const _FPOINT start = Foot(pts[k], origin, dir);
      if (firstRun) {
        write(start);
        firstRun = false;
      } else {
        write(_FPOINT((prevEnd.x + start.x) / 2, (prevEnd.y + start.y) / 2, (prevEnd.z + start.z) / 2));
      }
      prevEnd = Foot(pts[j - 1], origin, dir);
      if (j >= n) break;
      k = j - 1;
    }
    write(prevEnd);
    if (res.size() < 2) return 0;
    // A spike A B A collapses to A.
    std::vector<_FPOINT> clean;
    for (const _FPOINT& p : res) {
      if (clean.size() >= 2 && KwPointEquals(clean[clean.size() - 2], p)) {
        clean.pop_back();
        continue;
      }
      clean.push_back(p);
    }
    if (clean.size() < 2) return 0;
    for (size_t q = 0; q < clean.size(); ++q) out[q] = clean[q];
    return static_cast<int>(clean.size());
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
