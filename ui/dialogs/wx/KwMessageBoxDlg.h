#pragma once
// The message box with an optional count-down (ui/dialogs/KwTimedMessageBox.h) on wx: the
// icon of the MB_ flags, the text, and the set's buttons with the default one focused. While it
// counts, the default button's caption shows the seconds left; at zero the dialog ends with the
// default button's id plus the time-out bit. Escape and the close box answer Cancel when the set
// has it (IDNO for Yes/No, else the only button).
//
// How later code uses it:
//   int32_t answer = KwShowTimedMessageBox(u"保存しますか？", u"", MB_YESNO | MB_ICONQUESTION, 10);
#include <wx/dialog.h>
#include <wx/timer.h>

#include <map>

#include "ui/dialogs/KwTimedMessageBox.h"

class wxButton;

class KwMessageBoxDlg : public wxDialog {
 public:
  KwMessageBoxDlg(wxWindow* parent, const KwString& text, const KwString& caption, uint32_t type, int seconds,
                  KwTimedMessageBox::Clock clock = &std::chrono::steady_clock::now);
  // Runs modally; answers the button's id (with the time-out bit after a time-out).
  int32_t Run();
  // Updates the captions and ends the dialog when the time is out (the timer calls it).
  void Tick();
  const KwTimedMessageBox& Box() const { return m_box; }
  wxButton* Button(int32_t id) const;
  // The id the dialog ended with (0 while it runs).
  int32_t Result() const { return m_result; }

 private:
  void Finish(int32_t id);
  int32_t EscapeAnswer() const;

  KwTimedMessageBox m_box;
  std::map<int32_t, wxButton*> m_buttons;
  wxTimer m_timer;
  int32_t m_result = 0;
};

// Shows a timed box over the program's top window (caption empty: the program's name).
int32_t KwShowTimedMessageBox(const KwString& text, const KwString& caption, uint32_t type, int seconds);
