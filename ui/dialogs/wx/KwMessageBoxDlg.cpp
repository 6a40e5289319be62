#include "ui/dialogs/wx/KwMessageBoxDlg.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "ui/base/wx/KwWxText.h"

namespace {

wxArtID IconOf(uint32_t icon) {
  switch (icon) {
    case MB_ICONERROR: return wxART_ERROR;
    case MB_ICONQUESTION: return wxART_QUESTION;
    case MB_ICONWARNING: return wxART_WARNING;
    case MB_ICONINFORMATION: return wxART_INFORMATION;
    default: return wxArtID();
  }
}

// Button ids 1 to 11 would collide with nothing in wx but its OK and Cancel; keep them apart.
int WxIdOf(int32_t id) { return wxID_HIGHEST + 100 + id; }

}  // namespace

KwMessageBoxDlg::KwMessageBoxDlg(wxWindow* parent, const KwString& text, const KwString& caption, uint32_t type,
                                 int seconds, KwTimedMessageBox::Clock clock)
    : wxDialog(parent, wxID_ANY, caption.empty() ? wxTheApp->GetAppDisplayName() : KwToWx(caption)),
      m_box(type, seconds, std::move(clock)),
      m_timer(this) {
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  if (const wxArtID art = IconOf(m_box.Icon()); !art.empty())
    body->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0, wxRIGHT, 12);
  auto* label = new wxStaticText(this, wxID_ANY, KwToWx(text));
  label->Wrap(FromDIP(480));
  body->Add(label, 1, wxALIGN_CENTER_VERTICAL);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  for (int32_t id : m_box.Buttons()) {
    auto* button = new wxButton(this, WxIdOf(id), KwToWx(m_box.Caption(id)));
    // Room for the count-down in the caption from the start, so the row does not jump.
    button->SetMinSize(button->GetSizeFromTextSize(button->GetTextExtent(KwToWx(KwMessageBoxButtonText(id) + u" = 88"))));
    button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Finish(id); });
    buttons->Add(button, 0, wxLEFT, 6);
    m_buttons[id] = button;
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(body, 1, wxEXPAND | wxALL, 14);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  if (wxButton* def = Button(m_box.DefaultButton())) {
    def->SetDefault();
    def->SetFocus();
  }
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE)
      Finish(EscapeAnswer());
    else
      e.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Finish(EscapeAnswer()); });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
  if (m_box.Counting()) m_timer.Start(200);
  CentreOnParent();
}

wxButton* KwMessageBoxDlg::Button(int32_t id) const {
  const auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

int32_t KwMessageBoxDlg::EscapeAnswer() const {
  const std::vector<int32_t>& ids = m_box.Buttons();
  if (std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end()) return IDCANCEL;
  if (ids.size() == 1) return ids.front();
  if (std::find(ids.begin(), ids.end(), IDNO) != ids.end()) return IDNO;
  return ids.back();
}

void KwMessageBoxDlg::Tick() {
  if (m_result != 0) return;
  if (m_box.TimedOut()) {
    Finish(m_box.TimeoutResult());
    return;
  }
  for (const auto& [id, button] : m_buttons) {
    const wxString caption = KwToWx(m_box.Caption(id));
    if (button->GetLabel() != caption) button->SetLabel(caption);
  }
}

void KwMessageBoxDlg::Finish(int32_t id) {
  if (m_result != 0) return;
  m_result = id;
  m_timer.Stop();
  if (IsModal())
    EndModal(wxID_OK);
  else
    Hide();
}

int32_t KwMessageBoxDlg::Run() {
  ShowModal();
  return m_result;
}

int32_t KwShowTimedMessageBox(const KwString& text, const KwString& caption, uint32_t type, int seconds) {
  KwMessageBoxDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, text, caption, type, seconds);
  return dialog.Run();
}
