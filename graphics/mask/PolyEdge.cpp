#include "graphics/mask/PolyEdge.h"

#include <cmath>

#include "graphics/mask/QuickSortIndexed.h"

namespace {

PolyEdge MakeEdge(const POINT* points, int32_t v, int32_t other) {
  PolyEdge e;
  e.vertex = v;
  e.other = other;
  e.x = points[v].x;
  // Differences in doubles: two 32-bit coordinates may lie further apart than 32 bits hold.
  const double dy = double(points[other].y) - double(points[v].y);
  e.dxdy = dy == 0 ? 0 : (double(points[other].x) - double(points[v].x)) / dy;
  return e;
}

}  // namespace

void GetVertexEdges(const POINT* points, const uint8_t* flags, int32_t n, int32_t v, PolyEdge out[2]) {
  int32_t prev = v - 1;
  if (v == 0 || !IsPolyVertex(flags, v - 1)) {
    // First vertex of its ring: the ring's last vertex closes it.
    prev = v;
    while (prev + 1 < n && IsPolyVertex(flags, prev + 1)) ++prev;
  }
  int32_t next = v + 1;
  if (v == n - 1 || !IsPolyVertex(flags, v + 1)) {
    next = v;
    while (next > 0 && IsPolyVertex(flags, next - 1)) --next;
  }
  out[0] = MakeEdge(points, v, prev);
  out[1] = MakeEdge(points, v, next);
}

void ToggleEdge(std::vector<PolyEdge>& active, const PolyEdge& edge) {
  for (size_t i = 0; i < active.size(); ++i) {
    if (active[i].SameEdge(edge)) {
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  active.push_back(edge);
}

void ToggleVertexEdges(std::vector<PolyEdge>& active, const POINT* points, const uint8_t* flags, int32_t n, int32_t v) {
  PolyEdge e[2];
  GetVertexEdges(points, flags, n, v, e);
  ToggleEdge(active, e[0]);
  ToggleEdge(active, e[1]);
}

void AdvanceEdges(std::vector<PolyEdge>& active, double rows) {
  for (PolyEdge& e : active) e.x += e.dxdy * rows;
}

int64_t OrderedUntil(const std::vector<PolyEdge>& sorted, int64_t top, int64_t bottom) {
  auto orderedAt = [&](int64_t row) {
    const double d = double(row - top);
    for (size_t i = 1; i < sorted.size(); ++i)
      if (sorted[i - 1].x + sorted[i - 1].dxdy * d > sorted[i].x + sorted[i].dxdy * d) return false;
    return true;
  };
  if (bottom - top <= 1 || orderedAt(bottom - 1)) return bottom;
  // Two straight edges cross at most once: the rows in order form a run from the top.
  int64_t lo = top;
  int64_t hi = bottom - 1;
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    (orderedAt(mid) ? lo : hi) = mid;
  }
  return hi;
}

void CollectVertices(const uint8_t* flags, int32_t n, std::vector<int32_t>& out) {
  out.clear();
  for (int32_t i = 0; i < n; ++i)
    if (IsPolyVertex(flags, i)) out.push_back(i);
}

void SortVerticesByY(const POINT* points, std::vector<int32_t>& order) {
  int32_t* idx = order.data();
  QuickSortIndexed(
      static_cast<int32_t>(order.size()),
      [&](int32_t i, int32_t j) {
        const int32_t a = points[idx[i]].y;
        const int32_t b = points[idx[j]].y;
        return a > b ? 1 : (a < b ? -1 : 0);
      },
      [&](int32_t i, int32_t j) { std::swap(idx[i], idx[j]); });
}

void SetMaskPixels(uint8_t* row, int32_t a, int32_t b) {
  const int32_t first = a >> 3;
  const int32_t last = b >> 3;
  const uint8_t left = static_cast<uint8_t>(0xFF >> (a & 7));
  const uint8_t right = static_cast<uint8_t>((0xFF << (7 - (b & 7))) & 0xFF);
  if (first == last) {
    row[first] |= static_cast<uint8_t>(left & right);
    return;
  }
  row[first] |= left;
  for (int32_t k = first + 1; k < last; ++k) row[k] = 0xFF;
  row[last] |= right;
}

bool SetMaskBits(uint8_t* row, int32_t a, int32_t b) {
  if (a >= b) return false;
  SetMaskPixels(row, a, b);
  return true;
}

int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
