#include "ui/controls/wx/KwEditControlsWnd.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/base/wx/KwWxText.h"

namespace {

class FileDrop : public wxFileDropTarget {
 public:
  explicit FileDrop(KwEditFieldWnd* owner) : m_owner(owner) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    std::vector<KwString> paths;
    for (const wxString& f : files) paths.push_back(KwFromWx(f));
    m_owner->DropFiles(paths);
    return !paths.empty();
  }

 private:
  KwEditFieldWnd* m_owner;
};

// The calculator's keys, row by row, with what they press.
struct CalcKey {
  const char16_t* text;
  char16_t key;
};
constexpr CalcKey kKeys[5][4] = {
    {{u"7", u'7'}, {u"8", u'8'}, {u"9", u'9'}, {u"÷", u'/'}},
    {{u"4", u'4'}, {u"5", u'5'}, {u"6", u'6'}, {u"×", u'*'}},
    {{u"1", u'1'}, {u"2", u'2'}, {u"3", u'3'}, {u"−", u'-'}},
    {{u"0", u'0'}, {u".", u'.'}, {u"±", u'N'}, {u"+", u'+'}},
    {{u"C", u'C'}, {u"←", u'\b'}, {u"=", u'='}, {u"OK", 0}},
};

class CalculatorPopup : public wxPopupTransientWindow {
 public:
  CalculatorPopup(KwEditFieldWnd* owner, wxPopupTransientWindow*& slot)
      : wxPopupTransientWindow(owner, wxBORDER_SIMPLE), m_owner(owner), m_slot(slot), m_calc(owner->Text()) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_display = new wxStaticText(this, wxID_ANY, KwToWx(m_calc.Display()), wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_RIGHT | wxST_NO_AUTORESIZE | wxBORDER_SUNKEN);
    top->Add(m_display, 0, wxEXPAND | wxALL, 3);
    auto* grid = new wxGridSizer(4, 2, 2);
    for (const auto& row : kKeys)
      for (const CalcKey& k : row) {
        auto* b = new wxButton(this, wxID_ANY, KwToWx(k.text), wxDefaultPosition, FromDIP(wxSize(36, 28)));
        const char16_t key = k.key;
        b->Bind(wxEVT_BUTTON, [this, key](wxCommandEvent&) { Press(key); });
        grid->Add(b, 0, wxEXPAND);
      }
    top->Add(grid, 1, wxEXPAND | wxALL, 3);
    SetSizerAndFit(top);
  }
  ~CalculatorPopup() override {
    if (m_slot == this) m_slot = nullptr;
  }

 protected:
  void OnDismiss() override {
    if (m_slot == this) m_slot = nullptr;
    CallAfter([this] { Destroy(); });
  }

 private:
  void Press(char16_t key) {
    if (key == 0) {
      // OK: the result goes into the field when it is a number.
      if (!m_calc.Error()) {
        m_owner->SetText(m_calc.Display());
        m_owner->SetModified(true);
        m_owner->AfterUpdate();
      }
      Dismiss();
      OnDismiss();
      return;
    }
    m_calc.Press(key);
    m_display->SetLabel(KwToWx(m_calc.Display()));
  }

  KwEditFieldWnd* m_owner;
  wxPopupTransientWindow*& m_slot;
  KwCalculator m_calc;
  wxStaticText* m_display;
};

}  // namespace

KwEditFieldWnd::KwEditFieldWnd(wxWindow* parent, wxWindowID id, Kind kind, const wxString& text)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              kind == kFile ? "KwBrowseFileEdit" : kind == kFolder ? "KwBrowseDirEdit" : "KwCalcEdit"),
      m_kind(kind) {
  m_field = new wxTextCtrl(this, id, text);
  m_button = new wxButton(this, wxID_ANY, kind == kCalculator ? wxString(KwToWx(u"▼")) : wxString("..."),
                          wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(m_field, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(m_button, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 2);
  SetSizerAndFit(row);
  m_field->SetDropTarget(new FileDrop(this));
  m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
  if (kind == kCalculator)
    if (GtkWidget* entry = static_cast<GtkWidget*>(m_field->GetHandle()); entry && GTK_IS_ENTRY(entry))
      gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_NUMBER);
}

void KwEditFieldWnd::Browse() {
  switch (m_kind) {
    case kFile: m_file.OnBrowse(*this); break;
    case kFolder: m_dir.OnBrowse(*this); break;
    case kCalculator: OpenCalculator(); break;
  }
}

void KwEditFieldWnd::OpenCalculator() {
  if (m_calculator) return;
  m_calculator = new CalculatorPopup(this, m_calculator);
  m_calculator->Position(ClientToScreen(wxPoint(0, GetClientSize().y)), wxSize(0, 0));
  m_calculator->Popup(m_field);
}

void KwEditFieldWnd::SetLabel(const wxString& text) { SetText(KwFromWx(text)); }
wxString KwEditFieldWnd::GetLabel() const { return m_field->GetValue(); }

KwString KwEditFieldWnd::Text() const { return KwFromWx(m_field->GetValue()); }
void KwEditFieldWnd::SetText(const KwString& text) {
  m_field->SetValue(KwToWx(m_kind == kCalculator ? m_calc.TextToSet(text) : text));
}
bool KwEditFieldWnd::Modified() const { return m_field->IsModified(); }
void KwEditFieldWnd::SetModified(bool modified) {
  if (modified)
    m_field->MarkDirty();
  else
    m_field->DiscardEdits();
}
void KwEditFieldWnd::AfterUpdate() {
  // SetValue already sent the field's text event; the owner hears of the change through it.
}
void* KwEditFieldWnd::DialogParent() const { return wxGetTopLevelParent(const_cast<KwEditFieldWnd*>(this)); }
