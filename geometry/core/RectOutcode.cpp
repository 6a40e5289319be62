#include "geometry/core/RectOutcode.h"

#include <cmath>

namespace {
template <class T>
unsigned Outcode(T x, T y, T x0, T y0, T x1, T y1) {
  unsigned code = 0;
  if (x < x0) code |= kOutLeft;
  if (x > x1) code |= kOutRight;
  if (y < y0) code |= kOutBelow;
  if (y > y1) code |= kOutAbove;
  return code;
}
}  // namespace

unsigned PointRectOutcodeInt(int32_t x, int32_t y, const _LRECT& r) {
  return Outcode(x, y, r.left, r.top, r.right, r.bottom);
}

unsigned RectOutcode(double x, double y, const _FRECT& r) { return Outcode(x, y, r.minx, r.miny, r.maxx, r.maxy); }

unsigned PointRectOutcode(const _FPOINT& p, const _FRECT& r) { return RectOutcode(p.x, p.y, r); }

unsigned RectOutcodeLPoint(const _LPOINT& p, const _FRECT& r) { return RectOutcode(double(p.x), double(p.y), r); }

unsigned SegmentOutsideRect(const _FPOINT& a, const _FPOINT& b, const _FRECT& r) {
  return RectOutcode(a.x, a.y, r) & RectOutcode(b.x, b.y, r);
}

unsigned RectOutsideRect(const _FRECT& box, const _FRECT& r) {
  return RectOutcode(box.minx, box.miny, r) & RectOutcode(box.maxx, box.maxy, r);
}

unsigned FRectOutsideExpanded(const _FRECT& box, const _FRECT& r, double margin) {
  return RectOutsideRect(box, _FRECT{r.minx - margin, r.miny - margin, r.maxx + margin, r.maxy + margin});
}

double* SegmentNearestToRectCenter(double out[3], const _FPOINT& p1, const _FPOINT& p2, const _FRECT& r,
                                   _FPOINT* nearest) {
  const double cx = (r.minx + r.maxx) / 2;
  const double cy = (r.miny + r.maxy) / 2;
  _FPOINT q = p1;
  if (p1.x != p2.x || p1.y != p2.y) {
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    double t = (dx * (cx - p1.x) + dy * (cy - p1.y)) / (dx * dx + dy * dy);
    if (!(t > 0)) t = 0;  // also catches a length that underflowed to 0
    if (t > 1) t = 1;
    q = _FPOINT((1 - t) * p1.x + t * p2.x, (1 - t) * p1.y + t * p2.y, (1 - t) * p1.z + t * p2.z);
  }
  out[0] = std::fabs(q.x - cx);
  out[1] = std::fabs(q.y - cy);
  out[2] = 0;
  if (nearest) *nearest = q;
  return out;
}
