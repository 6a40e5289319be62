// The document's short commands: the ribbon popups, the scale dialog, the zoom bar mode,
// clearing the overlays, the Japan data sets and the bookmarks; and the small shared helpers
// of the import and export commands.
#include "app/doc/DocSmallCommands.h"

#include <cmath>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppMessages.h"
#include "app/tools/KwTrack.h"
#include "app/tools/VltTrackZoom.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwDirectory.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "ui/base/KwUiServices.h"

namespace {
constexpr uint32_t kMbDefaultButton2 = 0x100;
constexpr int32_t kZoomToolPlace = 4;
}  // namespace

void EndAllMouseTools() {
  for (int i = 0; i < 1000 && KwTrack::GetActive(); ++i) KwTrack::EndActive();
}

RenderParams& NormalizeRenderStyles(RenderParams& params) {
  for (int i = 0; i < params.GetArcPenCount(); ++i)
    if (auto* e = params.GetArcPenEntry(i)) {
      ArcPen& pen = e->Style;
      if (pen.Alpha == 0) pen.Alpha = 255;
      if (pen.Alpha2 == 0) pen.Alpha2 = 255;
      if (pen.GdiplusFlag & 1) pen.GdiplusFlag = 6;
    }
  for (int i = 0; i < params.GetPolBrushCount(); ++i)
    if (auto* e = params.GetPolBrushEntry(i)) {
      PolBrush& brush = e->Style;
      if (brush.Alpha == 0) brush.Alpha = 255;
      if (brush.Alpha2 == 0) brush.Alpha2 = 255;
      if (brush.GdiplusFlag & 1) brush.GdiplusFlag = 2;
    }
  for (int i = 0; i < params.GetPntPatCount(); ++i)
    if (auto* e = params.GetPntPatEntry(i)) {
      PntPat& pattern = e->Style;
      if (pattern.Alpha == 0) pattern.Alpha = 255;
      if (pattern.GdiplusFlag & 1) pattern.GdiplusFlag = 2;
    }
  return params;
}

uint32_t AddRenderParamsToProject(RenderParams* params, VltMgr& project) {
  if (!params) return 0;
  NormalizeRenderStyles(*params);
  return project.AddRenderParams(params);
}

// ---- the document

int32_t CTrHoundDoc::TrackCommandPopup(const std::vector<DocMenuItem>& items, uint32_t id) {
  if (items.empty() || !m_frame) return 0;
  m_frame->ShowCommandPopup(items, id);
  return 1;
}

int32_t CTrHoundDoc::OnZoomBarMode(int32_t mode) {
  if (CTrHoundView* view = GetActiveView()) view->SetZoomBarMode(mode);
  return 1;
}

int32_t CTrHoundDoc::OnClearOverlays() {
  EndAllMouseTools();
  const int32_t answer =
      AppMessageBox(u"すべての上載せデータ、作図データを解除します\r\n　よろしいですか？", MB_YESNO | kMbDefaultButton2, 0);
  if (answer != IDYES) return -9;
  ResetTitleAndData();
  RedrawViews(0);
  return 1;
}

int32_t CTrHoundDoc::OnScaleSet(const std::vector<KwString>& args) {
  CTrHoundView* view = GetActiveView();
  double current = 0;
  if (!view || !view->GetScale(current)) return -2;
  DocScaleDialogFn& dialog = GetDocScaleDialog();
  int32_t chosen = 0;
  bool placeLater = false;
  if (!dialog || !dialog(int32_t(std::lround(current)), chosen, placeLater) || chosen <= 0) return 9;
  _ROTRECT rect{};
  _FRECT device{};
  if (!view->GetViewRotRect(rect) || !view->GetDeviceRect(device) || !view->FindScaleRect(rect, device, chosen, 0))
    return -3;
  if (placeLater && chosen < current) {
    // The closer view is placed by a click: the zoom tool shows its frame at the cursor.
    view->Redraw(1);
    if (CTrHoundViewHost* host = view->GetHost()) {
      const RECT client = view->GetClientRect();
      host->SetCursorClientPos(POINT{client.right / 2, client.bottom / 2});
    }
    if (SetZoomTool(args, kZoomToolPlace) == 4)
      if (auto* zoom = dynamic_cast<VltTrackZoom*>(KwTrack::GetActive())) zoom->prepared = rect;
    return 1;
  }
  _ROTRECT before{};
  view->GetViewRotRect(before);
  view->SetViewRotRect(rect, false, 1);
  _ROTRECT after{};
  view->GetViewRotRect(after);
  if (after.cx != before.cx || after.cy != before.cy || after.width != before.width || after.height != before.height)
    view->Redraw(0);
  return 1;
}

// ---- the Japan data sets and bookmarks

void CTrHoundDoc::LoadDataLists() {
  CJapanDataList().Load(m_JapanData);
  m_bookmarksUnreadable = CBookmarkList().Load(m_Bookmarks) == CBookmarkList::kUnreadable;
}

bool CTrHoundDoc::SetBookmarks(std::vector<BookmarkEntry> list) {
  m_Bookmarks = std::move(list);
  // A file that could not be read is never replaced or removed: what it holds may be the
  // user's only copy.
  if (m_bookmarksUnreadable) return false;
  return CBookmarkList().Save(m_Bookmarks);
}

int32_t CTrHoundDoc::LoadJapanData(const JapanDataEntry& entry) {
  if (!m_mgr || !IsSafeDataName(entry.fileName)) return 0;
  const KwString base = DataFolderPath() + entry.fileName;
  auto collecting = std::make_unique<VltMgr>(0);
  for (const char16_t* ext : kJapanDataExtensions) {
    const KwString path = base + ext;
    if (!KwFileExists(path)) continue;
    const bool isProject = KwStringView(ext) == u".vlt" || KwStringView(ext) == u".vltzz";
    int32_t error = 0;
    if (isProject) {
      auto project = std::make_unique<VltMgr>(0);
      if (project->LoadFile(path, &error, nullptr)) {
        collecting = std::move(project);
        break;
      }
    } else {
      auto layer = std::make_unique<VltLayer>();
      if (layer->LoadFile(path, &error, nullptr)) {
        collecting->AddLayer(layer.release());
        break;
      }
    }
  }
  if (collecting->GetLayerCount() < 1) return 0;
  DocMergeProjectFn& merge = DocMergeProjectSlot();
  if (!merge) return 0;
  _FRECT added{};
  // Into folders of that name, the merged layers marked as children and editable (value 2).
  const int32_t result = merge(*m_mgr, *collecting, u"日本のデータ", 0xA02, added);
  if (result < 1) return 0;
  if (CTrHoundView* view = GetMainView()) view->ZoomToRect(added, false);
  RedrawViews(0);
  return 1;
}

void CTrHoundDoc::OnJapanDataCommand(uint32_t id) {
  const size_t n = id - kJapanDataFirstId;
  if (id < kJapanDataFirstId || n >= m_JapanData.size()) return;
  if (LoadJapanData(m_JapanData[n])) RedrawViews(0);
}

void CTrHoundDoc::OnBookmarkCommand(uint32_t id) {
  const size_t n = id - kBookmarkFirstId;
  if (id < kBookmarkFirstId || n >= m_Bookmarks.size()) return;
  CTrHoundView* view = GetActiveView();
  VltLayer* layer = m_mgr ? m_mgr->GetCurrentLayer() : nullptr;
  if (!view || !layer) return;
  // Bookmarks keep latitude and longitude: the view wants the layer's own coordinates.
  const BookmarkEntry& mark = m_Bookmarks[n];
  _FPOINT at{};
  if (!layer->LonLatToNative(_FPOINT{mark.point.x, mark.point.y, 0}, at)) return;
  view->MoveTo(at, false);
  if (mark.scale > 0) view->SetScale(mark.scale, false, 1);
  view->MoveTo(at, false);
  RedrawViews(0);
}
