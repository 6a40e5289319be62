#include "graphics/GdiPolylineOffset.h"

#include <cstdlib>

#include "geometry/fit/PolylineOffset.h"

namespace {

bool IsClosed(const POINT* pts, int count) { return count > 0 && pts[0] == pts[count - 1]; }

}  // namespace

bool UsableOffset(const POINT* pts, int count, double distance, int flags, bool checkTurn, KwArray<POINT>& out) {
  if (OffsetPolylinePt(pts, count, distance, distance, out, flags) <= 0 || out.GetSize() < 2) return false;
  if (!IsClosed(pts, count)) return true;
  if (out.GetSize() <= 3) return false;
  if (!checkTurn) return true;
  KwArray<POINT> copy;
  for (int i = 0; i < count; ++i) copy.Add(pts[i]);
  return PolygonSignedAreaPt(copy) * PolygonSignedAreaPt(out) > 0;  // not collapsed or turned over
}

double PolygonSignedAreaPt(const KwArray<POINT>& ring) {
  const intptr_t n = ring.GetSize();
  if (n < 3) return 0;
  double sum = 0;
  for (intptr_t i = 0; i < n; ++i) {
    const POINT& a = ring[i];
    const POINT& b = ring[(i + 1) % n];
    sum += static_cast<double>(b.x) * a.y - static_cast<double>(a.x) * b.y;
  }
  return sum / 2;
}

void GdiPolylineOffset(gfx::DC& dc, const POINT* pts, int count, int offset) {
  if (!pts || count <= 0) return;
  if (offset == 0) {
    dc.Polyline(pts, count);
    return;
  }
  KwArray<POINT> result;
  if (!UsableOffset(pts, count, -static_cast<double>(offset), kOffsetNoLoopRemoval, true, result)) {
    dc.Polyline(pts, count);
    return;
  }
  dc.Polyline(result.GetData(), static_cast<int>(result.GetSize()));
}

void GdiPolylineOffsetSides(gfx::DC& dc, const POINT* pts, int count, int offset, int flags) {
  if (!pts || count <= 0) return;
  offset = std::abs(offset);
  if (offset == 0) {
    dc.Polyline(pts, count);
    return;
  }
  const int offsetFlags = (flags >> 8) | kOffsetNoLoopRemoval;
  const int sides[2] = {kOffsetSidePlus, kOffsetSideMinus};
  for (int side = 0; side < 2; ++side) {
    if (!(flags & sides[side])) continue;
    KwArray<POINT> result;
    if (!UsableOffset(pts, count, side == 0 ? offset : -offset, offsetFlags, false, result)) {
      dc.Polyline(pts, count);  // a side already drawn stays drawn
      return;
    }
    dc.Polyline(result.GetData(), static_cast<int>(result.GetSize()));
  }
}
