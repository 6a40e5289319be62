#include "app/doc/DocTrackServices.h"

#include <chrono>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/tileexport/TileExportCommand.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "app/shell/SysEnv.h"
#include "app/tools/VltNetRoute.h"
#include "app/tools/wx/CMeasureMsgDlg.h"
#include "app/view/CTrHoundView.h"
#include "app/view/MapPrint.h"
#include "app/view/SaveViewImage.h"

VltMgr* DocTrackServices::GetActiveProject() { return m_doc.GetMgr(); }

VltTrackView* DocTrackServices::GetActiveMapView() { return m_doc.GetActiveView(); }

std::vector<VltTrackView*> DocTrackServices::GetDocumentViews() {
  std::vector<VltTrackView*> views;
  for (CTrHoundView* v : m_doc.Views()) views.push_back(v);
  return views;
}

void DocTrackServices::RedrawViews(int32_t flags) { m_doc.RedrawViews(flags); }

int32_t DocTrackServices::GetEditLayerId() { return m_doc.m_nEditLayerId; }

void DocTrackServices::SetEditLayerId(int32_t layerId) { m_doc.m_nEditLayerId = layerId; }

void DocTrackServices::SetStatusPaneText(int32_t pane, const KwString& text) {
  if (CTrHoundDocFrame* frame = m_doc.GetFrame()) frame->SetPaneText(pane, text);
}

void DocTrackServices::Beep() {
  if (beep) beep();
}

int32_t DocTrackServices::MessageBox(const KwString& text, uint32_t flags, int32_t timeoutSeconds) {
  return AppMessageBox(text, flags, timeoutSeconds);
}

void DocTrackServices::ShowPopupMessage(const KwString& text, uint32_t iconFlags, int32_t seconds) {
  ::ShowPopupMessage(text, iconFlags, seconds);
}

int32_t DocTrackServices::GetScreenDpi() {
  const int dpi = ::GetScreenDpi();
  return dpi > 0 ? dpi : 96;
}

uint32_t DocTrackServices::GetTickCount() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The flag marks are painted with the map, so moving one is all a tool needs to do.
void DocTrackServices::MoveFlagMark(const _FPOINT& point) { m_doc.MoveFlagMark(point, 0); }

void DocTrackServices::SetControlPoint(int32_t number, const _FPOINT& point) { m_doc.SetControlPoint(number, point); }

void DocTrackServices::InvalidateViewsNow() { m_doc.InvalidateViewsNow(); }

VltCJBK* DocTrackServices::GetTileBackground(VltMgr& project) { return dynamic_cast<VltCJBK*>(project.GetCJBK()); }

void DocTrackServices::ExportMapTiles(const _FRECT& range) { RunTileExport(m_doc, range); }

std::unique_ptr<VltMeasureWindow> DocTrackServices::CreateMeasureWindow(int32_t rowMask) {
  return CreateMeasureMsgWindow(rowMask);
}

void DocTrackServices::AddMeasureShape(int32_t kind, const std::vector<_FPOINT>& points) {
  m_doc.AddMeasureShape(kind, points);
}

void DocTrackServices::AddMeasureRect(const _FRECT& rect) { m_doc.AddMeasureRect(rect); }

std::unique_ptr<VltNetMeshSource> DocTrackServices::OpenNetMeshes(VltMgr& project, const KwString& slot) {
  return VltOpenSlotMeshes(project, slot);
}

namespace {

// The status bar's progress for as long as the tool holds it.
class ToolProgress : public CMainProgress {
 public:
  explicit ToolProgress(int32_t flags) { Begin(flags, 1, -1, -1, -1); }
  ~ToolProgress() override { CMainProgress::End(); }
};

}  // namespace

std::unique_ptr<KwProgress> DocTrackServices::BeginProgress(int32_t flags) {
  return std::make_unique<ToolProgress>(flags);
}

void DocTrackServices::PrintRange(VltTrackView& view, const _FPOINT& a, const _FPOINT& b) {
  if (auto* v = dynamic_cast<CTrHoundView*>(&view)) DocPrintRange(m_doc, *v, a, b);
}

namespace {
// The copy/save dialog's choice between the dialog and the save of the rendered range.
CopySaveChoice& RangeSaveChoice() {
  static CopySaveChoice choice;
  return choice;
}
}  // namespace

bool DocTrackServices::RunCopySaveDialog() { return ::RunCopySaveDialog(RangeSaveChoice()); }

bool DocTrackServices::SaveRangeImage(VltImage& image, int32_t flag) {
  return SaveViewImageFile(RangeSaveChoice(), image, flag);
}
