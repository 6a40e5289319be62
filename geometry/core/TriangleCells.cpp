#include "geometry/core/TriangleCells.h"

#include <algorithm>
#include <cmath>
#include <utility>

int PointInTriangle(const _FPOINT vertex[3], double x, double y) {
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    _FPOINT p = vertex[i];
    _FPOINT q = vertex[(i + 1) % 3];
    if ((p.x == x && p.y == y) || (q.x == x && q.y == y)) return 1;
    if (p.x == q.x) {
      const double lo = p.y < q.y ? p.y : q.y, hi = p.y < q.y ? q.y : p.y;
      if (x == p.x && y >= lo && y <= hi) return 1;
      continue;
    }
    if (p.x > q.x) std::swap(p, q);
    if (x < p.x || x >= q.x) continue;
    if (y > p.y && y > q.y) continue;
    if (y < p.y && y < q.y) {
      ++count;
      continue;
    }
    if (p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x) > y) ++count;
  }
  return count & 1;
}

namespace {
constexpr size_t kGridFrom = 16;  // shorter lists are searched straight through
}

void TriangleCellList::BuildGrid() const {
  double minX = m_cells[0].P[0].x, maxX = minX, minY = m_cells[0].P[0].y, maxY = minY;
  for (const TriangleCell& c : m_cells)
    for (const _FPOINT& p : c.P) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  // About two cells per bucket.
  const int32_t side = std::clamp(int32_t(std::sqrt(double(m_cells.size()) / 2)), 1, 1024);
  m_gridSide = side;
  m_minX = minX, m_minY = minY, m_maxX = maxX, m_maxY = maxY;
  m_stepX = maxX > minX ? (maxX - minX) / side : 1;
  m_stepY = maxY > minY ? (maxY - minY) / side : 1;
  m_grid.assign(size_t(side) * size_t(side), {});
  for (size_t i = 0; i < m_cells.size(); ++i) {
    const _FPOINT* P = m_cells[i].P;
    const int32_t c0 = Column(std::min({P[0].x, P[1].x, P[2].x})), c1 = Column(std::max({P[0].x, P[1].x, P[2].x}));
    const int32_t r0 = Row(std::min({P[0].y, P[1].y, P[2].y})), r1 = Row(std::max({P[0].y, P[1].y, P[2].y}));
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c) m_grid[size_t(r) * size_t(side) + size_t(c)].push_back(int32_t(i));
  }
}

int32_t TriangleCellList::Column(double x) const {
  return std::clamp(int32_t(std::floor((x - m_minX) / m_stepX)), 0, m_gridSide - 1);
}

int32_t TriangleCellList::Row(double y) const {
  return std::clamp(int32_t(std::floor((y - m_minY) / m_stepY)), 0, m_gridSide - 1);
}

int32_t TriangleCellList::FindCell(double x, double y) const {
  if (m_cells.size() < kGridFrom) {
    for (size_t i = 0; i < m_cells.size(); ++i)
      if (PointInTriangle(m_cells[i].P, x, y)) return static_cast<int32_t>(i);
    return -1;
  }
  if (m_grid.empty()) BuildGrid();
  // No triangle holds a point outside its bounds, so a point outside all of them has none.
  if (!(x >= m_minX && y >= m_minY && x <= m_maxX && y <= m_maxY))
    return -1;
  for (const int32_t i : m_grid[size_t(Row(y)) * size_t(m_gridSide) + size_t(Column(x))])
    if (PointInTriangle(m_cells[size_t(i)].P, x, y)) return i;
  return -1;
}

int TriangleCellList::Map(double x, double y, double& outX, double& outY) {
  if (m_last < 0 || m_last >= GetCount() || !PointInTriangle(m_cells[size_t(m_last)].P, x, y))
    m_last = FindCell(x, y);
  if (m_last < 0) return 0;
  const TriangleCell& t = m_cells[size_t(m_last)];
  outX = t.a * x + t.b * y + t.c;
  outY = t.d * x + t.e * y + t.f;
  return 1;
}
