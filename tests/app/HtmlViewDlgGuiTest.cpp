#include <gtest/gtest.h>
#include <wx/webview.h>

#include "app/shell/HtmlViewDlg.h"
#include "foundation/KwProfile.h"
#include "support/TestSupport.h"
#include "tests/ui/UiTestSession.h"

TEST(HtmlViewDlgGui, DescriptionsShowInDialogsOfTheirOwnThatFillAndKeepTheirPlace) {
  UI_REQUIRE_DISPLAY();
  // Containers offer WebKit no namespaces for its sandbox; the pages are the test's own.
  trh_test::ScopedEnv sandbox("WEBKIT_FORCE_SANDBOX", "0");
  trh_test::ScopedEnv compositing("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no browser";

  // Characters outside Shift_JIS reach the browser as they are.
  const KwString text = u"<html><body><p>𠮷野家 한국 ①</p></body></html>";
  CHtmlViewDlg* first = ShowHtmlView(text);
  CHtmlViewDlg* second = ShowHtmlView(u"<p>二つ目</p>");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  ASSERT_NE(first->Browser(), nullptr);
  EXPECT_TRUE(first->IsShown());
  EXPECT_TRUE(second->IsShown());
  EXPECT_TRUE(ui_test::WaitFor([&] { return first->Browser()->GetPageSource().Contains(wxString::FromUTF8("𠮷野家 한국 ①")); }, 8000))
      << first->Browser()->GetPageSource();
  EXPECT_EQ(first->LoadHtml(u""), 0);

  // A resize fills the client area.
  first->SetSize(first->GetSize() + wxSize(80, 60));
  ui_test::Settle(200);
  EXPECT_EQ(first->Browser()->GetSize(), first->GetClientSize());
  EXPECT_EQ(first->Browser()->GetPosition(), wxPoint(0, 0));

  // Closed and opened again: where it was left.
  second->Close();
  ui_test::Settle(100);
  first->Move(first->GetPosition() + wxPoint(30, 20));
  ui_test::Settle(100);
  const wxPoint left = first->GetPosition();
  first->Close();
  ui_test::Settle(200);
  CHtmlViewDlg* again = ShowHtmlView(u"<p>再び</p>");
  ui_test::Settle(300);
  EXPECT_EQ(again->GetPosition(), left);
  again->Close();
  ui_test::Settle(100);
}
