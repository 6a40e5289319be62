#include "graphics/mask/PolyPolygonBuf.h"

#include <algorithm>

#include "graphics/mask/PolyEdge.h"

namespace {

// Resizes a store to 2 * capacity + extra entries, the geometric growth of the buffer.
template <class T>
bool GrowTo(std::vector<T>& store, int32_t& capacity, int64_t extra) {
  const int64_t wanted = 2 * int64_t(capacity) + extra;
  if (!ResizeStore(store, wanted)) return false;
  capacity = static_cast<int32_t>(wanted);
  return true;
}

}  // namespace

bool PolyPolygonBuf::AddPolygon(const POINT* pts, int32_t n) {
  if (n <= 0) return false;
  while (int64_t(pointCount) + n >= pointCapacity)
    if (!GrowTo(points, pointCapacity, 4096)) return false;
  if (int64_t(polygonCount) + 1 >= polygonCapacity && !GrowTo(counts, polygonCapacity, 1024)) return false;
  std::copy(pts, pts + n, points.begin() + pointCount);
  pointCount += n;
  counts[static_cast<size_t>(polygonCount++)] = n;
  return true;
}
