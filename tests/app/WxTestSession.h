#pragma once
// Starts wxWidgets without an application object's main loop for a test and shuts it down
// again; Started() is false where there is no display or wxWidgets could not start.
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

class WxTestSession {
 public:
  WxTestSession() {
    if (!HasDisplay()) return;
    int argc = 1;
    static char name[] = "app_tests";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    m_started = wxEntryStart(argc, argv);
  }
  ~WxTestSession() {
    if (!m_started) return;
    wxTheApp->Yield(true);
    wxEntryCleanup();
  }
  WxTestSession(const WxTestSession&) = delete;
  WxTestSession& operator=(const WxTestSession&) = delete;

  static bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }
  bool Started() const { return m_started; }

 private:
  bool m_started = false;
};
