#pragma once
// What every polygon scan of the mask code shares: the polygon input (device points with an
// optional flag per entry, a flag of 1 separating rings), the active-edge record, the two
// edges that meet at a vertex, edge toggling, the 1-bit mask row layout and the growth of
// work stores by checked sizes.
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/KwRecords.h"

// The largest entry count the work stores take (room for their margins left in 32 bits):
// a polygon with more is refused.
constexpr int32_t kPolyMaskMaxEntries = std::numeric_limits<int32_t>::max() - 1000;

// A flag of this value ends one ring and begins the next; its entry's coordinates take no
// part in any scan.
constexpr uint8_t kPolyRingSeparator = 1;

// An edge crossing the current scan band. Two records are the same edge when their two
// vertex indices match in either order.
struct PolyEdge {
  int32_t vertex = -1;
  int32_t other = -1;
  double x = 0;     // x at the current row
  double dxdy = 0;  // 0 for a horizontal edge

  bool SameEdge(const PolyEdge& e) const {
    return (vertex == e.vertex && other == e.other) || (vertex == e.other && other == e.vertex);
  }
};

// A span recorded for the choice of a label or interior point.
struct MaskSpan {
  double x0 = 0;
  double x1 = 0;
  int32_t y = 0;
};

// True when entry i is an ordinary vertex (flags null means every entry is one).
inline bool IsPolyVertex(const uint8_t* flags, int32_t i) { return !flags || flags[i] != kPolyRingSeparator; }

// The two edges of vertex v, both starting at v: out[0] to the previous vertex of its ring,
// out[1] to the next; rings close implicitly.
void GetVertexEdges(const POINT* points, const uint8_t* flags, int32_t n, int32_t v, PolyEdge out[2]);

// Removes the edge from the active list when it is there (the order of the others kept),
// otherwise appends it.
void ToggleEdge(std::vector<PolyEdge>& active, const PolyEdge& edge);

// Toggles both edges of vertex v.
void ToggleVertexEdges(std::vector<PolyEdge>& active, const POINT* points, const uint8_t* flags, int32_t n, int32_t v);

// Moves every active edge down by rows (x += dx/dy * rows).
void AdvanceEdges(std::vector<PolyEdge>& active, double rows);

// Edges sorted by x at row top keep their order down to the row before the one returned:
// bottom when they stay in order through row bottom - 1, else the first row at which two
// of them have crossed. Bands are cut there, so that every trapezoid lies between two
// edges that do not cross over the rows it covers (self-crossing and overlapping rings).
int64_t OrderedUntil(const std::vector<PolyEdge>& sorted, int64_t top, int64_t bottom);

// The indices of the ordinary vertices, in array order.
void CollectVertices(const uint8_t* flags, int32_t n, std::vector<int32_t>& out);

// Sorts vertex indices by the y of their points, ascending (equal y in no set order).
void SortVerticesByY(const POINT* points, std::vector<int32_t>& order);

// Bytes in one mask row: rows are padded to whole 16-bit words.
constexpr int64_t MaskRowBytes(int64_t width) { return ((width + 15) >> 4) * 2; }

// Sets pixels a to b inclusive (a <= b) of one mask row, most significant bit leftmost.
void SetMaskPixels(uint8_t* row, int32_t a, int32_t b);

// One span of one mask row: nothing when a >= b (the span does not count), else pixels a to
// b inclusive. True when bits were set.
bool SetMaskBits(uint8_t* row, int32_t a, int32_t b);

// Runs an allocation; false when the memory cannot be had.
template <class F>
bool TryAllocate(F&& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// Gives a store room for capacity entries (reserve) or makes it hold size entries (resize).
// False, and the store unchanged, when the size lies beyond the 32-bit counts the stores are
// addressed with or the memory cannot be had.
template <class T>
bool GrowStore(std::vector<T>& store, int64_t capacity) {
  if (capacity < 0 || capacity > std::numeric_limits<int32_t>::max()) return false;
  return TryAllocate([&] { store.reserve(static_cast<size_t>(capacity)); });
}
template <class T>
bool ResizeStore(std::vector<T>& store, int64_t size) {
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) return false;
  return TryAllocate([&] { store.resize(static_cast<size_t>(size)); });
}

// A double truncated towards zero into 32 bits, saturating at the ends of the range.
int32_t TruncToInt32(double value);
