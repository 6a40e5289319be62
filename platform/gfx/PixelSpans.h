#pragma once
// The pixels of aliased shapes, as runs of whole pixels per row, set exactly as Cairo sets
// them without anti-aliasing, so that the device context may write small solid shapes
// straight into a bitmap (Cairo's set-up of one fill or stroke costs more than the pixels
// of a small polygon) and still draw what it always drew. Coordinates are taken to 1/256
// pixel; a pixel belongs to a shape when its centre does, a centre on an edge falling as
// Cairo lets it fall. One-pixel lines are turned into the outline Cairo's stroker makes of
// them (butt ends, mitred joins that become bevels past a limit of 10, turns through the
// pivot on the inner side) and that outline is filled by the winding rule. Rows are swept
// with a table of the edges that cross them, so a shape costs its edges and its rows.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {

class PixelSpans {
 public:
  void Clear() { m_edges.clear(); }
  bool Empty() const { return m_edges.empty(); }

  // Closed rings of integer points, shifted by `offset`.
  void AddPolygon(const POINT* pts, int count, double offset = 0);
  // The outline of a one-pixel line through the points (drawn through pixel centres).
  void AddThinPolyline(const POINT* pts, int count, bool closed);

  // Calls span(y, x0, x1) for every run of pixels x0 <= x < x1 of row y inside the
  // shapes, rows from top to bottom and runs left to right, within the box
  // [left, right) x [top, bottom).
  template <class Span>
  void Sweep(FillMode mode, int left, int top, int right, int bottom, Span&& span);

  struct Fixed {  // a point in 1/256 pixel
    int64_t x, y;
  };

 private:
  struct Edge {
    int64_t x0, y0, x1, y1;  // top and bottom, in 1/256 pixel
    int dir;
    int firstRow, endRow;  // rows [firstRow, endRow) whose centres it crosses
  };
  struct Crossing {
    int64_t x;
    int dir;
    int edge;
  };
  void AddEdge(Fixed a, Fixed b);
  void AddContour(const std::vector<Fixed>& points);
  void Prepare(int top, int bottom, int& firstRow, int& endRow);
  void Crossings(int row, int left, int right);

  std::vector<Edge> m_edges;
  std::vector<int> m_order;   // edges by first row
  std::vector<size_t> m_rowStarts;  // scratch of the ordering by rows
  std::vector<int> m_active;  // edges crossing the row, in the order of their last crossings
  std::vector<Crossing> m_crossings;
  std::vector<Fixed> m_points, m_cw, m_ccw;  // scratch of the line outlines
};

// The pixel column that an edge crossing at x (1/256 pixel) starts or ends.
inline int PixelOfCrossing(int64_t x) { return static_cast<int>((x + 127) >> 8); }
inline constexpr int kNoRun = -2147483647 - 1;

template <class Span>
void PixelSpans::Sweep(FillMode mode, int left, int top, int right, int bottom, Span&& span) {
  int row = 0, endRow = 0;
  Prepare(top, bottom, row, endRow);
  size_t next = 0;
  for (; row < endRow; ++row) {
    while (next < m_order.size() && m_edges[size_t(m_order[next])].firstRow <= row) {
      if (m_edges[size_t(m_order[next])].endRow > row) m_active.push_back(m_order[next]);
      ++next;
    }
    if (m_active.empty()) {
      if (next == m_order.size()) break;
      row = m_edges[size_t(m_order[next])].firstRow - 1;
      continue;
    }
    Crossings(row, left, right);
    // Runs end where the winding leaves the shape, unless the next one starts at most one
    // pixel later: such a gap is filled, as Cairo fills it.
    int wind = 0, start = kNoRun;
    for (size_t i = 0; i < m_crossings.size(); ++i) {
      const int x = PixelOfCrossing(m_crossings[i].x);
      wind += m_crossings[i].dir;
      if (mode == ALTERNATE ? (wind & 1) == 0 : wind == 0) {
        const int next = i + 1 < m_crossings.size() ? PixelOfCrossing(m_crossings[i + 1].x) : kNoRun;
        if (next != kNoRun && next <= x + 1) continue;
        const int x0 = std::max(start, left), x1 = std::min(x, right);
        if (x1 > x0) span(row, x0, x1);
        start = kNoRun;
      } else if (start == kNoRun) {
        start = x;
      }
    }
  }
}

}  // namespace gfx
