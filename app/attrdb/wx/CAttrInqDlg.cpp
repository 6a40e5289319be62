#include "app/attrdb/wx/CAttrInqDlg.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <algorithm>

#include "app/attrdb/wx/CAttrListCtrl.h"
#include "app/tools/VltTrackServices.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJElevation.h"
#include "online/tiles/VltCJBK.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/KwPropListWnd.h"
#include "ui/dialogs/CMonitors.h"
#include "ui/dialogs/KwFileDialog2.h"

namespace {

constexpr int32_t kListId = 2501;
constexpr int32_t kCurrentId = 2101, kNewId = 2102, kBrowseId = 2301;
constexpr int kElevationTimer = 1;
constexpr const char16_t* kSection = u"VltAttrInq";

void PutTextOnClipboard(const KwString& text) {
  if (text.empty() || !wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(KwToWx(text)));
  wxTheClipboard->Close();
}

}  // namespace

KwDialogTable AttrInqDlgTable() {
  return {1007, u"属性表示", {{kListId, KwControlKind::Static, u"", {}, 0, 0, {220, 160}}}, kKwResizable};
}

KwDialogTable DbFieldValueTable() {
  return {2097,
          u"フィールド値の編集",
          {{IDC_STATIC, KwControlKind::Static, u"現在の値", {}, 0, 0},
           {kCurrentId, KwControlKind::Edit, u"", {}, kKwReadOnly, 1, {240, 0}},
           {IDC_STATIC, KwControlKind::Static, u"新しい値", {}, 0, 2},
           {kNewId, KwControlKind::Edit, u"", {}, 0, 3, {240, 0}},
           {kBrowseId, KwControlKind::Button, u"「ファイルを開く」で指定...", {}, 0, 4},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 5},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 5}}};
}

// ---- field value dialog ------------------------------------------------------------------------

CDbFieldValue::CDbFieldValue(wxWindow* parent) : KwDialogBase(parent, DbFieldValueTable()) {}

void CDbFieldValue::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, 3003);
  SubclassButton(IDCANCEL, 3004);
  SubclassButton(kBrowseId, 0);
  if (wxWindow* button = Control(kBrowseId); button && browse == 0) button->Hide();
  Layout();
  Fit();
}

void CDbFieldValue::DoDataExchange(KwDataExchange& dx) {
  KwDdxString(dx, kCurrentId, currentText);
  KwDdxString(dx, kNewId, newText);
}

intptr_t CDbFieldValue::OnWindowMessage(const KwMessage& message) {
  if (message.message == kWmCommand && message.id == kBrowseId) {
    const KwString path = KwGetOpenFileName2(nullptr, nullptr, u"すべてのファイル (*.*)|*.*||", nullptr, nullptr,
                                             u"DbFieldValue", u"FieldPath", 4, this);
    if (!path.empty()) SetControlText(kNewId, path);
    return 0;
  }
  return KwDialogBase::OnWindowMessage(message);
}

// ---- inquiry window ----------------------------------------------------------------------------

std::vector<CAttrInqDlg*>& CAttrInqDlg::OpenWindows() {
  static std::vector<CAttrInqDlg*> windows;
  return windows;
}

CAttrInqDlg::CAttrInqDlg(wxWindow* parent) : KwDialogBase(parent, AttrInqDlgTable()), m_elevationTimer(this, kElevationTimer) {
  OpenWindows().push_back(this);
  copyText = PutTextOnClipboard;
  startElevation = [this](wxWindow* window, const double point[3]) {
    auto* tiles = logic.project ? dynamic_cast<VltCJBK*>(logic.project->GetCJBK()) : nullptr;
    return tiles ? tiles->StartElevationQuery(window, AttrInqLogic::kElevationMessage, point) : 0;
  };
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TryStartElevation(); }, kElevationTimer);
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    e.Skip();
    if (e.IsShown()) RestorePlacementOnce();
  });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == 'C' && e.ControlDown()) {
      RunCommand(AttrInqLogic::kCopySelected);
      return;
    }
    e.Skip();
  });
  Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
    Raise();
    logic.dropped.clear();
    for (int i = 0; i < e.GetNumberOfFiles(); ++i) logic.dropped.push_back(KwFromWx(e.GetFiles()[i]));
    CallAfter([this] { RunCommand(AttrInqLogic::kDropCommand); });
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

CAttrInqDlg::~CAttrInqDlg() {
  m_elevationTimer.Stop();
  std::erase(OpenWindows(), this);
}

bool CAttrInqDlg::Destroy() {
  if (!m_closed) SaveInqPlacement();
  m_closed = true;
  return KwDialogBase::Destroy();
}

void CAttrInqDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  KwSetWindowIcon(this, 128);
  if (wxWindow* frame = Control(kListId)) {
    m_list = new CAttrListCtrl(frame->GetParent(), kListId, logic.list);
    m_list->SetMinSize(wxSize(320, 240));
    if (!ReplaceControl(kListId, m_list)) m_list = nullptr;
  }
  if (m_list) m_list->onLinkClick = [this](const CAttrCellRef& link) { OnLinkClick(link); };
  EnableResize(kSection);
  AddLayoutItem(kListId, 0, 3, POINT{0, 0}, POINT{100, 100});
  AllowDropFiles();
  DragAcceptFiles(true);
  Layout();
  Fit();
}

void CAttrInqDlg::RestorePlacementOnce() {
  if (m_restored) return;
  m_restored = true;
  const int x = KwGetProfileInt(kSection, u"XPos", -1), y = KwGetProfileInt(kSection, u"YPos", -1);
  const int w = KwGetProfileInt(kSection, u"XSize", -1), h = KwGetProfileInt(kSection, u"YSize", -1);
  RECT screen{};
  GetVirtualScreenRect(screen);
  if (!AttrPlacementAcceptable(x, y, w, h, screen)) return;
  SetSize(x, y, w, h);
  SaveInqPlacement();
}

void CAttrInqDlg::SaveInqPlacement() {
  const wxRect r = GetScreenRect();
  KwWriteProfileInt(kSection, u"XPos", r.x);
  KwWriteProfileInt(kSection, u"YPos", r.y);
  KwWriteProfileInt(kSection, u"XSize", r.width);
  KwWriteProfileInt(kSection, u"YSize", r.height);
}

void CAttrInqDlg::Refill() {
  if (m_list) m_list->Refill();
}

void CAttrInqDlg::SetQueryPoint(const _ITEMID& item, bool wideArea, bool replace) {
  if (logic.ShowItem(item, wideArea, replace)) Refill();
}

void CAttrInqDlg::ShowPositionInfo(const std::vector<KwString>& texts, const _FPOINT& lonLat) {
  logic.ShowPositionInfo(texts, lonLat);
  Refill();
  m_elevationTimer.Start(100);
}

void CAttrInqDlg::ShowPositionInfo2(const _FPOINT& lonLat) {
  logic.ShowPositionInfo2(lonLat);
  Refill();
  m_elevationTimer.Start(100);
}

void CAttrInqDlg::TryStartElevation() {
  const double point[3] = {logic.elevationPoint.x, logic.elevationPoint.y, 0};
  // Outside the service's area nothing is ever asked: the row stays empty.
  if (!logic.elevationPending || !CJElevationInArea(point[0], point[1])) {
    m_elevationTimer.Stop();
    return;
  }
  if (startElevation && startElevation(this, point) == 1) m_elevationTimer.Stop();
}

intptr_t CAttrInqDlg::OnWindowMessage(const KwMessage& message) {
  if (message.message == static_cast<uint32_t>(AttrInqLogic::kElevationMessage)) {
    const auto* record = reinterpret_cast<const CJElevationRecord*>(message.lParam);
    logic.OnElevationResult(static_cast<intptr_t>(message.wParam), record ? record->elevation : 0,
                            CJElevationLastResult());
    CJElevationCloseThread();
    Refill();
    return 0;
  }
  if (message.message == static_cast<uint32_t>(AttrInqLogic::kCellMenuMessage)) {
    OnCellMenu(static_cast<int32_t>(message.wParam));
    return 0;
  }
  return KwDialogBase::OnWindowMessage(message);
}

void CAttrInqDlg::OnLinkClick(const CAttrCellRef& link) {
  if (AttrIsLaunchable(link.text)) KwGetUiServices().Launcher().Open(link.text);
}

void CAttrInqDlg::OnCellMenu(int32_t row) {
  int32_t checked = -1;
  const AttrInqLogic::CellMenu kind = logic.OnCellMenu(row, checked);
  if (kind == AttrInqLogic::CellMenu::kAlign) {
    const int dpi = GetDPI().GetWidth() > 0 ? GetDPI().GetWidth() : 96;
    KwShowAlignMenu(
        this, wxGetMousePosition(), checked, [this](int index) { RunCommand(AttrInqLogic::kAlignFirst + index); },
        AttrAlignMenuItemSize(dpi), DrawAttrAlignMenuItem);
    return;
  }
  wxMenu menu;
  if (kind == AttrInqLogic::CellMenu::kEdit) {
    menu.Append(AttrInqLogic::kEditCommand, wxString::FromUTF8("このフィールド値を編集"));
    menu.AppendSeparator();
  }
  menu.Append(AttrInqLogic::kCopyAll, wxString::FromUTF8("クリップボードへコピー"));
  menu.Append(AttrInqLogic::kCopySelected, wxString::FromUTF8("選択項目をクリップボードへコピー"));
  menu.AppendSeparator();
  menu.Append(AttrInqLogic::kMarker, wxString::FromUTF8("マーカー表示"));
  const int chosen = GetPopupMenuSelectionFromUser(menu);
  if (chosen != wxID_NONE) RunCommand(chosen);
}

void CAttrInqDlg::RunCommand(int32_t id) {
  const std::vector<int32_t> selected = m_list ? m_list->SelectedRowList() : std::vector<int32_t>{};
  bool changed = false;
  if (id == AttrInqLogic::kCopyAll) {
    if (copyText) copyText(logic.RowsText());
  } else if (id == AttrInqLogic::kCopySelected) {
    const KwString text = logic.SelectedValuesText(selected);
    if (copyText && !text.empty()) copyText(text);
  } else if (id == AttrInqLogic::kMarker) {
    logic.ShowMarker(selected, KwGetProfileInt(kSection, u"SYM", 1), KwGetProfileColor(kSection, u"TCOL", RGB(255, 0, 0)));
    VltGetTrackServices().RedrawViews(0);
  } else if (id >= AttrInqLogic::kAlignFirst && id < AttrInqLogic::kAlignFirst + 10) {
    changed = logic.ApplyAlignment(id - AttrInqLogic::kAlignFirst);
  } else if (id == AttrInqLogic::kEditCommand) {
    KwString text;
    bool browse = false;
    if (!logic.CurrentText(text, browse)) return;
    CDbFieldValue dialog(this);
    dialog.currentText = text;
    dialog.newText = text;
    dialog.browse = browse ? 1 : 0;
    if (dialog.RunModal() == IDOK) changed = logic.ApplyEditedText(text, dialog.newText);
  } else if (id == AttrInqLogic::kDropCommand) {
    changed = logic.ApplyDropped();
  }
  if (changed) Refill();
}

// ---- the tool's port ---------------------------------------------------------------------------

namespace {

class AttrInqWindowPort : public VltInquiryWindow {
 public:
  explicit AttrInqWindowPort(CAttrInqDlg* window) : m_window(window) {}
  ~AttrInqWindowPort() override {
    if (m_window && !m_window->Closed()) m_window->Destroy();
  }
  void SetProject(VltMgr* project) override {
    if (m_window) m_window->logic.project = project;
  }
  void SetQueryPoint(const _ITEMID& item, const _FPOINT&, bool wideArea, int32_t, bool replace) override {
    if (!m_window) return;
    m_window->SetQueryPoint(item, wideArea, replace);
    if (replace && !m_window->IsShown()) m_window->Show();
  }
  void ShowPositionInfo(const std::vector<KwString>& texts, const _FPOINT& point) override {
    if (m_window) m_window->ShowPositionInfo(texts, point);
  }
  void ShowPositionInfo2(const _FPOINT& point) override {
    if (m_window) m_window->ShowPositionInfo2(point);
  }
  bool Exists() override { return m_window && !m_window->Closed(); }
  bool IsVisible() override { return m_window && m_window->IsShown(); }
  void Show(bool show) override {
    if (m_window) m_window->Show(show);
  }
  void Enable(bool enable) override {
    if (m_window) m_window->Enable(enable);
  }

 private:
  wxWeakRef<CAttrInqDlg> m_window;
};

}  // namespace

std::unique_ptr<VltInquiryWindow> MakeAttrInqWindow(wxWindow* parent, VltMgr& project, int32_t mode) {
  auto* window = new CAttrInqDlg(parent);
  window->logic.project = &project;
  window->logic.mode = mode;
  window->Show();
  return std::make_unique<AttrInqWindowPort>(window);
}

void CloseAttrInqWindows() {
  const std::vector<CAttrInqDlg*> windows = CAttrInqDlg::OpenWindows();
  for (CAttrInqDlg* window : windows) {
    if (window->Closed()) continue;
    window->Hide();
    window->Destroy();
  }
}

void RegisterAttrInqDialogs() {
  KwDialogTables::Get().Register(1007, AttrInqDlgTable);
  KwDialogTables::Get().Register(2097, DbFieldValueTable);
  KwDialogFactories::Get().Register(1007, [](wxWindow* parent) { return new CAttrInqDlg(parent); });
  KwDialogFactories::Get().Register(2097, [](wxWindow* parent) { return new CDbFieldValue(parent); });
}
