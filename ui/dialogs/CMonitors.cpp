#include "ui/dialogs/CMonitors.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "graphics/tip/KwTrackTip.h"
#include "platform/KwLastError.h"
#include "platform/gfx/DC.h"

namespace {

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Squared distance between two rectangles (0 when they touch or overlap).
int64_t Distance(const RECT& a, const RECT& b) {
  const int64_t dx = std::max<int64_t>({0, int64_t(a.left) - b.right + 1, int64_t(b.left) - a.right + 1});
  const int64_t dy = std::max<int64_t>({0, int64_t(a.top) - b.bottom + 1, int64_t(b.top) - a.bottom + 1});
  return dx * dx + dy * dy;
}

int64_t Overlap(const RECT& a, const RECT& b) {
  const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
  const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The monitor with the largest overlap with `r`, else the nearest one; -1 without monitors.
int NearestTo(const std::vector<KwMonitorInfo>& monitors, const RECT& r) {
  int best = -1;
  int64_t bestOverlap = 0, bestDistance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const int64_t overlap = Overlap(monitors[i].rect, r);
    if (overlap > bestOverlap) best = static_cast<int>(i), bestOverlap = overlap;
  }
  if (best >= 0) return best;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const int64_t d = Distance(monitors[i].rect, r);
    if (d < bestDistance) best = static_cast<int>(i), bestDistance = d;
  }
  return best;
}

// The virtual screen with exclusive edges.
RECT VirtualBounds(const std::vector<KwMonitorInfo>& monitors) {
  if (monitors.empty()) return RECT{0, 0, 0, 0};
  RECT r = monitors.front().rect;
  for (const KwMonitorInfo& m : monitors) {
    r.left = std::min(r.left, m.rect.left);
    r.top = std::min(r.top, m.rect.top);
    r.right = std::max(r.right, m.rect.right);
    r.bottom = std::max(r.bottom, m.rect.bottom);
  }
  return r;
}

}  // namespace

CMonitor CMonitor::At(const std::vector<KwMonitorInfo>& monitors, size_t index) {
  if (index >= monitors.size()) return CMonitor();
  return CMonitor(static_cast<int>(index) + 1, monitors[index]);
}

CMonitor CMonitor::FromPoint(POINT point) {
  const std::vector<KwMonitorInfo> monitors = KwGetUiServices().Monitors().Monitors();
  const int i = NearestTo(monitors, RECT{point.x, point.y, point.x + 1, point.y + 1});
  return i < 0 ? CMonitor() : At(monitors, static_cast<size_t>(i));
}

CMonitor CMonitor::FromWindow(const RECT& windowRect) {
  const std::vector<KwMonitorInfo> monitors = KwGetUiServices().Monitors().Monitors();
  RECT r = windowRect;
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  const int i = NearestTo(monitors, r);
  return i < 0 ? CMonitor() : At(monitors, static_cast<size_t>(i));
}

std::unique_ptr<gfx::DC> CMonitor::CreateMonitorDC() const {
  if (IsNull()) {
    KwSetLastError(kKwErrBadArgument, u"no monitor");
    return nullptr;
  }
  KwScreenCapture& capture = KwGetUiServices().ScreenCapture();
  KwString why;
  if (!capture.Available(&why)) {
    KwSetLastError(kKwErrNotAvailable, why);
    return nullptr;
  }
  auto picture = std::make_shared<gfx::Bitmap>(capture.Capture(m_info.rect));
  if (picture->IsNull()) return nullptr;
  auto dc = std::make_unique<gfx::CairoDC>(picture);
  // Screen coordinates: the monitor's corner is the picture's origin.
  gfx::Xform toMonitor;
  toMonitor.dx = -m_info.rect.left;
  toMonitor.dy = -m_info.rect.top;
  dc->SetWorldTransform(toMonitor);
  return dc;
}

CMonitors::CMonitors() {
  const std::vector<KwMonitorInfo> monitors = KwGetUiServices().Monitors().Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) m_monitors.push_back(std::make_unique<CMonitor>(CMonitor::At(monitors, i)));
}

CMonitor* CMonitors::GetMonitor(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_monitors[static_cast<size_t>(index)].get();
}

void GetVirtualScreenRect(RECT& rect) {
  const RECT r = VirtualBounds(KwGetUiServices().Monitors().Monitors());
  rect = RECT{r.left, r.top, r.right - 1, r.bottom - 1};
}

POINT FitRectToMonitor(POINT point, const RECT& rect, const POINT* offset) {
  const std::vector<KwMonitorInfo> monitors = KwGetUiServices().Monitors().Monitors();
  RECT bounds = VirtualBounds(monitors);
  for (size_t i = monitors.size(); i-- > 0;)
    if (Contains(monitors[i].rect, point)) {
      bounds = monitors[i].rect;
      break;
    }
  return FitRectToMonitor(point, rect.right - rect.left, rect.bottom - rect.top, offset ? offset->x : 0,
                          offset ? offset->y : 0, bounds);
}
