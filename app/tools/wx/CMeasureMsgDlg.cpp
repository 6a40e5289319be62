#include "app/tools/wx/CMeasureMsgDlg.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "app/tools/VltTrack.h"
#include "foundation/KwProfile.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/dialogs/CMonitors.h"

namespace {

constexpr int32_t kLabelId = 2751, kValueId = 2101, kCopyId = 2301, kClearId = 2302;
constexpr uint32_t kMeasureClearCommand = 41022;  // 計測線クリアー
constexpr int32_t kRubberListId = 2201, kTickId = 2611;
constexpr int32_t kCheckIds[3] = {2601, 2602, 2603};

// The window as the tool sees it; the toolkit owns the window, so the handle only follows it.
class MeasureWindowHandle : public VltMeasureWindow {
 public:
  explicit MeasureWindowHandle(CMeasureMsgDlg* dialog) : m_dialog(dialog) {}
  void SetRowLabel(int32_t row, const KwString& text) override {
    if (m_dialog) m_dialog->SetLabel(row, text);
  }
  void SetRowValue(int32_t row, const KwString& text) override {
    if (m_dialog) m_dialog->SetValue(row, text);
  }
  bool IsWindow() override { return m_dialog && !m_dialog->IsBeingDeleted(); }
  void Destroy() override {
    if (!m_dialog) return;
    m_dialog->closedByTool = true;
    m_dialog->Destroy();
  }

 private:
  wxWeakRef<CMeasureMsgDlg> m_dialog;
};

}  // namespace

KwDialogTable MeasureMsgDlgTable() {
  KwDialogTable t{1009, u"図上計測", {}};
  for (int32_t r = 0; r < 3; ++r) {
    t.controls.push_back({kLabelId + r, KwControlKind::Static, u"Static", {}, 0, r, {44, 8}});
    t.controls.push_back({kValueId + r, KwControlKind::Edit, u"", {}, kKwReadOnly, r, {94, 14}});
    if (r == 0) t.controls.push_back({kCopyId, KwControlKind::Button, u"コピー(&C)", {}, 0, r, {50, 14}});
    if (r == 1) t.controls.push_back({kClearId, KwControlKind::Button, u"クリアー(&L)", {}, 0, r, {50, 14}});
  }
  return t;
}

CMeasureMsgDlg::CMeasureMsgDlg(wxWindow* parent, int32_t rowMask)
    : KwDialogBase(parent, MeasureMsgDlgTable()), m_rowMask(rowMask) {
  SetPositionMode(1, u"MeasureMsgDlg");
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE && PassEscapeToTool()) return;
    e.Skip();
  });
}

bool CMeasureMsgDlg::PassEscapeToTool() {
  VltTrack* tool = VltTrack::GetActive();
  if (!tool) return false;
  tool->OnEscape();
  return true;
}

void CMeasureMsgDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  for (int32_t r = 0; r < 3; ++r) {
    SetControlText(kLabelId + r, KwString());
    if (!(m_rowMask & (1 << r)))
      if (wxWindow* value = Control(kValueId + r)) value->Hide();
  }
  SubclassButton(kCopyId, 0);
  SubclassButton(kClearId, 0);
}

bool CMeasureMsgDlg::Show(bool show) {
  const bool result = KwDialogBase::Show(show);
  if (show && !m_placeRestored) {
    const int32_t x = KwGetProfileInt(u"MeasureMsgDlg", u"XPos", -1);
    const int32_t y = KwGetProfileInt(u"MeasureMsgDlg", u"YPos", -1);
    RECT screen{};
    GetVirtualScreenRect(screen);
    if (MeasureMsgPlaceUsable(x, y, screen)) Move(x, y);
    m_placeRestored = true;
  }
  return result;
}

bool CMeasureMsgDlg::Destroy() {
  const bool fromTool = closedByTool;
  closedByTool = true;  // once
  const bool result = KwDialogBase::Destroy();
  if (!fromTool)
    if (KwTrack* tool = KwTrack::GetActive()) tool->Close();
  return result;
}

void CMeasureMsgDlg::SetLabel(int32_t index, const KwString& text) {
  if (index < 0 || index > 2 || IsBeingDeleted()) return;
  SetControlText(kLabelId + index, text);
}

void CMeasureMsgDlg::SetValue(int32_t index, const KwString& text) {
  if (index < 0 || index > 2 || IsBeingDeleted()) return;
  SetControlText(kValueId + index, text);
}

KwString CMeasureMsgDlg::CopyText() const {
  std::array<KwString, 3> values;
  std::array<bool, 3> visible{};
  for (int32_t r = 0; r < 3; ++r) {
    const wxWindow* value = Control(kValueId + r);
    visible[size_t(r)] = value && value->IsShown();
    values[size_t(r)] = ControlText(kValueId + r);
  }
  return MeasureMsgCopyText(values, visible);
}

void CMeasureMsgDlg::Copy() {
  wxClipboardLocker lock;
  if (!lock) return;
  wxTheClipboard->SetData(new wxTextDataObject(KwToWx(CopyText())));
}

intptr_t CMeasureMsgDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    if (m.id == kCopyId) {
      Copy();
      return 1;
    }
    if (m.id == kClearId) {
      wxWindow* target = GetParent() ? GetParent() : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
      if (target) {
        wxCommandEvent command(wxEVT_MENU, KwMenuIdOf(kMeasureClearCommand));
        wxPostEvent(target, command);
      }
      return 1;
    }
  }
  return KwDialogBase::OnWindowMessage(m);
}

std::unique_ptr<VltMeasureWindow> CreateMeasureMsgWindow(int32_t rowMask) {
  auto* dialog = new CMeasureMsgDlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, rowMask);
  if (!dialog->IsOk()) {
    dialog->closedByTool = true;
    dialog->Destroy();
    return nullptr;
  }
  dialog->Show();
  return std::make_unique<MeasureWindowHandle>(dialog);
}

// ---- the properties dialog -------------------------------------------------------------------

namespace {

constexpr int32_t kShownGroup = 2901, kWidthGroup = 2902;

class CRangeOpPropDlg : public KwDialogBase {
 public:
  explicit CRangeOpPropDlg(wxWindow* parent) : KwDialogBase(parent, RangeOpPropDlgTable()) {
    SetPositionMode(1, kRangeOpSection);
    settings.Load();
  }
  RangeOpSettings settings;

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, 3003);
    SubclassButton(IDCANCEL, 3004);
    const int32_t checks[3] = {settings.check1, settings.check2, settings.check3};
    for (int i = 0; i < 3; ++i)
      if (auto* box = dynamic_cast<wxCheckBox*>(Control(kCheckIds[i]))) box->SetValue(checks[i] != 0);
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(kTickId))) box->SetValue(settings.tick != 0);
    if (auto* list = dynamic_cast<wxChoice*>(Control(kRubberListId))) list->SetSelection(settings.rubber - 1);
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED && m.id == IDOK) {
      auto checked = [this](int32_t id) {
        auto* box = dynamic_cast<wxCheckBox*>(Control(id));
        return box && box->GetValue() ? 1 : 0;
      };
      settings.check1 = checked(kCheckIds[0]);
      settings.check2 = checked(kCheckIds[1]);
      settings.check3 = checked(kCheckIds[2]);
      settings.tick = checked(kTickId);
      if (auto* list = dynamic_cast<wxChoice*>(Control(kRubberListId)))
        settings.rubber = list->GetSelection() < 0 ? settings.rubber : list->GetSelection() + 1;
      settings.Save();
    }
    return KwDialogBase::OnWindowMessage(m);
  }
};

}  // namespace

KwDialogTable RangeOpPropDlgTable() {
  KwDialogTable t{1030, u"図上計測のプロパティ", {}};
  t.controls.push_back({kShownGroup, KwControlKind::GroupBox, u"表示項目", {}, 0, 0});
  t.controls.push_back({kCheckIds[0], KwControlKind::CheckBox, u"区間距離", {}, 0, 0, {}, kShownGroup});
  t.controls.push_back({kCheckIds[1], KwControlKind::CheckBox, u"延長距離", {}, 0, 1, {}, kShownGroup});
  t.controls.push_back({kCheckIds[2], KwControlKind::CheckBox, u"面積", {}, 0, 2, {}, kShownGroup});
  t.controls.push_back({kWidthGroup, KwControlKind::GroupBox, u"ラバーバンドの線幅", {}, 0, 1});
  t.controls.push_back({kRubberListId, KwControlKind::DropList, u"", {u"1", u"2", u"3", u"4", u"5", u"6", u"7"}, 0,
                        0, {40, 0}, kWidthGroup});
  t.controls.push_back({kTickId, KwControlKind::CheckBox, u"区間距離にティックを表示する", {}, 0, 2});
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 3});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 3});
  return t;
}

bool RunRangeOpPropDialog() {
  CRangeOpPropDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  return dialog.RunModal() == IDOK;
}

void RegisterMeasureDialogs() {
  KwDialogTables::Get().Register(1009, MeasureMsgDlgTable);
  KwDialogTables::Get().Register(1030, RangeOpPropDlgTable);
  KwDialogFactories::Get().Register(1009, [](wxWindow* parent) { return new CMeasureMsgDlg(parent); });
  KwDialogFactories::Get().Register(1030, [](wxWindow* parent) { return new CRangeOpPropDlg(parent); });
}
