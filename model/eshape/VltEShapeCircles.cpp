#include "model/eshape/VltEShapeCircles.h"

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"
#include "geometry/curve/CurvePoints.h"
#include "model/eshape/EShapeGeometry.h"
#include "model/eshape/EShapePick.h"

namespace {

// Segments of the arc polyline of the extent, and of the hit tests.
constexpr int kExtentSegments = 32;
constexpr int kHitSegments = 64;

_FRECT SquareAround(const _FPOINT& c, double r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

bool InsideCircle(const _FPOINT& q, const _FPOINT& c, double r) {
  const double dx = q.x - c.x, dy = q.y - c.y;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

// ---- circle by centre and rim point ----------------------------------------------------------

VltEShapeCirCR::VltEShapeCirCR(bool newIdentity) : VltEShapeElm(kEShapeCirCR, newIdentity) {}

int VltEShapeCirCR::Write(CFile& file) const {
  const _FPOINT points[2] = {centre, rim};
  return WriteFixedBody(file, line, &fill, points, 2);
}

int VltEShapeCirCR::Read(CFile& file) {
  _FPOINT points[2];
  if (!ReadFixedBody(file, line, &fill, points, 2)) return 0;
  centre = points[0];
  rim = points[1];
  cacheFlags = 0;
  Recalc();
  return 1;
}

int VltEShapeCirCR::GetExtent(_FRECT* rect) { return CachedExtent(cacheFlags, extent, rect); }

int VltEShapeCirCR::Recalc() {
  cacheFlags &= ~1;
  if (Type == 0) return 0;
  radius = KwDistance2D(centre, rim);
  extent = SquareAround(centre, radius);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeCirCR::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  if (pick.WantsInside() && InsideCircle(pick.Q, centre, radius)) return pick.HitInside();
  if (pick.WantsVertex())
    if (int hit = pick.HitVertices(&centre, 1)) return hit;
  if (pick.WantsSegment()) return pick.HitRim(centre, radius);
  return 0;
}

int VltEShapeCirCR::WriteXml(KwXmlWrite& writer, int depth) const {
  const _FPOINT points[2] = {centre, rim};
  return WriteFixedXml(writer, depth, u"CirCR", line, &fill, points, 2);
}

int VltEShapeCirCR::ReadCirCRXml(const COXParserElement* element) {
  _FPOINT points[2] = {centre, rim};
  if (!ReadFixedXml(element, line, &fill, points, 2)) return 0;
  centre = points[0];
  rim = points[1];
  return 1;
}

// ---- the three-point family ------------------------------------------------------------------

int VltEShapeP3::Write(CFile& file) const { return WriteFixedBody(file, line, Fill(), pts, 3); }

int VltEShapeP3::Read(CFile& file) {
  if (!ReadFixedBody(file, line, Fill(), pts, 3)) return 0;
  cacheFlags = 0;
  Recalc();
  return 1;
}

int VltEShapeP3::GetExtent(_FRECT* rect) { return CachedExtent(cacheFlags, extent, rect); }

int VltEShapeP3::WriteXml(KwXmlWrite& writer, int depth) const {
  return WriteFixedXml(writer, depth, Tag(), line, Fill(), pts, 3);
}

int VltEShapeP3::ReadXmlP3(const COXParserElement* element) { return ReadFixedXml(element, line, Fill(), pts, 3); }

int VltEShapeP3::Circle(_FPOINT& c, double& r) const { return CircleFrom3Points(pts[0], pts[1], pts[2], c, r); }

void VltEShapeP3::ArcPoints(int segments, KwArray<_FPOINT>& out) const {
  int direction = 0;
  ArcThrough3Points(pts[0], pts[1], pts[2], segments, out, &direction);
}

int VltEShapeP3::HitDefiningPoints(EShapePick& pick) { return pick.WantsVertex() ? pick.HitVertices(pts, 3) : 0; }

// ---- arc -------------------------------------------------------------------------------------

VltEShapeArcP3::VltEShapeArcP3(bool newIdentity) : VltEShapeP3(kEShapeArcP3, newIdentity) {}

int VltEShapeArcP3::Recalc() {
  cacheFlags &= ~1;
  if (Type == 0 || !Circle(centre, radius)) return 0;
  KwArray<_FPOINT> arc;
  ArcPoints(kExtentSegments, arc);
  extent = EShapeBounds(arc);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeArcP3::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  if (int hit = HitDefiningPoints(pick)) return hit;
  if (!pick.WantsSegment()) return 0;
  // Far from the circle means far from the arc: the polyline is built only near it.
  const double d = pick.RimDistance(centre, radius);
  if (d > pick.T || d > pick.D) return 0;
  KwArray<_FPOINT> arc;
  ArcPoints(kHitSegments, arc);
  return pick.HitSegments(arc);
}

int VltEShapeArcP3::ReadArcP3Xml(const COXParserElement* element) { return ReadXmlP3(element); }

// ---- circle through three points -------------------------------------------------------------

VltEShapeCirP3::VltEShapeCirP3(bool newIdentity) : VltEShapeP3(kEShapeCirP3, newIdentity) {}

int VltEShapeCirP3::Recalc() {
  cacheFlags &= ~1;
  if (Type == 0 || !Circle(centre, radius)) return 0;
  extent = SquareAround(centre, radius);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeCirP3::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  _FPOINT c;
  double r = 0;
  const bool circle = Circle(c, r) != 0;
  if (pick.WantsInside() && circle && KwDistance2D(pick.Q, c) <= r) return pick.HitInside();
  if (int hit = HitDefiningPoints(pick)) return hit;
  if (pick.WantsSegment() && circle) return pick.HitRim(c, r);
  return 0;
}

int VltEShapeCirP3::ReadCirP3Xml(const COXParserElement* element) { return ReadXmlP3(element); }

// ---- fan -------------------------------------------------------------------------------------

VltEShapeFan::VltEShapeFan(bool newIdentity) : VltEShapeCirP3(kEShapeFan, newIdentity) {}

int VltEShapeFan::Recalc() {
  cacheFlags &= ~1;
  if (Type == 0 || !Circle(centre, radius)) return 0;
  KwArray<_FPOINT> outline;
  ArcPoints(kExtentSegments, outline);
  outline.Add(centre);
  extent = EShapeBounds(outline);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeFan::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  if (int hit = HitDefiningPoints(pick)) return hit;
  if (!pick.WantsInside() && !pick.WantsSegment()) return 0;
  KwArray<_FPOINT> fan;
  ArcPoints(kHitSegments, fan);
  fan.InsertAt(0, centre);
  fan.Add(centre);
  if (pick.WantsInside() && PointInPolygon(pick.Q, fan)) return pick.HitInside();
  // The edges are tested also when only inside hits were asked for.
  return pick.HitSegments(fan);
}
