#include "ui/controls/KwCompassCtrl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"

using namespace gfx;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The needle: eight triangles from the centre, each arm split into a black and a white half;
// units of a tenth of the radius, y up. The first four are black.
struct NeedlePoint {
  int x, y;
};
constexpr NeedlePoint kCardNeedle[8][2] = {
    {{2, 2}, {0, 10}},   {{2, -2}, {5, 0}},   {{-2, -2}, {0, -6}}, {{-2, 2}, {-5, 0}},
    {{-2, 2}, {0, 10}},  {{2, 2}, {5, 0}},    {{2, -2}, {0, -6}},  {{-2, -2}, {-5, 0}},
};
constexpr NeedlePoint kQuarterNeedle[8][2] = {
    {{1, 1}, {0, 10}},   {{1, -1}, {2, 0}},   {{-1, -1}, {0, -3}}, {{-1, 1}, {-2, 0}},
    {{-1, 1}, {0, 10}},  {{1, 1}, {2, 0}},    {{1, -1}, {0, -3}},  {{-1, -1}, {-2, 0}},
};

void DrawNeedle(DC& dc, const NeedlePoint (&needle)[8][2], double angle, double k, int cx, int cy) {
  const double c = std::cos(angle), s = std::sin(angle);
  auto at = [&](NeedlePoint p) {
    return POINT{static_cast<int>((p.x * c - p.y * s) * k + cx), static_cast<int>(-(p.x * s + p.y * c) * k + cy)};
  };
  dc.SelectObject(Stock::BlackPen());
  for (int i = 0; i < 8; ++i) {
    dc.SelectObject(i < 4 ? Stock::BlackBrush() : Stock::WhiteBrush());
    const POINT pts[3] = {POINT{cx, cy}, at(needle[i][0]), at(needle[i][1])};
    dc.Polygon(pts, 3);
  }
}

// An etched line: white one pixel right and down, then black in place.
template <class Draw>
void Etched(DC& dc, Draw draw) {
  dc.SelectObject(Stock::WhitePen());
  draw(1);
  dc.SelectObject(Stock::BlackPen());
  draw(0);
}

void FillFace(DC& dc, SIZE client) {
  dc.SelectObject(Stock::NullPen());
  dc.SelectObject(Brush::Solid(KwGetSysColor(COLOR_BTNFACE)));
  dc.Rectangle(0, 0, client.cx + 1, client.cy + 1);
}

// The quarter dial's centre: the lower-left corner, 4 pixels in for a square control.
POINT QuarterCentre(SIZE client) {
  const int e = std::min(client.cx, client.cy);
  return POINT{(client.cx - e + 8) / 2, client.cy - (client.cy - e + 8) / 2};
}

}  // namespace

void KwCompassCtrl::SetValue(int tenths) {
  if (tenths == m_value) return;
  m_value = tenths;
  if (m_invalidate) m_invalidate();
}

bool KwCompassCtrl::ValueAt(POINT p, SIZE client, bool shift, int& value) const {
  if (m_mode == kQuarterDial) {
    const POINT c = QuarterCentre(client);
    if (p.x == c.x && p.y == c.y) return false;
    value = static_cast<int>(std::atan2(static_cast<double>(c.y - p.y), static_cast<double>(p.x - c.x)) * 1800 / kPi + 0.5);
    return true;
  }
  const int dx = p.x - client.cx / 2, dy = client.cy / 2 - p.y;
  if (dx == 0 && dy == 0) return false;
  double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) - kPi / 2;
  if (angle < 0) angle += 2 * kPi;
  value = static_cast<int>(angle * 1800 / kPi + 0.5);
  if (shift) value = value / 100 * 100;  // whole steps of 10 degrees, cut down
  return true;
}

void KwCompassCtrl::Change(int value) {
  if (value == m_value) return;
  m_value = value;
  if (m_invalidate) m_invalidate();
  if (m_sink)
    m_sink(KwMessage{kWmHScroll, m_id,
                     (static_cast<uintptr_t>(static_cast<uint32_t>(value) & 0xFFFF) << 16) | SB_THUMBPOSITION, m_handle});
}

void KwCompassCtrl::OnLButtonDown(POINT point, SIZE client, bool shift) {
  int value = 0;
  if (ValueAt(point, client, shift, value)) Change(value);
}

void KwCompassCtrl::OnMouseMove(POINT point, SIZE client, uint32_t buttons, bool shift) {
  if (!(buttons & (MK_LBUTTON | MK_MBUTTON))) return;
  int value = 0;
  if (ValueAt(point, client, shift, value)) Change(value);
}

void KwCompassCtrl::Paint(DC& dc, SIZE client) const {
  const int saved = dc.SaveDC();
  if (m_mode == kQuarterDial)
    PaintQuarter(dc, client);
  else
    PaintCard(dc, client);
  dc.RestoreDC(saved);
}

void KwCompassCtrl::PaintCard(DC& dc, SIZE client) const {
  const int w = client.cx, h = client.cy;
  const int d = std::min(w, h) - 4, big = d / 2, small = d * 6 / 20, cx = w / 2, cy = h / 2;
  FillFace(dc, client);
  dc.SelectObject(Stock::NullBrush());
  for (int r : {big, small})
    Etched(dc, [&](int o) { dc.Ellipse(cx - r + o, cy - r + o, cx + r + o, cy + r + o); });
  for (int i = 0; i < 12; ++i) {
    const double a = i * 30 * kPi / 180, c = std::cos(a), s = std::sin(a);
    const int x0 = static_cast<int>(small * c + cx + 0.5), y0 = static_cast<int>(small * s + cy + 0.5);
    const int x1 = static_cast<int>(big * c + cx + 0.5), y1 = static_cast<int>(big * s + cy + 0.5);
    Etched(dc, [&](int o) {
      dc.MoveTo(x0 + o, y0 + o);
      dc.LineTo(x1 + o, y1 + o);
    });
  }
  DrawNeedle(dc, kCardNeedle, m_value * kPi / 1800, big / 10.0, cx, cy);
}

void KwCompassCtrl::PaintQuarter(DC& dc, SIZE client) const {
  const int e = std::min(client.cx, client.cy), r = e - 8;
  const POINT c = QuarterCentre(client);
  dc.IntersectClipRect(0, 0, client.cx, client.cy);
  FillFace(dc, client);
  dc.SelectObject(Stock::NullBrush());
  // A quarter arc from the right point to the top point, as a polyline of one-degree steps.
  auto arc = [&](int radius, int o) {
    std::vector<POINT> pts;
    for (int deg = 0; deg <= 90; ++deg) {
      const double a = deg * kPi / 180;
      pts.push_back(POINT{static_cast<int>(c.x + radius * std::cos(a) + 0.5) + o,
                          static_cast<int>(c.y - radius * std::sin(a) + 0.5) + o});
    }
    dc.Polyline(pts.data(), static_cast<int>(pts.size()));
  };
  Etched(dc, [&](int o) { arc(r * 6 / 10, o); });
  Etched(dc, [&](int o) {
    arc(r, o);
    const POINT radii[3] = {{c.x + r + o, c.y + o}, {c.x + o, c.y + o}, {c.x + o, c.y - r + o}};
    dc.Polyline(radii, 3);
  });
  for (int i = 1; i <= 8; ++i) {
    const double a = i * 10 * kPi / 180, co = std::cos(a), s = std::sin(a);
    const int x0 = static_cast<int>(c.x + 0.6 * r * co + 0.5), y0 = static_cast<int>(c.y - 0.6 * r * s + 0.5);
    const int x1 = static_cast<int>(c.x + r * co + 0.5), y1 = static_cast<int>(c.y - r * s + 0.5);
    Etched(dc, [&](int o) {
      dc.MoveTo(x0 + o, y0 + o);
      dc.LineTo(x1 + o, y1 + o);
    });
  }
  DrawNeedle(dc, kQuarterNeedle, m_value * kPi / 1800 - kPi / 2, r / 10.0, c.x, c.y);
  dc.SelectClipRgn(nullptr);
}
