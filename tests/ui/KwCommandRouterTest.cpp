#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>

#include <array>
#include <string>
#include <vector>

#include "tests/ui/UiTestSession.h"
#include "ui/base/KwCommandRouter.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/base/wx/KwWxMessages.h"

namespace {

// Four windows' tables; each records which level ran a command.
struct Chain {
  std::array<KwCommandTable, KwCommandRouter::kLevelCount> tables;
  std::vector<std::string> ran;
  KwCommandRouter router;
  Chain() {
    for (int level = 0; level < KwCommandRouter::kLevelCount; ++level)
      router.Set(static_cast<KwCommandRouter::Level>(level), &tables[level]);
  }
  void Handle(int level, uint32_t first, uint32_t last) {
    tables[level].OnRange(first, last, [this, level](uint32_t id) {
      ran.push_back(std::to_string(level) + ":" + std::to_string(id));
    });
  }
};

}  // namespace

TEST(KwCommandRouter, TheFirstWindowOfTheChainThatHandlesACommandWins) {
  Chain chain;
  // Command 100 is handled everywhere, 200 from the document on, 300 by frame and
  // application, 400 by the application only, 500 by nobody.
  chain.Handle(KwCommandRouter::kView, 100, 100);
  for (int level = KwCommandRouter::kDocument; level < KwCommandRouter::kLevelCount; ++level) chain.Handle(level, 100, 200);
  chain.Handle(KwCommandRouter::kFrame, 300, 300);
  chain.Handle(KwCommandRouter::kApplication, 300, 400);
  struct Case {
    uint32_t id;
    const char* ran;
  } cases[] = {{100, "0:100"}, {200, "1:200"}, {300, "2:300"}, {400, "3:400"}, {500, nullptr}};
  for (const Case& c : cases) {
    chain.ran.clear();
    EXPECT_EQ(chain.router.Route(c.id), c.ran != nullptr) << c.id;
    EXPECT_EQ(chain.ran, c.ran ? std::vector<std::string>{c.ran} : std::vector<std::string>{}) << c.id;
  }
  // Without a view, the document comes first.
  chain.router.Set(KwCommandRouter::kView, nullptr);
  chain.ran.clear();
  chain.router.Route(100);
  EXPECT_EQ(chain.ran, std::vector<std::string>{"1:100"});
}

TEST(KwCommandRouter, RangesHoldBothEndsAndMayBeGivenBackwards) {
  Chain chain;
  chain.Handle(KwCommandRouter::kFrame, 41078, 41082);
  chain.Handle(KwCommandRouter::kApplication, 33305, 33301);
  for (uint32_t id : {41077u, 41083u, 33300u, 33306u}) EXPECT_FALSE(chain.router.Route(id)) << id;
  for (uint32_t id : {41078u, 41082u, 33301u, 33305u}) EXPECT_TRUE(chain.router.Route(id)) << id;
  EXPECT_EQ(chain.ran, (std::vector<std::string>{"2:41078", "2:41082", "3:33301", "3:33305"}));
}

TEST(KwCommandRouter, UpdateStateComesFromTheFirstUpdateHandlerElseFromWhetherAnyoneHandles) {
  Chain chain;
  chain.Handle(KwCommandRouter::kView, 10, 10);
  chain.Handle(KwCommandRouter::kApplication, 20, 20);
  chain.tables[KwCommandRouter::kDocument].OnUpdate(20, [](KwCmdUI& ui) {
    ui.SetCheck();
    ui.SetText(u"表示(&V)");
  });
  chain.tables[KwCommandRouter::kFrame].OnUpdateRange(30, 39, [](KwCmdUI& ui) { ui.Enable(ui.id % 2 == 0); });
  chain.tables[KwCommandRouter::kApplication].OnUpdate(20, [](KwCmdUI& ui) { ui.Enable(false); });  // never asked

  EXPECT_FALSE(chain.router.UpdateState(99).enabled);  // nobody handles it: disabled, never silent
  EXPECT_TRUE(chain.router.UpdateState(10).enabled);   // a handler and no update handler
  const KwCmdUI twenty = chain.router.UpdateState(20);
  EXPECT_TRUE(twenty.enabled);
  EXPECT_EQ(twenty.check, 1);
  EXPECT_EQ(twenty.text, KwString(u"表示(&V)"));
  EXPECT_TRUE(chain.router.UpdateState(30).enabled);   // the update handler enables without a handler
  EXPECT_FALSE(chain.router.UpdateState(31).enabled);
}

namespace {

// A frame that routes through its router, as the main frame does.
class RoutedFrame : public wxFrame {
 public:
  RoutedFrame() : wxFrame(nullptr, wxID_ANY, "routed", wxPoint(40, 40), wxSize(600, 300)) {}
  KwCommandRouter router;

 protected:
  bool TryBefore(wxEvent& event) override { return KwRouteCommandEvent(router, event) || wxFrame::TryBefore(event); }
};

}  // namespace

TEST(KwCommandRouterGui, RibbonClicksAndMenusArriveAsCommandsAndUnhandledOnesAreDisabled) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new RoutedFrame();
  KwCommandTable view, app;
  std::vector<uint32_t> ran;
  view.On(41078, [&] { ran.push_back(41078); });
  app.OnRange(57600, 57610, [&](uint32_t id) { ran.push_back(id); });
  frame->router.Set(KwCommandRouter::kView, &view);
  frame->router.Set(KwCommandRouter::kApplication, &app);

  auto* ribbon = new wxRibbonBar(frame, wxID_ANY);
  auto* page = new wxRibbonPage(ribbon, wxID_ANY, wxString::FromUTF8("ホーム"));
  auto* panel = new wxRibbonPanel(page, wxID_ANY, wxString::FromUTF8("ファイル"));
  auto* buttons = new wxRibbonButtonBar(panel);
  const wxBitmap icon(wxImage(32, 32));
  buttons->AddButton(41078, wxString::FromUTF8("インポート"), icon);
  buttons->AddButton(41079, wxString::FromUTF8("未実装"), icon);
  ribbon->Realise();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(ribbon, 0, wxEXPAND);
  frame->SetSizer(sizer);
  auto* menu = new wxMenu();
  menu->Append(KwMenuIdOf(57603), "Save");
  auto* bar = new wxMenuBar();
  bar->Append(menu, "File");
  frame->SetMenuBar(bar);
  frame->Show();
  ui_test::Settle(200);

  const wxRect r = buttons->GetItemRect(41078);
  ASSERT_FALSE(r.IsEmpty());
  ui_test::ClickAt(buttons->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
  EXPECT_TRUE(ui_test::WaitFor([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, std::vector<uint32_t>{41078});

  // A menu command reaches the application's range, through the menu id it was given.
  EXPECT_LT(KwMenuIdOf(57603), 0);
  EXPECT_EQ(KwMenuIdOf(57603), KwMenuIdOf(57603));
  EXPECT_EQ(KwMenuIdOf(41078 - 10000), 31078);
  wxCommandEvent save(wxEVT_MENU, KwMenuIdOf(57603));
  frame->GetEventHandler()->ProcessEvent(save);
  EXPECT_EQ(ran.back(), 57603u);

  // Update-UI: the command nobody handles is disabled, the handled one stays enabled.
  bar->UpdateMenus();
  EXPECT_TRUE(menu->IsEnabled(KwMenuIdOf(57603)));
  wxUpdateUIEvent unhandled(41079);
  unhandled.SetEventObject(buttons);
  frame->GetEventHandler()->ProcessEvent(unhandled);
  EXPECT_FALSE(unhandled.GetEnabled());
  wxUpdateUIEvent handled(41078);
  handled.SetEventObject(buttons);
  frame->GetEventHandler()->ProcessEvent(handled);
  EXPECT_TRUE(handled.GetEnabled());
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(KwCommandRouterGui, MessagesToParentsArriveAsOneTypedEventThatClimbs) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "messages");
  auto* panel = new wxWindow(frame, wxID_ANY);
  auto* control = new wxWindow(panel, 2311);
  std::vector<KwMessage> got;
  frame->Bind(KwEVT_MESSAGE, [&](KwMessageEvent& e) {
    got.push_back(e.Message());
    EXPECT_EQ(e.GetEventObject(), control);
    e.SetResult(42);
  });
  const KwMessage colour{kWmUser + 101, 2311, 2311, 0x00FF00};
  EXPECT_EQ(KwSendToParent(control, KwCommandMessage(2311, BN_CLICKED)), 42);  // the panel passes it on
  EXPECT_EQ(KwParentSink(control)(colour), 42);
  EXPECT_EQ(got, (std::vector<KwMessage>{KwCommandMessage(2311, BN_CLICKED), colour}));
  EXPECT_EQ(KwNotifyCode(got.front()), BN_CLICKED);
  EXPECT_EQ(got.front().wParam & 0xFFFF, 2311u);
  KwPostToParent(control, KwMessage{kWmNotify, 2311, 2311, 7});
  EXPECT_EQ(got.size(), 2u);  // queued, not yet delivered
  EXPECT_TRUE(ui_test::WaitFor([&] { return got.size() == 3; }));
  EXPECT_EQ(got.back().message, kWmNotify);
  EXPECT_EQ(KwSendToParent(frame, colour), 0);  // a top window has no parent
  frame->Destroy();
  ui_test::Settle(20);
}
