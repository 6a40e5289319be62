#include "app/doc/DocCommands.h"

#include <algorithm>
#include <map>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocDataLists.h"
#include "app/doc/DocEditCommands.h"
#include "app/doc/DocViewDialogs.h"
#include "app/shell/AppMessages.h"
#include "app/tools/KwTrack.h"
#include "app/tools/wx/CMeasureMsgDlg.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwClassRegistry.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "model/render/VltDispMode.h"
#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeUndo.h"
#include "online/tiles/VltCJBK.h"
#include "platform/Runtime.h"
#include "render/view/VltQShape.h"
#include "ui/base/KwUiServices.h"

namespace {

// ---- the table

class TableBuilder {
 public:
  std::vector<DocCommandRow> rows;
  void Add(uint32_t id, const char16_t* entry, int32_t value = 0, int32_t value2 = 0) {
    rows.push_back(DocCommandRow{id, entry, value, value2, {}});
  }
  // Ids first..last with the value id - base.
  void Range(uint32_t first, uint32_t last, const char16_t* entry, int64_t base) {
    for (uint32_t id = first; id <= last; ++id) Add(id, entry, int32_t(int64_t(id) - base));
  }
  // One id a value.
  void Each(std::initializer_list<uint32_t> ids, const char16_t* entry, std::initializer_list<int32_t> values) {
    auto v = values.begin();
    for (uint32_t id : ids) Add(id, entry, v != values.end() ? *v++ : 0);
  }
  void Tool(uint32_t id, const char16_t* toolClass, int32_t mode) {
    rows.push_back(DocCommandRow{id, u"SetTrackTool", mode, 0, toolClass});
  }
};

std::vector<DocCommandRow> BuildTable() {
  TableBuilder t;
  t.Add(41002, u"OnCheckProject");
  t.Add(41004, u"ToggleScaleBar");
  t.Each({41005, 41020, 41027}, u"OnPrintMap", {0, 1, 2});
  t.Add(41006, u"OnSaveViewImage");
  t.Each({41008, 41073}, u"IndexMapShow", {-1, 0});
  t.Add(41009, u"OnImportGpsLog");
  t.Add(41010, u"ToggleCompass");
  t.Tool(41011, u"VltTrackAttr", 4);
  t.Tool(41012, u"VltTrackAttr", 1);
  t.Tool(41013, u"VltTrackAttr", 3);
  t.Tool(41021, u"VltTrackRangeOp", 0);
  t.Each({41022, 41043}, u"ClearFlagMarks", {});
  t.Add(41023, u"OnMeasureProperties");
  t.Add(41025, u"OnAddrJump");
  t.Add(41026, u"OnSearchAll");
  t.Add(41028, u"Nop");
  t.Add(41029, u"OnDisplacementDisplay");
  t.Add(41033, u"OnExportKml");
  t.Add(41034, u"OnExportExcel");
  t.Tool(41036, u"VltTrackAttr", 21);
  t.rows.push_back(DocCommandRow{41039, u"OnZoomToolMode12", 12, 0, u"VltTrackZoom"});
  t.Add(41040, u"OnExportGeoJson");
  t.Tool(41041, u"VltTrackRangeOp", 10);
  t.Tool(41042, u"VltTrackRangeOp", 11);
  t.Add(41044, u"JapanDataPopup");
  t.Add(41045, u"BookmarkPopup");
  t.Add(41046, u"OnBookmarkAdd");
  t.Add(41047, u"OnBookmarkManage");
  t.Add(41048, u"OnTileLinkSettings");
  t.Add(41050, u"OnTileSetup");
  t.Add(41051, u"OnTileMode", 0);
  t.Add(41052, u"OnTileCacheClear");
  t.Range(41053, 41058, u"OnTileMode", 41052);
  t.Add(41059, u"OnToggleLocalMode");
  t.Add(41060, u"OnToggleTileOption");
  t.Add(41061, u"OnCacheSettings");
  t.Range(41062, 41066, u"OnBkMapDisplayMode", 41062);
  t.Add(41067, u"OnBkMapDownload");
  t.Add(41068, u"OnBkMapShowDownloaded");
  t.Add(41069, u"OnBkMapDisplayMode", 10);
  t.Add(41070, u"OnIndexMapConfig");
  t.Add(41071, u"IndexMapSmall");
  t.Add(41072, u"IndexMapLarge");
  t.Add(41076, u"OnImportFgd");
  t.Add(41077, u"OnImageToSymbol");
  t.Add(41078, u"OnBkImages");
  t.Add(41081, u"OnImageGeoref");
  t.Add(41082, u"OnVectorGeoref");
  t.Add(41083, u"ToggleCenterMarker");
  t.Add(41084, u"SetGeoCoordFormat", 23, 7);
  t.Add(41085, u"SetGeoCoordFormat", 0, 1);
  t.Each({41086, 41087, 41088}, u"OnZoomBarMode", {0, 1, 2});
  t.Add(41089, u"ToggleLayersPanel");
  t.Add(41090, u"OnGridSettings");
  t.Each({41091, 41092, 41093}, u"SetPlaneCoordFormat", {2, 3, 24});
  t.Add(41094, u"ToggleElevationDisplay");
  t.Each({41101, 41102, 41103, 41104, 41105, 41106, 41107}, u"OnDrawingData", {1, 6, 72, 8, 2, 3, 9});
  t.Add(41108, u"OnProxySettings");
  t.Range(41111, 41139, u"OnGetVectorTiles", 41111);
  t.Add(41141, u"OnWmtsSetup");
  t.Add(41142, u"OnRasterUrl");
  t.Add(41143, u"OnLoadRasterKmlLink");
  t.Range(41150, 41153, u"OnVectorTileAutoDownload", 0);
  t.Add(41220, u"OnBkMapSettings", 29);
  t.Add(41228, u"OnBkMapSettings", 30);
  t.Add(41229, u"OnBkMapSettings", 20);
  t.Range(41230, 41240, u"OnBkMapSelect", 41230);
  t.Range(41241, 41249, u"OnBkMapKind", 41241);
  t.Add(41250, u"OnClearOverlays");
  t.Add(41251, u"OnGeocodeExcel");
  t.Add(41261, u"OnImportDrawingData");
  t.Add(41262, u"OnImportCjXml");
  t.Add(41263, u"OnImportNtxGml");
  t.Add(41264, u"OnImportFgd");
  t.Add(41265, u"OnImportCjRaster");
  t.Add(41266, u"OnImportOrtho", 0);
  t.Add(41267, u"OnImportImuPhotos");
  t.Add(41268, u"OnImportNtxwGml");
  t.Add(41269, u"OnImportCjRasterW");
  t.Add(41270, u"OnImportOrtho", 1);
  t.Add(41281, u"OnImportKml");
  t.Add(41282, u"OnImportShp");
  t.Add(41283, u"OnImportDxf");
  t.Add(41284, u"OnImportSxf");
  t.Add(41285, u"OnImportDm");
  t.Add(41286, u"OnImportExifJpeg");
  t.Add(41287, u"OnImportGeoJson");
  t.Add(41288, u"OnImportMapSheet");
  t.Add(41289, u"OnDrawingData", 6);
  t.Add(41290, u"OnImportNla");
  t.Add(41291, u"OnImportGaiku");
  t.Add(41292, u"OnImportFgdDem");
  t.Add(41294, u"OnImportMojXml");
  t.Add(41300, u"OnControlPointClear", 0);
  t.Range(41301, 41310, u"OnControlPointPick", 41300);
  t.Range(41311, 41320, u"OnControlPointClear", 41310);
  {
    const int32_t kinds[] = {1, 2, 3, 4, 5, 6, 51, 61, 9, 91, 92, 93, 41};
    for (int i = 0; i < 13; ++i) t.Add(41401 + uint32_t(i), u"OnDrawShape", kinds[i], 0);
  }
  t.Each({41451, 41452, 41453, 41454, 41455, 41458, 41459}, u"OnDraw2Shape", {1, 3, 4, 5, 51, 93, 9});
  t.Add(41501, u"OnDraw2Shape", 99);
  t.Add(41502, u"OnDrawShape", 99, 0);
  t.Add(41510, u"OnViewInGoogleEarth");
  t.Add(41511, u"OnViewInGoogleMaps");
  t.Add(41512, u"OnViewInYahooMap");
  t.Add(41513, u"OnViewInGsiMaps");
  t.Add(41514, u"OnViewStreetView");
  t.Add(41515, u"OnViewStreetView2");
  t.Add(41519, u"SnapshotHelp");
  t.Tool(41520, u"VltTrackAttr", 20);
  t.Add(41521, u"OnCocotileInfo");
  t.Tool(41522, u"VltTrackRangeOp", 1);
  t.Tool(41523, u"VltTrackRangeOp", 21);
  t.Tool(41524, u"VltTrackRangeOp", 22);
  t.Tool(41525, u"VltTrackZoom", 20);
  t.Add(41526, u"OnGl4Viewer");
  t.Add(41527, u"OnWebGlView");
  t.Add(41528, u"OnExportStl");
  // Elevation tiles: format (0 text, 1 PNG) and zoom (0 automatic).
  t.Add(41530, u"OnGetElevationTiles", 0, 0);
  t.Add(41533, u"OnGetElevationTiles", 0, 14);
  t.Add(41534, u"OnGetElevationTiles", 0, 15);
  t.Add(41535, u"OnGetElevationTiles", 1, 0);
  t.Add(41536, u"OnGetElevationTiles", 1, 14);
  t.Add(41537, u"OnGetElevationTiles", 1, 15);
  t.Add(41538, u"OnElevationGradient");
  t.Add(41539, u"OnElevationStepColors");
  t.Add(41540, u"OnAnaglyph");
  t.Add(41550, u"OnPointMove");
  t.Add(41551, u"OnPointSymbol");
  t.Add(41552, u"OnPointDelete");
  for (uint32_t id : {42101u, 42109u, 42110u, 42134u, 42144u, 42199u}) t.Add(id, u"OnViewCommand");
  t.Range(42121, 42129, u"OnViewCommand", 0);
  t.Range(42190, 42194, u"OnViewCommand", 0);
  t.rows.push_back(DocCommandRow{42102, u"SetZoomTool", 0, 0, u"VltTrackZoom"});
  t.rows.push_back(DocCommandRow{42103, u"SetZoomTool", 1, 0, u"VltTrackZoom"});
  t.rows.push_back(DocCommandRow{42104, u"SetZoomTool", 2, 0, u"VltTrackZoom"});
  t.rows.push_back(DocCommandRow{42105, u"SetZoomTool", 5, 0, u"VltTrackZoom"});
  t.Add(42106, u"OnScaleSet");
  t.Add(42111, u"RedrawViews");
  t.Add(42135, u"SetElevationFlag", 0);
  t.Add(42136, u"SetElevationFlag", 1);
  t.Add(42201, u"Undo");
  t.Add(42202, u"Redo");
  std::sort(t.rows.begin(), t.rows.end(), [](const DocCommandRow& a, const DocCommandRow& b) { return a.id < b.id; });
  return t.rows;
}

// ---- the handlers

using HandlerMap = std::map<KwString, DocCommandHandler, std::less<>>;

// Both the project's and the system project's environment take a cursor-information
// setting, and the system project is saved at exit.
template <class F>
void SetInBothEnvs(CTrHoundDoc& doc, F&& set) {
  if (VltMgr* mgr = doc.GetMgr())
    if (VltSysEnv* env = mgr->GetSysEnv()) set(*env);
  if (VltMgr* system = VltMgr::GetSystemProject()) {
    if (system != doc.GetMgr())
      if (VltSysEnv* env = system->GetSysEnv()) set(*env);
    system->SetModified(1);
  }
}

const char16_t kSnapshotHelp[] =
    u"TrHound2がアクティブな状態で、\r\n\r\n[PrintScreen]　キー \r\n作業状態の画面をクリップボードへコピーします。\r\n\r\n"
    u"[Pause]キー \r\n作業状態の画面を印刷します。\r\n"
    u"実際の印刷は、拡張子 .PNG の画像ファイルを開くように設定されているアプリケーションに引き渡す形で行われます。\r\n\r\n"
    u"デフォルトでは、その時点でアクティブなウィンドウが対象となります。\r\n[Shift]キー併用でメインウィンドウ全体を対象とします。\r\n"
    u"[Ctrl]キー併用でスクリーン全体を対象とします。\r\n\r\n";

HandlerMap BuiltinHandlers() {
  HandlerMap h;
  h[u"OnCheckProject"] = [](CTrHoundDoc& doc, DocCommandCall&) { return doc.GetMgr() ? 1 : -2; };
  h[u"Nop"] = [](CTrHoundDoc&, DocCommandCall&) { return 0; };
  // The next measuring tool reads what the dialog stored; a running one is ended first.
  h[u"OnMeasureProperties"] = [](CTrHoundDoc&, DocCommandCall&) {
    KwTrack::EndAll();
    return RunRangeOpPropDialog() ? 1 : 9;
  };
  h[u"SetTrackTool"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    const DocCommandRow* row = FindDocCommandRow(call.id);
    return row ? doc.SetTrackTool(row->toolClass, call.args, call.value) : -2;
  };
  h[u"SetZoomTool"] = [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.SetZoomTool(call.args, call.value); };
  h[u"OnZoomToolMode12"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    doc.SetZoomTool(call.args, 12);
    return 1;
  };
  h[u"ToggleScaleBar"] = [](CTrHoundDoc& doc, DocCommandCall&) {
    VltMgr* mgr = doc.GetMgr();
    VltDispMode* mode = mgr ? mgr->GetDispMode() : nullptr;
    if (!mode) return 0;
    uint8_t& flag = mode->Block()[DispModeBlockAt::ScaleBar2];
    flag = flag ? 0 : 1;
    if (CTrHoundView* view = doc.GetActiveView())
      if (VltDispMode* sub = view->GetSubViewDispMode()) sub->Block()[DispModeBlockAt::ScaleBar2] = flag;
    doc.RedrawViews(0);
    return 1;
  };
  h[u"ToggleCompass"] = [](CTrHoundDoc& doc, DocCommandCall&) {
    VltMgr* mgr = doc.GetMgr();
    if (!mgr) return 0;
    mgr->SetKeyInt(u"Compass", mgr->GetKeyInt(u"Compass", 1) < 1 ? 1 : 0);
    doc.RedrawViews(0);
    return 1;
  };
  h[u"ToggleCenterMarker"] = [](CTrHoundDoc& doc, DocCommandCall&) {
    VltMgr* mgr = doc.GetMgr();
    if (!mgr) return 0;
    const int32_t v = mgr->GetKeyInt(u"CenterMarker", 1) ? 0 : 1;
    mgr->SetKeyInt(u"CenterMarker", v);
    if (VltMgr* system = VltMgr::GetSystemProject()) {
      system->SetKeyInt(u"CenterMarker", v);
      system->SetModified(1);
    }
    doc.RedrawViews(0);
    return 1;
  };
  h[u"SetGeoCoordFormat"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    SetInBothEnvs(doc, [&](VltSysEnv& env) {
      env.StatusBar1 = call.value;
      env.StatusBar1_Decimal = call.value2;
    });
    return 1;
  };
  h[u"SetPlaneCoordFormat"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    SetInBothEnvs(doc, [&](VltSysEnv& env) {
      env.StatusBar2 = call.value;
      env.StatusBar2_Decimal = 1;
    });
    return 1;
  };
  h[u"ToggleElevationDisplay"] = [](CTrHoundDoc& doc, DocCommandCall&) {
    VltSysEnv* own = doc.GetMgr() ? doc.GetMgr()->GetSysEnv() : nullptr;
    if (!own) return 0;
    const int32_t v = own->StatusBar3 == 1 ? 99 : 1;
    SetInBothEnvs(doc, [&](VltSysEnv& env) {
      env.StatusBar3 = v;
      env.StatusBar3_Decimal = 1;
    });
    return 1;
  };
  h[u"SetElevationFlag"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    if (VltSysEnv* env = doc.GetMgr() ? doc.GetMgr()->GetSysEnv() : nullptr) env->StatusBar3 = call.value;
    return 1;
  };
  h[u"ClearFlagMarks"] = [](CTrHoundDoc& doc, DocCommandCall&) {
    doc.ClearFlagMarks();
    doc.RedrawViews(0);
    return 1;
  };
  h[u"OnZoomBarMode"] = [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnZoomBarMode(call.value); };
  h[u"ToggleLayersPanel"] = [](CTrHoundDoc& doc, DocCommandCall&) {
    if (CTrHoundDocFrame* frame = doc.GetFrame()) frame->ShowLayersPanel(!frame->IsLayersPanelShown());
    return 1;
  };
  h[u"OnClearOverlays"] = [](CTrHoundDoc& doc, DocCommandCall&) { return doc.OnClearOverlays(); };
  h[u"SnapshotHelp"] = [](CTrHoundDoc&, DocCommandCall&) {
    ShowLongMessage(kSnapshotHelp);
    return 1;
  };
  h[u"OnViewCommand"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    CTrHoundView* view = doc.GetActiveView();
    if (!view) return 0;
    view->OnViewCommand(call.id);
    return 1;
  };
  h[u"RedrawViews"] = [](CTrHoundDoc& doc, DocCommandCall&) {
    doc.RedrawViews(0);
    return 1;
  };
  h[u"JapanDataPopup"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    std::vector<KwString> titles;
    for (const JapanDataEntry& e : doc.m_JapanData) titles.push_back(e.title);
    return doc.TrackCommandPopup(BuildEntryPopup(titles, kJapanDataFirstId, true), call.id);
  };
  h[u"BookmarkPopup"] = [](CTrHoundDoc& doc, DocCommandCall& call) {
    std::vector<KwString> titles;
    for (const BookmarkEntry& e : doc.m_Bookmarks) titles.push_back(e.title);
    return doc.TrackCommandPopup(BuildEntryPopup(titles, kBookmarkFirstId, false), call.id);
  };
  h[u"OnScaleSet"] = [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnScaleSet(call.args); };
  for (auto& [name, handler] : DocEditCommandHandlers()) h[name] = std::move(handler);
  for (auto& [name, handler] : DocViewCommandHandlers()) h[name] = std::move(handler);
  return h;
}

HandlerMap& Handlers() {
  static HandlerMap handlers = BuiltinHandlers();
  return handlers;
}

bool ToolClassRegistered(KwStringView name) {
  Runtime* runtime = Runtime::Current();
  const KwClassRegistry* classes = runtime ? runtime->Find<KwClassRegistry>() : nullptr;
  return classes && classes->Find(name);
}

}  // namespace

const std::vector<DocCommandRow>& DocCommandTable() {
  static const std::vector<DocCommandRow> table = BuildTable();
  return table;
}

const DocCommandRow* FindDocCommandRow(uint32_t id) {
  const std::vector<DocCommandRow>& t = DocCommandTable();
  auto it = std::lower_bound(t.begin(), t.end(), id, [](const DocCommandRow& r, uint32_t v) { return r.id < v; });
  return it != t.end() && it->id == id ? &*it : nullptr;
}

void RegisterDocCommandHandler(KwStringView entry, DocCommandHandler handler) {
  HandlerMap& handlers = Handlers();
  if (handler)
    handlers[KwString(entry)] = std::move(handler);
  else if (auto it = handlers.find(entry); it != handlers.end())
    handlers.erase(it);
}

const DocCommandHandler* FindDocCommandHandler(KwStringView entry) {
  HandlerMap& handlers = Handlers();
  auto it = handlers.find(entry);
  return it != handlers.end() ? &it->second : nullptr;
}

void ResetDocCommandHandlers() { Handlers() = BuiltinHandlers(); }

bool DocCommandAvailable(uint32_t id) {
  const DocCommandRow* row = FindDocCommandRow(id);
  if (!row || !FindDocCommandHandler(row->entry)) return false;
  if (row->entry == u"OnScaleSet" && !GetDocScaleDialog()) return false;
  if (!DocViewCommandAvailable(*row)) return false;
  return row->toolClass.empty() || ToolClassRegistered(row->toolClass);
}

void AddDocumentCommands(KwCommandTable& table, CTrHoundDoc& doc) {
  CTrHoundDoc* d = &doc;
  for (auto [first, last] : {std::pair{41000u, 41799u}, std::pair{42000u, 42999u}}) {
    table.OnRange(first, last, [d](uint32_t id) { d->OnCommandRange(id); });
    table.OnUpdateRange(first, last, [d](KwCmdUI& ui) { d->OnCommandRangeUI(ui); });
  }
  const uint32_t lastEntry = uint32_t(kPopupEntryLimit) - 1;
  table.OnRange(kJapanDataFirstId, kJapanDataFirstId + lastEntry, [d](uint32_t id) { d->OnJapanDataCommand(id); });
  table.OnRange(kBookmarkFirstId, kBookmarkFirstId + lastEntry, [d](uint32_t id) { d->OnBookmarkCommand(id); });
  table.OnUpdateRange(kJapanDataFirstId, kJapanDataFirstId + lastEntry, [](KwCmdUI& ui) { ui.Enable(); });
  table.OnUpdateRange(kBookmarkFirstId, kBookmarkFirstId + lastEntry, [](KwCmdUI& ui) { ui.Enable(); });
  // The layers' own tool commands come with those tools.
  table.OnUpdateRange(43000, 43099, [d](KwCmdUI& ui) { ui.Enable(d->HasLayers()); });
  AddEditCommands(table, doc);
}

std::vector<DocMenuItem> BuildEntryPopup(const std::vector<KwString>& titles, uint32_t firstId, bool emptyIsSeparator) {
  std::vector<DocMenuItem> items;
  int32_t counter = 3;
  const size_t n = std::min<size_t>(titles.size(), kPopupEntryLimit);
  for (size_t i = 0; i < n; ++i) {
    DocMenuItem item;
    if (!(emptyIsSeparator && titles[i].empty())) {
      item.id = firstId + uint32_t(i);
      item.text = titles[i];
    }
    // The first column holds 17 items, every further one 20.
    if (++counter >= 20) {
      item.columnBreak = true;
      counter = 0;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// ---- the document's side

namespace {

bool LayerNamed(const VltLayer& layer) {
  const KwString name = layer.GetName();
  return name.empty() || name[0] != u'@';
}

// Whether a layer not named "@..." holds a live item of the kind (last layer first).
template <class F>
bool ProjectHas(VltMgr* mgr, F&& has) {
  if (!mgr) return false;
  for (int32_t i = mgr->GetLayerCount() - 1; i >= 0; --i) {
    VltLayer* layer = mgr->GetLayer(i);
    if (layer && LayerNamed(*layer) && has(*layer)) return true;
  }
  return false;
}

bool LayerHasItems(const VltLayer& layer) { return layer.HasArcs() || layer.HasNodes() || layer.HasPnts(); }

bool AnyShapeVisible(VltMgr* mgr, bool requireStatus) {
  if (!mgr) return false;
  int32_t count = 0;
  while (mgr->FindShape(count, true)) ++count;
  for (int32_t i = count - 1; i >= 0; --i) {
    auto* shape = dynamic_cast<TRShape*>(mgr->FindShape(i, true));
    if (shape && (!requireStatus || shape->GetStatus() != 0) && TRShape::HasVisibleElement(shape)) return true;
  }
  return false;
}

VltCJBK* TileLayer(VltMgr* mgr) { return mgr ? dynamic_cast<VltCJBK*>(mgr->GetCJBK()) : nullptr; }

bool In(uint32_t id, std::initializer_list<uint32_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
bool Between(uint32_t id, uint32_t a, uint32_t b) { return id >= a && id <= b; }

// The ids whose update goes to the active view.
bool IsViewUpdateId(uint32_t id) {
  return In(id, {41050, 41051, 41069, 42134, 42144, 42199}) || Between(id, 41053, 41058) ||
         Between(id, 41062, 41066) || Between(id, 41211, 41214) || Between(id, 41220, 41228) ||
         Between(id, 41230, 41249) || Between(id, 42101, 42106) || Between(id, 42109, 42111) ||
         Between(id, 42121, 42129) || Between(id, 42190, 42194);
}

}  // namespace

void CTrHoundDoc::OnCommandRange(uint32_t id) {
  const DocCommandRow* row = FindDocCommandRow(id);
  if (!row) return;
  const DocCommandHandler* handler = FindDocCommandHandler(row->entry);
  if (!handler) return;
  DocCommandCall call{id, row->value, row->value2, {}};
  (*handler)(*this, call);
}

void CTrHoundDoc::OnCommandRangeUI(KwCmdUI& ui) {
  const uint32_t id = ui.id;
  VltMgr* mgr = m_mgr.get();
  VltSysEnv* env = mgr ? mgr->GetSysEnv() : nullptr;
  VltDispMode* mode = mgr ? mgr->GetDispMode() : nullptr;
  VltCJBK* tiles = TileLayer(mgr);
  const bool layers = HasLayers();
  const bool online = !(tiles && tiles->IsLocalMode());
  auto check = [&](bool on) {
    ui.Enable(true);
    ui.SetCheck(on ? 1 : 0);
  };
  if (In(id, {41000, 41039, 41070, 41078, 42000, 41044, 41045, 41108}) || Between(id, 41300, 41310) ||
      Between(id, 41481, 41490)) {
    ui.Enable(true);
  } else if (id == 41004) {
    check(mode && mode->Block()[DispModeBlockAt::ScaleBar2] != 0);
  } else if (id == 41008) {
    check(m_frame && m_frame->IsIndexMapShown());
  } else if (id == 41010) {
    check(mgr && mgr->GetKeyInt(u"Compass", 1) != 0);
  } else if (id == 41011) {
    ui.Enable(ProjectHas(mgr, [](const VltLayer& l) { return l.HasPnts(); }));
  } else if (id == 41012) {
    ui.Enable(ProjectHas(mgr, [](const VltLayer& l) { return l.HasArcs(); }));
  } else if (id == 41013) {
    ui.Enable(ProjectHas(mgr, [](const VltLayer& l) { return l.HasPols(); }));
  } else if (id == 41022) {
    auto* quick = mgr ? dynamic_cast<VltQShape*>(mgr->GetQShape()) : nullptr;
    ui.Enable(quick && quick->HasElements());
  } else if (Between(id, 41031, 41034) || id == 41040) {
    ui.Enable(ProjectHas(mgr, [](const VltLayer& l) { return l.GetStatus() != 0 && LayerHasItems(l); }) ||
              AnyShapeVisible(mgr, true));
  } else if (id == 42201) {
    // (The measuring tools' rectangle and free ranges, 41041 and 41042, have nothing to undo:
    // they follow the default rule.)
    ui.Enable(layers && DocGetUndoTitle(*this, nullptr));
  } else if (id == 42202) {
    ui.Enable(layers && DocGetRedoTitle(*this, nullptr));
  } else if (id == 41043) {
    ui.Enable(GetMeasureShapeKind() != 0);
  } else if (IsViewUpdateId(id)) {
    if (CTrHoundView* view = GetActiveView())
      view->OnViewCommandUI(ui);
    else
      ui.Enable(false);
  } else if (id == 41052) {
    ui.Enable(online);
  } else if (id == 41059) {
    check(!online);
  } else if (id == 41060) {
    check(tiles && tiles->elevationOption != 0);
  } else if (Between(id, 41071, 41073)) {
    const bool shown = m_frame && m_frame->IsIndexMapShown();
    const int32_t size = m_frame ? m_frame->IndexMapSize() : 0;
    check(id == 41073 ? !shown : shown && size == (id == 41071 ? 0 : 1));
  } else if (In(id, {41077, 41451, 41452, 41453, 41454, 41455, 41459, 41550, 41552})) {
    ui.Enable(m_nEditLayerId != 0);
  } else if (id == 41551) {
    VltLayer* edit = m_nEditLayerId && mgr ? mgr->GetLayerById(uint32_t(m_nEditLayerId)) : nullptr;
    ui.Enable(edit && edit->GetKey(u"ImportType") != u"DM");
  } else if (id == 41083) {
    check(mgr && mgr->GetKeyInt(u"CenterMarker", 1) != 0);
  } else if (id == 41084 || id == 41085) {
    check(env && (env->StatusBar1 == 23) == (id == 41084));
  } else if (Between(id, 41086, 41088)) {
    CTrHoundView* view = GetActiveView();
    check(view && view->GetZoomBarMode() == int32_t(id - 41086));
  } else if (id == 41089) {
    check(m_frame && m_frame->IsLayersPanelShown());
  } else if (Between(id, 41091, 41093)) {
    const int32_t values[] = {2, 3, 24};
    check(env && env->StatusBar2 == values[id - 41091]);
  } else if (id == 41094) {
    ui.SetCheck(env && env->StatusBar3 == 1 ? 1 : 0);
    ui.Enable(online);
  } else if (id == 41105 || id == 41106) {
    ui.Enable(layers);
    const uint8_t bits = mode ? mode->Block()[DispModeBlockAt::ShapeFlags] : 0;
    ui.SetCheck((bits & (id == 41105 ? 0x02 : 0x04)) ? 1 : 0);
  } else if (Between(id, 41111, 41139) || id == 41141 || id == 41143) {
    ui.Enable(online);
  } else if (Between(id, 41151, 41153)) {
    check(tiles && (tiles->vectorTiles & (1u << (id - 41151))) != 0);
  } else if (Between(id, 41311, 41320)) {
    _FPOINT p;
    ui.Enable(GetControlPoint(int32_t(id - 41310), p) != 0);
  } else if (id == 41409) {
    ui.Enable(AnyShapeVisible(mgr, false));
  } else if (id == 41410 || id == 41411) {
    KwString label;
    const int32_t n = id == 41410 ? TRShapeUndo::GetUndoLabel(&label) : TRShapeUndo::GetRedoLabel(&label);
    ui.Enable(n != 0);
    if (!label.empty()) ui.SetText((id == 41410 ? u"前回処理の取り消し : " : u"取り消し処理を取り消し : ") + label);
  } else if (id == 41502) {
    ui.Enable(mgr && mgr->FindShape(0, true));
  } else if (In(id, {41522, 41524, 41525, 41538, 41539})) {
    ui.Enable(mgr && mgr->GetHMeshMgr());
  } else if (id == 41523) {
    ui.Enable(mgr && mgr->GetHMeshMgr() && mgr->FindLayer(KwStringView(u"道路中心線")));
  } else if (id == 42135) {
    ui.SetCheck(env && env->StatusBar3 == 0 ? 1 : 0);
    ui.Enable(env && env->StatusBar3 != 0);
  } else if (id == 42136) {
    ui.SetCheck(env && env->StatusBar3 == 1 ? 1 : 0);
    ui.Enable(env && env->StatusBar3 != 1);
  } else {
    ui.Enable(layers);
  }
  // A command nothing would carry out is never offered.
  if (!DocCommandAvailable(id)) ui.Enable(false);
}
