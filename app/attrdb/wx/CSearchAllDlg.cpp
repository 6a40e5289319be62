#include "app/attrdb/wx/CSearchAllDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/weakref.h>

#include <chrono>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CMainFrame.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"
#include "ui/base/wx/KwWxText.h"

namespace {

constexpr int32_t kTextGroup = 2751, kResultGroup = 2752, kTextId = 2201, kSearchId = 2301, kHintId = 2302,
                  kListId = 2501, kFirstMode = 2401;
constexpr int kJumpTimer = 1, kStepTimer = 2;
constexpr const char16_t* kSection = u"SearchAllDlg";

struct HintEntry {
  int id;
  const char* label;
  const char* token;
};
// The hint menu: a label and the token it appends; id 0 is a separator.
constexpr HintEntry kHints[] = {
    {30002, "半角スペース \\s", "\\s"},
    {30003, "任意の1文字 .", "."},
    {30004, "直前文字の0回以上繰り返し *", "*"},
    {30005, "直前文字の1回以上繰り返し +", "+"},
    {0, "", ""},
    {30101, "英字 [A-Za-z]", "[A-Za-z]"},
    {30102, "数字 [0-9]", "[0-9]"},
    {30103, "英数字 [A-Za-z0-9]", "[A-Za-z0-9]"},
    {30104, "全角文字 [^\\x01-\\x7E\\xA1-\\xDF]", "[^\\x01-\\x7E\\xA1-\\xDF]"},
    {30105, "大体の日本語文字 [ぁ-ヶ]|[亜-黑]", "[ぁ-ヶ]|[亜-黑]"},
};

wxWeakRef<CSearchAllDlg>& TheWindow() {
  static wxWeakRef<CSearchAllDlg> window;
  return window;
}

}  // namespace

KwDialogTable SearchAllDlgTable() {
  const KwString strict = KwString(u"厳密一致、ただし、\r\n日本語のひらがなとカタカナを区別しない") + u"\u3000" +
                          u"1 バイト文字と、それに対応する 2 バイト文字を区別しない";
  return {1329,
          u"全ての表示対象データから検索",
          {{kTextGroup, KwControlKind::GroupBox, u"検索文字列", {}, 0, 0},
           {kTextId, KwControlKind::ComboBox, u"", {}, 0, 0, {200, 0}, kTextGroup},
           {kSearchId, KwControlKind::Button, u"検索", {}, 0, 0, {}, kTextGroup},
           {kFirstMode, KwControlKind::RadioButton, u"部分一致", {}, 0, 1, {}, kTextGroup},
           {kFirstMode + 1, KwControlKind::RadioButton, u"先頭一致", {}, 0, 1, {}, kTextGroup},
           {kFirstMode + 2, KwControlKind::RadioButton, u"厳密一致", {}, 0, 1, {}, kTextGroup},
           // One row: the radio buttons of a row form one group.
           {kFirstMode + 3, KwControlKind::RadioButton, strict, {}, 0, 1, {}, kTextGroup},
           {kHintId, KwControlKind::Button, u"正規表現による検索のヒント>>", {}, 0, 3, {}, kTextGroup},
           {kResultGroup, KwControlKind::GroupBox, u"検索結果", {}, 0, 1},
           {kListId, KwControlKind::Static, u"", {}, 0, 0, {300, 150}, kResultGroup},
           {IDCANCEL, KwControlKind::Button, u"閉じる", {}, 0, 2}},
          kKwResizable};
}

CSearchAllDlg::CSearchAllDlg(wxWindow* parent)
    : KwDialogBase(parent, SearchAllDlgTable()), m_jumpTimer(this, kJumpTimer), m_stepTimer(this, kStepTimer) {
  SetPositionMode(1, kSection);
  alwaysExpression = KwGetProfileInt(kSection, u"Reg", 0) != 0;
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    m_jumpTimer.Stop();
    JumpToSelection();
  }, kJumpTimer);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnStep(); }, kStepTimer);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    if (m_running && e.CanVeto()) {
      e.Veto();
      return;
    }
    Destroy();
  });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
      if (wxWindow* button = Control(kSearchId); button && button->IsEnabled()) OnSearchButton();
      return;
    }
    e.Skip();
  });
}

CSearchAllDlg::~CSearchAllDlg() {
  m_jumpTimer.Stop();
  m_stepTimer.Stop();
}

bool CSearchAllDlg::Destroy() {
  if (m_running) return false;
  if (wxComboBox* text = TextBox()) history.Save(KwFromWx(text->GetValue()));
  return KwDialogBase::Destroy();
}

wxListView* CSearchAllDlg::Results() const { return dynamic_cast<wxListView*>(Control(kListId)); }
wxComboBox* CSearchAllDlg::TextBox() const { return dynamic_cast<wxComboBox*>(Control(kTextId)); }

void CSearchAllDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  for (int32_t id : {kSearchId, kHintId, IDCANCEL}) SubclassButton(id, 0);
  KwSetWindowIcon(this, 128);
  if (wxWindow* frame = Control(kListId)) {
    auto* list = new wxListView(frame->GetParent(), kListId, wxDefaultPosition, wxSize(420, 200), wxLC_REPORT);
    if (ReplaceControl(kListId, list)) {
      const int width = list->GetClientSize().GetWidth() > 0 ? list->GetClientSize().GetWidth() : 420;
      list->AppendColumn("No.", wxLIST_FORMAT_LEFT, width * 8 / 100);
      list->AppendColumn(wxString::FromUTF8("検索した文字列"), wxLIST_FORMAT_LEFT, width * 50 / 100);
      list->AppendColumn(wxString::FromUTF8("レイヤー"), wxLIST_FORMAT_LEFT, width * 36 / 100);
      auto restart = [this] { m_jumpTimer.StartOnce(150); };
      list->Bind(wxEVT_LIST_ITEM_SELECTED, [this, list, restart](wxListEvent& e) {
        e.Skip();
        if (list->GetSelectedItemCount() == 1) restart();
      });
      list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [restart](wxListEvent& e) {
        e.Skip();
        restart();
      });
    }
  }
  EnableResize(kSection);
  const POINT full{100, 100}, none{0, 0}, across{100, 0};
  AddLayoutItem(kTextGroup, 0, 1, none, across);
  AddLayoutItem(kTextId, 0, 1, none, across);
  for (int32_t id : {kSearchId, kHintId, IDCANCEL}) AddLayoutItem(id, 1, 0, across, none);
  AddLayoutItem(kResultGroup, 0, 3, none, full);
  AddLayoutItem(kListId, 0, 3, none, full);
  history.Load();
  if (wxComboBox* text = TextBox()) {
    for (const KwString& e : history.entries) text->Append(KwToWx(e));
    text->SetValue(history.entries.empty() ? wxString() : KwToWx(history.entries.front()));
    text->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
      e.Skip();
      OnTextChange();
    });
    text->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
      e.Skip();
      OnTextChange();
    });
  }
  if (auto* radio = dynamic_cast<wxRadioButton*>(Control(kFirstMode + std::clamp(history.mode, 0, 3))))
    radio->SetValue(true);
  OnTextChange();
  Layout();
  Fit();
}

void CSearchAllDlg::OnTextChange() {
  wxComboBox* text = TextBox();
  const KwString value = text ? KwFromWx(text->GetValue()) : KwString();
  if (wxWindow* button = Control(kSearchId); button && !m_running) button->Enable(!value.empty());
  const bool expression = AllLayersSearch::IsExpressionText(value);
  for (int32_t i = 0; i < 4; ++i)
    if (wxWindow* radio = Control(kFirstMode + i); radio && !m_running) radio->Enable(!expression);
}

intptr_t CSearchAllDlg::OnWindowMessage(const KwMessage& message) {
  if (message.message == kWmCommand && message.id == kSearchId) {
    OnSearchButton();
    return 0;
  }
  if (message.message == kWmCommand && message.id == kHintId) {
    ShowHintMenu();
    return 0;
  }
  if (message.message == kWmCommand && message.id == IDCANCEL) {
    if (!m_running) Close();
    return 0;
  }
  return KwDialogBase::OnWindowMessage(message);
}

void CSearchAllDlg::ShowHintMenu() {
  wxMenu menu;
  for (const HintEntry& h : kHints) {
    if (h.id == 0) menu.AppendSeparator();
    else menu.Append(h.id, wxString::FromUTF8(h.label));
  }
  wxWindow* button = Control(kHintId);
  const wxPoint at = button ? button->GetPosition() + wxPoint(0, button->GetSize().GetHeight()) : wxDefaultPosition;
  const int chosen = GetPopupMenuSelectionFromUser(menu, button ? ScreenToClient(button->GetParent()->ClientToScreen(at)) : at);
  for (const HintEntry& h : kHints)
    if (h.id != 0 && h.id == chosen)
      if (wxComboBox* text = TextBox()) {
        text->SetValue(text->GetValue() + wxString::FromUTF8(h.token));
        OnTextChange();
      }
}

void CSearchAllDlg::EnableOthers(bool enable) {
  for (int32_t id : {kTextId, kHintId, kListId, IDCANCEL, kFirstMode, kFirstMode + 1, kFirstMode + 2, kFirstMode + 3})
    if (wxWindow* w = Control(id)) w->Enable(enable);
  if (wxWindow* button = Control(kSearchId)) button->Enable(true);
  if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top != this) top->Enable(enable);
}

void CSearchAllDlg::OnSearchButton() {
  if (m_running) {
    search.Stop();
    return;
  }
  wxComboBox* text = TextBox();
  const KwString value = text ? KwFromWx(text->GetValue()) : KwString();
  for (int32_t i = 0; i < 4; ++i)
    if (auto* radio = dynamic_cast<wxRadioButton*>(Control(kFirstMode + i)); radio && radio->GetValue()) history.mode = i;
  history.Save(value);
  if (text) {
    for (int i = int(text->GetCount()) - 1; i >= 0; --i)
      if (KwFromWx(text->GetString(unsigned(i))) == value) text->Delete(unsigned(i));
    text->Insert(KwToWx(value), 0);
    text->SetValue(KwToWx(value));
  }
  VltMgr* mgr = project;
  if (!mgr)
    if (CTrHoundDoc* doc = GetActiveDoc()) mgr = doc->GetMgr();
  if (wxListView* list = Results()) list->DeleteAllItems();
  m_shownHits = 0;
  if (!mgr || value.empty()) return;
  search.Begin(*mgr, value, history.mode, alwaysExpression);
  m_running = true;
  SetControlText(kSearchId, u"検索中止");
  EnableOthers(false);
  SetCursor(wxCursor(wxCURSOR_WAIT));
  if (wxWindow* button = Control(kSearchId)) button->SetCursor(wxCursor(wxCURSOR_ARROWWAIT));
  m_stepTimer.StartOnce(1);
}

void CSearchAllDlg::OnStep() {
  if (!m_running) return;
  // Steps of 32 values each, for a few milliseconds before the loop gets its turn: a click on
  // the stop button lands between two steps and the next one ends the search.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
  bool more = false;
  do {
    more = search.Step(AllLayersSearch::kValuesPerStep);
  } while (more && std::chrono::steady_clock::now() < until);
  AppendNewHits();
  // Started again only now, so that the loop finds nothing due at once and takes its turn.
  if (more) m_stepTimer.StartOnce(1);
  else FinishSearch();
}

void CSearchAllDlg::AppendNewHits() {
  wxListView* list = Results();
  if (!list) return;
  for (; m_shownHits < search.hits.size(); ++m_shownHits) {
    const SearchAllHit& hit = search.hits[m_shownHits];
    const long row = list->InsertItem(long(m_shownHits), KwToWx(KwFormat(u"%2d", int(m_shownHits + 1))));
    list->SetItem(row, 1, KwToWx(hit.value));
    list->SetItem(row, 2, KwToWx(hit.layerName));
  }
}

void CSearchAllDlg::FinishSearch() {
  m_stepTimer.Stop();
  m_running = false;
  EnableOthers(true);
  SetControlText(kSearchId, u"検索");
  SetCursor(wxNullCursor);
  if (wxWindow* button = Control(kSearchId)) button->SetCursor(wxNullCursor);
  OnTextChange();
  if (wxListView* list = Results(); list && list->GetSelectedItemCount() == 1) m_jumpTimer.StartOnce(150);
}

void CSearchAllDlg::JumpToSelection() {
  wxListView* list = Results();
  VltMgr* mgr = project;
  if (!mgr)
    if (CTrHoundDoc* doc = GetActiveDoc()) mgr = doc->GetMgr();
  if (!list || !mgr) return;
  _FRECT rect;
  bool first = true;
  VltLayer* current = mgr->GetCurrentLayer();
  for (long row = list->GetFirstSelected(); row >= 0; row = list->GetNextSelected(row)) {
    if (row >= long(search.hits.size())) continue;
    const _ITEMID& item = search.hits[size_t(row)].item;
    if (VltLayer* layer = mgr->GetLayerById(uint32_t(item.LayerId)))
      SearchAllExtendByItemIn(*layer, current, item.Kind, item.ItemId, rect, first);
  }
  CTrHoundView* view = GetActiveMapView();
  if (first || !view) return;
  const _FPOINT centre = rect.GetCenter();
  view->MoveTo(centre, false);
  double scale = 0;
  if (view->GetScale(scale) && scale > 40000) {
    view->SetScale(SearchAllJumpScale(scale), false, 1);
    view->MoveTo(centre, false);
  }
  view->Redraw(17);
}

CSearchAllDlg* ShowSearchAllDlg() {
  wxWeakRef<CSearchAllDlg>& window = TheWindow();
  if (window && !window->IsBeingDeleted()) {
    if (window->IsShown()) return window.get();
    window->Destroy();
  }
  auto* made = new CSearchAllDlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  made->Show();
  window = made;
  return made;
}

void RegisterSearchAllDialog() {
  KwDialogTables::Get().Register(1329, SearchAllDlgTable);
  KwDialogFactories::Get().Register(1329, [](wxWindow* parent) { return new CSearchAllDlg(parent); });
}
