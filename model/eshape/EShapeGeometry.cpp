#include "model/eshape/EShapeGeometry.h"

_FRECT EShapeBounds(const KwArray<_FPOINT>& points) {
  _FPOINT lo, hi;
  KwPolylineBounds(points, lo, hi);
  return {lo.x, lo.y, hi.x, hi.y};
}

_FRECT EShapeBounds(const _FPOINT* points, size_t count) {
  KwArray<_FPOINT> copy;
  copy.Vector().assign(points, points + count);
  return EShapeBounds(copy);
}
