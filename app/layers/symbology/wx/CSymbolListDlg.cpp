#include "app/layers/symbology/wx/CSymbolListDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>

#include "app/layers/symbology/SymbolNames.h"
#include "app/layers/symbology/wx/CColorSelDlg.h"
#include "app/layers/symbology/wx/CMakeColorCDDlg.h"
#include "app/layers/symbology/wx/CMakeSymbolCDDlg.h"
#include "app/layers/symbology/wx/CRenderPatDlg.h"
#include "app/layers/symbology/wx/SymbologyControls.h"
#include "foundation/KwProfile.h"
#include "render/engine/IconImageList.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxText.h"

namespace {

constexpr int32_t kTabId = 2901, kListId = 2501, kFactorLabel = 2751, kFactorId = 2201, kNoIconId = 2602,
                  kSelectedOnlyId = 2601;

}  // namespace

KwDialogTable SymbolListDlgTable() {
  EnsureSymbologyControls();
  return {2011,
          u"登録アイコン一覧",
          {{kTabId, KwControlKind::Custom, u"", {}, 0, 0, {220, 0}, 0, u"SysTabControl32"},
           {kListId, KwControlKind::Custom, u"", {}, 0, 1, {220, 140}, 0, u"SysListView32"},
           {kFactorLabel, KwControlKind::Static, u"拡大率", {}, 0, 2},
           {kFactorId, KwControlKind::DropList, u"", {u"0.5", u"1.0", u"1.5", u"2.0"}, 0, 2},
           {kNoIconId, KwControlKind::CheckBox, u"アイコンなし", {}, 0, 2},
           {kSelectedOnlyId, KwControlKind::CheckBox, u"選択レコード\nのみ対象", {}, 0, 2},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 3},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 3}},
          kKwResizable};
}

CSymbolListDlg::CSymbolListDlg(wxWindow* parent) : KwDialogBase(parent, SymbolListDlgTable()) {
  SetPositionMode(2, kSymbolListSection);
}

CSymbolListDlg::~CSymbolListDlg() = default;

wxListView* CSymbolListDlg::List() const { return dynamic_cast<wxListView*>(Control(kListId)); }
KwTabStrip* CSymbolListDlg::Tabs() const { return dynamic_cast<KwTabStrip*>(Control(kTabId)); }

void CSymbolListDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  EnableResize(kSymbolListSection);
  const POINT full{100, 100}, none{0, 0};
  AddLayoutItem(kTabId, 0, 3, none, full);
  AddLayoutItem(kListId, 0, 3, none, full);
  for (int32_t id : {IDOK, IDCANCEL, kSelectedOnlyId, kNoIconId, kFactorLabel, kFactorId})
    AddLayoutItem(id, 1, 0, full, none);
  m_ready = data.LoadIcons(FindStandardIconSet());
  if (!m_ready) return;  // RunModal answers 0 before showing anything
  KwSetWindowIcon(this, 128);
  if (auto* check = dynamic_cast<wxCheckBox*>(Control(kSelectedOnlyId))) {
    if (!data.showSelection) {
      check->Hide();
    } else if (data.selectedCount <= 0) {
      data.selectedOnly = 0;
      check->SetValue(false);
      check->Disable();
    } else {
      check->SetValue(data.selectedOnly != 0);
    }
  }
  if (KwTabStrip* tabs = Tabs()) tabs->InsertTab(0, u"一般");
  if (!data.caption.empty()) SetTitle(KwToWx(data.caption));
  if (wxListView* list = List()) {
    list->SetBackgroundColour(wxColour(GetRValue(data.listBackground), GetGValue(data.listBackground),
                                       GetBValue(data.listBackground)));
    // The caption of the icon under the mouse as its tip.
    list->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
      event.Skip();
      int flags = 0;
      const long item = List()->HitTest(event.GetPosition(), flags);
      const KwString tip = item >= 0 && item < static_cast<long>(m_positions.size())
                               ? data.TipText(m_positions[static_cast<size_t>(item)])
                               : KwString();
      if (KwFromWx(List()->GetToolTipText()) != tip) List()->SetToolTip(KwToWx(tip));
    });
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnDblclkList(); });
  }
  if (wxNotebook* tabs = Tabs()) {
    data.ChooseTab();
    if (static_cast<size_t>(data.tab) < tabs->GetPageCount()) tabs->SetSelection(static_cast<size_t>(data.tab));
    tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
      if (event.GetSelection() >= 0) data.tab = event.GetSelection();
      FillList();
    });
  }
  FillList();
  if (auto* factor = dynamic_cast<wxChoice*>(Control(kFactorId))) factor->SetSelection(data.factorIndex);
  if (!data.showSize) {
    if (wxWindow* w = Control(kFactorLabel)) w->Hide();
    if (wxWindow* w = Control(kFactorId)) w->Hide();
  }
  auto* noIcon = dynamic_cast<wxCheckBox*>(Control(kNoIconId));
  if (noIcon && data.showNoIcon) {
    if (data.iconId < 0) noIcon->SetValue(true);
    OnNoIconClicked();
  } else if (noIcon) {
    noIcon->Hide();
  }
  Layout();
}

void CSymbolListDlg::FillList() {
  wxListView* list = List();
  if (!list || !data.Rules()) return;
  const auto& codes = data.tabCodes[static_cast<size_t>(data.tab)];
  const std::vector<gfx::Bitmap> cells =
      MakeIconImageList(*data.Rules(), 32, 32, kIconCellFit | kIconCellSmooth, codes);
  auto images = std::make_unique<wxImageList>(32, 32, false, static_cast<int>(cells.size()));
  for (const gfx::Bitmap& cell : cells) images->Add(KwToWxBitmap(cell));
  list->DeleteAllItems();
  list->SetImageList(images.get(), wxIMAGE_LIST_NORMAL);
  m_images = std::move(images);
  m_positions = data.ListedPositions();
  const int remembered = data.InitialPosition();
  long select = 0;
  for (size_t i = 0; i < m_positions.size(); ++i) {
    list->InsertItem(static_cast<long>(i), wxEmptyString, m_positions[i]);
    if (m_positions[i] == remembered) select = static_cast<long>(i);
  }
  if (!m_positions.empty()) {
    list->Select(select);
    list->Focus(select);
    list->EnsureVisible(select);
  }
}

int CSymbolListDlg::SelectedPosition() const {
  wxListView* list = List();
  if (!list) return -1;
  const long item = list->GetFirstSelected();
  return item >= 0 && item < static_cast<long>(m_positions.size()) ? m_positions[static_cast<size_t>(item)] : -1;
}

void CSymbolListDlg::SaveData() {
  if (auto* check = dynamic_cast<wxCheckBox*>(Control(kSelectedOnlyId)); check && data.showSelection)
    data.selectedOnly = check->GetValue() ? 1 : 0;
  if (auto* check = dynamic_cast<wxCheckBox*>(Control(kNoIconId))) data.noIcon = check->GetValue() ? 1 : 0;
  if (auto* factor = dynamic_cast<wxChoice*>(Control(kFactorId)); factor && factor->GetSelection() >= 0)
    data.factorIndex = factor->GetSelection();
  data.Save(SelectedPosition());
}

void CSymbolListDlg::OnDblclkList() {
  SaveData();
  if (data.iconId >= 0) EndWith(IDOK);
}

void CSymbolListDlg::OnNoIconClicked() {
  auto* check = dynamic_cast<wxCheckBox*>(Control(kNoIconId));
  const bool on = check && check->GetValue();
  for (int32_t id : {kTabId, kListId, kFactorId})
    if (wxWindow* w = Control(id)) w->Enable(!on);
}

intptr_t CSymbolListDlg::OnWindowMessage(const KwMessage& message) {
  if (message.message == kWmCommand && message.id == kNoIconId && KwNotifyCode(message) == BN_CLICKED) {
    OnNoIconClicked();
    return 0;
  }
  if (message.message == kWmCommand && message.id == IDOK) SaveData();
  return KwDialogBase::OnWindowMessage(message);
}

int CSymbolListDlg::RunModal() {
  if (!FindStandardIconSet()) return 0;
  return KwDialogBase::RunModal();
}

void RegisterSymbologyDialogs() {
  KwDialogTables::Get().Register(1105, ColorSelDlgTable);
  KwDialogFactories::Get().Register(1105, [](wxWindow* parent) -> wxDialog* { return new CColorSelDlg(parent); });
  KwDialogTables::Get().Register(1837, MakeColorCDDlgTable);
  KwDialogFactories::Get().Register(1837, [](wxWindow* parent) -> wxDialog* { return new CMakeColorCDDlg(parent); });
  KwDialogTables::Get().Register(2068, MakeSymbolCDDlgTable);
  KwDialogFactories::Get().Register(2068, [](wxWindow* parent) -> wxDialog* {
    auto* dialog = new CMakeSymbolCDDlg(parent);
    dialog->data.rules = FindStandardIconSet();
    return dialog;
  });
  KwDialogTables::Get().Register(2002, RenderPatDlgTable);
  KwDialogFactories::Get().Register(2002, [](wxWindow* parent) -> wxDialog* {
    auto* dialog = new CRenderPatDlg(parent);
    dialog->data.rules = FindStandardIconSet();
    return dialog;
  });
  KwDialogTables::Get().Register(2011, SymbolListDlgTable);
  KwDialogFactories::Get().Register(2011, [](wxWindow* parent) -> wxDialog* {
    auto* dialog = new CSymbolListDlg(parent);
    dialog->data.listBackground = 0xFFFFFF;
    dialog->data.showSize = dialog->data.showSelection = dialog->data.showNoIcon = 1;
    return dialog;
  });
}
