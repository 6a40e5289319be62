#include "geometry/core/KwLabelPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/PolygonMeasure.h"
#include "geometry/core/RectOutcode.h"

double* SegmentNearestToRectCenterScaled(double out[3], const _FPOINT& p1, const _FPOINT& p2, const _FRECT& r, double k,
                                         _FPOINT* nearest) {
  // Weighting y differences by k is projecting in the plane (x, k y): project there, then
  // carry the segment parameter back.
  const _FPOINT a(p1.x, k * p1.y, p1.z), b(p2.x, k * p2.y, p2.z);
  double scaledOut[3];
  _FPOINT qs;
  SegmentNearestToRectCenter(scaledOut, a, b, _FRECT{r.minx, k * r.miny, r.maxx, k * r.maxy}, &qs);
  double t = 0;
  if (b.x != a.x)
    t = (qs.x - a.x) / (b.x - a.x);
  else if (b.y != a.y)
    t = (qs.y - a.y) / (b.y - a.y);
  const _FPOINT q = (t == 0) ? p1
                    : (t == 1)
                        ? p2
                        : _FPOINT((1 - t) * p1.x + t * p2.x, (1 - t) * p1.y + t * p2.y, (1 - t) * p1.z + t * p2.z);
  out[0] = std::fabs(q.x - (r.minx + r.maxx) / 2);
  out[1] = std::fabs(q.y - (r.miny + r.maxy) / 2);
  out[2] = 0;
  if (nearest) *nearest = q;
  return out;
}

namespace {

// Rounding allowances of the edge boxes and the reach test, far above the few units in the
// last place the distance routine can actually stray, so no edge that the routine would
// find within reach is ever left out.
constexpr double kRoundingSlack = 1e-14;
constexpr double kReachSlack = 1e-12;

}  // namespace

void KwLabelEdges::Build(const KwLabelRings& rings) {
  edges.clear();
  magnitude = 0;
  closed.resize(rings.size());
  const double inf = std::numeric_limits<double>::infinity();
  for (size_t r = 0; r < rings.size(); ++r) {
    const std::vector<_FPOINT>& ring = rings[r];
    const size_t n = ring.size();
    std::vector<_FPOINT>& c = closed[r];
    c.assign(ring.begin(), ring.end());
    if (n > 0 && (c.front().x != c.back().x || c.front().y != c.back().y)) c.push_back(c.front());
    // Every edge, with the closing edge of an open ring.
    for (size_t i = 0; i < n && n > 1; ++i) {
      Edge e;
      e.p1 = ring[i];
      e.p2 = ring[(i + 1) % n];
      e.ring = r;
      const double dx = e.p2.x - e.p1.x, dy = e.p2.y - e.p1.y;
      const double mag =
          std::max(std::max(std::fabs(e.p1.x), std::fabs(e.p2.x)), std::max(std::fabs(e.p1.y), std::fabs(e.p2.y)));
      // The routine finds the nearest point, then carries its parameter back through x (or
      // y when the edge is vertical); on an edge whose span in that axis is a few units in
      // the last place, the carried parameter may run past the ends by the ratio below.
      double overrun = 0;
      if (dx != 0 || dy != 0) {
        const double span = dx != 0 ? std::fabs(dx) : std::fabs(dy);
        overrun = kRoundingSlack * mag / span;
      }
      double grow = overrun * std::max(std::fabs(dx), std::fabs(dy)) + kRoundingSlack * (1 + 2 * overrun) * mag;
      if (!(grow < inf)) grow = inf;
      e.minx = std::min(e.p1.x, e.p2.x) - grow;
      e.maxx = std::max(e.p1.x, e.p2.x) + grow;
      e.miny = std::min(e.p1.y, e.p2.y) - grow;
      e.maxy = std::max(e.p1.y, e.p2.y) + grow;
      if (!(mag <= magnitude)) magnitude = mag;
      edges.push_back(e);
    }
  }
}

double KwLabelCell::ComputeDistance() {
  KwLabelEdges own;
  const KwLabelEdges* prepared = edges;
  if (!prepared) {
    own.Build(*rings);
    prepared = &own;
  }
  // The Chebyshev distance of the centre to an edge's box bounds from below the offsets the
  // exact routine reports for that edge; the smallest tells which doubling of the reach can
  // first take in an edge, and within a pass only edges whose bound is within reach are
  // evaluated. Edges are visited in ring order, so ties resolve as in the full scan.
  const std::vector<KwLabelEdges::Edge>& all = prepared->edges;
  const double cx = centre.x, cy = centre.y;
  auto lowerBound = [cx, cy](const KwLabelEdges::Edge& e) {
    const double ox = std::max(e.minx - cx, cx - e.maxx);
    const double oy = std::max(e.miny - cy, cy - e.maxy);
    return std::max(ox, oy);  // NaN only for NaN input; a NaN bound culls nothing
  };
  double nearest = std::numeric_limits<double>::infinity();
  for (const KwLabelEdges::Edge& e : all) {
    const double lb = lowerBound(e);
    if (!(lb >= nearest)) nearest = lb;
  }
  double reach = half;
  for (int pass = 0; pass < 12; ++pass, reach *= 2) {
    const double slack = kReachSlack * (std::fabs(cx) + std::fabs(cy) + reach + prepared->magnitude);
    const double limit = (reach + slack) * (1 + kReachSlack);
    if (nearest > limit) continue;
    const _FRECT square{centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach};
    double best = std::numeric_limits<double>::infinity();
    double beatable = best;  // edges whose bound passes this cannot come nearer than best
    size_t bestRing = 0;
    for (const KwLabelEdges::Edge& e : all) {
      const double lb = lowerBound(e);
      if (lb > limit || lb > beatable) continue;
      double off[3];
      SegmentNearestToRectCenterScaled(off, e.p1, e.p2, square, 1);
      if (off[0] > reach || off[1] > reach) continue;
      // hypot is never below the larger offset: such an edge cannot come nearer than best.
      if (std::max(off[0], off[1]) >= best) continue;
      const double d = std::hypot(off[0], off[1]);
      if (d < best) {
        best = d;
        bestRing = e.ring;
        beatable = (best + slack) * (1 + kReachSlack);
      }
    }
    if (best == std::numeric_limits<double>::infinity()) continue;
    const std::vector<_FPOINT>& ring = prepared->closed[bestRing];
    const int side = PointInPolygonClosed(centre, ring.data(), ring.size());
    const int sign = bestRing == 0 ? side : -side;
    distance = sign * best;
    potential = distance + half * std::sqrt(2.0);
    return distance;
  }
  return -1;
}

void KwLabelCell::Split(std::vector<KwLabelCell>& cells) const {
  const double h = half / 2;
  const double offsets[4][2] = {{-h, -h}, {-h, h}, {h, -h}, {h, h}};
  for (const auto& o : offsets) {
    KwLabelCell c;
    c.centre = _FPOINT(centre.x + o[0], centre.y + o[1]);
    c.half = h;
    c.rings = rings;
    c.edges = edges;
    c.ComputeDistance();
    cells.push_back(c);
  }
}

int KwLabelPoint::Search(const KwLabelRings& rings, _FPOINT& p, double* clearance, std::vector<KwLabelCell>* cells) {
  m_scaled.resize(rings.size());
  for (size_t r = 0; r < rings.size(); ++r) {
    std::vector<_FPOINT>& s = m_scaled[r];
    s.clear();
    for (const _FPOINT& q : rings[r]) s.emplace_back(q.x * m_sx, q.y * m_sy, 0);
  }
  if (m_scaled.empty() || m_scaled[0].empty()) return 0;
  _FRECT b;
  PointVectorBounds(m_scaled[0], b);
  const double w = b.maxx - b.minx, h = b.maxy - b.miny;
  const double size = (w > 100 * h) ? w / 100 : (h > 100 * w) ? h / 100 : std::min(w, h) / 2;
  if (!(size > 0)) return 0;
  const double half = size / 2;
  const double precision = size / m_divisor;

  m_edges.Build(m_scaled);
  std::vector<KwLabelCell>& queue = m_queue;
  queue.clear();
  for (double x = b.minx; x < b.maxx; x += size)
    for (double y = b.miny; y < b.maxy; y += size) {
      KwLabelCell c;
      c.centre = _FPOINT(x + half, y + half);
      c.half = half;
      c.rings = &m_scaled;
      c.edges = &m_edges;
      c.ComputeDistance();
      queue.push_back(c);
    }
  // The first candidate is the area centroid of the outer ring, scaled like the rings.
  _FPOINT centroid;
  PolygonCentroid(rings[0], &centroid);
  KwLabelCell best;
  best.centre = _FPOINT(centroid.x * m_sx, centroid.y * m_sy);
  best.half = half;
  best.rings = &m_scaled;
  best.edges = &m_edges;
  best.ComputeDistance();
  if (cells) {
    *cells = queue;
    cells->push_back(best);
  }
  const size_t limit = 1000 * queue.size();
  int n = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const KwLabelCell cell = queue[head];
    if (cell.distance > best.distance) {
      best = cell;
      ++n;
    }
    if (precision >= cell.potential - best.distance || 10 * precision >= cell.half) continue;
    const size_t before = queue.size();
    cell.Split(queue);
    if (cells) cells->insert(cells->end(), queue.begin() + static_cast<std::ptrdiff_t>(before), queue.end());
    if (queue.size() - head - 1 > limit) {
      n = -1;
      break;
    }
  }
  p.x = best.centre.x / m_sx;
  p.y = best.centre.y / m_sy;
  if (clearance) *clearance = best.distance / m_sx;
  // When nothing beat the centroid, the centroid itself is the answer if it lies inside.
  if (n == 0 && best.distance > 0) n = 1;
  if (n > 0) {
    bool inside = PointInPolygonVec(p, rings[0]) > 0;
    for (size_t r = 1; r < rings.size() && inside; ++r) inside = PointInPolygonVec(p, rings[r]) < 0;
    if (!inside) n = 0;
  }
  return n;
}

bool KwLabelPoint::Find(const KwLabelRings& rings, _FPOINT& p, double* clearance, std::vector<KwLabelCell>* cells) {
  if (rings.empty() || std::fabs(PolygonSignedAreaVec(rings[0])) < 1e-15) return false;
  int r = Search(rings, p, clearance, cells);
  if (r > 0) return true;
  const double d = m_divisor;
  const double limit = static_cast<double>(static_cast<long long>(d * 20));
  while (m_divisor < limit) {
    m_divisor *= 4;
    r = Search(rings, p, clearance, cells);
    if (r != 0) break;
  }
  m_divisor = d;
  return r > 0;
}
