#include "app/shell/HtmlViewDlg.h"

#include <wx/webview.h>

#include "ui/base/KwControlTable.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/HtmlViewFrame.h"

namespace {

KwDialogTable HtmlViewTable() { return KwDialogTable{2031, u"HtmlView", {}, kKwResizable}; }

// Put before the text, it lands in the page's head: nothing is fetched from anywhere, only
// pictures written into the text itself and its own styles show.
constexpr const char* kNoRemoteLoads =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
    "style-src 'unsafe-inline'\">";

}  // namespace

CHtmlViewDlg::CHtmlViewDlg() : KwDialogBase(nullptr, HtmlViewTable()) {
  SetPositionMode(1, u"HtmlViewDlg");
  SetClientSize(ConvertDialogToPixels(wxSize(146, 172)));
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_browser = wxWebView::New(this, 2751, wxString(), wxPoint(0, 0), GetClientSize());
    if (m_browser && !KwWebViewDisableScripts(m_browser)) {
      m_browser->Destroy();
      m_browser = nullptr;
    }
  }
  if (m_browser) {
    m_browser->EnableContextMenu(false);
    // The text is the whole page: links and redirects go nowhere.
    m_browser->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& e) {
      if (m_loaded && e.GetURL() != "about:blank") e.Veto();
    });
  }
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    if (m_browser) {
      m_browser->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
      m_browser->Refresh();
    }
    e.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

int CHtmlViewDlg::LoadHtml(const KwString& html) {
  if (!m_browser || html.empty()) return 0;
  m_loaded = false;
  m_browser->SetPage(wxString::FromUTF8(kNoRemoteLoads) + KwToWx(html), "about:blank");
  m_loaded = true;
  return 1;
}

CHtmlViewDlg* ShowHtmlView(const KwString& html) {
  auto* dialog = new CHtmlViewDlg();
  dialog->LoadHtml(html);
  dialog->Show();
  return dialog;
}
