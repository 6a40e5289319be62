#include "platform/gfx/PixelSpans.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gfx {

namespace {

constexpr int64_t kOne = 256;  // one pixel in fixed units
constexpr double kHalfWidth = 0.5;
constexpr double kMiterLimit = 10;

// Floor of a / b for b > 0; the product behind `a` stays in 64 bits while the edge is
// less than 2^22 pixels long, the common case by far.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t FloorDiv(__int128 a, int64_t b) {
  __int128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return static_cast<int64_t>(q);
}

// Doubles become fixed by rounding to the nearest 1/256 (halves to even), as Cairo does.
int64_t ToFixed(double v) { return static_cast<int64_t>(std::nearbyint(std::clamp(v, -1e12, 1e12) * kOne)); }
double ToDouble(int64_t f) { return double(f) / kOne; }

// Rows are sampled at their centres for where an edge starts and ends...
int RowOf(int64_t y) { return static_cast<int>((y - kOne / 2 + kOne - 1) >> 8); }

// The sign of the turn from slope a to slope b (fixed vectors), with Cairo's rule for
// opposite slopes.
int CompareSlopes(PixelSpans::Fixed a, PixelSpans::Fixed b) {
  const __int128 l = __int128(a.y) * b.x, r = __int128(b.y) * a.x;
  if (l != r) return l < r ? -1 : 1;
  if (a.x == 0 && a.y == 0 && b.x == 0 && b.y == 0) return 0;
  if (a.x == 0 && a.y == 0) return 1;
  if (b.x == 0 && b.y == 0) return -1;
  if ((a.x ^ b.x) < 0 || (a.y ^ b.y) < 0) return (a.x > 0 || (a.x == 0 && a.y < 0)) ? 1 : -1;
  return 0;
}

int SlopeSign(double dx1, double dy1, double dx2, double dy2) {
  const double c = dx1 * dy2 - dx2 * dy1;
  return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// One end of a segment of the line: the point, the points half a pixel to either side,
// the unit direction and the segment's vector.
struct Face {
  PixelSpans::Fixed point, cw, ccw, vector;
  double ux, uy;
};

Face StartFace(PixelSpans::Fixed p, PixelSpans::Fixed v) {
  Face f;
  f.point = p;
  f.vector = v;
  double ux = ToDouble(v.x), uy = ToDouble(v.y);
  if (ux == 0) {
    uy = uy > 0 ? 1 : -1;
  } else if (uy == 0) {
    ux = ux > 0 ? 1 : -1;
  } else {
    const double len = std::hypot(ux, uy);
    ux /= len;
    uy /= len;
  }
  f.ux = ux;
  f.uy = uy;
  const PixelSpans::Fixed off{ToFixed(-uy * kHalfWidth), ToFixed(ux * kHalfWidth)};
  f.ccw = {p.x + off.x, p.y + off.y};
  f.cw = {p.x - off.x, p.y - off.y};
  return f;
}

Face EndFace(const Face& start, PixelSpans::Fixed end) {
  Face f = start;
  f.point = end;
  f.ccw = {start.ccw.x + start.vector.x, start.ccw.y + start.vector.y};
  f.cw = {start.cw.x + start.vector.x, start.cw.y + start.vector.y};
  return f;
}

bool Same(PixelSpans::Fixed a, PixelSpans::Fixed b) { return a.x == b.x && a.y == b.y; }

// The corner between the segment ending in `in` and the one starting in `out`: on the
// outer side a miter (its point replacing the last one there) or a bevel, on the inner
// side a turn through the pivot.
void Join(const Face& in, const Face& out, bool clockwise, std::vector<PixelSpans::Fixed>& cw,
          std::vector<PixelSpans::Fixed>& ccw, bool closing) {
  if (!(Same(in.cw, out.cw) && Same(in.ccw, out.ccw))) {
    std::vector<PixelSpans::Fixed>& outer = clockwise ? cw : ccw;
    const PixelSpans::Fixed inPt = clockwise ? in.cw : in.ccw, outPt = clockwise ? out.cw : out.ccw;
    bool mitred = false;
    const double inDotOut = in.ux * out.ux + in.uy * out.uy;
    if (2 <= kMiterLimit * kMiterLimit * (1 + inDotOut)) {
      const double x1 = ToDouble(inPt.x), y1 = ToDouble(inPt.y), dx1 = in.ux, dy1 = in.uy;
      const double x2 = ToDouble(outPt.x), y2 = ToDouble(outPt.y), dx2 = out.ux, dy2 = out.uy;
      const double my = ((x2 - x1) * dy1 * dy2 - y2 * dx2 * dy1 + y1 * dx1 * dy2) / (dx1 * dy2 - dx2 * dy1);
      const double mx = std::fabs(dy1) >= std::fabs(dy2) ? (my - y1) * dx1 / dy1 + x1 : (my - y2) * dx2 / dy2 + x2;
      const double ix = ToDouble(in.point.x), iy = ToDouble(in.point.y);
      // The miter point must lie between the two faces (nearly parallel edges can throw
      // it far off); otherwise a bevel.
      if (SlopeSign(x1 - ix, y1 - iy, mx - ix, my - iy) != SlopeSign(x2 - ix, y2 - iy, mx - ix, my - iy)) {
        outer.back() = {ToFixed(mx), ToFixed(my)};
        // Closing a ring, the miter point stands for its first point too.
        if (closing) outer.front() = outer.back();
        mitred = true;
      }
    }
    if (!mitred) outer.push_back(outPt);
  }
  std::vector<PixelSpans::Fixed>& inner = clockwise ? ccw : cw;
  inner.push_back(in.point);
  inner.push_back(clockwise ? out.ccw : out.cw);
}

}  // namespace

inline void PixelSpans::AddEdge(Fixed a, Fixed b) {
  // Without branches on the direction: the edges of an outline go down and up in no
  // order a predictor could follow.
  const bool down = a.y < b.y;
  const Fixed top = down ? a : b, bottom = down ? b : a;
  const int firstRow = RowOf(top.y), endRow = RowOf(bottom.y);
  if (endRow > firstRow) m_edges.push_back(Edge{top.x, top.y, bottom.x, bottom.y, down ? 1 : -1, firstRow, endRow});
}

void PixelSpans::AddContour(const std::vector<Fixed>& points) {
  const size_t n = points.size();
  if (n < 2) return;
  m_edges.reserve(m_edges.size() + n);
  for (size_t i = 0; i + 1 < n; ++i) AddEdge(points[i], points[i + 1]);
  AddEdge(points[n - 1], points[0]);
}

void PixelSpans::AddPolygon(const POINT* pts, int count, double offset) {
  if (count < 2) return;
  auto fixed = [&](const POINT& p) -> Fixed {
    if (offset == 0) return {int64_t(p.x) * kOne, int64_t(p.y) * kOne};
    return {ToFixed(p.x + offset), ToFixed(p.y + offset)};
  };
  m_edges.reserve(m_edges.size() + size_t(count));
  Fixed first = fixed(pts[0]), a = first;
  for (int i = 1; i < count; ++i) {
    const Fixed b = fixed(pts[i]);
    AddEdge(a, b);
    a = b;
  }
  AddEdge(a, first);
}

void PixelSpans::AddThinPolyline(const POINT* pts, int count, bool closed) {
  // Through pixel centres; a point repeating the last one makes no segment.
  m_points.clear();
  for (int i = 0; i < count; ++i) {
    const Fixed p{int64_t(pts[i].x) * kOne + kOne / 2, int64_t(pts[i].y) * kOne + kOne / 2};
    if (m_points.empty() || !Same(m_points.back(), p)) m_points.push_back(p);
  }
  if (closed && m_points.size() >= 2 && !Same(m_points.back(), m_points.front())) m_points.push_back(m_points.front());
  if (m_points.size() < 2) return;
  m_cw.clear();
  m_ccw.clear();
  Face first, current;
  for (size_t i = 0; i + 1 < m_points.size(); ++i) {
    const Fixed a = m_points[i], b = m_points[i + 1];
    const Face start = StartFace(a, {b.x - a.x, b.y - a.y});
    if (i == 0) {
      first = start;
      m_cw.push_back(start.cw);
      m_ccw.push_back(start.ccw);
    } else if (const int turn = CompareSlopes(current.vector, start.vector)) {
      Join(current, start, turn < 0, m_cw, m_ccw, false);
    }
    current = EndFace(start, b);
    m_cw.push_back(current.cw);
    m_ccw.push_back(current.ccw);
  }
  if (closed) {
    // The closing corner, then each side is a ring of its own.
    if (const int turn = CompareSlopes(current.vector, first.vector)) Join(current, first, turn < 0, m_cw, m_ccw, true);
    AddContour(m_cw);
    std::reverse(m_ccw.begin(), m_ccw.end());
    AddContour(m_ccw);
    return;
  }
  // Butt ends: one side out, the other back.
  m_cw.insert(m_cw.end(), m_ccw.rbegin(), m_ccw.rend());
  AddContour(m_cw);
}

void PixelSpans::Prepare(int top, int bottom, int& firstRow, int& endRow) {
  m_active.clear();
  m_order.clear();
  firstRow = top;
  endRow = top;
  if (m_edges.empty()) return;
  int lo = m_edges.front().firstRow, hi = m_edges.front().endRow;
  for (const Edge& e : m_edges) {
    lo = std::min(lo, e.firstRow);
    hi = std::max(hi, e.endRow);
  }
  firstRow = std::max(top, lo);
  endRow = std::min(bottom, hi);
  // Edges by their first row, those that end above the first row drawn left out: counted
  // into their rows where the rows are few (small shapes, the common case), else sorted.
  const size_t rows = size_t(hi - lo);
  if (rows <= 4 * m_edges.size() + 64) {
    m_rowStarts.assign(rows + 1, 0);
    for (const Edge& e : m_edges)
      if (e.endRow > firstRow) ++m_rowStarts[size_t(e.firstRow - lo) + 1];
    for (size_t r = 0; r < rows; ++r) m_rowStarts[r + 1] += m_rowStarts[r];
    m_order.resize(m_rowStarts[rows]);
    for (size_t i = 0; i < m_edges.size(); ++i)
      if (m_edges[i].endRow > firstRow) m_order[m_rowStarts[size_t(m_edges[i].firstRow - lo)]++] = int(i);
    return;
  }
  for (size_t i = 0; i < m_edges.size(); ++i)
    if (m_edges[i].endRow > firstRow) m_order.push_back(int(i));
  std::sort(m_order.begin(), m_order.end(),
            [&](int a, int b) { return m_edges[size_t(a)].firstRow < m_edges[size_t(b)].firstRow; });
}

void PixelSpans::Crossings(int row, int left, int right) {
  // ... and where they cross a row, a little above its centre. Beyond the box an edge
  // runs along its side: Cairo cuts shapes to the box so, and a run that ends one pixel
  // short of the side then reaches it.
  const int64_t ys = int64_t(row) * kOne + kOne / 2 - 1;
  const int64_t lo = int64_t(left) * kOne, hi = int64_t(right) * kOne;
  m_crossings.clear();
  for (int i : m_active) {
    const Edge& e = m_edges[size_t(i)];
    if (e.endRow <= row) continue;
    const int64_t dx = e.x1 - e.x0, dy = e.y1 - e.y0, from = ys - e.y0;
    // The floor of from * dx / dy: by a double division where the product is below 2^52
    // (a rounded quotient can then not cross an integer, so its floor is exact), else in
    // 64 or 128 bits.
    int64_t step;
    constexpr int64_t kShort = int64_t(1) << 26;
    if (dx == 0) {
      step = 0;
    } else if (dx < kShort && dx > -kShort && dy < kShort && from < kShort && from > -kShort) {
      const double q = double(from * dx) / double(dy);
      step = static_cast<int64_t>(q);
      if (double(step) > q) --step;
    } else if (dx < (int64_t(1) << 30) && dx > -(int64_t(1) << 30) && from < (int64_t(1) << 30) &&
               from > -(int64_t(1) << 30)) {
      step = FloorDiv(from * dx, dy);
    } else {
      step = FloorDiv(__int128(from) * dx, dy);
    }
    const int64_t x = e.x0 + step;
    m_crossings.push_back({std::clamp(x, lo, hi), e.dir, i});
  }
  // The edges stay in the order of their last crossings, so each row is nearly sorted.
  for (size_t i = 1; i < m_crossings.size(); ++i) {
    const Crossing c = m_crossings[i];
    size_t j = i;
    for (; j > 0 && m_crossings[j - 1].x > c.x; --j) m_crossings[j] = m_crossings[j - 1];
    m_crossings[j] = c;
  }
  m_active.resize(m_crossings.size());
  for (size_t i = 0; i < m_crossings.size(); ++i) m_active[i] = m_crossings[i].edge;
}

}  // namespace gfx
