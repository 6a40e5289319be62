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

double KwLabelCell::ComputeDistance() {
  double reach = half;
  for (int pass = 0; pass < 12; ++pass, reach *= 2) {
    const _FRECT square{centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach};
    double best = std::numeric_limits<double>::infinity();
    size_t bestRing = 0;
    for (size_t r = 0; r < rings->size(); ++r) {
      const std::vector<_FPOINT>& ring = (*rings)[r];
      const size_t n = ring.size();
      // Every edge, with the closing edge of an open ring.
      for (size_t i = 0; i < n && n > 1; ++i) {
        double off[3];
        SegmentNearestToRectCenterScaled(off, ring[i], ring[(i + 1) % n], square, 1);
        if (off[0] > reach || off[1] > reach) continue;
        const double d = std::hypot(off[0], off[1]);
        if (d < best) {
          best = d;
          bestRing = r;
        }
      }
    }
    if (best == std::numeric_limits<double>::infinity()) continue;
    const int side = PointInPolygonVec(centre, (*rings)[bestRing]);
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
    c.ComputeDistance();
    cells.push_back(c);
  }
}

int KwLabelPoint::Search(const KwLabelRings& rings, _FPOINT& p, double* clearance, std::vector<KwLabelCell>* cells) {
  m_scaled.clear();
  for (const auto& ring : rings) {
    std::vector<_FPOINT> s;
    s.reserve(ring.size());
    for (const _FPOINT& q : ring) s.emplace_back(q.x * m_sx, q.y * m_sy, 0);
    m_scaled.push_back(std::move(s));
  }
  if (m_scaled.empty() || m_scaled[0].empty()) return 0;
  _FRECT b;
  PointVectorBounds(m_scaled[0], b);
  const double w = b.maxx - b.minx, h = b.maxy - b.miny;
  const double size = (w > 100 * h) ? w / 100 : (h > 100 * w) ? h / 100 : std::min(w, h) / 2;
  if (!(size > 0)) return 0;
  const double half = size / 2;
  const double precision = size / m_divisor;

  std::vector<KwLabelCell> queue;
  for (double x = b.minx; x < b.maxx; x += size)
    for (double y = b.miny; y < b.maxy; y += size) {
      KwLabelCell c;
      c.centre = _FPOINT(x + half, y + half);
      c.half = half;
      c.rings = &m_scaled;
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
