#pragma once
// The edit replacements on wx (logic in ui/controls/KwEditControls.h): a text field with a
// button beside it, in one window that carries the field's id, so the field's text changes
// reach the dialog as EN_CHANGE of that id. The field takes files dropped on it.
//  - File: the button opens the file dialog (KwBrowseFileEdit);
//  - Folder: the button opens the folder chooser (KwBrowseDirEdit);
//  - Calculator: the button drops down the program's calculator (KwCalculator) whose "="
//    result goes into the field; integer-only fields cut set texts at the dot. The field asks
//    the input method for numbers.
#include <wx/panel.h>
#include <wx/popupwin.h>

#include <memory>

#include "ui/controls/KwEditControls.h"

class wxTextCtrl;
class wxButton;
class wxStaticText;

class KwEditFieldWnd : public wxPanel, public KwEditSite {
 public:
  enum Kind { kFile, kFolder, kCalculator };
  KwEditFieldWnd(wxWindow* parent, wxWindowID id, Kind kind, const wxString& text);

  Kind GetKind() const { return m_kind; }
  KwBrowseFileEdit& FileEdit() { return m_file; }
  KwBrowseDirEdit& DirEdit() { return m_dir; }
  KwCalcEdit& CalcEdit() { return m_calc; }
  wxTextCtrl* Field() const { return m_field; }
  wxButton* BrowseButton() const { return m_button; }
  // The button's action (the dialog, the chooser, or the calculator popup).
  void Browse();
  // Files dropped on the field.
  void DropFiles(const std::vector<KwString>& paths) { KwEditDropFiles(*this, paths); }
  // The calculator popup while it is open.
  wxPopupTransientWindow* Calculator() const { return m_calculator; }
  // Sets the text as the program sets it (integer-only calculator fields cut it at the dot).
  void SetLabel(const wxString& text) override;
  wxString GetLabel() const override;

  // KwEditSite
  KwString Text() const override;
  void SetText(const KwString& text) override;
  bool Modified() const override;
  void SetModified(bool modified) override;
  void AfterUpdate() override;
  void* DialogParent() const override;

 private:
  void OpenCalculator();

  Kind m_kind;
  KwBrowseFileEdit m_file;
  KwBrowseDirEdit m_dir;
  KwCalcEdit m_calc;
  wxTextCtrl* m_field = nullptr;
  wxButton* m_button = nullptr;
  wxPopupTransientWindow* m_calculator = nullptr;
};
