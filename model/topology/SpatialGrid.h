#pragma once
// A uniform grid of item ids filed by their boxes, so that the network operations look at
// the items near a place instead of every item of the layer. Entries are only ever added:
// an item whose box changed is filed again, and the caller checks each candidate against
// its current box, so stale and repeated entries cost a little time and are never wrong.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/KwTypes.h"

namespace topology {

class SpatialGrid {
 public:
  // Cells of cellSize (at least a tiny positive length) counted from origin.
  SpatialGrid(const _FPOINT& origin, double cellSize)
      : m_origin(origin), m_cell(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 1.0) {}
  // Cells over a known extent, kept in one array when there are not too many of them;
  // items beyond the extent are filed in its border cells (queries look there too).
  SpatialGrid(const _FRECT& extent, double cellSize) : SpatialGrid(_FPOINT(extent.minx, extent.miny, 0), cellSize) {
    const double nx = std::floor((extent.maxx - extent.minx) / m_cell) + 1;
    const double ny = std::floor((extent.maxy - extent.miny) / m_cell) + 1;
    if (nx >= 1 && ny >= 1 && nx * ny <= double(kMaxDenseCells)) {
      m_nx = int64_t(nx);
      m_ny = int64_t(ny);
      m_dense.resize(size_t(m_nx * m_ny));
    }
  }

  void Insert(int32_t id, const _FRECT& box) {
    int64_t x0, y0, x1, y1;
    if (!Range(box, x0, y0, x1, y1)) {
      m_wide.push_back(id);
      return;
    }
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerItem) {
      m_wide.push_back(id);
      return;
    }
    if (!m_dense.empty()) {
      Clamp(x0, y0, x1, y1);
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) m_dense[size_t(y * m_nx + x)].push_back(id);
      return;
    }
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) m_cells[Key(x, y)].push_back(id);
  }
  void Insert(int32_t id, const _FPOINT& p) { Insert(id, _FRECT{p.x, p.y, p.x, p.y}); }

  // The ids filed in the cells the box touches, ascending and without repeats (a superset
  // of the items whose box meets it).
  void Query(const _FRECT& box, std::vector<int32_t>& out) const {
    out.assign(m_wide.begin(), m_wide.end());
    int64_t x0, y0, x1, y1;
    if (!m_dense.empty() && Range(box, x0, y0, x1, y1)) {
      Clamp(x0, y0, x1, y1);
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
          const std::vector<int32_t>& ids = m_dense[size_t(y * m_nx + x)];
          out.insert(out.end(), ids.begin(), ids.end());
        }
    } else if (!m_dense.empty()) {
      for (const auto& ids : m_dense) out.insert(out.end(), ids.begin(), ids.end());
    } else if (!Range(box, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > int64_t(m_cells.size()) * 4 + 64) {
      for (const auto& [key, ids] : m_cells) out.insert(out.end(), ids.begin(), ids.end());
    } else {
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
          const auto it = m_cells.find(Key(x, y));
          if (it != m_cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

  // A cell size for n items spread over the extent, no smaller than least.
  static double CellFor(const _FRECT& extent, int64_t n, double least) {
    const double w = std::max(extent.maxx - extent.minx, 0.0), h = std::max(extent.maxy - extent.miny, 0.0);
    double cell = n > 0 ? std::sqrt(w * h / double(n)) : 0;
    if (!(cell > 0)) cell = std::max(w, h) / std::sqrt(double(std::max<int64_t>(n, 1)));
    cell = std::max(cell, least);
    return cell > 0 && std::isfinite(cell) ? cell : 1.0;
  }

 private:
  static constexpr int64_t kMaxCellsPerItem = 4096;
  static constexpr int64_t kMaxDenseCells = int64_t(1) << 24;

  void Clamp(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) const {
    x0 = std::clamp<int64_t>(x0, 0, m_nx - 1);
    x1 = std::clamp<int64_t>(x1, 0, m_nx - 1);
    y0 = std::clamp<int64_t>(y0, 0, m_ny - 1);
    y1 = std::clamp<int64_t>(y1, 0, m_ny - 1);
  }
  static constexpr double kLimit = 1e9;

  bool Range(const _FRECT& box, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) const {
    const double a = (box.minx - m_origin.x) / m_cell, b = (box.miny - m_origin.y) / m_cell;
    const double c = (box.maxx - m_origin.x) / m_cell, d = (box.maxy - m_origin.y) / m_cell;
    for (double v : {a, b, c, d})
      if (!(std::fabs(v) < kLimit)) return false;  // NaN or far out: filed as wide
    x0 = int64_t(std::floor(a));
    y0 = int64_t(std::floor(b));
    x1 = int64_t(std::floor(c));
    y1 = int64_t(std::floor(d));
    return x0 <= x1 && y0 <= y1;
  }
  static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y)); }

  _FPOINT m_origin;
  double m_cell;
  std::unordered_map<uint64_t, std::vector<int32_t>> m_cells;
  int64_t m_nx = 0, m_ny = 0;
  std::vector<std::vector<int32_t>> m_dense;
  std::vector<int32_t> m_wide;
};

}  // namespace topology
