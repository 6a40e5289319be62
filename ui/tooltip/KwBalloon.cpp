#include "ui/tooltip/KwBalloon.h"

#include <algorithm>

#include "ui/dialogs/CMonitors.h"

namespace {

constexpr int32_t kMaxSide = 4000;
constexpr double kMaxArea = 4000000.0;

bool OnTopOrBottom(uint8_t code) { return (code & 0xF0) <= 0x10; }

}  // namespace

BalloonMetrics BalloonDefaultMetrics(int32_t dpi) {
  BalloonMetrics m;
  const int32_t v[9] = {16 * dpi / 96, 16 * dpi / 96, 12 * dpi / 96, 12 * dpi / 96, 12 * dpi / 96,
                        16 * dpi / 96, 16 * dpi / 96, 0, 0};
  std::copy(v, v + 9, m.values);
  return m;
}

BalloonMetrics RectangleDefaultMetrics(int32_t dpi) {
  BalloonMetrics m;
  m[2] = 3 * dpi / 96;
  m[3] = dpi / 96;
  return m;
}

BalloonPlacement PlaceBalloon(POINT p, uint8_t code, RECT& body, RECT& text, const BalloonMetrics& metrics) {
  const int32_t aw = metrics[4], ah = metrics[5], m = metrics[6];
  BalloonPlacement out;
  int32_t W = body.right - body.left, H = body.bottom - body.top + ah;

  RECT B{};
  CMonitor::FromPoint(p).GetMonitorRect(B);
  if (W > B.right - B.left || H > B.bottom - B.top) {
    RECT v{};
    GetVirtualScreenRect(v);  // inclusive right and bottom
    B = RECT{v.left, v.top, v.right + 1, v.bottom + 1};
  }

  // 1. Horizontal: the anchor's end.
  uint8_t lo = code & 0x0F, hi = code & 0xF0;
  if (lo == 0) {
    if (p.x + W - m > B.right) lo = p.x - W + m < B.left ? 2 : 1;
  } else if (lo == 1) {
    if (p.x - W + m < B.left) lo = p.x + W - m > B.right ? 2 : 0;
  } else {
    if (m >= p.x - B.left)
      lo = 0;
    else if (m >= B.right - p.x)
      lo = 1;
  }
  // 2. Vertical: above or below the point.
  if (hi == 0x00 && p.y + H > B.bottom)
    hi = 0x10;
  else if (hi == 0x10 && p.y - H < B.top)
    hi = 0x00;
  // 3. Neither fits: a side balloon, anchor centred.
  if (lo != 2 && ((hi == 0x00 && p.y + H > B.bottom) || (hi == 0x10 && p.y - H < B.top))) {
    hi = lo == 0 ? 0x20 : 0x30;
    lo = 2;
  }
  out.code = uint8_t(hi | lo);

  // 4. The tip.
  POINT a{};
  if (hi <= 0x10) {
    a.y = hi == 0x00 ? 0 : H;
    if (lo == 0) {
      a.x = m;
    } else if (lo == 1) {
      a.x = W - m;
    } else {
      a.x = W / 2;
      if (p.x + W / 2 > B.right && !(p.x - W / 2 < B.left))
        a.x += p.x + W / 2 - B.right;
      else if (p.x - W / 2 < B.left)
        a.x += p.x - W / 2 - B.left;
    }
    // 5. The window stays inside B on the anchor's side.
    if (lo != 1 && p.x - a.x < B.left) a.x = p.x - B.left;
    if (lo == 1 && p.x + W - a.x > B.right) a.x = W + p.x - B.right;
  } else {
    a.x = hi == 0x20 ? 0 : W;
    a.y = H / 2;
    if (p.y + H / 2 > B.bottom && !(p.y - H / 2 < B.top))
      a.y += p.y + H / 2 - B.bottom;
    else if (p.y - H / 2 < B.top)
      a.y += p.y - H / 2 - B.top;
    if (p.y - a.y < B.top) a.y = p.y - B.top;
  }

  // 6. Room for the anchor before the body.
  auto offset = [](RECT& r, int32_t dx, int32_t dy) {
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
  };
  if (hi == 0x00) offset(body, 0, ah), offset(text, 0, ah);
  if (hi == 0x20) offset(body, aw, 0), offset(text, aw, 0);
  // 7. A side anchor takes its room from the width.
  if (hi >= 0x20) {
    W += aw;
    H -= ah;
    if (hi == 0x30) a.x += aw;
  }
  out.tip = a;
  out.width = W;
  out.height = H;
  return out;
}

double PointsBoxArea(const POINT* points, int32_t count) {
  if (!points || count <= 0) return 0;
  int32_t l = points[0].x, r = l, t = points[0].y, b = t;
  for (int32_t i = 1; i < count; ++i) {
    l = std::min(l, points[i].x), r = std::max(r, points[i].x);
    t = std::min(t, points[i].y), b = std::max(b, points[i].y);
  }
  return (double(r) - l + 1) * (double(b) - t + 1);
}

gfx::Region RoundRectRegion(const RECT& rc, int32_t w, int32_t h) {
  w = std::min(w, rc.right - rc.left);
  h = std::min(h, rc.bottom - rc.top);
  if (w <= 0 || h <= 0) return gfx::Region::FromRect(rc);
  gfx::Region region = gfx::Region::FromRect(rc.left + w / 2, rc.top, rc.right - w / 2, rc.bottom);
  region.Combine(gfx::Region::FromRect(rc.left, rc.top + h / 2, rc.right, rc.bottom - h / 2), gfx::RGN_OR);
  const RECT corners[4] = {{rc.left, rc.top, rc.left + w, rc.top + h},
                           {rc.right - w, rc.top, rc.right, rc.top + h},
                           {rc.left, rc.bottom - h, rc.left + w, rc.bottom},
                           {rc.right - w, rc.bottom - h, rc.right, rc.bottom}};
  for (const RECT& c : corners) region.Combine(gfx::Region::FromEllipse(c), gfx::RGN_OR);
  return region;
}

std::optional<gfx::Region> BuildBalloonRegion(const BalloonPlacement& pl, const BalloonMetrics& metrics) {
  const int32_t aw = metrics[4], ah = metrics[5], m = metrics[6];
  const uint8_t hi = pl.code & 0xF0, lo = pl.code & 0x0F;
  RECT r{0, 0, pl.width, pl.height};
  if (hi == 0x00) r.top = ah;
  if (hi == 0x10) r.bottom = pl.height - ah;
  if (hi == 0x20) r.left = aw;
  if (hi == 0x30) r.right = pl.width - aw;
  if (r.right - r.left > kMaxSide || r.bottom - r.top > kMaxSide) return std::nullopt;

  POINT tri[3] = {pl.tip, {}, {}};
  if (OnTopOrBottom(pl.code)) {
    const int32_t y = hi == 0x00 ? r.top : r.bottom;
    const int32_t x1 = lo == 0 ? r.left + m : lo == 1 ? r.right - m : pl.tip.x - aw / 2;
    const int32_t x2 = lo == 1 ? x1 - aw : x1 + aw;
    tri[1] = {x1, y}, tri[2] = {x2, y};
  } else {
    const int32_t x = hi == 0x20 ? r.left : r.right;
    const int32_t y1 = lo == 0 ? r.top + m : lo == 1 ? r.bottom - m : pl.tip.y - ah / 2;
    const int32_t y2 = lo == 1 ? y1 - ah : y1 + ah;
    tri[1] = {x, y1}, tri[2] = {x, y2};
  }

  gfx::Region region = RoundRectRegion(RECT{r.left, r.top, r.right + 1, r.bottom + 1}, metrics[0], metrics[1]);
  if (aw != 0 && ah != 0) {
    if (PointsBoxArea(tri, 3) > kMaxArea) return std::nullopt;
    region.Combine(gfx::Region::FromPolygon(tri, 3, gfx::ALTERNATE), gfx::RGN_OR);
  }
  const RECT box = region.Bounds();
  const double w = double(box.right) - box.left, h = double(box.bottom) - box.top;
  if (w > kMaxSide || h > kMaxSide || w * h > kMaxArea) return std::nullopt;
  return region;
}
