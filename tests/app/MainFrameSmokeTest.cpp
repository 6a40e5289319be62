#include <gtest/gtest.h>

#include <cstdlib>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/ribbon/bar.h>

#include "app/shell/CMainFrame.h"

// Opens the main window under a real display (Xvfb in CI), checks it is shown with its
// ribbon and map area, and closes it.
TEST(MainFrameSmoke, OpensShowsAndCloses) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  int argc = 1;
  char name[] = "app_tests";
  char* argv[] = {name, nullptr};
  wxApp::SetInstance(new wxApp());
  ASSERT_TRUE(wxEntryStart(argc, argv)) << "wxWidgets could not start";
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
  wxTheApp->Yield(true);
  wxEntryCleanup();
}
