#include "model/eshape/VltEShapeSpline.h"

#include <algorithm>

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"
#include "geometry/curve/CurvePoints.h"
#include "model/base/VltBaseParser.h"
#include "model/eshape/EShapeBinary.h"
#include "model/eshape/EShapeGeometry.h"
#include "model/eshape/EShapePick.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

VltEShapeSpline::VltEShapeSpline(bool newIdentity) : VltEShapeElm(kEShapeSpline, newIdentity) {}

int VltEShapeSpline::Write(CFile& file) const {
  KwBinaryWriter w;
  PutHeader(w);
  line.Write(w);
  fill.Write(w);
  w.WriteI32(options);
  EShapePutPoints(w, points);
  return Flush(file, w);
}

int VltEShapeSpline::Read(CFile& file) {
  if (!ReadBinary(file)) return 0;
  cacheFlags = 0;
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, LinePack::kSize + FillPack::kSize + 4, bytes)) return 0;
  KwBinaryReader r(bytes);
  line.Read(r);
  fill.Read(r);
  options = r.I32();
  if (!EShapeGetPoints(file, points)) return 0;
  Recalc();
  return 1;
}

double VltEShapeSpline::SampleStep(intptr_t n) { return std::min(0.5, 32.0 / double(n - 1)); }

int VltEShapeSpline::MakeCurve(KwArray<_FPOINT>& out) const {
  out.RemoveAll();
  if (Type == 0 || points.GetSize() < 4) return 0;
  if (options == 1) {
    SampleCurveByStep(points, out, SampleStep(points.GetSize()));
  } else if (!SplineInterpolateArr(points, out, 0, kInterpolateSteps)) {
    out.Copy(points);
  }
  return out.GetSize() > 1 ? 1 : 0;
}

int VltEShapeSpline::GetExtent(_FRECT* rect) {
  return points.GetSize() < 2 ? 0 : CachedExtent(cacheFlags, extent, rect);
}

int VltEShapeSpline::Recalc() {
  cacheFlags &= ~1;
  KwArray<_FPOINT> curve;
  if (!MakeCurve(curve)) return 0;
  extent = EShapeBounds(curve);
  cacheFlags |= 1;
  return 1;
}

int VltEShapeSpline::HitTest(EShapePick& pick) {
  _FRECT box;
  if (!GetExtent(&box) || RectOutsideRect(box, pick.R)) return 0;
  KwArray<_FPOINT> curve;
  MakeCurve(curve);
  if (pick.WantsInside() && IsClosed() && PointInPolygon(pick.Q, curve)) return pick.HitInside();
  if (pick.WantsVertex())
    if (int hit = pick.HitVertices(points)) return hit;
  if (pick.WantsSegment()) return pick.HitSegments(curve);
  return 0;
}

int VltEShapeSpline::WriteXml(KwXmlWrite& writer, int depth) const {
  WriteXmlHead(writer, depth, u"Spline");
  WriteLinePackXml(writer, depth + 1, line);
  WriteFillPackXml(writer, depth + 1, fill);
  WritePointsXml(writer, depth + 1, points);
  writer.PrintLine(depth + 1, u"<options sptype=\"%d\" close=\"%d\"/>", options & kTypeMask, IsClosed() ? 1 : 0);
  writer.PrintLine(depth, u"</Spline>");
  return 1;
}

int VltEShapeSpline::ReadSplineXml(const COXParserElement* element) {
  ReadXmlCommon(element, &line, &fill, &points);
  KeepOwnType(kEShapeSpline);
  options = 0;
  element->ForEachChildElement([&](const COXParserElement* child) {
    if (!XmlNameIs(child->GetName(), u"options")) return;
    child->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
      if (XmlNameIs(n, u"sptype"))
        options |= KwXmlGetAttrInt(a);
      else if (XmlNameIs(n, u"close") && KwXmlGetAttrInt(a) > 0)
        options |= kClosed;
    });
  });
  return points.GetSize() >= 4 ? 1 : 0;
}
