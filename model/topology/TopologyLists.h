#pragma once
// Small helpers the topology operations share for the signed id lists of nodes and
// polygons (blocks of the layer, possibly inside its int pool) and for item records.
#include <cstdint>
#include <cstring>

#include "model/layer/VltLayer.h"

namespace topology {

// Index of the first entry equal to value, -1 when none.
inline int32_t FindEntry(const int32_t* list, int32_t count, int32_t value) {
  for (int32_t i = 0; list && i < count; ++i)
    if (list[i] == value) return i;
  return -1;
}

// Index of the first entry naming the arc with either sign, -1 when none.
inline int32_t FindEither(const int32_t* list, int32_t count, int32_t arcId) {
  for (int32_t i = 0; list && i < count; ++i)
    if (list[i] == arcId || list[i] == -arcId) return i;
  return -1;
}

// Removes entry i, moving the later entries up; the block keeps its size.
inline void RemoveEntry(int32_t* list, int32_t& count, int32_t i) {
  std::memmove(list + i, list + i + 1, size_t(count - i - 1) * sizeof(int32_t));
  --count;
}

// Grows a list block of `count` ids by `more` ids; null (list unchanged) when memory runs out.
inline int32_t* GrowList(VltLayer& layer, int32_t* list, int32_t count, int32_t more) {
  const size_t oldBytes = size_t(count > 0 ? count : 0) * sizeof(int32_t);
  const size_t newBytes = oldBytes + size_t(more) * sizeof(int32_t);
  if (!list) return static_cast<int32_t*>(VltLayer::AllocBlock(newBytes));
  return static_cast<int32_t*>(layer.ReallocBlock(list, oldBytes, newBytes));
}

// A new zero-filled block of n entries of T; null when memory runs out.
template <class T>
T* NewZeroBlock(int32_t n) {
  void* block = VltLayer::AllocBlock(size_t(n) * sizeof(T));
  if (block) std::memset(block, 0, size_t(n) * sizeof(T));
  return static_cast<T*>(block);
}

// The arc's end point on the side of a signed id: the first point for +id, the last for -id.
inline _FPOINT* ArcEnd(const VltArc& arc, int32_t signedId) {
  if (!arc.Points || arc.PointCount < 1) return nullptr;
  return signedId > 0 ? &arc.Points[0] : &arc.Points[arc.PointCount - 1];
}

// Whether two arcs run through the same points (x and y), in the same or the opposite
// direction: they bound the same faces, so every face between them has no area and the
// faces beside them come out twice.
inline bool ArcsIdentical(const VltArc& a, const VltArc& b) {
  if (a.PointCount != b.PointCount || a.PointCount < 2 || !a.Points || !b.Points) return false;
  const int32_t n = a.PointCount;
  auto same = [](const _FPOINT& p, const _FPOINT& q) { return p.x == q.x && p.y == q.y; };
  bool forward = true, backward = true;
  for (int32_t i = 0; i < n && (forward || backward); ++i) {
    forward = forward && same(a.Points[i], b.Points[i]);
    backward = backward && same(a.Points[i], b.Points[n - 1 - i]);
  }
  return forward || backward;
}

}  // namespace topology
