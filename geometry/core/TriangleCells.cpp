#include "geometry/core/TriangleCells.h"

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

int32_t TriangleCellList::FindCell(double x, double y) const {
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (PointInTriangle(m_cells[i].P, x, y)) return static_cast<int32_t>(i);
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
