#pragma once
// A top-level window showing one web page or local HTML file in the embedded browser
// (WebKitGTK through wxWebView). It takes its title from the page, remembers its place and
// size (ui/controls/HtmlViewPlacement.h), opens a find bar on Ctrl+F, and brings the main
// window to the front when it closes. ".hta" files are shown as inert pages with scripts off:
// they are never run as applications. The window deletes itself when closed.
//
//   if (HtmlViewFrame* frame = ShowHtmlViewFrame(path, nullptr, nullptr)) frame->Show();
#include <wx/frame.h>

#include "platform/KwString.h"

class wxWebView;
class wxWebViewEvent;
class wxTextCtrl;
class wxPanel;

class HtmlViewFrame;
// Turns scripts off in the browser behind a wxWebView (the WebKitGTK calls are looked up in the
// loaded browser library); false when they are not there, and the caller then shows nothing
// rather than run the page.
bool KwWebViewDisableScripts(wxWebView* view);
// Creates the window at its remembered (or default) place, loads the address and waits until
// the page is complete, at most about ten seconds while windows are repainted; returns it
// hidden. Null when the window or its browser could not be made.
HtmlViewFrame* ShowHtmlViewFrame(const KwString& address, const char16_t* title, wxWindow* parent);

class HtmlViewFrame : public wxFrame {
 public:
  HtmlViewFrame(const KwString& address, const wxString& title, wxWindow* parent, const wxRect& rect);

  bool IsComplete() const { return m_complete; }
  bool IsBrowserOk() const { return m_browser != nullptr; }
  const KwString& Address() const { return m_address; }
  virtual void SetDocumentTitle(const wxString& title) { SetTitle(title); }
  // The find bar: shown by Ctrl+F; Return finds the next match, Escape hides it.
  void ShowFindBar();
  bool IsFindBarShown() const;
  wxWebView* Browser() const { return m_browser; }

  bool Destroy() override;

 private:
  friend HtmlViewFrame* ShowHtmlViewFrame(const KwString&, const char16_t*, wxWindow*);
  void SavePlacementOnce();
  void Find(bool backwards);

  KwString m_address;
  bool m_complete = false;
  bool m_saved = false;
  wxWebView* m_browser = nullptr;
  wxPanel* m_findBar = nullptr;
  wxTextCtrl* m_findText = nullptr;
};

