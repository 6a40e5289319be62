#include "render/background/surfaces/VltLineBatch.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwArray.h"
#include "geometry/core/PolygonClip.h"
#include "geometry/core/RectOutcode.h"
#include "graphics/vector/VltGdiDraw.h"

bool VltLineBatch::Exact() const { return output && output->IsExactOutput(); }

int VltLineBatch::ToDevice(const _FPOINT& world, _FPOINT& device) const {
  device = toDevice.Apply(world);
  device.z = world.z;
  return 1;
}

void VltLineBatch::Flush() {
  if (m_count >= 2 && output) output->DrawPolyline(m_buffer, m_count);
  m_count = 0;
}

void VltLineBatch::MoveTo(double x, double y, double z) {
  Flush();
  ToDevice(_FPOINT(x, y, z), m_buffer[0]);
  m_count = 1;
}

void VltLineBatch::LineTo(double x, double y, double z) {
  _FPOINT q;
  ToDevice(_FPOINT(x, y, z), q);
  if (m_count > 0 && m_buffer[m_count - 1].x == q.x && m_buffer[m_count - 1].y == q.y) return;
  m_buffer[m_count++] = q;
  // A full buffer is drawn and the line goes on from its last point, without a gap.
  if (m_count == kMaxPoints) {
    Flush();
    m_buffer[0] = q;
    m_count = 1;
  }
}

int VltLineBatch::AddClippedSegment(double x1, double y1, double x2, double y2, double z1, double z2) {
  if (x1 == x2 && y1 == y2) return 0;
  auto add = [this](const _FPOINT& a, const _FPOINT& b) {
    if (!(m_lastEndX == a.x && m_lastEndY == a.y)) MoveTo(a.x, a.y, a.z);
    LineTo(b.x, b.y, b.z);
    m_lastEndX = b.x, m_lastEndY = b.y;
    return 1;
  };
  _FPOINT p1(x1, y1, z1), p2(x2, y2, z2);
  unsigned c1 = RectOutcode(p1.x, p1.y, segmentClip), c2 = RectOutcode(p2.x, p2.y, segmentClip);
  if (!c1 && !c2) return add(p1, p2);
  if (c1 & c2) return 0;
  // A is the end being moved onto the rectangle; `aIsFirst` keeps the segment's direction.
  bool aIsFirst = c1 != 0;
  _FPOINT* a = aIsFirst ? &p1 : &p2;
  _FPOINT* b = aIsFirst ? &p2 : &p1;
  unsigned* ca = aIsFirst ? &c1 : &c2;
  unsigned* cb = aIsFirst ? &c2 : &c1;
  for (int round = 0; round < 4; ++round) {
    const double ax = a->x, ay = a->y, bx = b->x, by = b->y;
    if (*ca & kOutLeft) {
      a->y = ay + (by - ay) * (segmentClip.minx - ax) / (bx - ax), a->x = segmentClip.minx;
    } else if (*ca & kOutRight) {
      a->y = ay + (by - ay) * (segmentClip.maxx - ax) / (bx - ax), a->x = segmentClip.maxx;
    } else if (*ca & kOutBelow) {
      a->x = ax + (bx - ax) * (segmentClip.miny - ay) / (by - ay), a->y = segmentClip.miny;
    } else if (*ca & kOutAbove) {
      a->x = ax + (bx - ax) * (segmentClip.maxy - ay) / (by - ay), a->y = segmentClip.maxy;
    }
    *ca = RectOutcode(a->x, a->y, segmentClip);
    if (!*ca && !*cb) {
      if (p1.x == p2.x && p1.y == p2.y) return 0;
      return add(p1, p2);
    }
    if (*ca & *cb) return 0;
    if (!*ca) {
      std::swap(a, b);
      std::swap(ca, cb);
    }
  }
  return 0;
}

void VltLineBatch::LineToFiltered(const _FPOINT& p) {
  if (Exact() || std::fabs(m_previous.x - p.x) > tx || std::fabs(m_previous.y - p.y) > ty) {
    AddClippedSegment(m_previous.x, m_previous.y, p.x, p.y, m_previous.z, p.z);
    m_previous = p;
  }
}

void VltLineBatch::LineToLast(const _FPOINT& p) {
  AddClippedSegment(m_previous.x, m_previous.y, p.x, p.y, m_previous.z, p.z);
  m_previous = p;
}

int VltLineBatch::IsInScaleRange(const ScaleDispControl& control) const {
  if (!scaleTest || control.Ctrl == 0 || scale <= 0) return 1;
  const double maxD = control.MaxDenomi, minD = control.MinDenomi;
  if (maxD <= 0) return minD <= 0 || minD >= minDenomiScale;
  if (minD <= 0) return maxDenomiScale >= maxD;
  return maxDenomiScale >= maxD && minD >= minDenomiScale;
}

void VltLineBatch::BeginPath() {
  path.begin = 2;
  m_pathPoints.clear();
  m_pathMarks.clear();
}

void VltLineBatch::AddPathPoint(const _FPOINT& p, int32_t flags) {
  const bool keep = (flags & 1) || Exact();
  bool start = (flags & 2) != 0;
  if (path.begin != 0) {
    start = start || path.begin == 1;
    path.begin = 0;
  } else if (!keep && std::fabs(path.last.x - p.x) < tx && std::fabs(path.last.y - p.y) < ty) {
    return;
  }
  // The arrays grow by doubling; a path that cannot grow keeps what it holds.
  if (m_pathPoints.size() == m_pathPoints.capacity()) {
    try {
      m_pathPoints.reserve(2 * m_pathPoints.capacity() + 2000);
      m_pathMarks.reserve(2 * m_pathMarks.capacity() + 2000);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  _FPOINT d;
  ToDevice(p, d);
  m_pathPoints.push_back(d);
  m_pathMarks.push_back(start ? 1 : 0);
  path.last = p;
}

void VltLineBatch::EndPath() {
  if (path.label) path.labelValid = -1.0;
  if (m_pathPoints.empty()) return;
  const int kind = output ? output->GetOutputKind() : 0;
  if (pathClipMode >= 2 || (pathClipMode == 1 && kind != 32000 && kind != 32001)) {
    KwArray<_FPOINT> clipped;
    const int n = ClipPolygonToRect(m_pathPoints.data(), int32_t(m_pathPoints.size()), pathClip, clipped);
    if (n <= 0) return;
    // The clipped outline replaces the points; the figure marks stay as they were.
    m_pathPoints.assign(clipped.GetData(), clipped.GetData() + n);
    m_pathMarks.resize(m_pathPoints.size(), 0);
  }
  if (path.label) FindPathLabelPoint();
  if (path.fill && path.brush && path.brush->Pattern != 8 && IsInScaleRange(path.brush->Scale) && output) {
    output->SetPolBrush(path.brush, path.colourOverride >= 0 ? std::optional<int32_t>(path.colourOverride)
                                                            : std::nullopt);
    output->DrawPolygon(m_pathPoints.data(), int(m_pathPoints.size()), m_pathMarks.data());
  }
}

int VltLineBatch::FindPathLabelPoint() {
  path.labelValid = -1.0;
  if (m_pathPoints.empty()) return 0;
  double minx = m_pathPoints[0].x, maxx = minx, miny = m_pathPoints[0].y, maxy = miny;
  for (const _FPOINT& p : m_pathPoints) {
    minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
  }
  if (maxx < pathClip.minx || minx > pathClip.maxx || maxy < pathClip.miny || miny > pathClip.maxy) return 0;
  const double x0 = std::max(minx, pathClip.minx), y0 = std::max(miny, pathClip.miny);
  const double w = std::min(maxx, pathClip.maxx) - x0 + 0.01, h = std::min(maxy, pathClip.maxy) - y0 + 0.01;
  double f = 10;
  if (w < 1 || h < 1)
    f = 10 / std::min(w, h);
  else if (w > 1000 && h > 1000)
    f = 1000 / std::min(w, h);
  m_gridFactor = f;
  std::vector<POINT> grid(m_pathPoints.size());
  for (size_t i = 0; i < m_pathPoints.size(); ++i)
    grid[i] = POINT{int32_t(KwRound((m_pathPoints[i].x - x0) * f)), int32_t(KwRound((m_pathPoints[i].y - y0) * f))};
  _FPOINT found;
  if (!m_mask.FindInteriorPointDevice(grid.data(), m_pathMarks.data(), int32_t(grid.size()), found, nullptr)) return 0;
  path.labelPoint = _FPOINT(found.x / f + x0, found.y / f + y0, 0);
  path.labelValid = 1.0;
  return 1;
}
