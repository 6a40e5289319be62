#include "ui/controls/wx/HtmlViewFrame.h"

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/HtmlViewPlacement.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

constexpr int kBrowserId = 1;
constexpr uint32_t kAppIcon = 128;

}  // namespace

bool KwWebViewDisableScripts(wxWebView* view) {
  using GetSettings = void* (*)(void*);
  using SetBool = void (*)(void*, int);
  auto getSettings = reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
  auto enableScript = reinterpret_cast<SetBool>(dlsym(RTLD_DEFAULT, "webkit_settings_set_enable_javascript"));
  void* native = view->GetNativeBackend();
  if (!getSettings || !enableScript || !native) return false;
  void* settings = getSettings(native);
  if (!settings) return false;
  enableScript(settings, 0);
  return true;
}

namespace {

// A path becomes a file URL; a URL stays as it is.
wxString UrlOf(const KwString& address) {
  const wxString text = KwToWx(address);
  if (text.Find("://") != wxNOT_FOUND || text.StartsWith("about:") || text.StartsWith("data:")) return text;
  return wxFileSystem::FileNameToURL(wxFileName(text));
}

}  // namespace

HtmlViewFrame::HtmlViewFrame(const KwString& address, const wxString& title, wxWindow* parent, const wxRect& rect)
    : wxFrame(parent, wxID_ANY, title, rect.GetPosition(), rect.GetSize(),
              wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxCLOSE_BOX),
      m_address(address) {
  KwSetBrowserEmulation(0);
  KwSetWindowIcon(this, kAppIcon);
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return;
  m_browser = wxWebView::New(this, kBrowserId, wxString(), wxDefaultPosition, GetClientSize());
  if (!m_browser) return;
  const bool application = HtmlViewIsApplicationPage(address);
  if (application && !KwWebViewDisableScripts(m_browser)) {
    // Without a way to turn scripts off, an application page is not shown at all.
    m_browser->Destroy();
    m_browser = nullptr;
    return;
  }
  m_findBar = new wxPanel(this);
  auto* findRow = new wxBoxSizer(wxHORIZONTAL);
  findRow->Add(new wxStaticText(m_findBar, wxID_ANY, KwToWx(u"検索する文字列(&N):")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  m_findText = new wxTextCtrl(m_findBar, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(220, -1), wxTE_PROCESS_ENTER);
  findRow->Add(m_findText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  auto* next = new wxButton(m_findBar, wxID_ANY, KwToWx(u"次を検索(&F)"));
  auto* close = new wxButton(m_findBar, wxID_ANY, KwToWx(u"閉じる"));
  findRow->Add(next, 0, wxALL, 2);
  findRow->Add(close, 0, wxALL, 2);
  m_findBar->SetSizer(findRow);
  m_findBar->Hide();
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_findBar, 0, wxEXPAND);
  column->Add(m_browser, 1, wxEXPAND);
  SetSizer(column);

  m_findText->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Find(wxGetKeyState(WXK_SHIFT)); });
  next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(false); });
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_findBar->Hide();
    Layout();
    m_browser->SetFocus();
  });
  // Keys reach the window before the page: Ctrl+F opens the find bar, Escape closes it.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == 'F' && e.GetModifiers() == wxMOD_CONTROL) {
      ShowFindBar();
      return;
    }
    if (e.GetKeyCode() == WXK_ESCAPE && IsFindBarShown()) {
      m_findBar->Hide();
      Layout();
      return;
    }
    e.Skip();
  });
  // Only the document's own completion counts, not that of the blank page the browser starts on.
  m_browser->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& e) {
    e.Skip();
    if (e.GetURL() != wxWebViewDefaultURLStr) m_complete = true;
  });
  m_browser->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, [this](wxWebViewEvent& e) { SetDocumentTitle(e.GetString()); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (main && main != this) main->Raise();
    e.Skip();
  });
  m_browser->LoadURL(UrlOf(address));
}

void HtmlViewFrame::ShowFindBar() {
  if (!m_findBar) return;
  m_findBar->Show();
  Layout();
  m_findText->SetFocus();
  m_findText->SelectAll();
}

bool HtmlViewFrame::IsFindBarShown() const { return m_findBar && m_findBar->IsShown(); }

void HtmlViewFrame::Find(bool backwards) {
  const wxString text = m_findText->GetValue();
  if (text.empty() || !m_browser) return;
  int flags = wxWEBVIEW_FIND_WRAP | wxWEBVIEW_FIND_HIGHLIGHT_RESULT;
  if (backwards) flags |= wxWEBVIEW_FIND_BACKWARDS;
  m_browser->Find(text, flags);
}

void HtmlViewFrame::SavePlacementOnce() {
  if (m_saved) return;
  m_saved = true;
  const wxRect r = GetRect();
  HtmlViewSavePlacement(IsIconized(), IsMaximized(), RECT{r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1});
}

bool HtmlViewFrame::Destroy() {
  SavePlacementOnce();
  return wxFrame::Destroy();
}

HtmlViewFrame* ShowHtmlViewFrame(const KwString& address, const char16_t* title, wxWindow* parent) {
  wxBusyCursor wait;
  const RECT r = HtmlViewLoadRect();
  auto* frame = new HtmlViewFrame(address, title ? KwToWx(title) : wxString(), parent,
                                  wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  if (!frame->IsBrowserOk()) {
    frame->m_saved = true;  // nothing was shown: keep the saved place
    frame->Destroy();
    return nullptr;
  }
  for (int i = 0; i < 100 && !frame->IsComplete(); ++i) KwWaitPumping(100);
  return frame;
}
