// The tile download, cache, proxy, outside-map, elevation and control-point commands over
// the document and its windows, and their registration with the document's dispatcher.
#include <algorithm>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppCommands.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "app/shell/UpdateCheck.h"
#include "app/tiles/ElevationTileFetch.h"
#include "app/tiles/OuterWebMaps.h"
#include "app/tiles/TileCommands.h"
#include "app/tiles/wx/TileDownloadDialogs.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJCocoTiles.h"
#include "raster/widearea/VltWai.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40;

VltMgr* OtherSystemProject(CTrHoundDoc& doc) {
  VltMgr* system = VltMgr::GetSystemProject();
  return system != doc.GetMgr() ? system : nullptr;
}

// The active view's rectangle in degrees (corners through the current layer's descriptor
// when it is not in degrees: the axis-aligned bounds of the turned corners), its centre in
// degrees, client width and scale.
bool ViewInDegrees(CTrHoundDoc& doc, OuterMapView& out) {
  CTrHoundView* view = doc.GetActiveView();
  if (!view) return false;
  _ROTRECT rect;
  if (!view->GetViewRotRect(rect)) return false;
  VltLayer* layer = view->GetCurrentLayer();
  const RECT client = view->GetClientRect();
  out.clientWidth = double(client.right - client.left);
  double scale = 0;
  out.scale = view->GetScale(scale) ? scale : 0;
  out.webMercator = UseWebMercatorForLayer(layer);
  if (!layer || layer->IsDegree()) {
    out.rect = rect;
    out.lonLat = _FPOINT{rect.cx, rect.cy, 0};
    return true;
  }
  _FPOINT c[4];
  rect.GetCorners(c);
  _FRECT bounds{1e300, 1e300, -1e300, -1e300};
  for (_FPOINT& p : c) {
    _FPOINT ll;
    if (!layer->NativeToLonLat(p, ll)) return false;
    bounds.minx = std::min(bounds.minx, ll.x), bounds.maxx = std::max(bounds.maxx, ll.x);
    bounds.miny = std::min(bounds.miny, ll.y), bounds.maxy = std::max(bounds.maxy, ll.y);
  }
  _FPOINT centre;
  if (!layer->NativeToLonLat(_FPOINT{rect.cx, rect.cy, 0}, centre)) return false;
  out.rect = _ROTRECT{(bounds.minx + bounds.maxx) / 2, (bounds.miny + bounds.maxy) / 2, bounds.maxx - bounds.minx,
                      bounds.maxy - bounds.miny, 0};
  out.lonLat = _FPOINT{centre.x, centre.y, 0};
  return true;
}

class DocCachePort : public TileCachePort {
 public:
  explicit DocCachePort(CTrHoundDoc& doc) : m_doc(doc) {}
  VltMgr* Project() override { return m_doc.GetMgr(); }
  VltMgr* AppProject() override { return OtherSystemProject(m_doc); }
  void Redraw() override { m_doc.RedrawViews(0); }
  // The index map draws from the views' redraw.
  void RefreshIndexMap() override {}
  bool RunLocalModeDialog(LocalModeDlgData& data) override { return ::RunLocalModeDialog(data); }
  bool RunProxyDialog(ProxySetupValues& values) override { return RunProxySetupDialog(values); }
  bool ConnectionAnswers() override {
    if (AppIsLocalMode()) return false;
    // Without an update address there is nothing to ask: the mode stays as the user has it.
    KwString address;
    KwGetProfileString(address, u"SetupSetup", u"ModuleUrl", u"");
    if (address.empty()) return true;
    return FetchUpdateInfo() != kUpdateFetchFailed;
  }

 private:
  CTrHoundDoc& m_doc;
};

class DocOuterMapPort : public OuterMapPort {
 public:
  explicit DocOuterMapPort(CTrHoundDoc& doc) : m_doc(doc) {}
  bool ActiveView(OuterMapView& out) override { return ViewInDegrees(m_doc, out); }
  void FetchCocotiles(const _FPOINT& lonLat, std::map<int, std::vector<KwString>>& out) override {
    CJFetchCocoTiles(lonLat, 5, 18, 0, out);
  }

 private:
  CTrHoundDoc& m_doc;
};

// A handler that builds the port over the document and runs one command of `Commands`.
template <class Port, class Commands, class F>
DocCommandHandler With(F f) {
  return [f](CTrHoundDoc& doc, DocCommandCall&) {
    Port port(doc);
    Commands commands(port);
    return f(commands);
  };
}
template <class F>
DocCommandHandler CacheHandler(F f) {
  return With<DocCachePort, TileCacheCommands>(f);
}
template <class F>
DocCommandHandler OuterHandler(F f) {
  return With<DocOuterMapPort, OuterMapCommands>(f);
}

int32_t NotAvailable(const char16_t* text) {
  AppMessageBox(text, kInfoIcon, 0);
  return -3;
}

}  // namespace

int32_t RunTileSetDownload(CTrHoundDoc& doc, VltMgr& project) {
  TileToWaiSettings settings;
  settings.Load();
  if (!RunTileToWaiDialog(settings)) return 9;
  OuterMapView view;
  if (!ViewInDegrees(doc, view)) return 0;
  const _FRECT area = view.rect.GetBounds();
  CMainProgress progress;
  return DownloadTilesToWai(settings, project, area, &progress) == 1 ? 1 : 0;
}

std::vector<bool> DownloadedTileLayersHidden(VltMgr& project) {
  std::vector<bool> hidden;
  if (VltWai* set = VltWai::FromProject(&project))
    for (int i = 2; i < set->GetLayerCount(); ++i) hidden.push_back(set->GetLayer(i)->GetHide() != 0);
  return hidden;
}

void RegisterTileDownloadCommandHandlers() {
  RegisterTileDownloadDialogs();
  RegisterDocCommandHandler(u"OnTileCacheClear", CacheHandler([](TileCacheCommands& c) { return c.OnTileCacheClear(); }));
  RegisterDocCommandHandler(u"OnToggleLocalMode",
                            CacheHandler([](TileCacheCommands& c) { return c.OnToggleLocalMode(); }));
  RegisterDocCommandHandler(u"OnCacheSettings", CacheHandler([](TileCacheCommands& c) { return c.OnCacheSettings(); }));
  RegisterDocCommandHandler(u"OnProxySettings", CacheHandler([](TileCacheCommands& c) { return c.OnProxySettings(); }));

  RegisterDocCommandHandler(u"OnViewInGsiMaps", OuterHandler([](OuterMapCommands& c) { return c.OnViewInGsiMaps(); }));
  RegisterDocCommandHandler(u"OnViewInYahooMap", OuterHandler([](OuterMapCommands& c) { return c.OnViewInYahooMap(); }));
  RegisterDocCommandHandler(u"OnViewInGoogleMaps",
                            OuterHandler([](OuterMapCommands& c) { return c.OnViewInGoogleMaps(); }));
  RegisterDocCommandHandler(u"OnViewStreetView", OuterHandler([](OuterMapCommands& c) { return c.OnViewStreetView(); }));
  RegisterDocCommandHandler(u"OnViewStreetView2",
                            OuterHandler([](OuterMapCommands& c) { return c.OnViewStreetView2(); }));
  RegisterDocCommandHandler(u"OnCocotileInfo", OuterHandler([](OuterMapCommands& c) { return c.OnCocotileInfo(); }));

  RegisterDocCommandHandler(u"OnControlPointPick", [](CTrHoundDoc& doc, DocCommandCall& call) {
    return doc.SetTrackTool(u"VltTrackRP", {}, call.value);
  });
  RegisterDocCommandHandler(u"OnControlPointClear", [](CTrHoundDoc& doc, DocCommandCall& call) {
    return ClearControlPointCommand(doc, call.value);
  });
  // The simple 3D viewer comes with the 3D drawing.
  RegisterDocCommandHandler(u"OnGl4Viewer", [](CTrHoundDoc&, DocCommandCall&) {
    return NotAvailable(u"3Dビューアはこのプログラムでは利用できません");
  });

  RegisterDocCommandHandler(u"OnGetElevationTiles", [](CTrHoundDoc& doc, DocCommandCall& call) {
    VltMgr* project = doc.GetMgr();
    if (!project) return -2;
    if (!HasElevationMeshBuilder()) return NotAvailable(kHeightMeshUnavailable);
    OuterMapView view;
    if (!ViewInDegrees(doc, view)) return -2;
    ElevationView elevation{view.rect, view.clientWidth};
    CMainProgress progress;
    const int32_t r = OnGetElevationTiles(project, &elevation, call.value != 0, call.value2, &progress);
    doc.RedrawViews(0);
    if (CTrHoundDocFrame* frame = doc.GetFrame()) frame->RefreshLayers();
    return r;
  });
  // The colour settings of the elevation data come with the height meshes.
  for (const char16_t* entry : {u"OnElevationGradient", u"OnElevationStepColors"})
    RegisterDocCommandHandler(entry, [](CTrHoundDoc& doc, DocCommandCall&) {
      if (!doc.GetMgr() || !doc.GetMgr()->GetHMeshMgr()) return -2;
      return NotAvailable(kHeightMeshUnavailable);
    });
}
