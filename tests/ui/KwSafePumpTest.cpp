#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <thread>

#include "tests/ui/UiTestSession.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxPump.h"

namespace {

// A frame with a button that counts clicks and a canvas that counts paints.
struct Window {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "pump", wxPoint(500, 300), wxSize(300, 200));
  wxButton* button = new wxButton(frame, wxID_ANY, "push", wxPoint(10, 10), wxSize(120, 40));
  wxWindow* canvas = new wxWindow(frame, wxID_ANY, wxPoint(10, 60), wxSize(200, 100));
  int clicks = 0, paints = 0;
  Window() {
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicks; });
    canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(canvas);
      ++paints;
    });
    frame->Show();
    ui_test::Settle(150);
  }
  ~Window() {
    frame->Destroy();
    ui_test::Settle(20);
  }
  // Pumps safely for a while, as a long operation does between its steps.
  static void BusyPumping(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      KwPumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

void QueueClick(wxWindow* w) {
  wxUIActionSimulator sim;
  const wxRect r = w->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  sim.MouseClick();
}

}  // namespace

TEST(KwSafePumpGui, PaintAndTimerEventsRunQueuedClicksDoNot) {
  UI_REQUIRE_DISPLAY();
  Window w;
  wxTimer timer;
  int ticks = 0;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
  const int paintsBefore = w.paints;
  QueueClick(w.button);           // waits in the queue: nothing is dispatched yet
  w.canvas->Refresh();
  timer.StartOnce(20);
  Window::BusyPumping(400);
  EXPECT_GT(w.paints, paintsBefore);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(w.clicks, 0);          // dropped, not dispatched mid-operation...
  ui_test::Settle(200);
  EXPECT_EQ(w.clicks, 0);          // ...nor afterwards
  // Outside an operation the same click works.
  ui_test::Click(w.button);
  EXPECT_TRUE(ui_test::WaitFor([&] { return w.clicks == 1; }));
}

TEST(KwSafePumpGui, TheRunningOperationsOwnWindowStillTakesInput) {
  UI_REQUIRE_DISPLAY();
  Window w;
  KwAllowInputDuringPump(w.frame, true);
  QueueClick(w.button);
  Window::BusyPumping(400);
  KwAllowInputDuringPump(w.frame, false);
  EXPECT_EQ(w.clicks, 1);
}

TEST(KwSafePumpGui, AQueuedEscapeIsPressedOnceAndOnlyOnce) {
  UI_REQUIRE_DISPLAY();
  Window w;
  ui_test::Click(w.canvas);  // the pointer (and with it the keyboard) is on the window
  KwGetUiProviders().escape.Clear();
  EXPECT_FALSE(KwEscapePressed());
  ui_test::PressKey(WXK_ESCAPE);  // queued: the program is busy and dispatches nothing
  EXPECT_TRUE(KwEscapePressed());
  EXPECT_FALSE(KwEscapePressed());  // taken by the first poll

  // One found by the safe pump counts as well; flushing forgets it.
  ui_test::PressKey(WXK_ESCAPE);
  Window::BusyPumping(100);
  KwUiCancelPoller poller;
  poller.FlushKeyInput();
  EXPECT_FALSE(poller.EscapePressed());
  ui_test::PressKey(WXK_ESCAPE);
  Window::BusyPumping(100);
  EXPECT_TRUE(poller.EscapePressed());
}
