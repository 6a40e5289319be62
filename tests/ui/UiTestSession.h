#pragma once
// The one session of a user-interface test program: a Runtime with the interface's start-up and
// the program's resources, settings in a fresh temporary folder, fonts pinned to the packaged
// DejaVu and Noto CJK families, and wx started without a main loop when there is a display
// (Xvfb in CI). It is made on first use and taken down after the last test. Tests that need a
// window belong to a suite whose name ends in "Gui" (CTest label gui) and begin with
// UI_REQUIRE_DISPLAY(), which skips them with the reason when wx cannot run.
//
// Helpers drive the real toolkit through wxUIActionSimulator: Click(window), PressKey(code),
// and Settle()/WaitFor() to let the events arrive.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "platform/Runtime.h"
#include "resources/TrhResources.h"
#include "support/TestSupport.h"
#include "ui/base/KwUiStartup.h"
#include "ui/base/wx/KwWxStartup.h"

namespace ui_test {

class UiSession {
 public:
  static UiSession& Get() {
    static UiSession* session = new UiSession();  // ended by the environment below, not at exit
    return *session;
  }
  static void End() { delete Instance(); }

  static bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }
  bool Started() const { return m_started; }
  const std::string& WhyNot() const { return m_whyNot; }
  Runtime& runtime() { return *m_runtime; }
  const std::filesystem::path& Folder() const { return m_dir.path(); }

 private:
  static UiSession*& Instance() {
    static UiSession* instance = nullptr;
    return instance;
  }
  UiSession() {
    Instance() = this;
    trh_test::PinTestFonts();
    m_runtime = std::make_unique<Runtime>();
    KwStartupSlots slots;
    slots.registerClasses = KwUiRegisterClasses;
    KwFoundationStartup(*m_runtime, slots, &TrhBuiltInResources());
    KwSetProfilePath(KwUtf8ToUtf16((m_dir.path() / "TrHound2.ini").string()).c_str());
    if (!HasDisplay()) {
      m_whyNot = "no display (DISPLAY is not set); run under xvfb-run as scripts/test does";
      return;
    }
    // The window-system settings every run of these tests uses: X11 (the screen is read back
    // through it), the stock theme, no accessibility bus.
    setenv("GDK_BACKEND", "x11", 1);
    setenv("GTK_THEME", "Adwaita", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    int argc = 1;
    static char name[] = "ui_tests";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    m_started = wxEntryStart(argc, argv);
    if (!m_started) {
      m_whyNot = "wxWidgets could not start on this display";
      return;
    }
    KwWxUiStartup(*m_runtime);
  }
  ~UiSession() {
    if (m_started) {
      KwWxUiShutdown(*m_runtime);
      wxTheApp->Yield(true);
      wxEntryCleanup();
    }
    m_runtime.reset();
    Instance() = nullptr;
  }

  trh_test::TempDir m_dir;
  std::unique_ptr<Runtime> m_runtime;
  bool m_started = false;
  std::string m_whyNot;
};

// Takes the session down after the last test, while the test program still runs.
class UiSessionEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { UiSession::End(); }
};
inline ::testing::Environment* const kUiSessionEnvironment =
    ::testing::AddGlobalTestEnvironment(new UiSessionEnvironment());

#define UI_REQUIRE_DISPLAY()                                                   \
  do {                                                                         \
    if (!::ui_test::UiSession::Get().Started())                                \
      GTEST_SKIP() << ::ui_test::UiSession::Get().WhyNot();                    \
  } while (0)

// Lets the toolkit and the X server catch up: processes events for a moment.
inline void Settle(int milliseconds = 50) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

// Processes events until `done` holds or the time is up; answers done().
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Moves the pointer to the point (screen pixels) and clicks the left button.
inline void ClickAt(wxPoint screen) {
  wxUIActionSimulator sim;
  sim.MouseMove(screen);
  Settle(30);
  sim.MouseClick();
  Settle(30);
}

// Clicks the middle of a window.
inline void Click(wxWindow* window) {
  const wxRect r = window->GetScreenRect();
  ClickAt(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
}

// Saves a picture of the screen to the PNG file the environment variable names, if it is set
// (for looking at a window after a change).
inline void ShotIfAsked(const char* variable) {
  const char* file = std::getenv(variable);
  const char* display = std::getenv("DISPLAY");
  if (file && display)
    wxExecute(wxString::Format("sh -c 'xwd -root -display %s | convert xwd:- %s'", display, file), wxEXEC_SYNC);
}

// Runs `step` once, `ms` after now, from inside whatever loop is running then (a popup menu's or
// a modal dialog's).
inline void RunAfter(int ms, std::function<void()> step) {
  auto* timer = new wxTimer();
  timer->Bind(wxEVT_TIMER, [timer, step = std::move(step)](wxTimerEvent&) {
    step();
    timer->Stop();
    wxTheApp->CallAfter([timer] { delete timer; });
  });
  timer->StartOnce(ms);
}

// Presses and releases a key where the keyboard focus is.
inline void PressKey(int keyCode) {
  wxUIActionSimulator sim;
  sim.Char(keyCode);
}

}  // namespace ui_test
