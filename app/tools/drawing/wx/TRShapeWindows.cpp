#include "app/tools/drawing/wx/TRShapeWindows.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/timer.h>

#include <memory>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CMainFrame.h"
#include "app/layers/symbology/SymbolNames.h"
#include "app/layers/symbology/wx/CSymbolListDlg.h"
#include "app/tools/drawing/CTRShapeDlg.h"
#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "ui/base/KwMessage.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/KwShadeButtonWnd.h"
#include "ui/colour/KwColorButton.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/controls/wx/KwStaticControlsWnd.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

using K = KwControlKind;
constexpr uint32_t kBnClicked = 0, kCbnSelChange = 1;

wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// ---- palette ----

KwDialogTable PaletteTable() {
  KwDialogTable t{2014, u"作図機能", {}, 0};
  const int32_t top[] = {2301, 2311, 2302, 2303, 2304, 2312}, bottom[] = {2305, 2306, 2307, 2308, 2309, 2310};
  // Picture buttons: their tooltips say what they do.
  for (int32_t id : top) t.controls.push_back({id, K::Button, u"", {}, 0, 0, {34, 34}});
  for (int32_t id : bottom) t.controls.push_back({id, K::Button, u"", {}, 0, 1, {34, 34}});
  return t;
}

class PaletteWnd : public KwDialogBase {
 public:
  PaletteWnd(std::shared_ptr<bool> alive) : KwDialogBase(nullptr, PaletteTable()), m_alive(std::move(alive)), m_timer(this) {
    SetPositionMode(1, u"TRShapeDlg");
    *m_alive = true;
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      logic.OnTimer(kPaletteTimerId);
      Apply();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    m_timer.Start(int(kPaletteTimerMs));
  }
  ~PaletteWnd() override { *m_alive = false; }
  bool Destroy() override {
    m_timer.Stop();
    *m_alive = false;
    return KwDialogBase::Destroy();
  }
  void Apply() {
    if (!*m_alive) return;
    Enable(logic.windowEnabled);
    for (int32_t i = 0; i < kPaletteButtonCount; ++i)
      if (wxWindow* b = Control(kPaletteFirstId + i)) b->Enable(logic.enabled[size_t(i)]);
  }
  CTRShapeDlg logic;

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    KwImageList pictures;
    KwLoadImageList(9210, pictures, 30, 0xFFFFFF, 0);
    for (int32_t i = 0; i < kPaletteButtonCount; ++i) {
      KwShadeButtonWnd* b = SubclassButton(kPaletteFirstId + i, 0);
      if (!b) continue;
      if (i < pictures.Count()) b->SetPictures(KwToWxBitmap(pictures.Image(i)));
      b->SetToolTip(KwToWx(PaletteTooltip(i)));
    }
    logic.SyncShape();
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    const int32_t id = int32_t(m.wParam & 0xFFFF);
    if (m.message == kWmCommand && (m.wParam >> 16) == kBnClicked && id >= kPaletteFirstId &&
        id < kPaletteFirstId + kPaletteButtonCount) {
      logic.OnCommand(id);
      Apply();
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  std::shared_ptr<bool> m_alive;
  wxTimer m_timer;
};

class PalettePort : public TRShapePaletteWindow {
 public:
  PalettePort() : m_alive(std::make_shared<bool>(false)), m_window(new PaletteWnd(m_alive)) {}
  bool Exists() override { return *m_alive; }
  void Show(bool show) override {
    if (*m_alive) m_window->Show(show);
  }
  void EnableButtons(int32_t state) override {
    if (!*m_alive) return;
    m_window->logic.EnableButtons(state);
    m_window->Apply();
  }
  void SyncShape(TRShape* shape) override {
    if (*m_alive) m_window->logic.shape = shape;
  }
  void Destroy() override {
    if (*m_alive) m_window->Destroy();
  }

 private:
  std::shared_ptr<bool> m_alive;
  PaletteWnd* m_window;
};

// ---- measure window ----

KwDialogTable MeasureTable() {
  KwDialogTable t{2023, u"図形の計測", {}, 0};
  t.controls.push_back({IDC_STATIC, K::Static, u"計測する図形を選択して下さい", {}, 0, 0});
  t.controls.push_back({2101, K::Edit, u"", {}, kKwReadOnly, 1, {90, 0}});
  t.controls.push_back({2752, K::Static, u"（平方）メートル", {}, 0, 1});
  t.controls.push_back({2102, K::Edit, u"", {}, kKwReadOnly, 2, {90, 0}});
  t.controls.push_back({2753, K::Static, u"（平方）キロメートル", {}, 0, 2});
  t.controls.push_back({2751, K::Static, u"線、および面データのみ計測可能です", {}, 0, 3});
  return t;
}

class MeasureWnd : public KwDialogBase {
 public:
  explicit MeasureWnd(std::shared_ptr<bool> alive) : KwDialogBase(nullptr, MeasureTable()), m_alive(std::move(alive)) {
    SetPositionMode(1, u"TRShapeMeasureDlg");
    *m_alive = true;
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  }
  ~MeasureWnd() override { *m_alive = false; }
  bool Destroy() override {
    *m_alive = false;
    return KwDialogBase::Destroy();
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassStaticText(2751, 1.0, 255);
  }

 private:
  std::shared_ptr<bool> m_alive;
};

class MeasurePort : public TRShapeMeasureWindow {
 public:
  MeasurePort() : m_alive(std::make_shared<bool>(false)), m_window(new MeasureWnd(m_alive)) { m_window->Show(true); }
  bool Exists() override { return *m_alive; }
  void SetResult(double value, double kilo, int32_t kind) override {
    if (!*m_alive) return;
    const MeasureTexts t = MakeMeasureTexts(value, kilo, kind == 1);
    m_window->SetControlText(2101, t.value);
    m_window->SetControlText(2102, t.kilo);
    m_window->SetControlText(2752, t.unit);
    m_window->SetControlText(2753, t.kiloUnit);
  }
  void Destroy() override {
    if (*m_alive) m_window->Destroy();
  }

 private:
  std::shared_ptr<bool> m_alive;
  MeasureWnd* m_window;
};

// ---- circle method and radius dialogs ----

KwDialogTable CircleMethodTable(const CircleMethodChoice& c, bool withMethod) {
  KwDialogTable t{withMethod ? 2020 : 2099, withMethod ? u"描画方法を選択してください" : u"半径を指定して下さい", {}, 0};
  const uint32_t unitState = c.pixelMode ? kKwDisabled : 0;
  if (withMethod) {
    t.controls.push_back({2700, K::GroupBox, u"描画方法", {}, 0, 0});
    t.controls.push_back({2401, K::RadioButton, u"ドラッグして円を指定", {}, 0, 0, {}, 2700});
    t.controls.push_back({2402, K::RadioButton, u"半径を指定", {}, 0, 1, {}, 2700});
    t.controls.push_back({2101, K::Edit, u"", {}, 0, 2, {60, 0}, 2700});
    t.controls.push_back({2201, K::DropList, u"", c.UnitEntries(), unitState, 2, {60, 0}, 2700});
  } else {
    t.controls.push_back({2101, K::Edit, u"", {}, 0, 0, {60, 0}});
    t.controls.push_back({2201, K::DropList, u"", c.UnitEntries(), unitState, 0, {60, 0}});
  }
  t.controls.push_back({IDOK, K::Button, u"OK", {}, kKwDefault, 3});
  return t;
}

class CircleMethodWnd : public KwDialogBase {
 public:
  CircleMethodWnd(wxWindow* parent, CircleMethodChoice& choice, bool withMethod)
      : KwDialogBase(parent, CircleMethodTable(choice, withMethod)), m_choice(choice), m_withMethod(withMethod) {
    SetPositionMode(1, u"TrShapeMenuCDlg");
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, 3003);
  }
  void DoDataExchange(KwDataExchange& dx) override {
    auto* unit = dynamic_cast<wxChoice*>(Control(2201));
    if (!dx.Saving()) {
      dx.SetTextOf(2101, KwFormatDouble(m_choice.radius, 6));
      if (m_withMethod) dx.SetTextOf(m_choice.method == 1 ? 2402 : 2401, u"1");
      if (unit) unit->SetSelection(m_choice.pixelMode ? 0 : m_choice.unit);
      return;
    }
    m_choice.radius = KwParseDouble(dx.Text(2101).c_str());
    if (m_withMethod) m_choice.method = dx.Text(2402) == u"1" ? 1 : 0;
    if (unit && !m_choice.pixelMode) m_choice.unit = std::max(0, unit->GetSelection());
    m_choice.SaveSettings(m_withMethod);
  }

 private:
  CircleMethodChoice& m_choice;
  bool m_withMethod;
};

// ---- property dialog ----

constexpr int32_t kPointControls[] = {2752, 2753, 2754, 2201, 2310, 2755, 2756, 2757, 2202, 2758, 2311};
constexpr int32_t kStyleControls[] = {2760, 2203, 2761, 2312, 2770, 2204, 2762, 2313, 2771, 2205};

KwDialogTable MenuTable() {
  KwDialogTable t{2098, u"作図情報", {}, 0};
  auto add = [&](int32_t id, K kind, const KwString& text, std::vector<KwString> items, int row, SIZE size = {},
                 int32_t group = 0) { t.controls.push_back({id, kind, text, std::move(items), 0, row, size, group}); };
  add(2751, K::GroupBox, u"スタイル", {}, 0);
  add(2752, K::Static, u"アイコン", {}, 0, {}, 2751);
  add(2753, K::Image, u"", {}, 0, {20, 20}, 2751);
  add(2754, K::Static, u"拡大率", {}, 0, {}, 2751);
  add(2201, K::DropList, u"", CTRShapeMenuDlg::IconScaleEntries(), 0, {40, 0}, 2751);
  add(2310, K::Button, u"アイコン変更...", {}, 0, {}, 2751);
  add(2755, K::Static, u"ラベル", {}, 1, {}, 2751);
  add(2756, K::Static, u"A", {}, 1, {20, 0}, 2751);
  add(2757, K::Static, u"拡大率", {}, 1, {}, 2751);
  add(2202, K::DropList, u"", CTRShapeMenuDlg::LabelSizeEntries(), 1, {60, 0}, 2751);
  add(2758, K::Static, u"文字色", {}, 1, {}, 2751);
  add(2311, K::Button, u"", {}, 1, {30, 0}, 2751);
  add(2760, K::Static, u"線幅", {}, 2, {}, 2751);
  std::vector<KwString> widths;
  for (int i = 0; i < 6; ++i) widths.push_back(CTRShapeMenuDlg::WidthLabel(i));
  add(2203, K::DropList, u"", widths, 2, {50, 0}, 2751);
  add(2761, K::Static, u"線色", {}, 2, {}, 2751);
  add(2312, K::Button, u"", {}, 2, {30, 0}, 2751);
  add(2770, K::Static, u"透過率", {}, 2, {}, 2751);
  add(2204, K::DropList, u"", CTRShapeMenuDlg::TransparencyEntries(), 2, {50, 0}, 2751);
  add(2762, K::Static, u"塗色", {}, 3, {}, 2751);
  add(2313, K::Button, u"", {}, 3, {30, 0}, 2751);
  add(2771, K::Static, u"透過率", {}, 3, {}, 2751);
  add(2205, K::DropList, u"", CTRShapeMenuDlg::TransparencyEntries(), 3, {50, 0}, 2751);
  add(2105, K::MultiLineEdit, u"", {}, 4, {200, 40}, 2751);
  add(2763, K::GroupBox, u"名称（ポップアップのタイトルの表示）", {}, 1);
  add(2101, K::Edit, u"", {}, 0, {200, 0}, 2763);
  add(2764, K::GroupBox, u"", {}, 2);
  add(2401, K::RadioButton, u"表", {}, 0, {}, 2764);
  add(2402, K::RadioButton, u"自由文", {}, 0, {}, 2764);
  add(2765, K::Static, u"情報", {}, 1, {}, 2764);
  add(2766, K::Static, u"項目名", {}, 2, {}, 2764);
  add(2102, K::Edit, u"", {}, 2, {80, 0}, 2764);
  add(2767, K::Static, u"値", {}, 2, {}, 2764);
  add(2103, K::Edit, u"", {}, 2, {100, 0}, 2764);
  add(2301, K::Button, u"追加", {}, 3, {}, 2764);
  add(2303, K::Button, u"更新", {}, 3, {}, 2764);
  add(2302, K::Button, u"削除", {}, 3, {}, 2764);
  add(2501, K::ListBox, u"", {}, 4, {220, 60}, 2764);
  add(2306, K::Button, u"リンクを追加", {}, 5, {}, 2764);
  add(2307, K::Button, u"画像を追加", {}, 5, {}, 2764);
  add(2104, K::MultiLineEdit, u"", {}, 6, {220, 60}, 2764);
  add(2323, K::Button, u"削除...", {}, 3);
  add(2324, K::Button, u"コピー", {}, 3);
  add(2321, K::Button, u"OK", {}, 3);
  add(2322, K::Button, u"キャンセル", {}, 3);
  return t;
}

class MenuWnd : public KwDialogBase {
 public:
  // Modal over `logic`, or modeless keeping `shared` (the logic) alive with the window.
  MenuWnd(wxWindow* parent, CTRShapeMenuDlg& logic, std::shared_ptr<CTRShapeMenuDlg> shared = nullptr,
          std::shared_ptr<bool> alive = nullptr)
      : KwDialogBase(parent, MenuTable()), m_logic(logic), m_shared(std::move(shared)), m_alive(std::move(alive)) {
    SetPositionMode(1, u"TRShapeMenuDlg");
    if (m_alive) *m_alive = true;
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Escape(); });
    m_logic.endWindow = [this](int32_t result) {
      if (m_alive) Destroy();
      else EndWith(result);
    };
    m_logic.buttonsChanged = [this] { ShowButtons(); };
  }
  ~MenuWnd() override { Detach(); }
  bool Destroy() override {
    Detach();
    return KwDialogBase::Destroy();
  }
  bool Exists() const { return m_alive && *m_alive && !IsBeingDeleted(); }
  // The dialog's element changed under the window.
  void Reload() {
    m_logic.LoadControls();
    Load();
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    for (int32_t id : {2321, 2322, 2323, 2324, 2301, 2302, 2303, 2306, 2307, 2310}) SubclassButton(id, 0);
    m_label = SubclassColorButton(2311, 1, 0xFFFFFFFF);
    m_line = SubclassColorButton(2312, 1, 0xFFFFFFFF);
    m_fill = SubclassColorButton(2313, 1, 0xFFFFFFFF);
    m_picture = SubclassImageStatic(2753);
    // The label preview: a centred "A" on white, room for the largest label size.
    m_preview = SubclassStaticText(2756, 0, 0);
    if (m_preview) {
      m_preview->Ctrl().SetBackground(1, 0xFFFFFF);
      m_preview->Ctrl().SetFormat(0x25);  // DT_CENTER | DT_VCENTER | DT_SINGLELINE
      m_preview->SetMinSize(FromDIP(wxSize(48, 44)));
    }
    if (m_picture) m_picture->SetMinSize(FromDIP(wxSize(44, 44)));
    for (int32_t id : {2101, 2102, 2103, 2104, 2105}) SubclassEdit(id);
    const int32_t kind = m_logic.kind;
    const bool text = kind == 2 || kind == 11, styled = kind >= 3 && kind <= 6;
    for (int32_t id : kPointControls) ShowControl(id, kind == 1);
    for (int32_t id : kStyleControls) ShowControl(id, styled && !(kind == 3 && (id == 2762 || id == 2313 || id == 2771 || id == 2205)));
    ShowControl(2105, text);
    for (int32_t id : {2323, 2324}) {
      ShowControl(id, m_logic.existingElement == 1);
      if (wxWindow* w = Control(id)) w->Enable(m_logic.existingElement == 1);
    }
    ShowControl(2307, false);
    // Modeless: the element takes the controls' values and the buttons their modeless texts.
    m_logic.Open();
    Load();
    ShowButtons();
    Layout();
    Fit();
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    const int32_t id = int32_t(m.wParam & 0xFFFF);
    const uint32_t code = uint32_t(m.wParam >> 16);
    if (m.message == kKwColorChosenMessage) {
      Changed();
      return 0;
    }
    if (m.message != kWmCommand) return KwDialogBase::OnWindowMessage(m);
    if (code == kBnClicked) {
      switch (id) {
        case 2321: Store(); m_logic.OnConfirm(); return 0;
        case 2322: Store(); m_logic.OnCancelButton(); return 0;
        case 2323: Store(); m_logic.OnDeleteElement(); return 0;
        case 2324: Store(); m_logic.OnCopyElement(); return 0;
        case IDCANCEL: Escape(); return 0;
        case 2310: ChooseIcon(); return 0;
        // The label colour shows in the preview at once.
        case 2311: UpdateLabelPreview(); return 0;
        case 2401:
        case 2402:
          m_logic.infoMode = id == 2402 ? 1 : 0;
          ShowInfoPanel();
          return 0;
        default: break;
      }
      if (id >= 2301 && id <= 2309) {
        Store();
        m_logic.OnInfoCommand(id);
        Load();
        return 0;
      }
    }
    if (code == kCbnSelChange) {
      switch (id) {
        case 2201: UpdateIconPreview(); Changed(); return 0;
        case 2202: UpdateLabelPreview(); Changed(); return 0;
        case 2203:
        case 2204:
        case 2205: Changed(); return 0;
        case 2501:
          if (auto* list = dynamic_cast<wxListBox*>(Control(2501))) m_logic.selectedRows = {list->GetSelection()};
          m_logic.OnRowSelected();
          SetControlText(2102, m_logic.itemName);
          SetControlText(2103, m_logic.itemValue);
          return 0;
        default: break;
      }
    }
    if (code == EN_CHANGE && id == 2105 && !m_loading) {
      Changed();
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  // Once, while the logic is surely there: a modal caller's logic is gone by the time the
  // deferred deletion runs the destructor.
  void Detach() {
    if (m_alive) *m_alive = false;
    if (m_detached) return;
    m_detached = true;
    m_logic.endWindow = nullptr;
    m_logic.buttonsChanged = nullptr;
  }
  void Escape() {
    Store();
    m_logic.OnEscape();
  }
  // A style value changed: a modeless figure takes it at once.
  void Changed() {
    if (m_loading) return;
    Store();
    m_logic.OnControlChanged();
  }
  void ShowButtons() {
    SetControlText(2321, m_logic.confirmText);
    SetControlText(2322, m_logic.cancelText);
    if (wxWindow* ok = Control(2321)) ok->Enable(m_logic.confirmEnabled);
    // The program's buttons paint their label themselves: show the new one now.
    for (int32_t id : {2321, 2322})
      if (wxWindow* button = Control(id)) button->Refresh();
  }
  void ShowControl(int32_t id, bool show) {
    if (wxWindow* w = Control(id)) w->Show(show);
  }
  // The label's "A" in the chosen height and colour on white; hidden for "非表示".
  void UpdateLabelPreview() {
    if (!m_preview || m_logic.kind != 1) return;
    const int32_t height = CTRShapeMenuDlg::LabelPreviewHeight(Selection(Control(2202), m_logic.labelSizeEntry));
    m_preview->Show(height > 0);
    if (height > 0) {
      LOGFONTW font = m_preview->Ctrl().GetLogFont();
      font.lfHeight = -height;
      font.lfWidth = 0;
      m_preview->Ctrl().SetFont(font, m_label ? m_label->GetColor() : m_logic.labelColor);
      m_preview->Refresh();
    }
    Layout();
  }
  // The chosen icon at the chosen scale; nothing for "no icon".
  void UpdateIconPreview() {
    if (!m_picture || m_logic.kind != 1) return;
    m_logic.iconScaleEntry = Selection(Control(2201), m_logic.iconScaleEntry);
    PackedDib dib = m_logic.IconPreview(FindStandardIconSet());
    m_picture->Ctrl().SetDib(nullptr, 0);
    m_iconDib = std::move(dib);
    if (!m_iconDib.empty()) m_picture->Ctrl().SetDib(&m_iconDib, 0);
    m_picture->Changed();
  }
  // The icon list with the current icon chosen and "no icon" offered.
  void ChooseIcon() {
    CSymbolListDlg list(this);
    list.data.listBackground = 0xFFFFFF;
    list.data.iconId = m_logic.iconId;
    list.data.showNoIcon = 1;
    if (list.RunModal() != 1 || list.data.iconId == 0) return;
    m_logic.iconId = list.data.iconId;
    UpdateIconPreview();
    Changed();
  }
  static void Select(wxWindow* w, int32_t entry) {
    if (auto* c = dynamic_cast<wxChoice*>(w)) c->SetSelection(entry);
  }
  static int32_t Selection(wxWindow* w, int32_t fallback) {
    auto* c = dynamic_cast<wxChoice*>(w);
    return c && c->GetSelection() >= 0 ? c->GetSelection() : fallback;
  }
  void ShowInfoPanel() {
    const bool table = m_logic.infoMode == 0;
    for (int32_t id : {2766, 2767, 2102, 2103, 2501, 2301, 2302, 2303}) ShowControl(id, table);
    for (int32_t id : {2104, 2306}) ShowControl(id, !table);
    SetControlText(2401, table ? u"1" : u"0");
    SetControlText(2402, table ? u"0" : u"1");
    Layout();
  }
  void Load() {
    m_loading = true;
    Select(Control(2201), m_logic.iconScaleEntry);
    Select(Control(2202), m_logic.labelSizeEntry);
    Select(Control(2203), m_logic.widthEntry);
    Select(Control(2204), m_logic.lineTransparency);
    Select(Control(2205), m_logic.fillTransparency);
    if (m_label) m_label->SetColor(m_logic.labelColor);
    if (m_line) m_line->SetColor(m_logic.lineColor);
    if (m_fill) m_fill->SetColor(m_logic.fillColor);
    SetControlText(2101, m_logic.name);
    SetControlText(2102, m_logic.itemName);
    SetControlText(2103, m_logic.itemValue);
    SetControlText(2104, m_logic.freeText);
    SetControlText(2105, m_logic.html);
    if (auto* list = dynamic_cast<wxListBox*>(Control(2501))) {
      list->Clear();
      for (const auto& [name, value] : m_logic.rows) list->Append(KwToWx(name + u" : " + value));
    }
    ShowInfoPanel();
    UpdateIconPreview();
    UpdateLabelPreview();
    m_loading = false;
  }
  void Store() {
    m_logic.iconScaleEntry = Selection(Control(2201), 1);
    m_logic.labelSizeEntry = Selection(Control(2202), 1);
    m_logic.widthEntry = Selection(Control(2203), 2);
    m_logic.lineTransparency = Selection(Control(2204), 0);
    m_logic.fillTransparency = Selection(Control(2205), 0);
    if (m_label) m_logic.labelColor = m_label->GetColor();
    if (m_line) m_logic.lineColor = m_line->GetColor();
    if (m_fill) m_logic.fillColor = m_fill->GetColor();
    m_logic.name = ControlText(2101);
    m_logic.itemName = ControlText(2102);
    m_logic.itemValue = ControlText(2103);
    m_logic.freeText = ControlText(2104);
    m_logic.html = ControlText(2105);
  }
  CTRShapeMenuDlg& m_logic;
  std::shared_ptr<CTRShapeMenuDlg> m_shared;
  std::shared_ptr<bool> m_alive;
  KwColorButtonWnd* m_label = nullptr;
  KwColorButtonWnd* m_line = nullptr;
  KwColorButtonWnd* m_fill = nullptr;
  KwImageStaticWnd* m_picture = nullptr;
  KwStaticTextWnd* m_preview = nullptr;
  PackedDib m_iconDib;
  bool m_loading = false;
  bool m_detached = false;
};

// The tool's port onto the modeless window, which may go at any time (deferred deletion).
class MenuPort : public TRShapeMenuWindow {
 public:
  explicit MenuPort(std::shared_ptr<CTRShapeMenuDlg> dialog)
      : m_dialog(dialog), m_alive(std::make_shared<bool>(false)),
        m_window(new MenuWnd(nullptr, *dialog, dialog, m_alive)) {
    m_window->Show(true);
  }
  ~MenuPort() override { Destroy(); }
  bool Exists() override { return *m_alive && !m_window->IsBeingDeleted(); }
  void Show(bool show) override {
    if (Exists()) m_window->Show(show);
  }
  void Reload() override {
    if (Exists()) m_window->Reload();
  }
  void Destroy() override {
    if (Exists()) m_window->Destroy();
  }
  CTRShapeMenuDlg& Dialog() override { return *m_dialog; }
  wxDialog* Window() const { return m_window; }

 private:
  std::shared_ptr<CTRShapeMenuDlg> m_dialog;
  std::shared_ptr<bool> m_alive;
  MenuWnd* m_window;
};

}  // namespace

wxDialog* CreateTRShapeMenuDialog(CTRShapeMenuDlg& logic, wxWindow* parent) { return new MenuWnd(parent, logic); }

wxDialog* CreateCircleMethodDialog(CircleMethodChoice& choice, bool withMethod, wxWindow* parent) {
  return new CircleMethodWnd(parent, choice, withMethod);
}

void TRShapeWindowsStartup() {
  KwDialogTables& tables = KwDialogTables::Get();
  tables.Register(2014, PaletteTable);
  tables.Register(2023, MeasureTable);
  tables.Register(2098, MenuTable);
  tables.Register(2020, [] { return CircleMethodTable(CircleMethodChoice{}, true); });
  tables.Register(2099, [] { return CircleMethodTable(CircleMethodChoice{}, false); });
  TRShapeToolHooks& hooks = GetTRShapeToolHooks();
  hooks.makePalette = [](VltTrackTRShape&) -> std::unique_ptr<TRShapePaletteWindow> {
    return std::make_unique<PalettePort>();
  };
  hooks.makeMeasureWindow = []() -> std::unique_ptr<TRShapeMeasureWindow> { return std::make_unique<MeasurePort>(); };
  hooks.makeMenuWindow = [](std::shared_ptr<CTRShapeMenuDlg> dialog) -> std::unique_ptr<TRShapeMenuWindow> {
    return std::make_unique<MenuPort>(std::move(dialog));
  };
  hooks.runMenuDialog = [](CTRShapeMenuDlg& logic) {
    auto* dialog = new MenuWnd(TopWindow(), logic);
    const bool ok = dialog->RunModal() == IDOK;
    dialog->Destroy();
    return ok;
  };
  hooks.updateShapeItem = [](TRShape*) {
    if (CTrHoundDoc* doc = GetActiveDoc())
      if (CTrHoundDocFrame* frame = doc->GetFrame()) frame->RebuildLayerTree();
  };
  auto circleDialog = [](bool withMethod) {
    return [withMethod](CircleMethodChoice& choice) {
      auto* dialog = new CircleMethodWnd(TopWindow(), choice, withMethod);
      const bool ok = dialog->RunModal() == IDOK;
      dialog->Destroy();
      return ok;
    };
  };
  hooks.runCircleMethodDialog = circleDialog(true);
  hooks.runRadiusDialog = circleDialog(false);
}
