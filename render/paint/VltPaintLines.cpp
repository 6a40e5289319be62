// Batched and clipped line output: world segments are clipped to the world view rectangle,
// turned into device points and joined into polylines, which are drawn with one call each
// (or along a line pattern); separate device segments share one poly-polyline call.
#include <cmath>
#include <span>

#include "geometry/core/RectOutcode.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "platform/gfx/DC.h"
#include "render/engine/VectorLinePattern.h"
#include "render/paint/VltPaint.h"

// Cohen-Sutherland against `r`, keeping the segment's direction; false when nothing of it
// is visible or it shrank to one point.
bool ClipSegmentToRect(double& x1, double& y1, double& x2, double& y2, const _FRECT& r) {
  constexpr int kMaxClipRounds = 4;
  unsigned c1 = RectOutcode(x1, y1, r), c2 = RectOutcode(x2, y2, r);
  for (int round = 0; round <= kMaxClipRounds; ++round) {
    if (!(c1 | c2)) return !(x1 == x2 && y1 == y2);
    if (c1 & c2) return false;
    if (round == kMaxClipRounds) break;
    const bool first = c1 != 0;
    const unsigned c = first ? c1 : c2;
    const double dx = x2 - x1, dy = y2 - y1;
    double x, y;
    if (c & kOutLeft) {
      x = r.minx, y = y1 + dy * (r.minx - x1) / dx;
    } else if (c & kOutRight) {
      x = r.maxx, y = y1 + dy * (r.maxx - x1) / dx;
    } else if (c & kOutBelow) {
      y = r.miny, x = x1 + dx * (r.miny - y1) / dy;
    } else {
      y = r.maxy, x = x1 + dx * (r.maxy - y1) / dy;
    }
    if (first) {
      x1 = x, y1 = y, c1 = RectOutcode(x, y, r);
    } else {
      x2 = x, y2 = y, c2 = RectOutcode(x, y, r);
    }
  }
  return false;
}

namespace {

bool SamePoint(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// Re-clips one device segment into `pts`/`lens` (lens.back() counts the open polyline). A
// visible part that does not continue the open polyline starts a new one: the polyline
// left the rectangle between them, and joining the parts would draw a chord across.
int AppendClipped(const _FRECT& clip, POINT a, POINT b, std::vector<POINT>& pts, std::vector<int32_t>& lens) {
  if (SamePoint(a, b)) return 0;
  double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  if (!ClipSegmentToRect(x1, y1, x2, y2, clip)) return 0;
  const POINT s{KwRound(x1), KwRound(y1)}, e{KwRound(x2), KwRound(y2)};
  if (SamePoint(s, e)) return 0;
  const bool continues = !lens.empty() && lens.back() > 0 && SamePoint(pts.back(), s);
  if (!continues) {
    if (lens.empty() || lens.back() > 0) lens.push_back(0);
    pts.push_back(s);
    ++lens.back();
  }
  pts.push_back(e);
  ++lens.back();
  return 1;
}

}  // namespace

void VltPaint::ClearLineBuffer() {
  m_line.pointCount = 0;
  m_line.polylineCount = 0;
  // The arc painter's deferred-drawing lists are emptied by the arc painter's own reset.
}

int32_t VltPaint::FlushLineBuffer() {
  VltPaintLineBuffer& b = m_line;
  const POINT* pts = b.points.data();
  const int32_t* lens = b.lengths.data();
  int32_t count = b.pointCount, polylines = b.polylineCount;
  std::vector<POINT> clippedPts;
  std::vector<int32_t> clippedLens;
  if (count >= 2 && m_rotation != 0 && m_clipToView) {
    // A rotated view's world rectangle is larger than the device clip: cut again in pixels.
    const _FRECT& clip = m_clipDevice;
    int32_t start = 0;
    const int32_t n = polylines ? polylines : 1;
    for (int32_t p = 0; p < n; ++p) {
      const int32_t len = polylines ? lens[p] : count;
      if (!clippedLens.empty() && clippedLens.back() > 0) clippedLens.push_back(0);
      for (int32_t i = start + 1; i < start + len; ++i)
        AppendClipped(clip, pts[i - 1], pts[i], clippedPts, clippedLens);
      start += len;
    }
    if (!clippedLens.empty() && clippedLens.back() == 0) clippedLens.pop_back();
    pts = clippedPts.data();
    lens = clippedLens.data();
    count = int32_t(clippedPts.size());
    polylines = int32_t(clippedLens.size());
    if (polylines == 1) polylines = 0;
  }
  // Plain anti-aliased lines are collected across flushes and stroked together; anything
  // else drawn from here ends the collection first, so that the order on the surface stays.
  const bool gdipLines = b.useGdiPlus && m_gdip && !b.patternOn && count != 1;
  if (m_gdip && !gdipLines) m_gdip->EndLineBatch();
  int32_t result = 0;
  if (count >= 2 && m_dc) {
    const int32_t n = polylines ? polylines : 1;
    if (b.patternOn) {
      int32_t start = 0;
      for (int32_t p = 0; p < n; ++p) {
        const int32_t len = polylines ? lens[p] : count;
        double phase = 0;
        DrawVectorLinePattern(b.useGdiPlus ? m_gdip : nullptr, *m_dc, std::span<const uint8_t>(b.pattern), pts + start,
                              len, b.patternScaleX, b.patternScaleY, m_logicalDpi, phase, b.patternBits);
        start += len;
      }
    } else if (b.useGdiPlus && m_gdip) {
      m_gdip->BeginLineBatch();
      if (polylines)
        m_gdip->DrawPolyPolyline(pts, lens, polylines);
      else
        m_gdip->DrawPolyline(pts, count);
    } else if (polylines) {
      m_dc->PolyPolyline(pts, lens, polylines);
    } else {
      m_dc->Polyline(pts, count);
    }
    result = 1;
  } else if (count == 1 && m_dc) {
    const POINT dot[2] = {pts[0], POINT{pts[0].x + 1, pts[0].y + 1}};
    m_dc->Polyline(dot, 2);
  }
  b.pointCount = 0;
  b.polylineCount = 0;
  ResetCurrentPos();
  return result;
}

void VltPaint::AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return;
  VltPaintLineBuffer& b = m_line;
  if (b.polylineCount >= VltPaintLineBuffer::kMaxPolylines || b.pointCount >= VltPaintLineBuffer::kSegmentPointLimit)
    FlushLineBuffer();
  // Points already buffered as one polyline become the first of the batch.
  if (b.polylineCount == 0 && b.pointCount > 0) b.lengths[b.polylineCount++] = b.pointCount;
  b.points[size_t(b.pointCount++)] = POINT{x1, y1};
  b.points[size_t(b.pointCount++)] = POINT{x2, y2};
  b.lengths[size_t(b.polylineCount++)] = 2;
}

void VltPaint::MoveToBuffered(double x, double y) {
  FlushLineBuffer();
  WorldToDevicePt(_FPOINT{x, y, 0}, m_line.points[0]);
  m_line.pointCount = 1;
}

void VltPaint::LineToBuffered(double x, double y) {
  VltPaintLineBuffer& b = m_line;
  POINT p;
  WorldToDevicePt(_FPOINT{x, y, 0}, p);
  if (b.pointCount > 0 && SamePoint(b.points[size_t(b.pointCount - 1)], p)) return;
  if (b.pointCount >= VltPaintLineBuffer::kMaxPoints) {
    // Full: draw what is there and carry on from the last point drawn.
    const POINT last = b.points[size_t(b.pointCount - 1)];
    const double endX = b.lastEndX, endY = b.lastEndY;
    FlushLineBuffer();
    b.lastEndX = endX, b.lastEndY = endY;
    b.points[0] = last;
    b.pointCount = 1;
  }
  b.points[size_t(b.pointCount++)] = p;
  if (b.polylineCount > 0) ++b.lengths[size_t(b.polylineCount - 1)];
}

int32_t VltPaint::ClipLine(double x1, double y1, double x2, double y2, int32_t flags) {
  const bool point = x1 == x2 && y1 == y2;
  if (point && !(flags & 1)) return 0;
  if (!point && !ClipSegmentToRect(x1, y1, x2, y2, m_worldView)) return 0;
  if (point && RectOutcode(x1, y1, m_worldView)) return 0;
  VltPaintLineBuffer& b = m_line;
  if (b.pointCount == 0 || x1 != b.lastEndX || y1 != b.lastEndY) MoveToBuffered(x1, y1);
  LineToBuffered(x2, y2);
  b.lastEndX = x2;
  b.lastEndY = y2;
  return 1;
}

int32_t VltPaint::LineToIfMoved(const _FPOINT& p) {
  if (std::fabs(p.x - m_line.penX) < m_line.minStepX && std::fabs(p.y - m_line.penY) < m_line.minStepY) return 0;
  const int32_t r = ClipLine(m_line.penX, m_line.penY, p.x, p.y, 0);
  SetCurrentPos(p);
  return r;
}

int32_t VltPaint::LineToClipped(const _FPOINT& p) {
  const int32_t r = ClipLine(m_line.penX, m_line.penY, p.x, p.y, 1);
  SetCurrentPos(p);
  return r;
}

void VltPaint::DrawLineClipped(const _FPOINT& a, const _FPOINT& b) {
  SetCurrentPos(a);
  LineToClipped(b);
}

int32_t VltPaint::AddClippedDeviceSegment(const _FPOINT& a, const _FPOINT& b, POINT* clipped) {
  if (a.x == b.x && a.y == b.y) return 0;
  double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  if (!ClipSegmentToRect(x1, y1, x2, y2, m_clipDevice)) return 0;
  const POINT s{KwRound(x1), KwRound(y1)}, e{KwRound(x2), KwRound(y2)};
  AddSegment(s.x, s.y, e.x, e.y);
  if (clipped) clipped[0] = s, clipped[1] = e;
  return 1;
}

int32_t VltPaint::AppendClippedDevicePoints(POINT a, POINT b) {
  // Into the paint's buffer, as the flush's re-clip does into its own.
  std::vector<POINT> pts(m_line.points.begin(), m_line.points.begin() + m_line.pointCount);
  std::vector<int32_t> lens;
  if (m_line.polylineCount)
    lens.assign(m_line.lengths.begin(), m_line.lengths.begin() + m_line.polylineCount);
  else if (m_line.pointCount)
    lens.push_back(m_line.pointCount);
  const int32_t r = AppendClipped(m_clipDevice, a, b, pts, lens);
  if (!r) return 0;
  if (pts.size() > size_t(VltPaintLineBuffer::kMaxPoints) || lens.size() > size_t(VltPaintLineBuffer::kMaxPolylines)) {
    FlushLineBuffer();
    return AppendClippedDevicePoints(a, b);
  }
  std::copy(pts.begin(), pts.end(), m_line.points.begin());
  m_line.pointCount = int32_t(pts.size());
  if (lens.size() == 1) {
    m_line.polylineCount = 0;
  } else {
    std::copy(lens.begin(), lens.end(), m_line.lengths.begin());
    m_line.polylineCount = int32_t(lens.size());
  }
  return 1;
}
