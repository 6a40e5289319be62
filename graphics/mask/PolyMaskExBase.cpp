#include "graphics/mask/PolyMaskExBase.h"

#include <algorithm>

PolyMaskExBase::~PolyMaskExBase() = default;

int PolyMaskExBase::OnTrapezoid(int32_t, int32_t, double, double, double, double) { return 0; }

int PolyMaskExBase::ScanTrapezoids(const POINT* points, const uint8_t* flags, int32_t n) {
  if (!points || n <= 2 || n > kPolyMaskMaxEntries) return 0;
  m_vertexOrder.clear();
  m_activeEdges.clear();
  if (!GrowStore(m_vertexOrder, int64_t(n) + 256) || !GrowStore(m_activeEdges, int64_t(n) + 256)) return 0;
  CollectVertices(flags, n, m_vertexOrder);
  SortVerticesByY(points, m_vertexOrder);
  const int32_t k = static_cast<int32_t>(m_vertexOrder.size());
  for (int32_t j = 0; j + 1 < k; ++j) {
    ToggleVertexEdges(m_activeEdges, points, flags, n, m_vertexOrder[j]);
    int32_t top = points[m_vertexOrder[j]].y;
    const int32_t bottom = points[m_vertexOrder[j + 1]].y;
    do {
      std::sort(m_activeEdges.begin(), m_activeEdges.end(),
                [](const PolyEdge& a, const PolyEdge& b) { return a.x != b.x ? a.x < b.x : a.dxdy < b.dxdy; });
      const int32_t end = top < bottom ? static_cast<int32_t>(OrderedUntil(m_activeEdges, top, bottom)) : bottom;
      const double h = double(end) - double(top);
      for (size_t i = 0; i + 1 < m_activeEdges.size(); i += 2) {
        PolyEdge& l = m_activeEdges[i];
        PolyEdge& r = m_activeEdges[i + 1];
        if (OnTrapezoid(top, end, l.x, r.x, l.x + l.dxdy * h, r.x + r.dxdy * h) < 0) return 0;
        l.x += l.dxdy * h;
        r.x += r.dxdy * h;
      }
      top = end;
    } while (top < bottom);
  }
  return 0;
}
