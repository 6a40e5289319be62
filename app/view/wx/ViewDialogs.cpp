#include "app/view/wx/ViewDialogs.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppDialogs.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/SysEnv.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "ui/base/wx/KwWxText.h"
#include "foundation/KwNumFormat.h"
#include "ui/controls/wx/KwShadeButtonWnd.h"
#include "ui/controls/wx/KwStaticControlsWnd.h"

namespace {

CTrHoundDoc* ActiveDoc() {
  const auto& slot = CMainFrame::Slots().activeDoc;
  return slot ? slot() : nullptr;
}

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// The one jump dialog of the process.
CAddrJumpDlg* g_jumpDialog = nullptr;

}  // namespace

// ---- the coordinate and address jump

KwDialogTable AddrJumpDlgTable() {
  static constexpr const char16_t* kLabels[CAddrJump::kRows] = {
      u"緯度 , 経度 (ddd:mm:ss または ddd.ddddd）", u"直角座標  X  Y    系(1～19)", u"地図サイトURL", u"場所情報コード",
      u"住所"};
  KwDialogTable t{2003, u"緯度経度等を指定して移動", {}};
  for (int r = 0; r < CAddrJump::kRows; ++r) {
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, kLabels[r], {}, 0, 2 * r});
    t.controls.push_back({CAddrJump::kEditIds[r], KwControlKind::Edit, u"", {}, 0, 2 * r + 1, {260, 0}});
    t.controls.push_back({CAddrJump::kButtonIds[r], KwControlKind::Button, u"Go!", {}, 0, 2 * r + 1});
  }
  return t;
}

CAddrJumpDlg::CAddrJumpDlg(wxWindow* parent) : KwDialogBase(parent, AddrJumpDlgTable()) {
  SetPositionMode(1, u"AddrJumpDlg");
  m_jump.document = [] { return ActiveDoc(); };
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetEventObject() != this) return;
    if (g_jumpDialog == this) g_jumpDialog = nullptr;
    // The markers of the jumps go with the dialog.
    if (CTrHoundDoc* doc = ActiveDoc())
      if (CTrHoundView* view = doc->GetActiveView())
        if (CTrHoundViewHost* host = view->GetHost()) host->PostFrameCommand(41022);
  });
}

void CAddrJumpDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  for (int32_t id : CAddrJump::kButtonIds) SubclassButton(id, 0);
}

void CAddrJumpDlg::DoDataExchange(KwDataExchange& dx) {
  for (int r = 0; r < CAddrJump::kRows; ++r) KwDdxString(dx, CAddrJump::kEditIds[r], m_jump.m_text[r]);
  if (dx.Saving()) m_jump.SaveTexts();
}

intptr_t CAddrJumpDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    for (int r = 0; r < CAddrJump::kRows; ++r)
      if (m.id == CAddrJump::kButtonIds[r]) {
        UpdateData(true);
        m_jump.OnGo(r);
        return 1;
      }
  }
  return KwDialogBase::OnWindowMessage(m);
}

CAddrJumpDlg* ShowAddrJumpDlg() {
  if (g_jumpDialog) {
    if (g_jumpDialog->IsShown()) return g_jumpDialog;
    g_jumpDialog->Destroy();
    g_jumpDialog = nullptr;
  }
  g_jumpDialog = new CAddrJumpDlg(MainWindow());
  g_jumpDialog->Show();
  return g_jumpDialog;
}

// ---- the bookmark manager

KwDialogTable BookMarkMgrDlgTable() {
  constexpr int32_t kBox = 2900;
  return {2004,
          u"しおりの管理",
          {{kBox, KwControlKind::GroupBox, u"登録されているしおり", {}, 0, 0},
           {2501, KwControlKind::ListBox, u"", {}, 0, 0, {220, 110}, kBox},
           {2302, KwControlKind::Button, u"タイトル変更...", {}, 0, 1, {}, kBox},
           {2301, KwControlKind::Button, u"削除", {}, 0, 1, {}, kBox},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 1},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 1}}};
}

CBookMarkMgrDlg::CBookMarkMgrDlg(wxWindow* parent, std::vector<BookmarkEntry> list)
    : KwDialogBase(parent, BookMarkMgrDlgTable()), m_mgr(std::move(list)) {
  // Several lines may be chosen at once.
  if (wxWindow* old = Control(2501)) {
    auto* extended = new wxListBox(old->GetParent(), old->GetId(), wxDefaultPosition, old->GetMinSize(), 0, nullptr,
                                   wxLB_EXTENDED);
    ReplaceControl(2501, extended);
    extended->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelChange(); });
  }
}

void CBookMarkMgrDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassStandardButtons(*this);
  SubclassButton(2301, 0);
  SubclassButton(2302, 0);
  FillList();
  OnSelChange();
}

void CBookMarkMgrDlg::FillList() {
  auto* list = dynamic_cast<wxListBox*>(Control(2501));
  if (!list) return;
  list->Clear();
  for (const KwString& line : m_mgr.Lines()) list->Append(KwToWx(line));
}

void CBookMarkMgrDlg::OnSelChange() {
  auto* list = dynamic_cast<wxListBox*>(Control(2501));
  wxArrayInt chosen;
  const size_t n = list ? size_t(list->GetSelections(chosen)) : 0;
  if (wxWindow* w = Control(2301)) w->Enable(CBookMarkMgr::CanDelete(n));
  if (wxWindow* w = Control(2302)) w->Enable(CBookMarkMgr::CanRename(n));
}

void CBookMarkMgrDlg::OnDelete() {
  auto* list = dynamic_cast<wxListBox*>(Control(2501));
  if (!list) return;
  wxArrayInt chosen;
  list->GetSelections(chosen);
  std::vector<int32_t> indexes(chosen.begin(), chosen.end());
  std::sort(indexes.begin(), indexes.end());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) list->Delete(unsigned(*it));
  m_mgr.Delete(indexes);
}

void CBookMarkMgrDlg::OnRename() {
  auto* list = dynamic_cast<wxListBox*>(Control(2501));
  if (!list) return;
  wxArrayInt chosen;
  if (list->GetSelections(chosen) < 1) return;
  const int32_t index = chosen[0];
  if (!m_mgr.Rename(index)) return;
  list->Delete(unsigned(index));
  list->Insert(KwToWx(BookmarkLine(m_mgr.List()[size_t(index)])), unsigned(index));
}

intptr_t CBookMarkMgrDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    if (m.id == 2301) {
      OnDelete();
      return 1;
    }
    if (m.id == 2302) {
      OnRename();
      return 1;
    }
  }
  return KwDialogBase::OnWindowMessage(m);
}

// ---- the zoom-level picker

KwDialogTable ScaleSliderDlgTable(int32_t templateId) {
  KwDialogTable t{templateId, u"", {}};
  t.controls.push_back(
      {2751, KwControlKind::Static, templateId == 2021 ? u"Zoomレベル" : u"タイルサイズ", {}, 0, 0});
  // The scale labels sit beside the levels they come near.
  const std::pair<int32_t, const char16_t*> labels[] = {
      {2301, u"2500"}, {2305, u"2万5千"}, {2308, u"20万"}, {2310, u"100万"}, {2312, u"500万"}};
  for (int32_t id = 2301; id <= 2314; ++id) {
    const int row = id - 2300;
    t.controls.push_back({id, KwControlKind::Button, u"", {}, 0, row, {28, 10}});
    // Every row holds a text, so that the buttons stay in one column.
    bool labelled = false;
    for (size_t i = 0; i < std::size(labels); ++i)
      if (labels[i].first == id) {
        t.controls.push_back({int32_t(2752 + i), KwControlKind::Static, labels[i].second, {}, 0, row});
        labelled = true;
      }
    if (!labelled) t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"", {}, 0, row});
  }
  return t;
}

CScaleSliderDlg::CScaleSliderDlg(wxWindow* parent, int32_t templateId)
    : KwPopupMenuDialog(parent, ScaleSliderDlgTable(templateId)) {
  SetPositionMode(1, u"ScaleSliderDlg");
  SetBackgroundColour(wxColour(237, 237, 237));
}

void CScaleSliderDlg::OnInitDialog() {
  KwPopupMenuDialog::OnInitDialog();
  for (int32_t id = 2751; id <= 2760; ++id)
    if (KwStaticTextWnd* text = SubclassStaticText(id, 1.0, 0x800000)) text->SetBackgroundColour(*wxWHITE);
  for (int32_t id = 2301; id <= 2319; ++id) {
    if (!Control(id)) continue;
    wxWindow* button = SubclassButton(id, 0);
    if (!button) continue;
    const KwString label = ScaleSliderButtonText(id);
    if (m_labelMode == 1 && !label.empty())
      button->SetLabel(KwToWx(label));
    else
      button->Hide();
    button->Refresh();
  }
  Layout();
  if (m_keepPosition == 0) {
    if (wxWindow* frame = MainWindow()) {
      const wxRect r = frame->GetScreenRect();
      const wxSize size = GetSize();
      Logic().m_position = POINT{r.GetRight() + 1 - size.GetWidth() - 102, r.GetBottom() + 1 - size.GetHeight() - 24};
    }
  }
}

void CScaleSliderDlg::OnScaleButton(int32_t id) {
  m_selected = id - 2301;
  EndWith(IDOK);
}

intptr_t CScaleSliderDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED && IsOwnControl(m.id)) {
    OnScaleButton(m.id);
    return 1;
  }
  return KwPopupMenuDialog::OnWindowMessage(m);
}

void ShowScaleSlider(int32_t keepPosition) {
  CTrHoundDoc* doc = ActiveDoc();
  if (!doc) return;
  CScaleSliderDlg dialog(MainWindow(), ScaleSliderTemplate(doc->GetMgr()));
  dialog.m_labelMode = 1;
  dialog.m_keepPosition = keepPosition;
  if (dialog.DoModal() != IDOK) return;
  ApplyScaleSliderIndex(*doc, dialog.m_selected, GetScreenDpi());
}

// ---- the display scale dialog

KwDialogTable ZoomScaleDlgTable() {
  return {1321,
          u"表示縮尺設定",
          {{IDC_STATIC, KwControlKind::Static, u"画面上でのおおよその縮尺", {}, 0, 0},
           {IDC_STATIC, KwControlKind::Static, u"1  /  ", {}, 0, 1},
           {2101, KwControlKind::Edit, u"", {}, 0, 1, {90, 0}},
           {2302, KwControlKind::Button, u"", {}, 0, 1, {16, 0}},
           {2601, KwControlKind::CheckBox, u"あとで、表示位置を設定する(&S)", {}, 0, 2},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 3},
           {IDCANCEL, KwControlKind::Button, u"ｷｬﾝｾﾙ", {}, 0, 3}}};
}

CZoomScaleDlg::CZoomScaleDlg(wxWindow* parent) : KwDialogBase(parent, ZoomScaleDlgTable()) {
  SetPositionMode(1, u"ZoomScaleDlg");
  m_data.positionLater = KwGetProfileInt(u"ZoomScaleDlg", u"ZoomScale", 1);
}

void CZoomScaleDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassStandardButtons(*this);
  CTrHoundDoc* doc = ActiveDoc();
  m_presets = ZoomScalePresets(doc ? doc->GetMgr() : nullptr);
  std::vector<KwMenuButtonEntry> entries;
  for (size_t i = 0; i < m_presets.size(); ++i)
    entries.push_back({uint32_t(30100 + i), KwFormat(u" 1 / %d ", m_presets[i])});
  SubclassMenuButton(2302, 0, std::move(entries));
  if (m_data.current >= 99.5) {
    m_data.current = CutScaleToTwoDigits(m_data.current);
    // The data exchange may fill the edit after this: it shows the cut value too.
    m_data.denominator = m_data.current;
    SetControlText(2101, KwFormatDouble(m_data.current, 0));
  }
  OnScaleTextChanged();
}

void CZoomScaleDlg::DoDataExchange(KwDataExchange& dx) {
  KwDdxDouble(dx, 2101, m_data.denominator);
  if (dx.Saving() && !ZoomScaleData::InRange(m_data.denominator))
    dx.Fail(2101, u"0.001 から 1000000000 までの数値を入力してください。");
  KwDdxInt(dx, 2601, m_data.positionLater);
  if (dx.Saving() && !dx.Failed()) KwWriteProfileInt(u"ZoomScaleDlg", u"ZoomScale", m_data.positionLater);
}

void CZoomScaleDlg::OnScaleTextChanged() {
  const KwString text = ControlText(2101);
  if (text.empty()) return;
  if (wxWindow* check = Control(2601)) check->Enable(m_data.LaterEnabled(text));
}

void CZoomScaleDlg::OnPresetScale(int32_t id) {
  const size_t i = size_t(id - 30100);
  if (id < 30100 || i >= m_presets.size()) return;
  SetControlText(2101, KwFormat(u"%d", m_presets[i]));
}

intptr_t CZoomScaleDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && m.id >= 30000 && m.id <= 30200) {
    OnPresetScale(m.id);
    return 1;
  }
  if (m.message == kWmCommand && KwNotifyCode(m) == EN_CHANGE && m.id == 2101) {
    OnScaleTextChanged();
    return 1;
  }
  return KwDialogBase::OnWindowMessage(m);
}

// ---- registration

void ViewRegisterDialogs() {
  KwDialogTables& tables = KwDialogTables::Get();
  tables.Register(2003, AddrJumpDlgTable);
  tables.Register(2004, BookMarkMgrDlgTable);
  tables.Register(2021, [] { return ScaleSliderDlgTable(2021); });
  tables.Register(2022, [] { return ScaleSliderDlgTable(2022); });
  tables.Register(1321, ZoomScaleDlgTable);
  KwDialogFactories& factories = KwDialogFactories::Get();
  factories.Register(2003, [](wxWindow* parent) { return new CAddrJumpDlg(parent); });
  factories.Register(2004, [](wxWindow* parent) { return new CBookMarkMgrDlg(parent, {}); });
  factories.Register(2021, [](wxWindow* parent) { return new CScaleSliderDlg(parent, 2021); });
  factories.Register(2022, [](wxWindow* parent) { return new CScaleSliderDlg(parent, 2022); });
  factories.Register(1321, [](wxWindow* parent) { return new CZoomScaleDlg(parent); });

  DocViewDialogSlots& slots = GetDocViewDialogs();
  slots.showAddrJump = [] { ShowAddrJumpDlg(); };
  slots.askName = [](const KwString& caption, KwString& text) {
    CNameDlg dialog(MainWindow());
    dialog.m_caption = caption;
    dialog.m_text = text;
    if (dialog.RunModal() != IDOK) return false;
    text = dialog.m_text;
    return true;
  };
  slots.manageBookmarks = [](std::vector<BookmarkEntry>& list) {
    CBookMarkMgrDlg dialog(MainWindow(), list);
    if (dialog.RunModal() != IDOK) return false;
    list = dialog.List();
    return true;
  };
  GetDocScaleDialog() = [](int32_t proposal, int32_t& chosen, bool& placeLater) {
    CZoomScaleDlg dialog(MainWindow());
    dialog.m_data.current = proposal;
    dialog.m_data.denominator = proposal;
    if (dialog.RunModal() != IDOK) return false;
    chosen = int32_t(std::lround(dialog.m_data.denominator));
    placeLater = dialog.m_data.positionLater != 0;
    return true;
  };
  CMainFrame::Slots().showScaleSlider = [] { ShowScaleSlider(0); };
}
