#include "app/view/wx/TrHoundDocTemplate.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "app/doc/DocTrackServices.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"

namespace {
constexpr uint32_t kIdFileSave = 57603, kIdFileSaveAs = 57604, kIdPreviousView = 42109, kIdNextView = 42110;
}  // namespace

TrHoundDocTemplate::TrHoundDocTemplate(CTrHound2App& app) : m_app(app), m_doc(std::make_unique<CTrHoundDoc>()) {
  m_doc->SetFrame(this);
  // The mouse tools reach the application through the document.
  if (Runtime* runtime = Runtime::Current()) {
    auto services = std::make_unique<DocTrackServices>(*m_doc);
    services->beep = [] { wxBell(); };
    m_previousServices = VltSetTrackServices(*runtime, std::move(services));
  }
}

TrHoundDocTemplate::~TrHoundDocTemplate() {
  if (m_router) {
    m_router->Set(KwCommandRouter::kDocument, nullptr);
    m_router->Set(KwCommandRouter::kView, nullptr);
  }
  if (Runtime* runtime = Runtime::Current()) VltSetTrackServices(*runtime, std::move(m_previousServices));
  m_doc->SetFrame(nullptr);
}

void TrHoundDocTemplate::InstallSlots() {
  CTrHound2AppSlots& slots = m_app.Slots();
  slots.openDocument = [this](const KwString& path, bool /*visible*/) -> CTrHoundDoc* {
    return m_doc->OpenProjectFile(path) == 1 ? m_doc.get() : nullptr;
  };
  slots.openOrImport = [this](const std::vector<KwString>& paths) {
    for (const KwString& path : paths)
      if (!path.empty()) m_app.OpenDocumentFile(path.c_str());
    return true;
  };
}

TrHoundViewWnd* TrHoundDocTemplate::AttachFrame(wxFrame* frame, wxWindow* viewArea, KwCommandRouter* router) {
  m_frame = frame;
  m_router = router;
  m_view = CreateMapViewWindow(viewArea, *m_doc);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_view, 1, wxEXPAND);
  viewArea->SetSizer(sizer);
  viewArea->Layout();
  m_doc->OnNewDocument();
  m_view->View().OnInitialUpdate();
  if (m_router) {
    // The framework's save and save-as ids; the view's previous and next view.
    m_docCommands.On(kIdFileSave, [this] { m_doc->OnFileSave(); });
    m_docCommands.On(kIdFileSaveAs, [this] { m_doc->OnFileSaveAs(); });
    m_docCommands.OnUpdateRange(kIdFileSave, kIdFileSaveAs, [this](KwCmdUI& ui) { ui.Enable(m_doc->OnFileSaveUI()); });
    m_viewCommands.On(kIdPreviousView, [this] { m_view->View().PreviousView(); });
    m_viewCommands.On(kIdNextView, [this] { m_view->View().NextView(); });
    m_viewCommands.OnUpdate(kIdPreviousView,
                            [this](KwCmdUI& ui) { ui.Enable(m_view->View().HistoryCount() >= 2); });
    m_viewCommands.OnUpdate(kIdNextView, [this](KwCmdUI& ui) {
      ui.Enable(m_view->View().HistorySize() >= m_view->View().HistoryCount() + 1);
    });
    m_router->Set(KwCommandRouter::kDocument, &m_docCommands);
    m_router->Set(KwCommandRouter::kView, &m_viewCommands);
  }
  return m_view;
}

void TrHoundDocTemplate::TitleChanged(const KwString& title) {
  if (m_frame) m_frame->SetTitle(wxString::FromUTF8(KwUtf16ToUtf8(title)) + " - TrHound2");
}

void TrHoundDocTemplate::AddToRecentFiles(const KwString& path) { m_app.AddToRecentFileList(path); }

CTrHoundView* TrHoundDocTemplate::GetActiveMapView() { return m_view ? &m_view->View() : nullptr; }

bool TrHoundDocTemplate::GetPlacement(DocFramePlacement& out) {
  if (!m_frame) return false;
  const wxRect r = m_frame->GetRect();
  out.rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  out.showState = m_frame->IsMaximized() ? 1 : m_frame->IsIconized() ? 2 : 0;
  return true;
}

void TrHoundDocTemplate::SetPlacement(const DocFramePlacement& placement) {
  if (!m_frame) return;
  if (placement.showState == 1) {
    if (m_frame->IsShown()) m_frame->Maximize();
  } else if (placement.showState == 2) {
    if (m_frame->IsShown()) m_frame->Iconize();
  } else {
    if (m_frame->IsMaximized()) m_frame->Maximize(false);
    const RECT& r = placement.rect;
    m_frame->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

RECT TrHoundDocTemplate::VirtualScreen() {
  wxRect all;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) all.Union(wxDisplay(i).GetGeometry());
  return RECT{all.x, all.y, all.x + all.width - 1, all.y + all.height - 1};
}
