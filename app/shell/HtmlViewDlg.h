#pragma once
// A small modeless, resizable dialog that shows an HTML text (a layer's description) in the
// embedded browser. The text is handed over as it is (UTF-8), with scripts and every load from
// outside the text switched off: a description comes with the data, from anyone. Each call
// opens a new dialog; it deletes itself when closed and reopens where the last one was left.
//
//   ShowHtmlView(description);
#include "platform/KwString.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class wxWebView;

class CHtmlViewDlg : public KwDialogBase {
 public:
  CHtmlViewDlg();
  // 1 when shown; 0 without a browser or for an empty text.
  int LoadHtml(const KwString& html);
  wxWebView* Browser() const { return m_browser; }

 private:
  wxWebView* m_browser = nullptr;
  bool m_loaded = false;
};

// Creates, fills and shows a dialog; null when it could not be made.
CHtmlViewDlg* ShowHtmlView(const KwString& html);
