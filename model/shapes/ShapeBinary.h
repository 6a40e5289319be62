#pragma once
// What the two drawing-shape families share of their elements' byte buffers and bounds:
// point lists as a count and three doubles a point, and bounding rectangles of points.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwBinary.h"

namespace shape_io {

using PointList = std::vector<_FPOINT>;

inline void WritePoints(KwBinaryWriter& out, const PointList& points) {
  out.WriteI32(int32_t(points.size()));
  for (const _FPOINT& p : points) {
    out.WriteF64(p.x);
    out.WriteF64(p.y);
    out.WriteF64(p.z);
  }
}

inline bool ReadPoint(KwBinaryReader& in, _FPOINT& p) {
  p.x = in.F64();
  p.y = in.F64();
  p.z = in.F64();
  return in.ok();
}

inline bool ReadPoints(KwBinaryReader& in, PointList& points) {
  const int32_t count = in.I32();
  if (!in.ok()) return false;
  points.clear();
  if (count <= 0) return true;
  // A count the bytes cannot hold is refused before anything is allocated for it.
  if (uint64_t(count) * 24 > in.Remaining()) return false;
  points.resize(size_t(count));
  for (_FPOINT& p : points) ReadPoint(in, p);
  return in.ok();
}

inline void WritePoint(KwBinaryWriter& out, const _FPOINT& p) {
  out.WriteF64(p.x);
  out.WriteF64(p.y);
  out.WriteF64(p.z);
}

inline void Widen(_FRECT& rect, const _FPOINT& p, bool first) {
  if (first) {
    rect.minx = rect.maxx = p.x;
    rect.miny = rect.maxy = p.y;
    return;
  }
  rect.minx = std::min(rect.minx, p.x);
  rect.miny = std::min(rect.miny, p.y);
  rect.maxx = std::max(rect.maxx, p.x);
  rect.maxy = std::max(rect.maxy, p.y);
}

inline int32_t PointsBounds(const PointList& points, _FRECT& rect, int32_t taken) {
  for (const _FPOINT& p : points) Widen(rect, p, taken++ == 0);
  return taken;
}

}  // namespace shape_io
