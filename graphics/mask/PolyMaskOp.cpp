#include "graphics/mask/PolyMaskOp.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwProfile.h"

PolyMaskOp::PolyMaskOp() : m_rasterResolution(KwGetProfileInt(u"PolyMask", u"DD", kPolyMaskDefaultResolution)) {}

PolyMaskOp::~PolyMaskOp() = default;

bool PolyMaskOp::Prepare(const POINT* points, const uint8_t* flags, int32_t n, bool sortByY) {
  if (!points || n <= 2 || n > kPolyMaskMaxEntries) return false;
  if (int64_t(n) + 100 >= m_workCapacity) {
    const int64_t capacity = int64_t(n) + 1000;
    if (!GrowStore(m_vertexOrder, capacity) || !GrowStore(m_edges, capacity) || !GrowStore(m_samples, capacity))
      return false;
    m_workCapacity = static_cast<int32_t>(capacity);
  }
  CollectVertices(flags, n, m_vertexOrder);
  if (sortByY) SortVerticesByY(points, m_vertexOrder);
  m_edges.clear();
  m_samples.clear();
  return true;
}

void PolyMaskOp::SampleRow() {
  m_samples.clear();
  for (PolyEdge& e : m_edges) {
    m_samples.push_back(e.x);
    e.x += e.dxdy;
  }
  std::sort(m_samples.begin(), m_samples.end());
}

bool PolyMaskOp::GrowSpans(int64_t capacity) {
  if (!GrowStore(m_spans, capacity)) return false;
  m_spanCapacity = static_cast<int32_t>(capacity);
  return true;
}

int PolyMaskOp::FillMask(const POINT* points, const uint8_t* flags, int32_t n, int32_t width, int32_t height,
                         uint8_t* mask, _FPOINT* label, const RECT* clip) {
  if (!points || n <= 2 || !mask || width <= 0 || height <= 0) return 0;
  if (!Prepare(points, flags, n, true)) return 0;
  // The clip narrowed to the mask; without one the mask itself limits the scan.
  int64_t left = 0, top = 0, right = width - 1, bottom = height - 1;
  if (clip) {
    left = std::max<int64_t>(clip->left, 0);
    top = std::max<int64_t>(clip->top, 0);
    right = std::min<int64_t>(clip->right, width - 1);
    bottom = std::min<int64_t>(clip->bottom, height - 1);
  }
  // A span starting at or beyond this ends its row; one ending at or beyond it is cut to
  // the last column.
  const double rowEnd = clip ? double(right) : double(width);
  const int64_t rowBytes = MaskRowBytes(width);
  m_spans.clear();
  bool recording = label != nullptr;
  int result = 0;
  const int32_t k = static_cast<int32_t>(m_vertexOrder.size());
  for (int32_t j = 0; j + 1 < k; ++j) {
    ToggleVertexEdges(m_edges, points, flags, n, m_vertexOrder[j]);
    int64_t y = points[m_vertexOrder[j]].y;
    const int64_t yEnd = points[m_vertexOrder[j + 1]].y;
    if (y >= yEnd) continue;
    // Rows above the first visible one only move the edges on: one step for all of them,
    // so a polygon reaching far above the mask costs nothing per hidden row.
    if (y < top) {
      const int64_t skip = std::min(yEnd, top) - y;
      AdvanceEdges(m_edges, double(skip));
      y += skip;
    }
    for (; y < yEnd; ++y) {
      if (y > bottom) goto done;
      SampleRow();
      uint8_t* row = mask + y * rowBytes;
      for (size_t s = 0; s + 1 < m_samples.size(); s += 2) {
        double x0 = m_samples[s];
        double x1 = m_samples[s + 1];
        if (x0 >= rowEnd) break;
        if (x1 < double(left)) continue;
        if (x0 < double(left)) x0 = double(left);
        if (x1 >= rowEnd) x1 = double(right);
        if (!SetMaskBits(row, static_cast<int32_t>(x0), static_cast<int32_t>(x1))) continue;
        result = 1;
        if (!recording) continue;
        if (m_spans.size() >= size_t(m_spanCapacity) && !GrowSpans(int64_t(m_spanCapacity) + 1000)) {
          // Label recording stops; the filling goes on.
          recording = false;
          continue;
        }
        m_spans.push_back({x0, x1, static_cast<int32_t>(y)});
      }
    }
  }
done:
  if (label && !m_spans.empty()) {
    // The widest of the spans a little above and below the middle one.
    const int64_t m = static_cast<int64_t>(m_spans.size());
    const int64_t s = m / 2;
    int64_t best = s;
    auto width = [&](int64_t i) { return m_spans[size_t(i)].x1 - m_spans[size_t(i)].x0; };
    for (int64_t i = s + 1; i <= (9 * m / 16) - 1; ++i)
      if (width(i) > width(best)) best = i;
    for (int64_t i = s - 1; i >= (7 * m / 16) + 1; --i)
      if (width(i) > width(best)) best = i;
    const MaskSpan& b = m_spans[size_t(best)];
    *label = _FPOINT((b.x0 + b.x1) / 2, b.y, 1.0);
  }
  return result;
}

void PolyMaskOp::EmitTrapezoid(int64_t top, int64_t bottom, int32_t xlT, int32_t xrT, int32_t xlB, int32_t xrB,
                               const RECT* clip, const RECT* xRange, PolyPolygonBuf& buffer) {
  if (clip) {
    if (clip->bottom < top || bottom <= clip->top) return;
    if (xlT > xrT) std::swap(xlT, xrT);
    if (xlB > xrB) std::swap(xlB, xrB);
    if ((xlT > clip->right && xlB > clip->right) || (xrT < clip->left && xrB < clip->left)) return;
    if (top < clip->top) {
      const double t = double(clip->top - top) / double(bottom - top);
      top = clip->top;
      xlT = TruncToInt32(xlT + (double(xlB) - xlT) * t);
      xrT = TruncToInt32(xrT + (double(xrB) - xrT) * t);
    }
    if (clip->bottom < bottom) {
      const double t = double(clip->bottom - top) / double(bottom - top);
      bottom = clip->bottom;
      xlB = TruncToInt32(xlT + (double(xlB) - xlT) * t);
      xrB = TruncToInt32(xrT + (double(xrB) - xrT) * t);
    }
    if (xRange) {
      for (int32_t* x : {&xlT, &xrT, &xlB, &xrB}) {
        if (*x < xRange->left) *x = xRange->left;
        if (*x > xRange->right) *x = xRange->right;
      }
    }
  }
  if ((xlT >= xrT && xlB >= xrB) || top >= bottom) return;
  const int32_t t = static_cast<int32_t>(top);
  const int32_t b = static_cast<int32_t>(bottom);
  const POINT quad[5] = {{xlT, t}, {xrT, t}, {xrB, b}, {xlB, b}, {xlT, t}};
  buffer.AddPolygon(quad, 5);
}

int32_t PolyMaskOp::ComputeSpans(const POINT* points, const uint8_t* flags, int32_t n, const RECT* clip,
                                 const RECT* xRange, PolyPolygonBuf& buffer) {
  if (!Prepare(points, flags, n, false)) return 0;
  std::vector<int32_t>& order = m_vertexOrder;
  const int32_t k = static_cast<int32_t>(order.size());
  if (k <= 1000) {
    // Shell sort with the gaps 1, 4, 13, 40, ...: cheap for the small polygons the painter
    // fills most.
    int32_t gap = 1;
    while (3 * gap + 1 <= k) gap = 3 * gap + 1;
    for (; gap >= 1; gap /= 3) {
      for (int32_t i = gap; i < k; ++i) {
        const int32_t v = order[i];
        int32_t j = i;
        while (j >= gap && points[order[j - gap]].y > points[v].y) {
          order[j] = order[j - gap];
          j -= gap;
        }
        order[j] = v;
      }
    }
  } else {
    SortVerticesByY(points, order);
  }
  for (int32_t j = 0; j + 1 < k; ++j) {
    ToggleVertexEdges(m_edges, points, flags, n, order[j]);
    int64_t top = points[order[j]].y;
    const int64_t bottom = points[order[j + 1]].y;
    // Every later band lies lower still: nothing more can be emitted.
    if (clip && top > clip->bottom) break;
    const double bandHeight = double(bottom - top);
    // Edges starting at one x are told apart by their x at the band's bottom.
    auto byX = [bandHeight](const PolyEdge& a, const PolyEdge& b) {
      if (a.x != b.x) return a.x < b.x;
      return a.x + a.dxdy * bandHeight < b.x + b.dxdy * bandHeight;
    };
    const size_t pairs = m_edges.size() & ~size_t(1);
    if (clip && top < clip->top) {
      std::sort(m_edges.begin(), m_edges.end(), byX);
      const double rows = double(int64_t(clip->top) - top);
      for (size_t i = 0; i < pairs; ++i) m_edges[i].x += m_edges[i].dxdy * rows;
      top = clip->top;
    }
    if (top >= bottom) {
      // A band of no height, or one wholly above the clip: the edges only move to its bottom.
      AdvanceEdges(m_edges, double(bottom - top));
      continue;
    }
    do {
      std::sort(m_edges.begin(), m_edges.end(), byX);
      const int64_t end = OrderedUntil(m_edges, top, bottom);
      const double h = double(end - top);
      for (size_t i = 0; i < pairs; i += 2) {
        PolyEdge& l = m_edges[i];
        PolyEdge& r = m_edges[i + 1];
        EmitTrapezoid(top, end, KwRound(l.x), KwRound(r.x), KwRound(l.x + l.dxdy * h), KwRound(r.x + r.dxdy * h), clip,
                      xRange, buffer);
        l.x += l.dxdy * h;
        r.x += r.dxdy * h;
      }
      top = end;
    } while (top < bottom);
  }
  return buffer.polygonCount;
}
