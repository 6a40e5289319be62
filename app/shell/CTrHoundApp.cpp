#include "app/shell/CTrHoundApp.h"

#include "app/shell/CMainFrame.h"
#include "platform/Runtime.h"

CTrHoundApp::CTrHoundApp() : m_runtime(std::make_unique<Runtime>()) {}

CTrHoundApp::~CTrHoundApp() = default;

bool CTrHoundApp::OnInit() {
  auto* frame = new CMainFrame();
  frame->Show();
  SetTopWindow(frame);
  return true;
}

int CTrHoundApp::OnExit() { return wxApp::OnExit(); }
