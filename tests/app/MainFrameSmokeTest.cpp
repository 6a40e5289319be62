#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ribbon/bar.h>

#include "app/shell/CMainFrame.h"
#include "tests/ui/UiTestSession.h"

// Opens the main window under a real display (Xvfb in CI), checks it is shown with its
// ribbon and map area, and closes it.
TEST(MainFrameGui, OpensShowsAndCloses) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new CMainFrame();
  frame->Show();
  wxTheApp->Yield(true);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetTitle(), "TrHound2");
  ASSERT_NE(frame->Ribbon(), nullptr);
  EXPECT_EQ(frame->Ribbon()->GetPageCount(), 1u);
  EXPECT_NE(frame->MapArea(), nullptr);
  EXPECT_TRUE(frame->Close(true));
  frame->Destroy();
  ui_test::Settle(20);
}
