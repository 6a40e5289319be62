#include "graphics/mask/MaskScaling.h"

#include <algorithm>

#include "graphics/mask/PolyEdge.h"

bool MaskScaling::SetBounds(const _FPOINT* points, int32_t n) {
  if (!points || n <= 0) return false;
  double maxx = points[0].x, maxy = points[0].y;
  minx = maxx;
  miny = maxy;
  for (int32_t i = 1; i < n; ++i) {
    minx = std::min(minx, points[i].x);
    miny = std::min(miny, points[i].y);
    maxx = std::max(maxx, points[i].x);
    maxy = std::max(maxy, points[i].y);
  }
  width = maxx - minx;
  height = maxy - miny;
  return width > 0 && height > 0;
}

bool MaskScaling::ToDevice(const _FPOINT* points, int32_t n, std::vector<POINT>& out) const {
  out.clear();
  if (!GrowStore(out, n)) return false;
  for (int32_t i = 0; i < n; ++i)
    out.push_back(POINT{KwRound((points[i].x - minx) * sx), KwRound((points[i].y - miny) * sy)});
  return true;
}

RECT MaskScaling::ToDevice(const _FRECT& rect) const {
  return RECT{KwRound((rect.minx - minx) * sx), KwRound((rect.miny - miny) * sy), KwRound((rect.maxx - minx) * sx),
              KwRound((rect.maxy - miny) * sy)};
}
