// Device geometry of fitted polygon labels: visible pieces and label baselines.
#include "render/paint/polygons/PolygonLabelFit.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwArray.h"
#include "geometry/core/PointInPolygon.h"
#include "geometry/core/PolygonClip.h"
#include "geometry/core/PolygonMeasure.h"
#include "geometry/core/VectorAngle.h"
#include "graphics/mask/PolyMaskOp.h"

namespace {

constexpr double kDeg = 180.0 / 3.14159265358979323846;

// 1 inside, 0 on the boundary, -1 outside.
int Where(const _FPOINT& p, const LabelRing& ring) {
  KwArray<_FPOINT> a;
  a.Vector() = ring;
  return PointInPolygonTol(p, a);
}

double RingArea(const LabelRing& r) {
  double s = 0;
  for (size_t i = 0; i + 1 < r.size(); ++i) s += r[i].x * r[i + 1].y - r[i + 1].x * r[i].y;
  if (!r.empty() && (r.front().x != r.back().x || r.front().y != r.back().y))
    s += r.back().x * r.front().y - r.front().x * r.back().y;
  return s / 2;
}

_FPOINT At(const _FPOINT& a, const _FPOINT& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0}; }

double Dist(const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The segment a->b crosses an edge of a hole strictly inside both.
bool CrossesHole(const _FPOINT& a, const _FPOINT& b, const std::vector<LabelRing>& holes) {
  for (const LabelRing& h : holes)
    for (size_t e = 0; e + 1 < h.size(); ++e) {
      double s, t;
      if (LineIntersectionParams(a, b, h[e], h[e + 1], s, t) && s > 0 && s < 1 && t > 0 && t < 1) return true;
    }
  return false;
}

struct Candidate {
  _FPOINT p, q;
};

}  // namespace

void OffsetSegment(const _FPOINT& a, const _FPOINT& b, double distance, _FPOINT& a2, _FPOINT& b2) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  const double ox = len > 0 ? distance * dy / len : 0, oy = len > 0 ? -distance * dx / len : 0;
  a2 = {a.x + ox, a.y + oy, a.z};
  b2 = {b.x + ox, b.y + oy, b.z};
}

bool CompareRingAreaDesc(const LabelRing& a, const LabelRing& b) {
  return std::fabs(RingArea(a)) > std::fabs(RingArea(b));
}

bool FindLabelBaseline(const LabelRing& piece, double w, double h, int fitMode, const std::vector<LabelRing>& holes,
                       const LabelFitMargins& m, _FPOINT& j, _FPOINT& k) {
  const size_t n = piece.size();
  if (n < 4) return false;
  std::vector<Candidate> found;
  for (size_t i = 0; i + 1 < n; ++i) {
    const _FPOINT& e0 = piece[i];
    const _FPOINT& e1 = piece[i + 1];
    if (Dist(e0, e1) < w) continue;
    _FPOINT a0, a1, b0, b1;
    OffsetSegment(e0, e1, -h * (fitMode ? m.ov1 : m.v), a0, a1);
    OffsetSegment(e0, e1, -h * (fitMode ? m.ov2 : 1 + m.v), b0, b1);
    if (CrossesHole(a0, a1, holes) || CrossesHole(b0, b1, holes)) continue;
    std::vector<double> at;
    for (size_t e = 0; e + 1 < n; ++e) {
      if (e == i) continue;
      double s, t;
      if (LineIntersectionParams(b0, b1, piece[e], piece[e + 1], s, t) && t >= 0 && t <= 1) at.push_back(s);
    }
    if (at.size() < 2) continue;
    std::sort(at.begin(), at.end());
    size_t best = 0;
    for (size_t p = 2; p + 1 < at.size(); p += 2)
      if (at[p + 1] - at[p] > at[best + 1] - at[best]) best = p;
    const double d = std::max(at[best], 0.0), c = std::min(at[best + 1], 1.0);
    const _FPOINT p = At(a0, a1, d), q = At(a0, a1, c);
    if (Dist(p, q) < w) continue;
    bool inHole = false;
    for (const LabelRing& hr : holes) inHole |= Where(p, hr) > 0 || Where(q, hr) > 0;
    if (inHole) continue;
    _FPOINT p2, q2;
    OffsetSegment(p, q, -h, p2, q2);
    if (Where(p2, piece) < 0 || Where(q2, piece) < 0) continue;
    found.push_back({p, q});
  }
  if (found.empty()) return false;
  size_t win = 0;
  if (found.size() > 1) {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300, minE = 1e300, maxE = -1e300;
    for (const Candidate& c : found) {
      const double e = Dist(c.p, c.q) - w;
      minX = std::min(minX, c.p.x), maxX = std::max(maxX, c.p.x);
      minY = std::min(minY, c.p.y), maxY = std::max(maxY, c.p.y);
      minE = std::min(minE, e), maxE = std::max(maxE, e);
    }
    auto term = [](double num, double range) { return range > 0 ? num / range : 0.0; };
    double bestScore = 0;
    for (size_t i = 0; i < found.size(); ++i) {
      const Candidate& c = found[i];
      const double dx = c.q.x - c.p.x, dy = -(c.q.y - c.p.y);
      const double a = LineAngle(dx, dy) * kDeg, u = Atan2Safe(dx, dy) * kDeg;
      const double bonus = (u > -30 && u < 30) ? 30 : (u > -45 && u < 45) ? 20 : 0;
      const double score = 7 * term(maxY - c.p.y, maxY - minY) + 6 * term(maxX - c.p.x, maxX - minX) +
                           8 * (90 - std::fabs(a)) / 90 + 7 * term(Dist(c.p, c.q) - w - minE, maxE - minE) + bonus;
      if (score > bestScore) {
        bestScore = score;
        win = i;
      }
    }
  }
  j = found[win].p;
  k = found[win].q;
  return Where(At(j, k, 0.5), piece) >= 0;
}

bool PieceInteriorPoint(const LabelRing& piece, PolyMaskOp& mask, _FPOINT& out) {
  if (piece.size() < 3) return false;
  const std::vector<uint8_t> tags(piece.size(), 0);
  return mask.FindInteriorPoint(piece.data(), tags.data(), int32_t(piece.size()), out, nullptr, 0) == 1;
}

std::vector<LabelRing> BuildLabelPieces(const LabelRing& outline, const std::vector<LabelRing>& holes,
                                        const _FRECT& rect, PolyMaskOp& mask) {
  LabelRing joined = outline;
  for (size_t i = holes.size(); i-- > 0;) {
    joined.insert(joined.end(), holes[i].begin(), holes[i].end());
    joined.push_back(outline.front());
  }
  std::vector<ClipRing> rings;
  ClipPolygonSetToRect(joined.data(), int32_t(joined.size()), rect, rings);
  // The baseline search looks for the inside on the screen-right of each edge: pieces run
  // clockwise on the screen whatever way the layer stores its outlines.
  for (ClipRing& r : rings)
    if (RingArea(r) < 0) std::reverse(r.begin(), r.end());
  if (rings.size() <= 1) return rings;
  std::stable_sort(rings.begin(), rings.end(), CompareRingAreaDesc);
  auto sharesEdge = [](const LabelRing& small, const LabelRing& big) {
    auto near = [](const _FPOINT& a, const _FPOINT& b) {
      return std::fabs(a.x - b.x) <= 0.1 && std::fabs(a.y - b.y) <= 0.1;
    };
    for (size_t i = 0; i + 1 < small.size(); ++i)
      for (size_t e = 0; e + 1 < big.size(); ++e)
        if ((near(small[i], big[e]) && near(small[i + 1], big[e + 1])) ||
            (near(small[i], big[e + 1]) && near(small[i + 1], big[e])))
          return true;
    return false;
  };
  for (size_t i = rings.size() - 1; i >= 1; --i) {
    _FPOINT inner;
    if (PieceInteriorPoint(rings[i], mask, inner) && Where(inner, rings[0]) > 0) {
      // A hole of the largest piece that the clip gave back as a ring of its own.
      rings[0].insert(rings[0].end(), rings[i].begin(), rings[i].end());
      rings[0].push_back(rings[0].front());
      rings.erase(rings.begin() + long(i));
    } else {
      for (size_t b = 0; b < i; ++b)
        if (sharesEdge(rings[i], rings[b])) {
          rings.erase(rings.begin() + long(i));
          break;
        }
    }
  }
  return rings;
}
