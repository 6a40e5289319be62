#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include <cstdlib>
#include <thread>

#include "platform/KwLastError.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwControlTable.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxImages.h"

namespace {

constexpr int32_t kEveryKindId = 2990;

// One control of every kind, in Japanese, with the three standard buttons and a check box that
// is both hidden and disabled.
KwDialogTable EveryKindTable() {
  using K = KwControlKind;
  return KwDialogTable{kEveryKindId, u"全コントロールの表示", {
      {IDC_STATIC, K::Static, u"名前(&N):", {}, 0, 0},
      {2101, K::Edit, u"地理院タイル", {}, 0, 0, {120, 0}},
      {2001, K::GroupBox, u"表示方法", {}, 0, 1},
      {2301, K::RadioButton, u"標準地図", {}, kKwChecked, 0, {}, 2001},
      {2302, K::RadioButton, u"写真", {}, 0, 0, {}, 2001},
      {2201, K::ComboBox, u"縮尺", {u"1/2500", u"1/25000"}, 0, 2},
      {2202, K::DropList, u"平面直角座標系", {u"地理座標", u"平面直角座標系", u"UTM"}, 0, 2},
      {2203, K::ListBox, u"", {u"道路", u"鉄道", u"河川"}, 0, 3},
      {2102, K::MultiLineEdit, u"一行目\n二行目", {}, kKwReadOnly, 3, {100, 30}},
      {2401, K::Slider, u"", {}, 0, 4},
      {2402, K::Spin, u"5", {}, 0, 4},
      {2403, K::Progress, u"", {}, 0, 4},
      {2404, K::Image, u"", {}, 0, 4},
      {IDC_STATIC, K::Separator, u"", {}, 0, 5},
      {2501, K::CheckBox, u"隠れた項目", {}, kKwHidden | kKwDisabled, 6},
      {2502, K::CheckBox, u"自動で更新する", {}, kKwChecked, 6},
      {IDOK, K::Button, u"OK", {}, kKwDefault, 7},
      {IDCANCEL, K::Button, u"キャンセル", {}, 0, 7},
      {ID_HELP, K::Button, u"ヘルプ(&H)", {}, 0, 7},
  }};
}

void RegisterEveryKind() { KwDialogTables::Get().Register(kEveryKindId, EveryKindTable); }

// Keeps a window on the screen for a while when TRH_UI_HOLD_MS is set, to look at it by eye.
void HoldForInspection() {
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
}

}  // namespace

TEST(KwControlTable, RefusesReservedRepeatedAndStrayIds) {
  using K = KwControlKind;
  struct Case {
    std::vector<KwControlDef> controls;
    bool ok;
  } cases[] = {
      {{{1, K::Button, u"OK"}, {2, K::Button, u"Cancel"}, {57670, K::Button, u"Help"}}, true},
      {{{4998, K::Edit}, {6000, K::Edit}, {IDC_STATIC, K::Static}, {IDC_STATIC, K::Static}}, true},
      {{{4999, K::Edit}}, false},                          // first reserved id
      {{{5100, K::Button, u"OK"}}, false},                 // the toolkit's own OK
      {{{5999, K::Edit}}, false},                          // last reserved id
      {{{2101, K::Edit}, {2101, K::CheckBox}}, false},     // used twice
      {{{2301, K::RadioButton, u"", {}, 0, 0, {}, 2001}}, false},                          // no such box
      {{{2001, K::Static}, {2301, K::RadioButton, u"", {}, 0, 0, {}, 2001}}, false},        // not a box
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    KwDialogTable t{100, u"t", cases[i].controls};
    EXPECT_EQ(!KwCheckDialogTable(t).has_value(), cases[i].ok) << i;
  }
}

TEST(KwControlTable, RowsFollowTableOrderAndGroupBoxesKeepTheirOwn) {
  const KwDialogTable t = EveryKindTable();
  const auto top = KwTableRows(t, 0);
  ASSERT_EQ(top.size(), 8u);
  EXPECT_EQ(top[0], (std::vector<size_t>{0, 1}));
  EXPECT_EQ(top[1], (std::vector<size_t>{2}));  // the group box; its radios are its own rows
  EXPECT_EQ(top[7], (std::vector<size_t>{16, 17, 18}));
  EXPECT_EQ(KwTableRows(t, 2001), (std::vector<std::vector<size_t>>{{3, 4}}));
}

TEST(KwTableDialogGui, EveryControlKindOpensAndTheProbeShowsEach) {
  UI_REQUIRE_DISPLAY();
  RegisterEveryKind();
  KwOpenedDialog opened = OpenDialogForTest(kEveryKindId);
  ASSERT_NE(opened.dialog, nullptr);
  const KwDialogProbe& p = opened.probe;
  EXPECT_EQ(p.title, u"全コントロールの表示");
  const KwDialogTable table = EveryKindTable();
  ASSERT_EQ(p.controls.size(), table.controls.size());
  for (size_t i = 0; i < table.controls.size(); ++i) {
    const KwControlDef& def = table.controls[i];
    const KwControlProbe& c = p.controls[i];
    SCOPED_TRACE(KwUtf16ToUtf8(def.text) + " " + std::to_string(def.id));
    EXPECT_EQ(c.id, def.id);
    EXPECT_EQ(c.kind, def.kind);
    EXPECT_EQ(c.shown, !(def.state & kKwHidden));
    EXPECT_EQ(c.enabled, !(def.state & kKwDisabled));
    if (def.kind == KwControlKind::CheckBox || def.kind == KwControlKind::RadioButton) {
      EXPECT_EQ(c.checked, (def.state & kKwChecked) != 0);
    }
    EXPECT_EQ(c.items, def.items);
    if (def.kind != KwControlKind::DropList && def.kind != KwControlKind::ListBox &&
        def.kind != KwControlKind::Slider && def.kind != KwControlKind::Progress) {
      EXPECT_EQ(c.text, def.text);  // verbatim, mnemonics and line breaks included
    }
    if (c.shown && def.kind != KwControlKind::Separator) {
      EXPECT_GT(c.rect.right - c.rect.left, 0);
      EXPECT_GT(c.rect.bottom - c.rect.top, 0);
    }
  }
  EXPECT_EQ(p.Find(2202)->text, u"平面直角座標系");  // a drop list shows the item its text names
  // The size in dialog units widened the edit beyond its natural width.
  EXPECT_GT(p.Find(2101)->rect.right - p.Find(2101)->rect.left, 150);
  // Rows stack downwards, buttons sit together at the bottom right.
  EXPECT_LT(p.Find(2101)->rect.top, p.Find(2201)->rect.top);
  EXPECT_EQ(p.Find(IDOK)->rect.top, p.Find(IDCANCEL)->rect.top);
  EXPECT_GT(p.Find(IDCANCEL)->rect.left, p.Find(IDOK)->rect.left);
  HoldForInspection();
}

TEST(KwTableDialogGui, OkAndCancelEndWithOneAndTwoAndHelpReachesTheHelpHook) {
  UI_REQUIRE_DISPLAY();
  RegisterEveryKind();
  std::vector<uint32_t> helped;
  KwGetUiProviders().help = [&](uint32_t id) { helped.push_back(id); };
  for (int32_t button : {IDOK, IDCANCEL}) {
    KwOpenedDialog opened = OpenDialogForTest(kEveryKindId);
    ASSERT_NE(opened.dialog, nullptr);
    EXPECT_EQ(opened.Result(), 0);
    ui_test::Click(opened.dialog->FindWindow(KwWxIdOf(button)));
    EXPECT_TRUE(ui_test::WaitFor([&] { return !opened.dialog->IsShown(); })) << button;
    EXPECT_EQ(opened.Result(), button);
  }
  KwOpenedDialog opened = OpenDialogForTest(kEveryKindId);
  ui_test::Click(opened.dialog->FindWindow(wxID_HELP));
  EXPECT_TRUE(ui_test::WaitFor([&] { return !helped.empty(); }));
  EXPECT_EQ(helped, std::vector<uint32_t>{kEveryKindId});
  EXPECT_TRUE(opened.dialog->IsShown());  // help leaves the dialog open
  KwGetUiProviders().help = nullptr;
}

TEST(KwTableDialogGui, ControlNotificationsArriveAsTypedMessages) {
  UI_REQUIRE_DISPLAY();
  RegisterEveryKind();
  KwOpenedDialog opened = OpenDialogForTest(kEveryKindId);
  auto* dialog = dynamic_cast<KwTableDialog*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  std::vector<KwMessage> got;
  dialog->onMessage = [&](const KwMessage& m) {
    got.push_back(m);
    return intptr_t{0};
  };
  ui_test::Click(dialog->Control(2502));
  ASSERT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got.front(), KwCommandMessage(2502, BN_CLICKED));
  EXPECT_FALSE(static_cast<wxCheckBox*>(dialog->Control(2502))->GetValue());
}

TEST(KwTableDialogGui, ATableWithAReservedIdIsNotOpened) {
  UI_REQUIRE_DISPLAY();
  KwDialogTables::Get().Register(2991, [] {
    return KwDialogTable{2991, u"x", {{5101, KwControlKind::Button, u"Cancel"}}};
  });
  KwClearLastError();
  KwOpenedDialog opened = OpenDialogForTest(2991);
  EXPECT_EQ(opened.dialog, nullptr);
  EXPECT_NE(KwGetLastError().message.find(u"reserved"), KwString::npos);
  EXPECT_EQ(OpenDialogForTest(2992).dialog, nullptr);  // nothing registered
}
