// Point-in-polygon tests on the topological polygons of a layer: a crossing-parity ring
// test over the boundary arcs with boundary detection and nudging, an angle-sum fallback,
// and the search for the deepest polygon of the nesting tree that contains a point.
#include <cmath>
#include <cstdlib>

#include "model/layer/VltLayer.h"

namespace {

constexpr int32_t kHitBoundary = 0x1;
constexpr int32_t kHitExcludedAsSelf = 0x8000;
constexpr int32_t kHitWinding = 0x10000;
constexpr int32_t kHitNudgeRight = 0x20000;
constexpr int32_t kHitNudgeLeft = 0x40000;
constexpr int32_t kHitBoundaryInside = 0x80000;
constexpr int32_t kHitBoundaryHandling = kHitNudgeRight | kHitNudgeLeft | kHitBoundaryInside;

double NudgeDistance(double e) { return 2 * std::max(e, 1e-11); }

}  // namespace

// Crossing parity of an upward ray from the point over the boundary arcs: 1 inside, 0
// outside, -1 on the boundary when boundary detection is asked. The sign of an arc id
// does not matter to the parity.
int VltLayer::HitPolRings(const _FPOINT& p, const int32_t* arcs, int32_t count, int32_t flags) {
  const double e = Data().Tolerance;
  const double b = (flags & kHitBoundary) ? e : 0;
  const int boundary = (flags & kHitBoundary) ? -1 : 0;
  int n = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t id = std::abs(arcs[k]);
    const VltArc* arc = id >= 1 && id <= m_arcs.Count ? GetArc(id) : nullptr;
    if (!arc) return 0;
    const _FRECT& box = arc->Bounds;
    if (p.x < box.minx - b || p.x > box.maxx + b || p.y > box.maxy + b) continue;
    for (int32_t i = 0; i + 1 < arc->PointCount; ++i) {
      const _FPOINT& a = arc->Points[i];
      const _FPOINT& c = arc->Points[i + 1];
      if ((std::fabs(p.x - a.x) <= e && std::fabs(p.y - a.y) <= e) ||
          (std::fabs(p.x - c.x) <= e && std::fabs(p.y - c.y) <= e))
        return boundary;
      if (std::fabs(a.x - c.x) < e) {
        if (std::fabs(p.x - a.x) <= e && std::min(a.y, c.y) <= p.y && p.y <= std::max(a.y, c.y)) return boundary;
      } else if (std::fabs(a.y - c.y) < e) {
        if (std::fabs(p.y - a.y) <= e && std::min(a.x, c.x) <= p.x && p.x <= std::max(a.x, c.x)) return boundary;
      }
      if (std::min(a.x, c.x) <= p.x && p.x < std::max(a.x, c.x) && !(p.y > a.y && p.y > c.y)) {
        if (a.y > p.y && c.y > p.y) {
          ++n;
        } else {
          const double yi = a.y + (c.y - a.y) * (p.x - a.x) / (c.x - a.x);
          if (std::fabs(yi - p.y) < e) return boundary;
          if (p.y < yi) ++n;
        }
      }
    }
  }
  return n % 2;
}

int VltLayer::HitPolRingsNudged(const _FPOINT& p, const int32_t* arcs, int32_t count, int32_t flags) {
  if (!(flags & kHitBoundaryHandling)) return HitPolRings(p, arcs, count, flags);
  int r = HitPolRings(p, arcs, count, flags | kHitBoundary);
  if (r != -1) return r;
  if (flags & kHitBoundaryInside) return 1;
  const double c = NudgeDistance(Data().Tolerance);
  const double dx = (flags & kHitNudgeRight) ? c : -c;
  r = HitPolRings({p.x + dx, p.y - dx, p.z}, arcs, count, flags);
  if (r == 0) r = HitPolRings({p.x + dx, p.y, p.z}, arcs, count, flags);
  return r;
}

int PolRingsWinding(const _FPOINT& p, const int32_t* arcs, int32_t count, const VltLayer& layer) {
  double sum = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t id = std::abs(arcs[k]);
    const VltArc* arc = id >= 1 && id <= layer.GetItemCount(kVltKindArc, true) ? layer.GetArc(id) : nullptr;
    if (!arc) return 0;
    const bool forward = arcs[k] > 0;
    for (int32_t i = 0; i + 1 < arc->PointCount; ++i) {
      const _FPOINT& a = arc->Points[forward ? i : arc->PointCount - 1 - i];
      const _FPOINT& b = arc->Points[forward ? i + 1 : arc->PointCount - 2 - i];
      const double ux = a.x - p.x, uy = a.y - p.y;
      const double wx = b.x - p.x, wy = b.y - p.y;
      sum += std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
    }
  }
  return std::fabs(sum) >= 6.283185307079586 ? 1 : 0;
}

int VltLayer::HitPolBox(const _FPOINT& p, int32_t polId, int32_t flags) {
  const VltPol* pol = GetPol(polId);
  if (!pol) return 0;
  const double c = (flags & kHitBoundaryHandling) ? NudgeDistance(Data().Tolerance) : 0;
  const _FRECT& box = pol->Bounds;
  if (p.x < box.minx - c || p.x > box.maxx + c || p.y < box.miny - c || p.y > box.maxy + c) return 0;
  const int r = HitPolRingsNudged(p, pol->PBA, pol->PBACount, flags);
  if (r == 0 && (flags & kHitWinding)) return PolRingsWinding(p, pol->PBA, pol->PBACount, *this);
  return r;
}

namespace {

// A polygon answers for itself where its ring holds the point (crossing parity); its
// children are searched wherever its box holds the point. For a sound tree the two agree,
// but a ring that crosses itself may not hold every part of a child that the tree placed
// under it, and such a child must still be found at all its points.
int32_t HitTree(VltLayer& layer, const _FPOINT& p, int32_t polId, int32_t flags, const uint8_t* mask) {
  if (layer.GetItemCount(kVltKindPol, true) <= 0) return 0;
  const VltPol* pol = layer.GetPol(polId);
  if (!pol) return 0;
  const bool inside = layer.HitPolBox(p, polId, flags) != 0;
  if (!inside) {
    const double c = layer.Data().Tolerance + NudgeDistance(layer.Data().Tolerance);
    const _FRECT& box = pol->Bounds;
    if (pol->PCHCount == 0 || p.x < box.minx - c || p.x > box.maxx + c || p.y < box.miny - c || p.y > box.maxy + c)
      return 0;
  }
  const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
  const bool excluded = (pol->Flags & kVltFlagExcluded) != 0;
  int32_t negative = 0;
  for (int32_t child : children) {
    if (mask && (child < 0 || !mask[child])) continue;
    const int32_t r = HitTree(layer, p, child, flags, mask);
    if (r > 0) return r;
    if (r < 0) negative = r;
  }
  if (!inside) return negative;
  if (excluded) return (flags & kHitExcludedAsSelf) ? polId : -polId;
  return negative ? negative : polId;
}

}  // namespace

int32_t VltLayer::HitPolTree(const _FPOINT& p, int32_t polId, int32_t flags) {
  return HitTree(*this, p, polId, flags, nullptr);
}

int32_t VltLayer::HitPolTreeMasked(const _FPOINT& p, int32_t polId, int32_t flags, const uint8_t* mask) {
  return HitTree(*this, p, polId, flags, mask);
}

int32_t VltLayer::HitPol(const _FPOINT& p, int32_t start, int32_t flags) {
  if (m_pols.Count <= 0 || !m_pols.Items) return 0;
  if (start != 0) return std::max(0, HitPolTree(p, start, flags));
  const VltPol& root = m_pols.Items[0];
  const std::vector<int32_t> children(root.PCH, root.PCH + root.PCHCount);
  for (int32_t child : children) {
    const int32_t r = HitPolTree(p, child, flags);
    if (r > 0) return r;
  }
  return 0;
}
