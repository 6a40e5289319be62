// The cursor information of the map view in the main frame's status bar.
#include "app/shell/CMainFrame.h"
#include "app/view/CTrHoundView.h"
#include "app/view/CursorInfo.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "online/tiles/VltCJBK.h"
#include <chrono>

namespace {

VltCJBK* WebTiles(VltMgr* mgr) { return mgr ? dynamic_cast<VltCJBK*>(mgr->GetCJBK()) : nullptr; }

ElevationPacer& Pacer() {
  static ElevationPacer pacer([] {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  });
  return pacer;
}

}  // namespace

std::function<void(CTrHoundView&, const _FPOINT&)>& CursorElevationQuery() {
  static std::function<void(CTrHoundView&, const _FPOINT&)> query;
  return query;
}

void CTrHoundView::ShowCoordPane(const _FPOINT& point, int code, int decimals, int zone, int pane) {
  VltMgr* mgr = GetMgr();
  VltLayer* layer = mgr ? mgr->GetCurrentLayer() : nullptr;
  CMainFrame* frame = GetMainFrame();
  if (!HasProjectLayers() || !layer || !frame) return;
  CursorPaneContext context;
  context.scaleReady = GetScale(context.scale);
  if (VltCJBK* tiles = WebTiles(mgr)) context.offline = tiles->IsLocalMode() != 0;
  const CursorPane text = FormatCursorPane(code, decimals, zone, point, *layer, context);
  if (!text.keep) frame->SetPaneTextEx(pane, text.text.c_str(), text.colour);
}

void CTrHoundView::ShowCursorInfo(const _FPOINT* point, bool force) {
  VltMgr* mgr = GetMgr();
  if (!HasProjectLayers() || !mgr || !mgr->GetCurrentLayer() || !mgr->GetSysEnv()) return;
  const VltSysEnv& env = *mgr->GetSysEnv();
  if (point) {
    ShowCoordPane(*point, env.StatusBar1, env.StatusBar1_Decimal, env.StatusBar1_Zone, 2);
    ShowCoordPane(*point, env.StatusBar2, env.StatusBar2_Decimal, env.StatusBar2_Zone, 3);
  }
  ShowCoordPane(_FPOINT(), 12, 0, 0, 4);
  const int code = env.StatusBar3 == 1 ? 7 : env.StatusBar3 == 2 ? 6 : 99;
  if (code == 7 && !point) {
    if (CMainFrame* frame = GetMainFrame()) frame->SetPaneTextEx(5, u"", 0xFFFFFF);
  } else {
    ShowCoordPane(point ? *point : _FPOINT(), code, env.StatusBar3_Decimal, env.StatusBar3_Zone, 5);
  }
  // The online elevation, paced while the mouse moves; a hover asks at once.
  VltCJBK* tiles = WebTiles(mgr);
  if (point && env.StatusBar3 == 1 && tiles && !tiles->IsLocalMode() && tiles->elevationOption &&
      CursorElevationQuery() && Pacer().ShouldQuery(force))
    CursorElevationQuery()(*this, *point);
}
