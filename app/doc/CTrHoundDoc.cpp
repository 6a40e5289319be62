#include "app/doc/CTrHoundDoc.h"

#include <ctime>

#include "app/doc/DocViewState.h"
#include "app/shell/AppMessages.h"
#include "app/tools/KwTrack.h"
#include "app/tools/VltTrackServices.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "net/KwUserProtect.h"
#include "platform/KwFormat.h"
#include "render/view/VltQShape.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/KwFileDialog2.h"

namespace {

constexpr uint32_t kMbYesNoCancel = 0x3;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr int32_t kIdYes = 6, kIdNo = 7;
constexpr uint32_t kOfnHideReadOnly = 0x4, kOfnOverwritePrompt = 0x2;

// The colours of the measure shapes, one after the other for each new shape.
constexpr COLORREF kMeasureColours[8] = {0x000080, 0x008080, 0x0000FF, 0xFF0000,
                                         0xFF0080, 0x008000, 0x800080, 0x800000};
int g_measureColour = 0;

VltQShape* QuickShapes(VltMgr* mgr) { return mgr ? dynamic_cast<VltQShape*>(mgr->GetQShape()) : nullptr; }

}  // namespace

CTrHoundDoc::CTrHoundDoc() = default;

CTrHoundDoc::~CTrHoundDoc() {
  m_destroying = true;
  for (CTrHoundView* view : m_views) view->SetDocument(nullptr);
  m_mgr.reset();
}

bool CTrHoundDoc::HasLayers() const { return m_mgr && m_mgr->GetLayerCount() > 0; }

// ---- new

bool CTrHoundDoc::OnNewDocument() {
  m_saveAsked = false;
  ResetTitleAndData();
  ReadKmlCredentials();
  LoadDataLists();
  return true;
}

void CTrHoundDoc::ReadKmlCredentials() {
  KwGetProfileString(m_kmlUser, u"TrHound2", u"KmlUser", u"");
  KwString stored;
  KwGetProfileString(stored, u"TrHound2", u"KmlPass", u"");
  m_kmlPass.clear();
  if (stored.empty()) return;
  if (KwUnprotectForUser(stored, m_kmlPass)) return;
  // A value from before the password was protected: used as it is, and stored again
  // protected so that the clear text leaves the settings file.
  m_kmlPass = stored;
  const KwString sealed = KwProtectForUser(stored);
  if (!sealed.empty()) KwWriteProfileString(u"TrHound2", u"KmlPass", sealed.c_str());
}

void CTrHoundDoc::ResetTitleAndData() {
  m_mgr.reset();
  VltMgr* system = VltMgr::GetSystemProject();
  VltMgr* fresh = system ? system->DupEx(1, -1) : nullptr;
  m_mgr.reset(fresh ? fresh : new VltMgr(1));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const KwString name = KwFormat(u"TrHound2-%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  m_mgr->SetName(name.c_str());
  SetDocTitle(name);
  m_mgr->GetCurrentLayer();
  m_mgr->ClearModified();
  m_mgr->SetPathName(u"");
  if (m_frame) m_frame->RebuildLayerTree();
  m_pathName.clear();
}

// ---- open

std::unique_ptr<VltMgr> LoadProjectFromFile(const KwString& path, int32_t* error) {
  auto project = std::make_unique<VltMgr>(1);
  int32_t code = 0;
  if (!project->LoadFile(path, &code, nullptr)) {
    if (error) *error = code;
    return nullptr;
  }
  return project;
}

int32_t CTrHoundDoc::OpenProjectFile(const KwString& path) {
  if (!SaveModified()) return -9;
  int32_t error = 0;
  std::unique_ptr<VltMgr> project = LoadProjectFromFile(path, &error);
  if (!project) {
    ReportLoadError(path, error);
    // The project stays: an answer given to the save question above must not carry over.
    m_saveAsked = false;
    return 0;
  }
  m_saveAsked = true;
  AttachLoadedProject(project.release());
  return 1;
}

bool CTrHoundDoc::OnOpenDocument(const KwString& path) {
  if (path.empty()) return false;
  m_saveAsked = true;  // the question of this open is asked once, by the caller
  const int32_t result = OpenProjectFile(path);
  m_saveAsked = false;
  return result == 1;
}

void CTrHoundDoc::AttachLoadedProject(VltMgr* project) {
  if (project && project == m_mgr.get()) {
    VltMgr::PrepareLayers(project);
    project->UpdateLayerOrder();
    UpdateViews(project->GetAttachedFile(kViewStateFileId) ? 0x10 : 0x13);
    return;
  }
  m_mgr.reset(project);
  m_orgPaths.clear();
  if (project && project->GetKeyInt(u"@SplitView", 0) < 1) SetSplitView(0);
  if (project) {
    VltMgr::PrepareLayers(project);
    project->UpdateLayerOrder();
    if (VltDispMode* mode = project->GetDispMode()) {
      mode->Block()[DispModeBlockAt::ChukiAlign] = 1;
      mode->Block()[DispModeBlockAt::ShapeFlags] |= 0x01;
    }
    SetDocTitle(project->GetName());
    SetDocPath(project->GetPathName(), true);
    KwMemFile* state = project->GetAttachedFile(kViewStateFileId);
    int32_t applied = 0;
    if (state) {
      state->SeekToBegin();
      applied = ReadViewState(*state, 0);
    }
    if (!applied) UpdateViews(0x13);
    const std::vector<VltLayer*> layers = project->CollectLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      const KwString org = (*it)->GetKey(u"OrgPath", u"");
      if (!org.empty()) m_orgPaths[int32_t((*it)->GetId())] = org;
    }
  } else {
    m_title.clear();
    m_pathName.clear();
    if (m_frame) m_frame->TitleChanged(m_title);
    UpdateViews(0x10);
  }
  if (m_frame) m_frame->RebuildLayerTree();
  if (project) project->ClearModified();
  m_saveAsked = false;
  if (project && project->GetKeyInt(u"@SplitView", 0) > 0) SetSplitView(1);
}

void CTrHoundDoc::SetDocTitle(KwStringView title) {
  m_title = KwString(title.substr(0, 128));
  if (m_frame) m_frame->TitleChanged(m_title);
}

void CTrHoundDoc::SetDocPath(KwStringView path, bool addToRecent) {
  if (path.empty()) return;
  m_pathName = KwString(path);
  if (addToRecent && m_frame) m_frame->AddToRecentFiles(m_pathName);
}

// ---- save

bool CTrHoundDoc::IsModified() const { return m_mgr && m_mgr->IsModified(); }

bool CTrHoundDoc::SaveModified() {
  if (!m_mgr || !m_mgr->IsModified() || m_saveAsked) return true;
  std::vector<KwString> targets;
  KwString question;
  const KwString path = m_mgr->GetPathName();
  if (path.empty()) {
    question = KwFormat(u"%s を保存しますか", m_mgr->GetName());
  } else {
    question = KwFormat(u"%s へ保存しますか", path);
    targets.push_back(path);
  }
  const int answer = AppMessageBox(question, kMbYesNoCancel, 0);
  if (answer == kIdYes) {
    if (SaveProjectAs(targets) != 1) return false;
  } else if (answer != kIdNo) {
    return false;
  }
  m_saveAsked = true;
  return true;
}

void CTrHoundDoc::OnFileSave() {
  if (!m_mgr) return;
  if (m_mgr->GetPathName().empty()) {
    OnFileSaveAs();
    return;
  }
  SaveProject({});
}

void CTrHoundDoc::OnFileSaveAs() { SaveProjectAs({}); }

bool CTrHoundDoc::OnSaveDocument(const KwString& path) {
  std::vector<KwString> targets;
  if (!path.empty()) targets.push_back(path);
  return SaveProjectAs(targets) == 1;
}

int32_t CTrHoundDoc::SaveProjectAs(const std::vector<KwString>& targets) {
  if (!m_mgr) return -2;
  std::vector<KwString> list = targets;
  if (list.empty()) {
    // The document form first, the plain project form second.
    const KwString filter = u"TERRA-HOUND2|*.trh|VLT|*.vlt||";
    const KwString chosen = AskSaveFileName(m_mgr->GetPathName(), u".trh", filter.c_str(), u"TRClip", nullptr);
    if (chosen.empty()) return 9;
    list.push_back(chosen);
  }
  return SaveProject(list);
}

int32_t CTrHoundDoc::SaveProject(const std::vector<KwString>& targets) {
  if (!m_mgr) return -2;
  KwString path = targets.empty() ? m_mgr->GetPathName() : targets.front();
  if (path.empty()) return -1;
  auto state = std::make_unique<KwMemFile>();
  if (WriteViewState(*state) > 0) {
    m_mgr->SetAttachedFile(kViewStateFileId, std::move(state));
  } else {
    m_mgr->SetAttachedFile(kViewStateFileId, nullptr);
  }
  const std::vector<VltLayer*> layers = m_mgr->CollectLayers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) (*it)->SetNoFile(1);
  for (const auto& [id, org] : m_orgPaths)
    if (VltLayer* layer = m_mgr->GetLayerById(uint32_t(id))) layer->SetKey(u"OrgPath", org.c_str());
  int32_t error = 0;
  if (!m_mgr->SaveFile(path, &error, nullptr)) {
    ReportSaveError(path, error);
    return -3;
  }
  m_mgr->ClearModified();
  SetDocPath(path, true);
  return 1;
}

// ---- the view-state block

int32_t CTrHoundDoc::WriteViewState(CFile& file) {
  DocViewState block;
  if (!CollectViewState(block)) return 0;
  return block.Write(file);
}

int32_t CTrHoundDoc::ReadViewState(CFile& file, int32_t flags) {
  DocViewState block;
  if (!block.Read(file)) return 0;
  return ApplyViewState(block, flags);
}

int32_t CTrHoundDoc::CollectViewState(DocViewState& block) {
  if (!HasLayers()) return 0;
  block.valid = 1;
  DocFramePlacement placement;
  if (m_frame && m_frame->GetPlacement(placement)) {
    block.frameRect = placement.rect;
    block.framePlacement.normalRect = placement.rect;
    block.framePlacement.length = 44;
    block.framePlacement.showCmd = placement.showState == 1 ? 3 : placement.showState == 2 ? 2 : 1;
    block.maximised = placement.showState == 1;
    block.minimised = placement.showState == 2;
  }
  block.projectPath = m_mgr->GetPathName();
  VltViewStateRecord entry;
  entry.mode = 1;
  entry.rows = entry.columns = 1;
  if (CTrHoundView* view = GetActiveView()) {
    ViewPaneState& pane = entry.panes[0];
    view->GetViewRotRect(pane.view);
    view->GetDeviceRect(pane.extent);
    pane.rotation = view->GetRotation();
    pane.scrollBarsHidden = view->ScrollBarsOn() ? 0 : 1;
  }
  block.views.push_back(entry);
  return 1;
}

int32_t CTrHoundDoc::ApplyViewState(const DocViewState& block, int32_t flags) {
  CTrHoundView* view = GetActiveView();
  if (!block.valid) {
    if (view) view->FitAll();
    return 0;
  }
  if (!(flags & 1) && m_frame && !block.maximised && !block.minimised) {
    const RECT screen = m_frame->VirtualScreen();
    const RECT& r = block.frameRect;
    const int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    // A rectangle left from another monitor layout is not used: the frame could end up
    // where nobody can reach it.
    if (x >= screen.left && y >= screen.top && w > 0 && h > 0 && x < screen.right - 32 && y < screen.bottom - 32 &&
        x + w <= sw + 32 && y + h <= sh + 32)
      m_frame->SetPlacement(DocFramePlacement{r, 0});
  } else if (!(flags & 1) && m_frame) {
    m_frame->SetPlacement(DocFramePlacement{block.frameRect, block.maximised ? 1 : 2});
  }
  if (!view) return 1;
  for (const VltViewStateRecord& entry : block.views) {
    const ViewPaneState& pane = entry.panes[0];
    view->ApplyState(pane.view, pane.extent, pane.rotation);
    view->SetScrollBarsOn(pane.scrollBarsHidden == 0);
    view->ResetToClient();
    view->SetupView(false);
    view->PushViewHistory();
  }
  return 1;
}

// ---- views

void CTrHoundDoc::AddView(CTrHoundView* view) {
  if (!view) return;
  m_views.push_back(view);
  view->SetDocument(this);
}

void CTrHoundDoc::RemoveView(CTrHoundView* view) {
  std::erase(m_views, view);
  if (view && view->GetDocument() == this) view->SetDocument(nullptr);
}

CTrHoundView* CTrHoundDoc::GetActiveView() {
  if (m_frame)
    if (CTrHoundView* v = m_frame->GetActiveMapView()) return v;
  return m_views.empty() ? nullptr : m_views.front();
}

CTrHoundView* CTrHoundDoc::GetMainView() {
  for (CTrHoundView* v : m_views)
    if (v->IsMainView()) return v;
  return nullptr;
}

CTrHoundView* CTrHoundDoc::GetSubView() {
  for (CTrHoundView* v : m_views)
    if (!v->IsMainView()) return v;
  return nullptr;
}

void CTrHoundDoc::UpdateViews(int32_t flags) {
  for (CTrHoundView* v : m_views) {
    if (flags & 1) v->FitAll();
    if (flags & 2) v->UpdateTransform();
    if ((flags & 0x10) && v->GetHost()) v->GetHost()->InvalidateClient();
  }
}

void CTrHoundDoc::RedrawViews(int32_t flags) {
  for (CTrHoundView* v : m_views) v->Redraw(flags);
}

void CTrHoundDoc::InvalidateViewsNow() {
  for (CTrHoundView* v : m_views) v->Redraw(1);
}

bool CTrHoundDoc::IsSplitView() { return m_frame && m_frame->IsSplit(); }

int32_t CTrHoundDoc::SetSplitView(int32_t on) {
  if (m_frame) m_frame->SetSplit(on < 0 ? !IsSplitView() : on != 0);
  const bool split = IsSplitView();
  if (m_mgr) m_mgr->SetKeyInt(u"@SplitView", split ? 1 : 0);
  if (!split && m_frame) m_frame->SetPaneText(6, u"");
  return split ? 1 : 0;
}

int32_t CTrHoundDoc::GetViewSyncMode() const { return m_mgr ? m_mgr->GetKeyInt(u"@ViewSyncMode", 1) : 0; }
void CTrHoundDoc::SetViewSyncMode(int32_t mode) {
  if (m_mgr) m_mgr->SetKeyInt(u"@ViewSyncMode", mode);
}
int32_t CTrHoundDoc::GetViewSyncModeOp() const { return m_mgr ? m_mgr->GetKeyInt(u"@ViewSyncModeOp", 0) : 0; }
void CTrHoundDoc::SetViewSyncModeOp(int32_t mode) {
  if (m_mgr) m_mgr->SetKeyInt(u"@ViewSyncModeOp", mode);
}

int32_t CTrHoundDoc::SyncOtherView(CTrHoundView& view) {
  if (m_syncing || !m_mgr) return 0;
  const int32_t mode = GetViewSyncMode();
  if (mode != 1 && mode != 2) return 0;
  CTrHoundView* target = nullptr;
  if (view.IsMainView()) {
    target = GetSubView();
  } else {
    if (mode == 1) return 0;
    target = GetMainView();
  }
  if (!target || target == &view) return 0;
  _ROTRECT rect{};
  if (!view.GetViewRotRect(rect)) return 0;
  m_syncing = true;
  if (GetViewSyncModeOp() == 1)
    target->MoveToEx(_FPOINT{rect.cx, rect.cy, 0}, false);
  else
    target->SetViewRotRect(rect, true, 0);
  target->Redraw(0);
  m_syncing = false;
  return 1;
}

// ---- marks and control points

void CTrHoundDoc::AddFlagMark(const _FPOINT& p, int32_t kind) {
  _FLAGMARK mark;
  mark.Set(p, 0, kind);
  m_flagMarks.push_back(mark);
  for (CTrHoundView* v : {GetMainView(), GetSubView()})
    if (v) v->Redraw(0);
}

void CTrHoundDoc::EraseFlagMarks() {
  const bool had = !m_flagMarks.empty();
  m_flagMarks.clear();
  if (had)
    for (CTrHoundView* v : {GetMainView(), GetSubView()})
      if (v) v->Redraw(0);
}

void CTrHoundDoc::MoveFlagMark(const _FPOINT& p, int32_t kind) {
  EraseFlagMarks();
  AddFlagMark(p, kind);
}

void CTrHoundDoc::ClearFlagMarks() {
  if (HasLayers())
    if (VltQShape* shapes = QuickShapes(m_mgr.get())) shapes->RemoveAll();
  EraseFlagMarks();
}

int32_t CTrHoundDoc::GetControlPoint(int32_t n, _FPOINT& out) const {
  if (n < 1 || n > kControlPoints) return 0;
  const ControlPoint& c = m_controlPoints[size_t(n - 1)];
  if (c.weight <= 0) return 0;
  out.x = c.x;
  out.y = c.y;
  return 1;
}

void CTrHoundDoc::SetControlPoint(int32_t n, const _FPOINT& p) {
  if (n < 1 || n > kControlPoints) return;
  m_controlPoints[size_t(n - 1)] = ControlPoint{p.x, p.y, 1.0};
}

void CTrHoundDoc::ClearControlPoint(int32_t n) {
  if (n < 1 || n > kControlPoints) return;
  m_controlPoints[size_t(n - 1)].weight = 0;
}

void CTrHoundDoc::ClearControlPoints() {
  for (ControlPoint& c : m_controlPoints) c.weight = 0;
}

std::vector<_FLAGMARK> CTrHoundDoc::OverlayMarks() const {
  std::vector<_FLAGMARK> marks = m_flagMarks;
  for (int32_t n = 1; n <= kControlPoints; ++n) {
    const ControlPoint& c = m_controlPoints[size_t(n - 1)];
    if (c.weight <= 0) continue;
    _FLAGMARK m;
    m.Set(_FPOINT{c.x, c.y, c.weight}, n, 0);
    marks.push_back(m);
  }
  return marks;
}

void CTrHoundDoc::AddMeasureShape(int32_t kind, const std::vector<_FPOINT>& points) {
  VltQShape* shapes = HasLayers() ? QuickShapes(m_mgr.get()) : nullptr;
  if (!shapes) return;
  QShapeV shape;
  shape.Type = kind == 1 ? 4 : kind == 2 ? 5 : 1;
  for (const _FPOINT& p : points) shape.points.Add(p);
  shape.Width = 1.0f;
  shape.Color = kMeasureColours[g_measureColour];
  g_measureColour = (g_measureColour + 1) % 8;
  shape.FillType = 4;
  shape.FillColor = 0xFFFF00;
  shapes->AddVector(shape);
}

void CTrHoundDoc::AddMeasureRect(const _FRECT& rect) {
  VltQShape* shapes = HasLayers() ? QuickShapes(m_mgr.get()) : nullptr;
  if (!shapes) return;
  QShapeV shape;
  shape.Type = 2;
  shape.points.Add(_FPOINT{rect.minx, rect.miny, 0});
  shape.points.Add(_FPOINT{rect.maxx, rect.maxy, 0});
  shape.Width = 0.5f;
  shape.Color = 0xFF0000;
  shape.FillType = 4;
  shape.FillColor = 0xFFFF00;
  shapes->RemoveAll();
  shapes->AddVector(shape);
}

int32_t CTrHoundDoc::GetMeasureShapeKind() const {
  VltQShape* shapes = HasLayers() ? QuickShapes(m_mgr.get()) : nullptr;
  if (!shapes) return 0;
  const QShapeElm* e = shapes->GetElement(1);
  if (!e) return 0;
  return e->Type == 2 ? 2 : e->Type == 4 ? 1 : 0;
}

void CTrHoundDoc::SetZoomEffect(int32_t kind, const RECT& from, const RECT& to) {
  m_zoomEffect = kind;
  m_zoomEffectFrom = from;
  m_zoomEffectTo = to;
}

int32_t CTrHoundDoc::PaintOverlay(CTrHoundView& view, VltPaint& paint) {
  view.SetPaintMarks(paint, OverlayMarks());
  m_zoomEffect = 0;
  return 1;
}

// ---- tools

int32_t CTrHoundDoc::SetTrackTool(KwStringView className, const std::vector<KwString>& args, int32_t mode) {
  if (!HasLayers()) return -2;
  std::unique_ptr<KwTrack> tool = KwTrack::Create(className);
  if (!tool) return -2;
  KwTrack::SetArgs(tool.get(), args);
  tool->mode = mode;
  if (!GetActiveView()) return -2;
  KwTrack* raw = tool.release();
  if (!KwTrack::Activate(raw)) {
    VltGetTrackServices().Beep();
    delete raw;  // a refused tool stays the caller's
    return 0;
  }
  raw->Begin();
  return 4;
}

// ---- messages and dialogs

void ReportSaveError(const KwString& path, int32_t code) {
  KwString text = KwFormat(u"%s への保存に失敗しました", path);
  const KwString reason = ErrorCodeText(code);
  if (!reason.empty()) text += u"\r\n" + reason;
  AppMessageBox(text, kMbIconInformation, 0);
}

void ReportLoadError(const KwString& path, int32_t code) {
  KwString text = KwFormat(u"%s の読み込みに失敗しました", path);
  const KwString reason = ErrorCodeText(code);
  if (!reason.empty()) text += u"\r\n" + reason;
  AppMessageBox(text, kMbIconInformation, 0);
}

KwString AskSaveFileName(const KwString& initialPath, const char16_t* defaultExtension, const char16_t* filter,
                         const char16_t* key, const char16_t* title) {
  return KwShowFileDialog2(false, defaultExtension, initialPath.c_str(), filter, title, nullptr, u"SAVEFILEUI", key,
                           kOfnHideReadOnly | kOfnOverwritePrompt, nullptr);
}

KwString AskOpenFileNameEx(const char16_t* defaultExtension, const char16_t* filter, const char16_t* key,
                           const char16_t* title) {
  return KwShowFileDialog2(true, defaultExtension, nullptr, filter, title, nullptr, u"OPENFILEUI", key,
                           kOfnHideReadOnly, nullptr);
}

int32_t AskOpenFileNames(std::vector<KwString>& paths, const char16_t* defaultExtension, const char16_t* filter,
                         const char16_t* key, const char16_t* title) {
  return KwGetOpenFileNames2(paths, defaultExtension, nullptr, filter, title, nullptr, u"OPENFILEUI", key,
                             kOfnHideReadOnly, nullptr);
}
