#pragma once
// The static replacements on wx, painted through the Cairo bridge by their logic classes
// (ui/controls/KwStaticControls.h): a text with its own font and colour, and a picture of an
// image list, a DIB or an icon. Dialogs get them through KwDialogBase::SubclassStaticText and
// SubclassImageStatic, which take the place, id and font of a table control.
#include <wx/window.h>

#include "ui/base/wx/KwCairoBridge.h"
#include "ui/controls/KwStaticControls.h"

class KwStaticTextWnd : public wxWindow {
 public:
  KwStaticTextWnd(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);
  KwStaticText& Ctrl() { return m_ctrl; }
  // The window's font becomes the control's (its colour kept).
  bool SetFont(const wxFont& font) override;
  void SetLabel(const wxString& label) override;
  wxString GetLabel() const override;
  wxSize DoGetBestClientSize() const override;

 private:
  KwStaticText m_ctrl;
  KwPaintBridge m_bridge;
};

class KwImageStaticWnd : public wxWindow {
 public:
  KwImageStaticWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
  KwImageStatic& Ctrl() { return m_ctrl; }
  // Shows a change of the control's picture.
  void Changed() { Refresh(false); }

 private:
  KwImageStatic m_ctrl;
  KwPaintBridge m_bridge;
};

// A link: its text in the link colour (the hover colour under the pointer), a hand cursor, and a
// click that opens its address or tells the parent (WM_COMMAND with its id, posted).
class KwURLLinkButtonWnd : public wxWindow {
 public:
  KwURLLinkButtonWnd(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);
  KwURLLinkButton& Ctrl() { return m_ctrl; }
  // Resizes the window to its text, 3 pixels more on every side.
  void SizeToContent();
  wxSize DoGetBestClientSize() const override;

 private:
  KwURLLinkButton m_ctrl;
  bool m_hover = false;
};
