// Lengths of arcs and polygons and areas of rings and polygons: plain map measures, and
// ground measures (metres, square metres) in degree layers.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/core/PolygonMeasure.h"
#include "geometry/projection/ConformalProjection.h"
#include "geometry/projection/TmProjection.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kLccStep = 0.16666666666666666;

// Appends the ring points of a signed arc, leaving out the point where the walk leaves it.
void AppendRingArc(const VltArc& arc, int32_t signedId, std::vector<_FPOINT>& out) {
  const int32_t n = arc.PointCount;
  if (signedId > 0)
    for (int32_t i = 0; i <= n - 2; ++i) out.push_back(arc.Points[i]);
  else
    for (int32_t i = n - 1; i >= 1; --i) out.push_back(arc.Points[i]);
}

// Position on the transverse Mercator plane (scale 1 on the meridian), in metres.
_FPOINT DegToTmPlane(const TmProjection& tm, double lon, double lat) {
  double e = 0, n = 0;
  tm.Forward(lat * kDegToRad, lon * kDegToRad, e, n);
  return _FPOINT{e, n, 0};
}

double RingArea(std::vector<_FPOINT>& ring) {
  if (ring.empty()) return 0;
  ring.push_back(ring.front());
  return PolygonSignedAreaOfVector(ring);
}

}  // namespace

double VltLayer::GetArcMapLength(int32_t arcId) const {
  if (arcId < 1 || arcId > m_arcs.Count) return 0;
  const VltArc* arc = GetArc(arcId);
  if (!arc || !arc->Points) return 0;
  double total = 0;
  for (int32_t i = 1; i < arc->PointCount; ++i) total += KwDistance2D(arc->Points[i - 1], arc->Points[i]);
  return total;
}

int VltLayer::GetArcLength(int32_t arcId, double& length, KwDoubleList* segments) {
  if (arcId < 1 || arcId > m_arcs.Count) return 0;
  const VltArc* arc = GetArc(arcId);
  if (!arc || !arc->Points || arc->PointCount < 2) return 0;
  return PolylineLength(arc->Points, size_t(arc->PointCount), &length, segments, 0);
}

int VltLayer::GetPolPerimeter(int32_t polId, double& perimeter) {
  if (polId < 1 || polId > m_pols.Count) return 0;
  const VltPol* pol = GetPol(polId);
  if (!pol) return 0;
  perimeter = 0;
  for (int32_t i = 0; i < pol->PBACount; ++i) {
    const int32_t a = std::abs(pol->PBA[i]);
    double length = 0;
    if (a < 1 || a > m_arcs.Count || !GetArc(a) || !GetArcLength(a, length)) return 0;
    perimeter += length;
  }
  return 1;
}

double VltLayer::GetRingArea(const int32_t* arcs, int32_t count, int32_t) const {
  if (!arcs || count <= 0) return 0;
  std::vector<_FPOINT> ring;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t a = std::abs(arcs[i]);
    const VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
    if (arc && arc->Points) AppendRingArc(*arc, arcs[i], ring);
  }
  return RingArea(ring);
}

int VltLayer::GetRingAreaEx(const int32_t* arcs, int32_t count, double& area, int32_t) {
  area = 0;
  if (!arcs || count <= 0) return 0;
  bool skipped = false;
  std::vector<const VltArc*> valid(size_t(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t a = std::abs(arcs[i]);
    const VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
    if (arc && arc->Points) valid[size_t(i)] = arc;
    else skipped = true;
  }
  std::vector<_FPOINT> ring;
  for (int32_t i = 0; i < count; ++i)
    if (valid[size_t(i)]) AppendRingArc(*valid[size_t(i)], arcs[i], ring);
  if (ring.empty()) return 1;
  if (IsCoordType(2)) {
    // The ring goes onto the transverse Mercator plane of the zone holding its middle
    // longitude; a ring over the prime meridian is first moved east as a whole, which
    // leaves its area on the ellipsoid unchanged.
    double least = 1e300, greatest = -1e300;
    for (int32_t i = 0; i < count; ++i)
      if (const VltArc* arc = valid[size_t(i)])
        for (int32_t k = 0; k <= arc->PointCount - 2; ++k) {
          least = std::min(least, arc->Points[k].x);
          greatest = std::max(greatest, arc->Points[k].x);
        }
    const double shift = least < 0 && greatest > 0 ? -least : 0;
    int central = UtmCentralMeridianOfLon((least + greatest) / 2 + shift);
    if (central > 180) central -= 360;
    TmProjection tm;
    if (IsJgd())
      tm.Setup(kWgs84A, kGrs80F, 0, central * kDegToRad, 0, 0, 1);
    else
      tm.Setup(kBesselA, kBesselF, 0, central * kDegToRad, 0, 0, 1);
    for (_FPOINT& p : ring) {
      p = DegToTmPlane(tm, p.x + shift, p.y);
    }
  }
  area = RingArea(ring);
  return skipped ? 0 : 1;
}

double VltLayer::GetPolArea(int32_t polId, bool subtract, int32_t mode) const {
  if (polId < 1 || polId > m_pols.Count) return 0;
  const VltPol* pol = GetPol(polId);
  if (!pol) return 0;
  double a = GetRingArea(pol->PBA, pol->PBACount, mode);
  if (subtract)
    for (int32_t i = 0; i < pol->PCHCount; ++i) a -= GetPolArea(pol->PCH[i], false, mode);
  return a;
}

double LccRingArea(std::vector<_FPOINT>& points, double phi1, double phi2) {
  if (points.size() < 3) return 0;
  _FPOINT origin{points[0].x, points[0].y, 0};
  for (const _FPOINT& p : points) {
    origin.x = std::min(origin.x, p.x);
    origin.y = std::min(origin.y, p.y);
  }
  LambertConicProjection lcc;
  lcc.Setup(phi1, phi2, origin, 1000.0, 6378137.0, 6356752.314140356, 0, 0);
  std::vector<_FPOINT> dense{points[0]};
  for (size_t i = 1; i < points.size(); ++i) {
    const _FPOINT& a = points[i - 1];
    const _FPOINT& b = points[i];
    const double dx = std::fabs(b.x - a.x);
    if (dx > kLccStep) {
      const int n = int(std::ceil(dx / kLccStep));
      for (int j = 1; j < n; ++j) {
        const double t = double(j) / n;
        dense.push_back(_FPOINT{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0});
      }
    }
    dense.push_back(b);
  }
  for (_FPOINT& p : dense) {
    _FPOINT m;
    lcc.ForwardMetres(p, m);
    p = m;
  }
  return PolygonSignedAreaOfVector(dense);
}

int VltLayer::GetPolGroundArea(int32_t polId, double& area, bool subtract, int32_t mode) {
  if (polId < 1 || polId > m_pols.Count) return 0;
  const VltPol* pol = GetPol(polId);
  if (!pol) return 0;
  double a = 0;
  if (mode == 2) {
    _FRECT frame;
    CoordInfo::GetExtent(frame);
    const double h = frame.maxy - frame.miny;
    const double phi1 = frame.miny + h * 2 / 3, phi2 = frame.miny + h / 3;
    std::vector<_FPOINT> ring;
    GetPolRing(polId, ring, false);
    a = std::fabs(LccRingArea(ring, phi1, phi2));
    if (subtract && (pol = GetPol(polId)) != nullptr) {
      const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
      for (int32_t child : children) {
        ring.clear();
        GetPolRing(child, ring, false);
        a -= std::fabs(LccRingArea(ring, phi1, phi2));
      }
    }
  } else {
    double ring = 0;
    if (!GetRingAreaEx(pol->PBA, pol->PBACount, ring, mode)) return 0;
    a = std::fabs(ring);
    if (subtract)
      for (int32_t i = 0; i < pol->PCHCount; ++i) {
        double child = 0;
        if (GetPolGroundArea(pol->PCH[i], child, false, -1)) a -= std::fabs(child);
      }
  }
  area = a;
  return 1;
}
