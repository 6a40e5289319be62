// The floating scale bar of the main map view: made with the view's window, drawn over the
// map as the last step of each paint, fed the view's zoom level, and given the pointer's
// input over its own areas. Its notifications become zoom-level commands and page scrolls.
#include "app/view/CTrHoundView.h"
#include "app/view/TrFloatScaleBar.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"

namespace {

// The view's timers for the bar's fades.
constexpr uint32_t kZoomBarTimerBase = 0x5100;

}  // namespace

TrFloatScaleBar* CTrHoundView::ZoomBar() {
  if (m_zoomBar || m_zoomBarTried || !IsMainView() || !m_host || !m_host->HasWindow()) return m_zoomBar.get();
  m_zoomBarTried = true;
  TrFloatScaleBar::Host host;
  host.notify = [this](int32_t kind, int32_t value) { OnZoomBarNotify(kind, value); };
  host.startTimer = [this](int32_t id, int32_t ms) {
    if (m_host) m_host->SetTimer(kZoomBarTimerBase + uint32_t(id), uint32_t(ms));
  };
  host.stopTimer = [this](int32_t id) {
    if (m_host) m_host->KillTimer(kZoomBarTimerBase + uint32_t(id));
  };
  host.repaint = [this] { UpdateFeedback(); };
  host.setDragFlag = [this](bool on) { m_zoomBarDrag = on; };
  auto bar = std::make_unique<TrFloatScaleBar>(std::move(host));
  if (!bar->Created()) return nullptr;
  m_zoomBar = std::move(bar);
  m_zoomBarMode = KwGetProfileInt(u"TrClipView", u"ZoomBar", 0);
  m_zoomBar->SetMode(uint32_t(m_zoomBarMode) | TrFloatScaleBar::kForce);
  return m_zoomBar.get();
}

void CTrHoundView::SetZoomBarMode(int32_t mode) {
  m_zoomBarMode = mode;
  KwWriteProfileInt(u"TrClipView", u"ZoomBar", mode);
  if (TrFloatScaleBar* bar = ZoomBar()) {
    bar->SetMode(uint32_t(mode));
    UpdateFeedback();
  }
}

int32_t CTrHoundView::GetZoomBarState() { return m_zoomBar && m_zoomBar->IsShown() ? 1 : 0; }

void CTrHoundView::RefreshZoomBar(int32_t state) {
  TrFloatScaleBar* bar = ZoomBar();
  if (!bar) return;
  bar->Show(TrFloatScaleBar::kForce);
  bar->Show(uint32_t(state) | TrFloatScaleBar::kForce);
  UpdateFeedback();
}

void CTrHoundView::DrawZoomBar(gfx::DC& dc) {
  TrFloatScaleBar* bar = ZoomBar();
  if (!bar) return;
  // The bar stands over the map while the web tiles set the zoom levels.
  VltMgr* mgr = GetMgr();
  auto* tiles = mgr ? dynamic_cast<VltCJBK*>(mgr->GetCJBK()) : nullptr;
  const bool webTiles = tiles && tiles->IsWebTileMode();
  if (!bar->Dragging()) bar->Show((webTiles ? 1u : 0u) | TrFloatScaleBar::kForce);
  bar->SetLevel(m_transformReady ? GetZoomLevel() : 0);
  bar->Draw(dc);
}

bool CTrHoundView::RouteToZoomBar(const ViewInputEvent& e) {
  if (e.kind == ViewInput::Timer) {
    if (e.key <= kZoomBarTimerBase || e.key > kZoomBarTimerBase + 2 || !m_zoomBar) return false;
    m_zoomBar->OnTimer(int32_t(e.key - kZoomBarTimerBase));
    return true;
  }
  TrFloatScaleBar* bar = m_zoomBar.get();
  if (!bar || !bar->IsShown()) return false;
  const RECT& place = bar->PlaceRect();
  const POINT local{e.point.x - place.left, e.point.y - place.top};
  const bool inside = e.point.x >= place.left && e.point.x < place.right && e.point.y >= place.top &&
                      e.point.y < place.bottom;
  if (!inside && !bar->Dragging()) {
    if (m_overZoomBar) {
      m_overZoomBar = false;
      bar->OnLeave();
    }
    return false;
  }
  switch (e.kind) {
    case ViewInput::MouseMove:
      m_overZoomBar = TrFloatScaleBar::InOwnAreas(local);
      if (!bar->OnMouseMove(local)) {
        if (!m_overZoomBar) bar->OnLeave();
        return false;
      }
      return true;
    case ViewInput::MouseHover:
      if (!TrFloatScaleBar::InOwnAreas(local)) return false;
      bar->OnHover();
      UpdateFeedback();
      return true;
    case ViewInput::MouseLeave:
      m_overZoomBar = false;
      bar->OnLeave();
      return false;
    case ViewInput::LButtonDown:
      return bar->OnLButtonDown(local);
    case ViewInput::LButtonUp:
      return bar->OnLButtonUp(local);
    case ViewInput::LButtonDblClk:
      return bar->OnDoubleClick(local);
    case ViewInput::MouseWheel:
      return inside;  // the wheel over the bar neither zooms nor reaches the map
    default:
      return false;
  }
}
