#include "geometry/core/GeoValue.h"

#include <algorithm>

_FRECT FRectFromPoints(const _FPOINT& a, const _FPOINT& b) { return _FRECT{a.x, a.y, b.x, b.y}; }

_ROTRECT RotRectFromRect(const _FRECT& r) {
  return _ROTRECT{(r.minx + r.maxx) / 2, (r.miny + r.maxy) / 2, r.maxx - r.minx, r.maxy - r.miny, 0};
}

void FPointExtendRect(const _FPOINT& p, _FRECT& rect) {
  rect.minx = std::min(rect.minx, p.x);
  rect.miny = std::min(rect.miny, p.y);
  rect.maxx = std::max(rect.maxx, p.x);
  rect.maxy = std::max(rect.maxy, p.y);
}

void FRectUnionInto(const _FRECT& r, _FRECT& rect) {
  rect.minx = std::min(rect.minx, r.minx);
  rect.miny = std::min(rect.miny, r.miny);
  rect.maxx = std::max(rect.maxx, r.maxx);
  rect.maxy = std::max(rect.maxy, r.maxy);
}

_LPOINT& FPointToLPoint(_LPOINT& out, const _FPOINT& p) {
  out = _LPOINT::FromDoubles(p.x, p.y, p.z);
  return out;
}

_FPOINT& LPointToFPoint(_FPOINT& out, const _LPOINT& p) {
  out = _FPOINT::FromLPoint(p);
  return out;
}

int KwLPointDiffers(const _LPOINT& a, const _LPOINT& b) { return (a.x == b.x && a.y == b.y) ? 0 : 1; }

void FPointArrayToVector(const KwArray<_FPOINT>& src, std::vector<_FPOINT>& dst) { dst = src.Vector(); }

void FPointVectorToArray(const std::vector<_FPOINT>& src, KwArray<_FPOINT>& dst) { dst.Vector() = src; }
