#include "app/tools/drawing/wx/DrawingToolWindows.h"

#include <wx/app.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <memory>

#include "app/doc/CTrHoundDoc.h"
#include "app/layers/symbology/wx/CRenderPatDlg.h"
#include "app/layers/symbology/wx/SymbologyControls.h"
#include "platform/gfx/DC.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/KwTipPopup.h"
#include "app/tools/drawing/CAttrTrackMenuDlg.h"
#include "app/tools/drawing/DrawingValues.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "model/db/VltFieldType.h"
#include "platform/KwFormat.h"
#include "ui/base/KwMessage.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/controls/wx/KwPropListWnd.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

constexpr int32_t kListId = 2501, kOkId = 2321, kCancelId = 2322, kDeleteId = 2323, kCopyId = 2324;
constexpr uint32_t kCircleMessage = 0x610;
constexpr char16_t kCircleRowName[] = u"サークル表示設定";

KwDialogTable AttrTrackMenuTable() {
  KwDialogTable t{2100, u"属性", {}, kKwResizable};
  t.controls.push_back({kListId, KwControlKind::ListBox, u"", {}, 0, 0, {203, 119}});
  t.controls.push_back({kDeleteId, KwControlKind::Button, u"削除...", {}, 0, 1, {33, 14}});
  t.controls.push_back({kCopyId, KwControlKind::Button, u"コピー", {}, 0, 1, {33, 14}});
  t.controls.push_back({kOkId, KwControlKind::Button, u"OK", {}, 0, 1, {50, 14}});
  t.controls.push_back({kCancelId, KwControlKind::Button, u"キャンセル", {}, 0, 1, {50, 14}});
  return t;
}

class AttrTrackMenuWnd : public KwDialogBase {
 public:
  AttrTrackMenuWnd(wxWindow* parent, CAttrTrackMenuDlg& logic, std::shared_ptr<bool> alive)
      : KwDialogBase(parent, AttrTrackMenuTable()), m_logic(logic), m_alive(std::move(alive)) {
    *m_alive = true;
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_logic.OnClose(); });
  }
  ~AttrTrackMenuWnd() override { *m_alive = false; }
  // Deletion comes later, when the logic may be gone: what the logic keeps is handed over now.
  bool Destroy() override {
    // The name column's share as the user left it is kept for the next dialog.
    if (m_list) m_logic.columnWidthRate = m_list->Ratio().Ratio();
    *m_alive = false;
    return KwDialogBase::Destroy();
  }

  void UpdateButtons() {
    const bool editing = m_logic.buttonState == 2;
    SetControlText(kOkId, editing ? u"確定" : u"OK");
    SetControlText(kCancelId, editing ? u"取消" : u"終了");
    if (wxWindow* ok = Control(kOkId)) ok->Enable(editing);
    // The program's buttons paint their label themselves: show the new one now.
    for (int32_t id : {kOkId, kCancelId})
      if (wxWindow* button = Control(id)) button->Refresh();
  }
  void UpdateRows() {
    if (!m_list) return;
    m_list->Clear();
    for (const AttrMenuRow& row : m_logic.rows) {
      const wxString name = KwToWx(row.name);
      const wxString value = KwToWx(row.value);
      wxPGProperty* p = nullptr;
      switch (row.type) {
        case kVltTypeColor: p = new KwColorProp(name, COLORREF(KwWtol(row.value))); break;
        case kVltTypeTextAlign: p = new KwTextAlignProp(name, KwTextAlign::AlignFromText(row.value)); break;
        case kVltTypeCircle:
          p = new KwPropText(KwToWx(kCircleRowName), value,
                             KwPropText::kOwner);
          break;
        case kVltTypeString: p = new KwPropText(name, value, KwPropText::kFile); break;
        default: p = new wxStringProperty(name, wxPG_LABEL, value); break;
      }
      p->SetName(wxString::Format("row%zu", size_t(&row - m_logic.rows.data())));
      m_list->Append(p);
    }
  }
  void StoreRows() {
    if (!m_list) return;
    for (size_t i = 0; i < m_logic.rows.size(); ++i) {
      wxPGProperty* p = m_list->GetPropertyByName(wxString::Format("row%zu", i));
      if (!p) continue;
      AttrMenuRow& row = m_logic.rows[i];
      if (auto* colour = dynamic_cast<KwColorProp*>(p)) {
        row.value = KwFormat(u"%d", int32_t(colour->Color()));
      } else if (auto* align = dynamic_cast<KwTextAlignProp*>(p)) {
        row.value = KwString(VltAlignName(align->Code()));
      } else if (row.type != kVltTypeCircle) {
        row.value = KwFromWx(p->GetValueAsString());
      }
    }
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    for (int32_t id : {kOkId, kCancelId, kDeleteId, kCopyId}) SubclassButton(id, 0);
    m_list = new KwPropList(Control(kListId)->GetParent(), wxID_ANY);
    LOGFONTW font{};
    KwGetMessageFont(font);
    font.lfHeight = font.lfHeight * 4 / 3;
    font.lfWidth = 0;
    m_list->SetFont(wxFont(wxFontInfo(std::abs(font.lfHeight) * 3 / 4)));
    ReplaceControl(kListId, m_list);
    m_list->SetColumnCount(2);
    m_list->Ratio().SetRatio(m_logic.columnWidthRate);
    m_list->SetNameColumnWidth(int(m_logic.columnWidthRate * m_list->GetClientSize().GetWidth()));
    if (EnableResize(u"AttrTrackMenuDlg")) {
      AddLayoutItem(kListId, 0, 3, POINT{0, 0}, POINT{100, 100});
      AddLayoutItem(kOkId, 3, 0, POINT{100, 100}, POINT{0, 0});
      AddLayoutItem(kCancelId, 3, 0, POINT{100, 100}, POINT{0, 0});
      AddLayoutItem(kDeleteId, 2, 0, POINT{0, 100}, POINT{0, 0});
      AddLayoutItem(kCopyId, 2, 0, POINT{0, 100}, POINT{0, 0});
    }
    if (!m_logic.editExisting)
      for (int32_t id : {kDeleteId, kCopyId})
        if (wxWindow* w = Control(id)) {
          w->Disable();
          w->Hide();
        }
    UpdateButtons();
    UpdateRows();
  }
  intptr_t OnWindowMessage(const KwMessage& message) override {
    if (message.message == kCircleMessage) {
      m_logic.OnCircleSettings();
      return 0;
    }
    if (message.message == kWmCommand && KwNotifyCode(message) == BN_CLICKED) {
      switch (message.id) {
        case kOkId: m_logic.OnOkButton(); return 0;
        case kCancelId: m_logic.OnCancelButton(); return 0;
        case kDeleteId: m_logic.OnDeleteButton(); return 0;
        case kCopyId: m_logic.OnCopyButton(); return 0;
        case IDCANCEL: m_logic.OnClose(); return 0;  // Esc
      }
    }
    return KwDialogBase::OnWindowMessage(message);
  }

 private:
  CAttrTrackMenuDlg& m_logic;
  std::shared_ptr<bool> m_alive;
  KwPropList* m_list = nullptr;
};

// The logic's port onto the window; the window may go at any time (deferred deletion).
class AttrTrackMenuPort : public AttrTrackMenuWindow {
 public:
  explicit AttrTrackMenuPort(CAttrTrackMenuDlg& logic)
      : m_alive(std::make_shared<bool>(false)), m_wnd(new AttrTrackMenuWnd(nullptr, logic, m_alive)) {}
  ~AttrTrackMenuPort() override { Destroy(); }
  bool Exists() override { return *m_alive && !m_wnd->IsBeingDeleted(); }
  void Show(bool show) override {
    if (Exists()) m_wnd->Show(show);
  }
  void Destroy() override {
    if (Exists()) {
      m_wnd->Destroy();
    }
  }
  void UpdateButtons() override {
    if (Exists()) m_wnd->UpdateButtons();
  }
  void UpdateRows() override {
    if (Exists()) m_wnd->UpdateRows();
  }
  void StoreRows() override {
    if (Exists()) m_wnd->StoreRows();
  }
  wxDialog* Window() const { return m_wnd; }

 private:
  std::shared_ptr<bool> m_alive;
  AttrTrackMenuWnd* m_wnd;
};

// ---- circle settings ----

constexpr int32_t kWidthId = 2203, kLineColorId = 2312, kLineAlphaId = 2204, kFillColorId = 2313, kFillAlphaId = 2205;

std::vector<KwString> TransparencyItems() {
  std::vector<KwString> items{u"透過なし"};
  for (int p = 10; p <= 100; p += 10) items.push_back(KwFormat(u"%3d %%", p));
  return items;
}

KwDialogTable CircleTable() {
  KwDialogTable t{2101, u"サークル型設定", {}};
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"線幅", {}, 0, 0});
  t.controls.push_back({kWidthId, KwControlKind::Custom, u"", {}, 0, 0, {60, 0}, 0, u"KwOwnerDrawCombo"});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"線色", {}, 0, 1});
  t.controls.push_back({kLineColorId, KwControlKind::Button, u"", {}, 0, 1, {40, 14}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"透過率", {}, 0, 1});
  t.controls.push_back({kLineAlphaId, KwControlKind::DropList, u"", TransparencyItems(), 0, 1, {50, 0}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"塗色", {}, 0, 2});
  t.controls.push_back({kFillColorId, KwControlKind::Button, u"", {}, 0, 2, {40, 14}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"透過率", {}, 0, 2});
  t.controls.push_back({kFillAlphaId, KwControlKind::DropList, u"", TransparencyItems(), 0, 2, {50, 0}});
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 3});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 3});
  return t;
}

class CCircleDlg : public KwDialogBase {
 public:
  CCircleDlg(wxWindow* parent, CircleRecord& record) : KwDialogBase(parent, CircleTable()), m_record(record) {}
  KwOwnerDrawCombo* WidthList() const { return dynamic_cast<KwOwnerDrawCombo*>(Control(kWidthId)); }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, 3003);
    SubclassButton(IDCANCEL, 3004);
    m_line = SubclassColorButton(kLineColorId, 1, 0);
    m_fill = SubclassColorButton(kFillColorId, 1, 0);
    if (m_line) m_line->SetColor(m_record.LineColor());
    if (m_fill) m_fill->SetColor(m_record.FillColor());
    if (KwOwnerDrawCombo* widths = WidthList()) MakePenWidthList(*widths, PenWidthToComboIndex(m_record.LineWidth()));
  }
  void DoDataExchange(KwDataExchange& dx) override {
    const std::vector<KwString> steps = TransparencyItems();
    KwString line = steps[size_t(AlphaToTransparencyStep(m_record.LineAlpha()))];
    KwString fill = steps[size_t(AlphaToTransparencyStep(m_record.FillAlpha()))];
    KwDdxString(dx, kLineAlphaId, line);
    KwDdxString(dx, kFillAlphaId, fill);
    if (!dx.Saving()) return;
    auto index = [](const std::vector<KwString>& items, const KwString& text) {
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return int32_t(i);
      return int32_t(0);
    };
    m_record.SetSize();
    m_record.SetLine(m_line ? m_line->GetColor() : m_record.LineColor(),
                     float(ComboIndexToPenWidth(WidthList() ? WidthList()->GetSelection() : 0) / 96.0 * 25.4),
                     uint8_t(TransparencyStepToAlpha(index(steps, line))));
    m_record.SetFill(m_fill ? m_fill->GetColor() : m_record.FillColor(),
                     uint8_t(TransparencyStepToAlpha(index(steps, fill))));
  }

 private:
  CircleRecord& m_record;
  KwColorButtonWnd* m_line = nullptr;
  KwColorButtonWnd* m_fill = nullptr;
};

}  // namespace

void MakePenWidthList(KwOwnerDrawCombo& combo, int32_t selected) {
  // Rows tall enough for the widest line with a margin.
  combo.rowHeight = ComboIndexToPenWidth(5) + 8;
  combo.painter = [](gfx::DC& dc, const RECT& row, size_t item, bool highlighted) {
    const COLORREF back = highlighted ? KwGetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
    const COLORREF ink = highlighted ? KwGetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
    const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, back));
    const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(back));
    dc.Rectangle(row.left, row.top, row.right, row.bottom);
    dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, ComboIndexToPenWidth(int32_t(item)), ink));
    const int y = (row.top + row.bottom) / 2;
    dc.MoveTo(row.left + 6, y);
    dc.LineTo(row.right - 6, y);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
  };
  combo.SetRows({0, 1, 2, 3, 4, 5});
  combo.SetSelection(selected);
}

wxDialog* CreateCircleDialog(CircleRecord& record, wxWindow* parent) {
  EnsureSymbologyControls();
  return new CCircleDlg(parent, record);
}

void DrawingToolWindowsStartup() {
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  hooks.makeMenuWindow = [](CAttrTrackMenuDlg& logic) -> std::unique_ptr<AttrTrackMenuWindow> {
    return std::make_unique<AttrTrackMenuPort>(logic);
  };
  hooks.runCircleDialog = [](CircleRecord& record) {
    // Cancel leaves the caller's record as it was: the dialog works on a copy.
    CircleRecord copy = record;
    auto* dialog = static_cast<CCircleDlg*>(CreateCircleDialog(copy, wxTheApp ? wxTheApp->GetTopWindow() : nullptr));
    const bool ok = dialog->RunModal() == IDOK;
    dialog->Destroy();
    if (ok) record = copy;
    return ok;
  };
  hooks.runSymbolDialog = [](SymbolChoice& choice) {
    auto* dialog = new CRenderPatDlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog->data.rules = choice.params;
    dialog->data.code = choice.code;
    dialog->data.showSize = choice.hasSize ? 1 : 0;
    dialog->data.size = choice.size;
    const bool ok = dialog->RunModal() == IDOK;
    if (ok) {
      choice.code = dialog->data.code;
      choice.size = dialog->data.size;
    }
    dialog->Destroy();
    return ok;
  };
  hooks.makeTipWindow = []() -> std::unique_ptr<KwTipWindow> { return std::make_unique<KwTipPopup>(); };
  hooks.refreshLayersPanel = [] {
    if (CTrHoundDoc* doc = GetActiveDoc())
      if (CTrHoundDocFrame* frame = doc->GetFrame()) frame->RebuildLayerTree();
  };
}
