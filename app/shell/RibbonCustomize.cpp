#include "app/shell/RibbonCustomize.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/shell/CMainFrame.h"
#include "resources/ribbon/TrhCommands.h"
#include "ui/base/wx/KwWxText.h"

namespace {

wxString Wx(const char16_t* text) { return KwToWx(KwString(text)); }

wxString CommandLabel(uint32_t id) {
  const TrhCommandRow* row = TrhFindCommand(id);
  return row ? wxString::FromUTF8(row->label) : wxString::Format("%u", id);
}

// The command ids of one category, in the ribbon's order.
std::vector<uint32_t> CategoryCommands(wxRibbonPage* page) {
  std::vector<uint32_t> ids;
  if (!page) return ids;
  for (wxWindow* panel : page->GetChildren())
    for (wxWindow* child : panel->GetChildren())
      if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child))
        for (size_t i = 0; i < bar->GetButtonCount(); ++i) ids.push_back(static_cast<uint32_t>(bar->GetItemId(bar->GetItem(i))));
  return ids;
}

void AddOnce(std::vector<uint32_t>& ids, uint32_t id) {
  if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void FillCommandList(wxListBox* list, const std::vector<uint32_t>& ids) {
  list->Clear();
  for (uint32_t id : ids) list->Append(CommandLabel(id));
}

// The command a list row of `ids` names, or 0.
uint32_t IdAt(const std::vector<uint32_t>& ids, int row) {
  return row >= 0 && static_cast<size_t>(row) < ids.size() ? ids[static_cast<size_t>(row)] : 0;
}

}  // namespace

std::vector<uint32_t> CollectRibbonCommands(CMainFrame& frame) {
  std::vector<uint32_t> ids;
  if (wxRibbonBar* ribbon = frame.Ribbon())
    for (size_t p = 0; p < ribbon->GetPageCount(); ++p)
      for (uint32_t id : CategoryCommands(ribbon->GetPage(static_cast<int>(p)))) AddOnce(ids, id);
  for (uint32_t id : frame.QuickAccessCommands()) AddOnce(ids, id);
  return ids;
}

// ---- quick-access page

VltRibbonCustomizeQATPage::VltRibbonCustomizeQATPage(wxWindow* parent, CMainFrame& frame, std::vector<uint32_t> allCommands)
    : wxPanel(parent), m_frame(frame), m_all(std::move(allCommands)), m_chosenIds(frame.QuickAccessCommands()) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, Wx(u"コマンドの選択(&C):")), 0, wxBOTTOM, 4);
  m_group = new wxChoice(this, wxID_ANY);
  m_group->Append(Wx(kAllCommandsGroup));
  m_group->SetSelection(0);
  left->Add(m_group, 0, wxEXPAND | wxBOTTOM, 4);
  m_commands = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(220, 280));
  FillCommandList(m_commands, m_all);
  left->Add(m_commands, 1, wxEXPAND);
  top->Add(left, 1, wxEXPAND | wxALL, 8);

  auto* middle = new wxBoxSizer(wxVERTICAL);
  auto* add = new wxButton(this, wxID_ANY, Wx(u"追加(&A) >>"));
  auto* remove = new wxButton(this, wxID_ANY, Wx(u"<< 削除(&R)"));
  middle->AddStretchSpacer();
  middle->Add(add, 0, wxEXPAND | wxBOTTOM, 4);
  middle->Add(remove, 0, wxEXPAND);
  middle->AddStretchSpacer();
  top->Add(middle, 0, wxEXPAND | wxTOP | wxBOTTOM, 8);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(this, wxID_ANY, Wx(u"クイック アクセス ツール バー")), 0, wxBOTTOM, 4);
  m_chosen = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(220, 280));
  right->Add(m_chosen, 1, wxEXPAND);
  auto* order = new wxBoxSizer(wxHORIZONTAL);
  auto* up = new wxButton(this, wxID_UP, Wx(u"上へ(&U)"));
  auto* down = new wxButton(this, wxID_DOWN, Wx(u"下へ(&D)"));
  order->Add(up, 0, wxRIGHT, 4);
  order->Add(down, 0);
  right->Add(order, 0, wxTOP, 4);
  top->Add(right, 1, wxEXPAND | wxALL, 8);
  SetSizer(top);
  FillChosen();

  add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); });
  m_commands->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { AddSelected(); });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); });
  up->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(-1); });
  down->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(1); });
}

void VltRibbonCustomizeQATPage::FillChosen() { FillCommandList(m_chosen, m_chosenIds); }

void VltRibbonCustomizeQATPage::AddSelected() {
  const uint32_t id = IdAt(m_all, m_commands->GetSelection());
  if (id == 0 || std::find(m_chosenIds.begin(), m_chosenIds.end(), id) != m_chosenIds.end()) return;
  m_chosenIds.push_back(id);
  FillChosen();
  m_chosen->SetSelection(static_cast<int>(m_chosenIds.size()) - 1);
}

void VltRibbonCustomizeQATPage::RemoveSelected() {
  const int row = m_chosen->GetSelection();
  if (row < 0 || static_cast<size_t>(row) >= m_chosenIds.size()) return;
  m_chosenIds.erase(m_chosenIds.begin() + row);
  FillChosen();
  if (!m_chosenIds.empty()) m_chosen->SetSelection(std::min(row, static_cast<int>(m_chosenIds.size()) - 1));
}

void VltRibbonCustomizeQATPage::MoveSelected(int by) {
  const int row = m_chosen->GetSelection();
  const int to = row + by;
  if (row < 0 || to < 0 || static_cast<size_t>(to) >= m_chosenIds.size()) return;
  std::swap(m_chosenIds[static_cast<size_t>(row)], m_chosenIds[static_cast<size_t>(to)]);
  FillChosen();
  m_chosen->SetSelection(to);
}

void VltRibbonCustomizeQATPage::Apply() {
  if (m_chosenIds != m_frame.QuickAccessCommands()) m_frame.SetQuickAccessCommands(m_chosenIds);
}

// ---- ribbon page

VltRibbonCustomizeRibbonPage::VltRibbonCustomizeRibbonPage(wxWindow* parent, CMainFrame& frame,
                                                           std::vector<uint32_t> allCommands)
    : wxPanel(parent), m_frame(frame), m_all(std::move(allCommands)) {
  wxRibbonBar* ribbon = frame.Ribbon();
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, Wx(u"コマンドの選択(&C):")), 0, wxBOTTOM, 4);
  m_group = new wxChoice(this, wxID_ANY);
  m_group->Append(Wx(kAllCommandsGroup));
  // Then a separator and every ordinary category, so that a category's commands can be listed.
  m_group->Append(Wx(kGroupSeparator));
  for (size_t p = 0; ribbon && p < ribbon->GetPageCount(); ++p) {
    wxRibbonPage* page = ribbon->GetPage(static_cast<int>(p));
    m_group->Append(page->GetLabel(), reinterpret_cast<void*>(p + 1));
  }
  m_group->SetSelection(0);
  left->Add(m_group, 0, wxEXPAND | wxBOTTOM, 4);
  m_commands = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(220, 280));
  left->Add(m_commands, 1, wxEXPAND);
  top->Add(left, 1, wxEXPAND | wxALL, 8);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(this, wxID_ANY, Wx(u"リボンのタブ(&T):")), 0, wxBOTTOM, 4);
  m_categories = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(220, 280));
  for (size_t p = 0; ribbon && p < ribbon->GetPageCount(); ++p) {
    m_categories->Append(ribbon->GetPage(static_cast<int>(p))->GetLabel());
    m_categories->Check(static_cast<unsigned>(p), ribbon->IsPageShown(p));
  }
  right->Add(m_categories, 1, wxEXPAND);
  top->Add(right, 1, wxEXPAND | wxALL, 8);
  SetSizer(top);

  m_group->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnGroupChosen(); });
  // One category always stays: a ribbon without any could not be given back from here.
  m_categories->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
    const unsigned item = static_cast<unsigned>(event.GetInt());
    bool any = false;
    for (unsigned i = 0; i < m_categories->GetCount(); ++i) any = any || m_categories->IsChecked(i);
    if (!any) m_categories->Check(item, true);
  });
  OnGroupChosen();
}

void VltRibbonCustomizeRibbonPage::OnGroupChosen() {
  const int choice = m_group->GetSelection();
  if (choice <= 0) {
    FillCommandList(m_commands, m_all);
    return;
  }
  const size_t data = reinterpret_cast<size_t>(m_group->GetClientData(static_cast<unsigned>(choice)));
  wxRibbonBar* ribbon = m_frame.Ribbon();
  if (data == 0 || !ribbon) {
    m_commands->Clear();
    return;
  }
  std::vector<uint32_t> ids;
  for (uint32_t id : CategoryCommands(ribbon->GetPage(static_cast<int>(data - 1)))) AddOnce(ids, id);
  FillCommandList(m_commands, ids);
}

void VltRibbonCustomizeRibbonPage::Apply() {
  wxRibbonBar* ribbon = m_frame.Ribbon();
  if (!ribbon) return;
  bool changed = false;
  for (unsigned i = 0; i < m_categories->GetCount() && i < ribbon->GetPageCount(); ++i) {
    const bool want = m_categories->IsChecked(i);
    if (want == ribbon->IsPageShown(i)) continue;
    m_frame.ShowRibbonCategory(static_cast<int>(i), want ? 1 : 0);
    changed = true;
  }
  if (changed) m_frame.SaveHiddenCategories();
}

// ---- the sheet

VltRibbonCustomizeSheet::VltRibbonCustomizeSheet(CMainFrame& frame, int startPage)
    : KwPropertySheetBase(kRibbonSheetCaption, &frame, startPage == 0 ? 0 : 1, false, true) {
  const std::vector<uint32_t> all = CollectRibbonCommands(frame);
  m_qat = new VltRibbonCustomizeQATPage(GetBookCtrl(), frame, all);
  AddPage(m_qat, u"クイック アクセス ツール バー");
  m_ribbonPage = new VltRibbonCustomizeRibbonPage(GetBookCtrl(), frame, all);
  AddPage(m_ribbonPage, u"リボンのユーザー設定");
  Finish();
  SubclassButton(1, 3003);
  SubclassButton(2, 3004);
  SubclassButton(57670, 3005);
  // The sheet has no help of its own.
  if (wxWindow* help = FindWindow(wxID_HELP)) help->Hide();
  SetIcons(frame.GetIcons());
  Layout();
}

void VltRibbonCustomizeSheet::ApplyChanges() {
  m_qat->Apply();
  m_ribbonPage->Apply();
}

VltRibbonCustomizeSheet* CreateRibbonCustomizeSheet(CMainFrame* frame, int startPage) {
  if (!frame || !frame->Ribbon()) return nullptr;
  return new VltRibbonCustomizeSheet(*frame, startPage);
}

void OpenRibbonCustomizeSheet(CMainFrame* frame, int startPage) {
  VltRibbonCustomizeSheet* sheet = CreateRibbonCustomizeSheet(frame, startPage);
  if (!sheet) return;
  if (sheet->ShowModal() == wxID_OK) sheet->ApplyChanges();
  sheet->Destroy();
}
