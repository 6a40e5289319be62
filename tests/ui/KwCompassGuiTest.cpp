#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cstdlib>
#include <vector>

#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/controls/wx/KwCompassWnd.h"

TEST(KwCompassGui, AClickSetsTheNeedleAndTellsTheParent) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "compass", wxPoint(200, 200), wxSize(260, 140));
  auto* panel = new wxPanel(frame);
  auto* card = new KwCompassWnd(panel, 3101, 1, wxPoint(10, 10), wxSize(100, 100));
  auto* quarter = new KwCompassWnd(panel, 3102, 2, wxPoint(130, 10), wxSize(100, 100));
  quarter->Ctrl().SetValue(450);
  card->Ctrl().SetValue(300);
  std::vector<KwMessage> got;
  panel->Bind(KwEVT_MESSAGE, [&](KwMessageEvent& e) { got.push_back(e.Message()); });
  frame->Show();
  ui_test::Settle(150);
  // A click left of the card's centre turns the needle to 900.
  const wxPoint at = card->ClientToScreen(wxPoint(15, 50));
  ui_test::ClickAt(at);
  ASSERT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got[0].message, kWmHScroll);
  EXPECT_EQ(got[0].id, 3101);
  EXPECT_EQ(got[0].wParam, (900u << 16) | SB_THUMBPOSITION);
  EXPECT_EQ(card->Ctrl().GetValue(), 900);
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
  frame->Destroy();
  ui_test::Settle(20);
}

