#include "model/eshape/VltEShapeEllipse.h"

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"
#include "geometry/curve/CurvePoints.h"
#include "model/eshape/EShapeGeometry.h"
#include "model/eshape/EShapePick.h"

namespace {

// Segments of the outline and arc polylines.
constexpr int kSegments = 64;

enum { kC = 0, kA = 1, kB = 2, kS = 3, kE = 4, kM = 5 };

}  // namespace

// ---- ellipse ---------------------------------------------------------------------------------

VltEShapeEllipse::VltEShapeEllipse(bool newIdentity) : VltEShapeElm(kEShapeEllipse, newIdentity) {}

int VltEShapeEllipse::Write(CFile& file) const { return WriteFixedBody(file, line, &fill, pts, 4); }

int VltEShapeEllipse::Read(CFile& file) {
  if (!ReadFixedBody(file, line, &fill, pts, 4)) return 0;
  cacheFlags = 0;
  Recalc();
  return 1;
}

int VltEShapeEllipse::GetExtent(_FRECT* rect) {
  if (Type == 0) return 0;
  if (rect) {
    if (!(cacheFlags & 1) && !Recalc()) return 0;
    *rect = EShapeBounds(corners, 4);
  }
  return 2;
}

int VltEShapeEllipse::Recalc() {
  cacheFlags &= ~1;
  if (Type == 0) return 0;
  const _FPOINT& c = pts[kC];
  const double a = KwDistance2D(c, pts[kA]), b = KwDistance2D(c, pts[kB]);
  // An axis point on the centre gives no direction: the first axis then runs along x.
  double ux = 1, uy = 0;
  if (a > 0) {
    ux = (pts[kA].x - c.x) / a;
    uy = (pts[kA].y - c.y) / a;
  }
  const double vx = -uy, vy = ux;
  const double sa[4] = {1, -1, -1, 1}, sb[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i)
    corners[i] = _FPOINT(c.x + sa[i] * a * ux + sb[i] * b * vx, c.y + sa[i] * a * uy + sb[i] * b * vy, 0);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeEllipse::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  if (pick.WantsVertex())
    if (int hit = pick.HitVertices(pts, 4)) return hit;
  if (!pick.WantsSegment() && !pick.WantsInside()) return 0;
  KwArray<_FPOINT> outline;
  if (!EllipsePoints(pts[kC], pts[kA], pts[kB], pts[kS], 1, kSegments, outline)) return 0;
  if (pick.WantsInside() && PointInPolygon(pick.Q, outline)) return pick.HitInside();
  // The outline is tested also when only inside hits were asked for.
  return pick.HitSegments(outline);
}

int VltEShapeEllipse::WriteXml(KwXmlWrite& writer, int depth) const {
  return WriteFixedXml(writer, depth, u"Ellipse", line, &fill, pts, 4);
}

int VltEShapeEllipse::ReadEllipseXml(const COXParserElement* element) {
  return ReadFixedXml(element, line, &fill, pts, 4);
}

// ---- elliptic arc ----------------------------------------------------------------------------

VltEShapeEllipseArc::VltEShapeEllipseArc(bool newIdentity) : VltEShapeElm(kEShapeEllipseArc, newIdentity) {}

int VltEShapeEllipseArc::Write(CFile& file) const { return WriteFixedBody(file, line, nullptr, pts, 6); }

int VltEShapeEllipseArc::Read(CFile& file) {
  if (!ReadFixedBody(file, line, nullptr, pts, 6)) return 0;
  cacheFlags = 0;
  Recalc();
  return 1;
}

int VltEShapeEllipseArc::ArcPoints(KwArray<_FPOINT>& out) const {
  int direction = 0;
  return EllipseArcPoints3(pts[kC], pts[kA], pts[kB], pts[kS], pts[kE], pts[kM], kSegments, out, &direction);
}

int VltEShapeEllipseArc::GetExtent(_FRECT* rect) { return CachedExtent(cacheFlags, extent, rect); }

int VltEShapeEllipseArc::Recalc() {
  cacheFlags &= ~1;
  if (Type == 0) return 0;
  KwArray<_FPOINT> arc;
  if (ArcPoints(arc) <= 0) return 0;
  extent = EShapeBounds(arc);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeEllipseArc::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  if (pick.WantsVertex())
    if (int hit = pick.HitVertices(pts, 6)) return hit;
  if (!pick.WantsSegment()) return 0;
  KwArray<_FPOINT> arc;
  return ArcPoints(arc) > 0 ? pick.HitSegments(arc) : 0;
}

int VltEShapeEllipseArc::WriteXml(KwXmlWrite& writer, int depth) const {
  return WriteFixedXml(writer, depth, u"EllipseArc", line, nullptr, pts, 6);
}

int VltEShapeEllipseArc::ReadEllipseArcXml(const COXParserElement* element) {
  return ReadFixedXml(element, line, nullptr, pts, 6);
}
