#include "model/eshape/VltEShapeElmLine.h"

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"
#include "model/eshape/EShapeBinary.h"
#include "model/eshape/EShapeGeometry.h"
#include "model/eshape/EShapePick.h"

VltEShapeElmLine::VltEShapeElmLine(bool newIdentity, bool arrow)
    : VltEShapeElm(arrow ? kEShapePolylineArrow : kEShapePolyline, newIdentity) {}

VltEShapeElmArea::VltEShapeElmArea(bool newIdentity) : VltEShapeElmLine(kEShapePolygon, newIdentity) {}

int VltEShapeElmLine::Write(CFile& file) const {
  KwBinaryWriter w;
  PutHeader(w);
  line.Write(w);
  if (const FillPack* f = Fill()) f->Write(w);
  EShapePutPoints(w, points);
  return Flush(file, w);
}

int VltEShapeElmLine::Read(CFile& file) {
  if (!ReadBinary(file)) return 0;
  cacheFlags = 0;
  const size_t styles = LinePack::kSize + (Fill() ? FillPack::kSize : 0);
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, styles, bytes)) return 0;
  KwBinaryReader r(bytes);
  line.Read(r);
  if (FillPack* f = Fill()) f->Read(r);
  if (!EShapeGetPoints(file, points)) return 0;
  Recalc();
  return 1;
}

int VltEShapeElmLine::GetExtent(_FRECT* rect) {
  return points.GetSize() < 2 ? 0 : CachedExtent(cacheFlags, extent, rect);
}

int VltEShapeElmLine::Recalc() {
  cacheFlags &= ~1;
  if (Type == 0 || points.GetSize() < 2) return 0;
  extent = EShapeBounds(points);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeElmLine::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  const intptr_t n = points.GetSize();
  if (pick.WantsInside() && KwPointEquals(points[0], points[n - 1]) && PointInPolygon(pick.Q, points))
    return pick.HitInside();
  if (pick.WantsVertex())
    if (int hit = pick.HitVertices(points)) return hit;
  if (pick.WantsSegment()) return pick.HitSegments(points);
  return 0;
}

int VltEShapeElmLine::WriteXml(KwXmlWrite& writer, int depth) const {
  return WriteFixedXml(writer, depth, Tag(), line, Fill(), points.GetData(), size_t(points.GetSize()));
}

int VltEShapeElmLine::ReadXmlPoints(const COXParserElement* element) {
  ReadXmlCommon(element, &line, Fill(), &points);
  return points.GetSize() >= 2 ? 1 : 0;
}

int VltEShapeElmLine::ReadPolylineXml(const COXParserElement* element) {
  const int ok = ReadXmlPoints(element);
  KeepOwnType(kEShapePolyline, kEShapePolylineArrow);
  return ok;
}

int VltEShapeElmArea::ReadPolygonXml(const COXParserElement* element) {
  const int ok = ReadXmlPoints(element);
  KeepOwnType(kEShapePolygon);
  return ok;
}
