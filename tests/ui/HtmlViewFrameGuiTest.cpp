// The web page window on the real browser: one smoke test, pages from a loopback server.
#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/KwProfile.h"
#include "support/TestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/HtmlViewFrame.h"

TEST(HtmlViewFrameGui, PagesLoadPlaceRememberFindAndApplicationPagesStayInert) {
  UI_REQUIRE_DISPLAY();
  // Containers offer WebKit no namespaces for its sandbox; the test pages are our own.
  trh_test::ScopedEnv sandbox("WEBKIT_FORCE_SANDBOX", "0");
  trh_test::ScopedEnv compositing("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
  httplib::Server server;
  std::atomic<bool> stop{false};
  server.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><head><meta charset='utf-8'><title>地図の説明</title></head><body>国土数値情報の説明</body></html>",
                    "text/html; charset=utf-8");
  });
  // A page that never comes: the answer waits until the test ends.
  server.Get("/slow.html", [&stop](const httplib::Request&, httplib::Response& res) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    res.set_content("<html></html>", "text/html");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  const KwString base = KwUtf8ToUtf16("http://127.0.0.1:" + std::to_string(port));
  for (const char16_t* key : {u"XPos", u"YPos", u"XSize", u"YSize"}) KwWriteProfileInt(u"HtmlViewFrame", key, -1);

  // First opening: half the primary screen wide, three quarters high, centred; the title
  // follows the page.
  HtmlViewFrame* frame = ShowHtmlViewFrame(base + u"/page.html", nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsComplete());
  frame->Show();
  const wxSize screen = wxGetDisplaySize();
  const wxRect expected((screen.x - screen.x / 2) / 2, (screen.y - screen.y * 3 / 4) / 2, screen.x / 2, screen.y * 3 / 4);
  EXPECT_TRUE(ui_test::WaitFor([&] { return frame->GetTitle() == wxString::FromUTF8("地図の説明"); }));
  ui_test::Settle(200);
  EXPECT_EQ(frame->GetRect(), expected);
  // Ctrl+F opens the find bar.
  frame->Raise();
  frame->Browser()->SetFocus();
  ui_test::Settle(100);
  wxUIActionSimulator().Char('F', wxMOD_CONTROL);
  EXPECT_TRUE(ui_test::WaitFor([&] { return frame->IsFindBarShown(); }));
  ui_test::Settle(200);
  ui_test::ShotIfAsked("TRH_UI_SHOT");
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
  frame->Move(frame->GetPosition() + wxPoint(40, 30));
  ui_test::Settle(100);
  const wxRect moved = frame->GetRect();
  frame->Close();
  ui_test::Settle(100);

  // An application page reopens at the saved place, and its script does not run.
  trh_test::TempDir dir;
  const std::string hta = (dir.path() / "tool.hta").string();
  std::ofstream(hta) << "<html><head><meta charset='utf-8'><title>元の題</title>"
                        "<script>document.title='書き換え';</script></head><body>x</body></html>";
  frame = ShowHtmlViewFrame(KwUtf8ToUtf16(hta), nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  frame->Show();
  ui_test::Settle(300);
  EXPECT_EQ(frame->GetRect(), moved);
  EXPECT_TRUE(ui_test::WaitFor([&] { return frame->GetTitle() == wxString::FromUTF8("元の題"); }));
  ui_test::Settle(300);
  EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("元の題"));
  frame->Close();
  ui_test::Settle(50);

  // A page that never completes still gives a window, after about ten seconds.
  const auto start = std::chrono::steady_clock::now();
  frame = ShowHtmlViewFrame(base + u"/slow.html", nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->IsComplete());
  EXPECT_GE(seconds, 9.5);
  EXPECT_LT(seconds, 30.0);
  frame->Destroy();
  stop = true;
  ui_test::Settle(50);
  server.stop();
  serving.join();
}
