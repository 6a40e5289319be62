#include "ui/dialogs/KwDialogPlacement.h"

#include "foundation/KwProfile.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/CMonitors.h"

namespace {
constexpr char16_t kEnvSection[] = u"SystemEnvMgr";
constexpr int kEdgeMargin = 32;
}  // namespace

KwDialogPlacement::Restore KwDialogPlacement::PlanRestore(SIZE windowSize, const RECT* mainWindow) const {
  Restore out;
  if (!Keeps()) return out;
  const char16_t* section = m_section.c_str();
  const int global = KwGetProfileInt(kEnvSection, u"DlgPosMode", 0);
  const int ownMode = KwGetProfileInt(section, u"DlgPosMode", global);
  const int x = KwGetProfileInt(section, u"XPos", -1);
  const int y = KwGetProfileInt(section, u"YPos", -1);
  const int w = KwGetProfileInt(section, u"XSize", -1);
  const int h = KwGetProfileInt(section, u"YSize", -1);

  const int W = windowSize.cx, H = windowSize.cy;
  const CMonitor monitor = CMonitor::FromPoint(POINT{x + W / 2, y + H / 2});
  RECT a{};
  monitor.GetMonitorRect(a);
  int r = m_mode;
  if (ownMode == 1 && mainWindow && !(CMonitor::FromWindow(*mainWindow) == monitor)) r = -1;

  if (r == 2) {
    if (x >= a.left && y > a.top && w > 0 && h > 0 && x < a.right - kEdgeMargin && y < a.bottom - kEdgeMargin &&
        w <= (a.right - a.left) + kEdgeMargin && h <= (a.bottom - a.top) + kEdgeMargin) {
      out.accepted = true;
      out.resize = true;
      out.rect = RECT{x, y, x + w, y + h};
    }
    out.maximise = KwGetProfileInt(section, u"Zoom", 0) > 0;
  } else if (r == 1) {
    if (x >= a.left && y >= a.top && x < a.right - kEdgeMargin && y < a.bottom - kEdgeMargin && x + W < a.right &&
        y + H < a.bottom) {
      out.accepted = true;
      out.rect = RECT{x, y, x + W, y + H};
    }
  }
  return out;
}

void KwDialogPlacement::WriteRestored(const RECT& rc) const {
  if (!Keeps()) return;
  const char16_t* section = m_section.c_str();
  KwWriteProfileInt(section, u"XPos", rc.left);
  KwWriteProfileInt(section, u"YPos", rc.top);
  if (m_mode == 2) {
    KwWriteProfileInt(section, u"XSize", rc.right - rc.left);
    KwWriteProfileInt(section, u"YSize", rc.bottom - rc.top);
  }
}

void KwDialogPlacement::Save(const RECT& rc, bool maximised, bool minimised, bool shown) const {
  if (!shown || !Keeps() || minimised) return;
  const char16_t* section = m_section.c_str();
  if (maximised) {
    KwWriteProfileInt(section, u"Zoom", 1);
    return;
  }
  WriteRestored(rc);
  if (m_mode == 2) KwWriteProfileInt(section, u"Zoom", 0);
}

KwScrollFit KwFitDialogToScreen(SIZE window, int screenHeight, bool sizingFrame, int vscrollWidth) {
  KwScrollFit fit;
  if (sizingFrame || window.cy <= screenHeight - 64) return fit;
  fit.scrolls = true;
  fit.size = SIZE{window.cx + vscrollWidth + 6, screenHeight - 128};
  return fit;
}

int KwPrimaryScreenHeight() {
  const std::vector<KwMonitorInfo> monitors = KwGetUiServices().Monitors().Monitors();
  for (const KwMonitorInfo& m : monitors)
    if (m.primary) return m.rect.bottom - m.rect.top;
  return monitors.empty() ? 0 : monitors.front().rect.bottom - monitors.front().rect.top;
}

SIZE KwKeepMinimumSize(SIZE proposed, SIZE minimum, bool enforceWidth, bool enforceHeight) {
  if (enforceWidth && minimum.cx > 0 && proposed.cx < minimum.cx) proposed.cx = minimum.cx;
  if (enforceHeight && minimum.cy > 0 && proposed.cy < minimum.cy) proposed.cy = minimum.cy;
  return proposed;
}
