#include "app/doc/DocViewDialogs.h"

#include <algorithm>
#include <cstring>

#include "app/doc/CTrHoundDoc.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwClassRegistry.h"
#include "foundation/KwProfile.h"
#include "model/base/CoordConvert.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

DocViewDialogSlots& GetDocViewDialogs() {
  static DocViewDialogSlots slots;
  return slots;
}

namespace {
constexpr char16_t kBookmarkCaption[] = u"しおりのタイトル設定";
}  // namespace

// ---- the commands

int32_t CTrHoundDoc::OnAddrJump() {
  if (const auto& show = GetDocViewDialogs().showAddrJump) show();
  return 1;
}

int32_t CTrHoundDoc::OnSearchAll() {
  if (const auto& show = GetDocViewDialogs().showSearchAll) show();
  return 1;
}

int32_t CTrHoundDoc::OnBookmarkAdd() {
  const auto& ask = GetDocViewDialogs().askName;
  KwString title;
  if (!ask || !ask(kBookmarkCaption, title)) return 1;
  CTrHoundView* view = GetActiveView();
  VltLayer* layer = view ? view->GetCurrentLayer() : nullptr;
  _FRECT device{};
  double scale = 0;
  if (!layer || !view->GetDeviceRect(device) || !view->GetScale(scale)) return 1;
  const _FPOINT centre = device.GetCenter();
  _FPOINT world{}, lonLat{};
  // The list keeps longitude and latitude whatever the project's coordinates are: the jump
  // turns them back into the current layer's.
  if (!view->DeviceToWorld(centre, world) || !layer->NativeToLonLat(world, lonLat)) return 1;
  BookmarkEntry entry;
  entry.title = title;
  entry.point = _FPOINT{lonLat.x, lonLat.y, 0};
  entry.scale = int32_t(RoundHalfAway(scale));
  std::vector<BookmarkEntry> list = m_Bookmarks;
  list.push_back(std::move(entry));
  SetBookmarks(std::move(list));
  return 1;
}

int32_t CTrHoundDoc::OnBookmarkManage() {
  const auto& manage = GetDocViewDialogs().manageBookmarks;
  std::vector<BookmarkEntry> copy = m_Bookmarks;
  if (manage && manage(copy)) SetBookmarks(std::move(copy));
  return 1;
}

int32_t CTrHoundDoc::OnGridSettings(const std::vector<KwString>& /*args*/) {
  VltMgr* project = GetMgr();
  VltDispMode* mode = project ? project->GetDispMode() : nullptr;
  if (!mode) return -2;
  VltMgr* system = VltMgr::GetSystemProject();
  DispModeBlock& m = mode->Block();
  namespace At = DispModeBlockAt;
  GridDialogData data;
  data.choice = GridTypeToChoice(m[At::Grid], m[At::GridType], true);
  data.showCoord = m[At::GridCoord];
  data.planeZone = m[At::GridExtra];
  data.utmZone = m[At::GridExtra + 1];
  data.smallFont = m[At::GridExtra + 2];
  data.labelPos = m[At::GridExtra + 3];
  data.degSpan = project->GetKeyInt(u"@GridDegSpan", 0);
  data.rectSpan = project->GetKeyInt(u"@GridRectSpan", 0);
  data.utmSpan = project->GetKeyInt(u"@GridUtmSpan", 0);
  data.project = project;
  const int32_t opened = data.choice;
  const auto& dialog = GetDocViewDialogs().gridDialog;
  if (!dialog || !dialog(data)) return 1;

  // A grid type that no radio shows opens on another radio; it stays unless the user picked one.
  if (data.choice != opened)
    ChoiceToGridType(data.choice, m[At::Grid], m[At::GridType], KwGetProfileInt(u"TRDOC", u"GridUtmEx", 1));
  m[At::GridCoord] = uint8_t(data.showCoord);
  m[At::GridExtra] = data.planeZone;
  m[At::GridExtra + 1] = data.utmZone;
  m[At::GridExtra + 2] = data.smallFont;
  m[At::GridExtra + 3] = data.labelPos;
  for (VltMgr* p : {project, system}) {
    if (!p) continue;
    p->SetKeyInt(u"@GridDegSpan", data.degSpan);
    p->SetKeyInt(u"@GridRectSpan", data.rectSpan);
    p->SetKeyInt(u"@GridUtmSpan", data.utmSpan);
  }
  m[At::GridAuto] = 0;
  const int32_t type = m[At::GridType];
  if (type >= 1 && type <= 3) {
    const double spacing = type == 1   ? GridMetreSpacing(data.rectSpan)
                           : type == 2 ? GridDegreeSpacing(data.degSpan)
                                       : GridMetreSpacing(data.utmSpan);
    m.SetDouble(At::GridSpace, spacing);
    m.SetDouble(At::GridSpace + 8, spacing);
    if (spacing == 0) m[At::GridAuto] = 1;
  }
  VltDispMode* systemMode = system ? system->GetDispMode() : nullptr;
  if (systemMode && systemMode != mode) {
    DispModeBlock& s = systemMode->Block();
    for (int at : {At::Grid, At::GridType, At::GridCoord, At::GridAuto}) s[at] = m[at];
    std::memcpy(&s.Bytes[At::GridExtra], &m.Bytes[At::GridExtra], 4);
    std::memcpy(&s.Bytes[At::GridSpace], &m.Bytes[At::GridSpace], 24);
  }
  // The grid's pen goes with it.
  RenderParams* own = VltMgr::GetDefaultRenderParams(project);
  RenderParams* shared = system ? VltMgr::GetDefaultRenderParams(system) : nullptr;
  const ArcPen* from = own ? own->GetArcPen(143, 1, nullptr) : nullptr;
  ArcPen* to = shared && shared != own ? shared->GetArcPen(143, 1, nullptr) : nullptr;
  if (from && to) *to = *from;
  project->SetModified(1);
  if (system) system->SetModified(1);
  if (CTrHoundDocFrame* frame = GetFrame()) frame->RebuildLayerTree();
  RedrawViews(0);
  return 1;
}

int32_t CTrHoundDoc::StartPointTool(const std::vector<KwString>& args, int32_t mode) {
  VltLayer* edit = m_nEditLayerId != 0 && m_mgr ? m_mgr->GetLayerById(uint32_t(m_nEditLayerId)) : nullptr;
  if (!edit) return -2;
  if (!edit->HasPnts()) return -3;
  return SetTrackTool(u"VltTrackDrawPt", args, mode);
}

int32_t CTrHoundDoc::OnPointMove(const std::vector<KwString>& args) { return StartPointTool(args, 0); }

int32_t CTrHoundDoc::OnPointSymbol(const std::vector<KwString>& args) {
  if (!m_mgr) return -2;
  return StartPointTool(args, 1);
}

int32_t CTrHoundDoc::OnPointDelete(const std::vector<KwString>& args) { return StartPointTool(args, 3); }

std::vector<std::pair<KwString, DocCommandHandler>> DocViewCommandHandlers() {
  return {
      {u"OnAddrJump", [](CTrHoundDoc& doc, DocCommandCall&) { return doc.OnAddrJump(); }},
      {u"OnSearchAll", [](CTrHoundDoc& doc, DocCommandCall&) { return doc.OnSearchAll(); }},
      {u"OnBookmarkAdd", [](CTrHoundDoc& doc, DocCommandCall&) { return doc.OnBookmarkAdd(); }},
      {u"OnBookmarkManage", [](CTrHoundDoc& doc, DocCommandCall&) { return doc.OnBookmarkManage(); }},
      {u"OnGridSettings", [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnGridSettings(call.args); }},
      {u"OnPointMove", [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnPointMove(call.args); }},
      {u"OnPointSymbol", [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnPointSymbol(call.args); }},
      {u"OnPointDelete", [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnPointDelete(call.args); }},
      {u"OnDrawShape",
       [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnDrawShape(call.value, call.value2, call.args); }},
      {u"OnDraw2Shape", [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnDraw2Shape(call.value, call.args); }},
      {u"OnImageToSymbol", [](CTrHoundDoc& doc, DocCommandCall& call) { return doc.OnImageToSymbol(call.args); }},
  };
}

namespace {
bool ToolRegistered(const char16_t* name) {
  Runtime* runtime = Runtime::Current();
  const KwClassRegistry* classes = runtime ? runtime->Find<KwClassRegistry>() : nullptr;
  return classes && classes->Find(name);
}
}  // namespace

bool DocViewCommandAvailable(const DocCommandRow& row) {
  const DocViewDialogSlots& slots = GetDocViewDialogs();
  const KwStringView entry = row.entry;
  if (entry == u"OnDrawShape" || entry == u"OnDraw2Shape") {
    // Undo, redo, paste and delete-all need no tool of their own before they run.
    if (row.value == 91 || row.value == 92 || row.value == 93 || row.value == 99) return true;
    if ((row.value == 51 || row.value == 61) && !slots.radiusDialog) return false;
    return ToolRegistered(entry == u"OnDrawShape" ? u"VltTrackTRShape2" : u"VltTrackDraw2");
  }
  if (entry == u"OnAddrJump") return bool(slots.showAddrJump);
  if (entry == u"OnSearchAll") return bool(slots.showSearchAll);
  if (entry == u"OnBookmarkAdd") return bool(slots.askName);
  if (entry == u"OnBookmarkManage") return bool(slots.manageBookmarks);
  if (entry == u"OnGridSettings") return bool(slots.gridDialog);
  return true;
}

// ---- bookmarks

KwString BookmarkLine(const BookmarkEntry& entry) { return KwFormat(u"%s  (1/%d)", entry.title, entry.scale); }

std::vector<KwString> CBookMarkMgr::Lines() const {
  std::vector<KwString> lines;
  for (const BookmarkEntry& e : m_list) lines.push_back(BookmarkLine(e));
  return lines;
}

void CBookMarkMgr::Delete(std::vector<int32_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    if (*it >= 0 && size_t(*it) < m_list.size()) m_list.erase(m_list.begin() + *it);
}

bool CBookMarkMgr::Rename(int32_t index) {
  const auto& ask = GetDocViewDialogs().askName;
  if (index < 0 || size_t(index) >= m_list.size() || !ask) return false;
  KwString title = m_list[size_t(index)].title;
  if (!ask(kBookmarkCaption, title)) return false;
  m_list[size_t(index)].title = title;
  return true;
}

// ---- grid kinds

int32_t GridTypeToChoice(int32_t grid, int32_t gridType, bool extended) {
  if (grid == 0) return 0;
  if (!extended) return gridType == 3 ? 2 : 1;
  switch (gridType) {
    case 11: case 12: case 13: case 14: return 0;
    case 1: return 2;
    case 3: return 3;
    case 19: case 29: return 10;
    case 18: case 28: return 11;
    case 15: case 25: return 12;
    case 16: case 26: return 13;
    case 17: case 27: return 14;
    default: return gridType >= 5 && gridType <= 10 ? gridType - 1 : 1;
  }
}

void ChoiceToGridType(int32_t choice, uint8_t& grid, uint8_t& gridType, int32_t scheme) {
  if (choice == 0) {
    grid = 0;
    return;
  }
  grid = 1;
  if (scheme == 0) {
    gridType = choice == 2 ? 3 : 2;
    return;
  }
  // Choices 0 to 14: the grid types of scheme 1; the UTM grids of scheme 2 count from 25.
  static constexpr uint8_t kTypes[15] = {0, 2, 1, 3, 5, 6, 7, 8, 9, 10, 19, 18, 15, 16, 17};
  if (choice < 0 || choice > 14) {
    gridType = 2;
    return;
  }
  gridType = kTypes[choice];
  if (scheme == 2 && choice >= 10) gridType = uint8_t(gridType + 10);
}

double GridDegreeSpacing(int32_t index) {
  static constexpr double kDegrees[10] = {1.0 / 360, 1.0 / 240, 1.0 / 120, 1.0 / 60, 1.0 / 30,
                                          0.05,      1.0 / 6,   0.25,      0.5,       1.0};
  return index >= 1 && index <= 10 ? kDegrees[index - 1] : 0.0;
}

double GridMetreSpacing(int32_t index) {
  static constexpr double kMetres[10] = {100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
  return index >= 1 && index <= 10 ? kMetres[index - 1] : 0.0;
}
