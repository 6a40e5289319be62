// The remembered colours, the colour button's popup and messages, the colour bar's size and
// the colour chooser's choice of dialog, headless.
#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/colour/KwChooseColor.h"
#include "ui/colour/KwColorBar.h"
#include "ui/colour/KwColorButton.h"
#include "ui/colour/KwColorHistory.h"

namespace {

using ui_test::ScopedSections;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

class ColorSettingsTest : public ::testing::Test {
 protected:
  ColorSettingsTest() { ui_test::UiSession::Get(); }
  static COLORREF History(int j) { return KwGetProfileColor(u"ColorCustom", KwFormat(u"History%d", j).c_str(), 0xFFFFFFFF); }
  ScopedSections sections{u"ColorCustom", u"SystemEnvMgr", u"KwColorDlg"};
};

TEST_F(ColorSettingsTest, CustomColoursAndHistoryFormOneGroup) {
  KwWriteProfileColor(u"ColorCustom", u"Color1", kRed);
  KwWriteProfileColor(u"ColorCustom", u"Color3", kBlue);
  KwWriteProfileString(u"ColorCustom", u"Title", u"Base");
  KwWriteProfileColor(u"ColorCustom", u"History1", kGreen);
  KwString title;
  std::vector<COLORREF> colors;
  EXPECT_EQ(KwLoadCustomColors(title, colors), 1);
  EXPECT_EQ(title, u"Base と 最近使ったカラー");
  EXPECT_EQ(colors, (std::vector<COLORREF>{kRed, kBlue, kGreen}));
}

TEST_F(ColorSettingsTest, GapsAreSkippedUpToKey101Only) {
  KwWriteProfileColor(u"ColorCustom", u"Color101", kRed);
  KwWriteProfileColor(u"ColorCustom", u"Color103", kBlue);
  KwString title;
  std::vector<COLORREF> colors;
  KwLoadCustomColors(title, colors);
  EXPECT_EQ(colors, (std::vector<COLORREF>{kRed}));
  KwWriteProfileColor(u"ColorCustom", u"Color102", kGreen);
  KwLoadCustomColors(title, colors);
  EXPECT_EQ(colors, (std::vector<COLORREF>{kRed, kGreen, kBlue}));
  EXPECT_EQ(title, u"");
}

TEST_F(ColorSettingsTest, HistoryMovesAPickedColourToTheFrontAndKeepsItsLength) {
  for (int j = 1; j <= 3; ++j) KwWriteProfileColor(u"ColorCustom", KwFormat(u"History%d", j).c_str(), RGB(j, 0, 0));
  KwAddColorHistory(RGB(3, 0, 0));
  EXPECT_EQ(History(1), RGB(3, 0, 0));
  EXPECT_EQ(History(2), RGB(1, 0, 0));
  EXPECT_EQ(History(3), RGB(2, 0, 0));

  KwWriteProfileInt(u"ColorCustom", u"AutoHistory", 2);
  KwAddColorHistory(kBlue);
  EXPECT_EQ(History(1), kBlue);
  EXPECT_EQ(History(2), RGB(3, 0, 0));
  EXPECT_EQ(History(3), RGB(2, 0, 0));  // beyond the length: neither read nor removed
}

TEST_F(ColorSettingsTest, AHugeHistoryLengthIsCappedAt1000) {
  KwWriteProfileInt(u"ColorCustom", u"AutoHistory", 2000000000);
  EXPECT_EQ(KwColorHistoryLength(), 1000);
  KwWriteProfileInt(u"ColorCustom", u"AutoHistory", -5);
  EXPECT_EQ(KwColorHistoryLength(), 0);
  KwAddColorHistory(kRed);  // keeps none
  EXPECT_EQ(History(1), 0xFFFFFFFFu);
}

TEST_F(ColorSettingsTest, ButtonColumnsAreKeptBetween10And40) {
  for (auto [set, want] : {std::pair{5, 10}, {25, 25}, {100, 40}}) {
    KwWriteProfileInt(u"SystemEnvMgr", u"ColorCustomNum", set);
    EXPECT_EQ(KwColorButton().Columns(), want) << set;
  }
}

TEST_F(ColorSettingsTest, EntriesFollowTheirFlagsAndLanguage) {
  trh_test::ScopedEnv lang("LANGUAGE", "ja_JP");
  KwColorButton b(7);
  EXPECT_FALSE(b.HasOtherEntry());
  b.SetOtherEntry(1);
  b.SetAutomaticEntry(RGB(1, 2, 3));
  KwColorPopupModel m = b.PopupModel();
  EXPECT_EQ(m.otherText, u"その他");
  EXPECT_EQ(m.automaticText, u"自動");
  b.SetAutomaticEntry(0xFFFFFFFF);
  EXPECT_FALSE(b.HasAutomaticEntry());
  trh_test::ScopedEnv english("LANGUAGE", "en_GB");
  b.SetOtherEntry(1);
  EXPECT_EQ(b.PopupModel().otherText, u"Other");
}

TEST_F(ColorSettingsTest, PopupLaysOutStandardAndDocumentColoursAndHitTestsThem) {
  KwWriteProfileColor(u"ColorCustom", u"History1", kGreen);
  KwColorButton b(7);
  b.SetOtherEntry(1);
  KwColorPopupModel m = b.PopupModel();
  const SIZE size = m.Layout(16, 14);
  EXPECT_EQ(KwStandardColors().size(), 40u);
  EXPECT_EQ(size.cx, 10 * 16 + 8);
  size_t colours = 0;
  const KwColorPopupItem* green = nullptr;
  for (const auto& item : m.Items()) {
    if (item.kind == KwColorPopupItem::kColor) ++colours;
    if (item.kind == KwColorPopupItem::kColor && item.color == kGreen && item.rect.top > 4 * 16) green = &item;
  }
  EXPECT_EQ(colours, 41u);
  ASSERT_NE(green, nullptr);
  const KwColorPopupItem* hit = m.HitTest(POINT{green->rect.left + 3, green->rect.top + 3});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->color, kGreen);
  EXPECT_EQ(m.HitTest(POINT{size.cx + 5, 0}), nullptr);
}

TEST_F(ColorSettingsTest, APickSendsCommandThenTheColourMessageUnlessItIsZero) {
  KwColorButton b(1010);
  std::vector<KwMessage> sent;
  b.sink = [&](const KwMessage& m) {
    sent.push_back(m);
    return 0;
  };
  b.OnColorChosen(kBlue);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], KwCommandMessage(1010, BN_CLICKED));
  EXPECT_EQ(sent[1].message, 1125u);
  EXPECT_EQ(sent[1].wParam, 1010u);
  EXPECT_EQ(static_cast<COLORREF>(sent[1].lParam), kBlue);
  EXPECT_EQ(b.GetColor(), kBlue);
  sent.clear();
  b.colorMessage = 0;
  b.OnColorChosen(kRed);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message, kWmCommand);
}

TEST_F(ColorSettingsTest, ColourBarSizeGrowsWithTheDocumentColours) {
  KwColorBar bar;
  ASSERT_EQ(bar.CellSize(), 24);
  // c = 25; 0 colours: r = 2 -> 50 + 6 + 25.
  EXPECT_EQ(bar.CalcSize(3).cx, 10 * 25 + 6);
  EXPECT_EQ(bar.CalcSize(3).cy, 2 * 25 + 25 / 4 + 25);
  bar.SetDocumentColors(u"", std::vector<COLORREF>(25, kRed));
  // r = 4: 100 + 75 / 4 + 25.
  EXPECT_EQ(bar.CalcSize(0).cy, 100 + 18 + 25);
  const KwRuntimeClass& info = KwColorBar::ClassKwColorBar();
  EXPECT_EQ(info.name, u"KwColorBar");
  EXPECT_EQ(info.schema, 1u);
  // Files name it: the start-up puts it in the class registry.
  const KwClassRegistry* classes = ui_test::UiSession::Get().runtime().Find<KwClassRegistry>();
  ASSERT_NE(classes, nullptr);
  std::unique_ptr<KwObject> made = classes->Create(u"KwColorBar", 1);
  EXPECT_NE(dynamic_cast<KwColorBar*>(made.get()), nullptr);
}

class FakeColorDialogs : public KwColorDialogRunner {
 public:
  bool RunSystem(COLORREF initial, uint32_t flags, std::array<COLORREF, 16>& custom, COLORREF& result) override {
    systemRuns.push_back({initial, flags});
    seenCustom = custom;
    custom[0] = RGB(9, 9, 9);
    result = answer;
    return ok;
  }
  bool RunOwn(COLORREF initial, int page, COLORREF& result) override {
    ownPages.push_back(page);
    (void)initial;
    result = answer;
    return ok;
  }
  std::vector<std::pair<COLORREF, uint32_t>> systemRuns;
  std::vector<int> ownPages;
  std::array<COLORREF, 16> seenCustom{};
  COLORREF answer = RGB(10, 20, 30);
  bool ok = true;
};

TEST_F(ColorSettingsTest, ChooseColorPicksTheDialogAndRemembersTheChoice) {
  auto& slot = KwColorDialogRunnerOf(ui_test::UiSession::Get().runtime());
  auto saved = std::move(slot);
  auto* fake = new FakeColorDialogs();
  slot.reset(fake);

  COLORREF result = 0;
  EXPECT_EQ(KwChooseColor(kRed, &result, 2), 1);
  EXPECT_EQ(fake->ownPages, std::vector<int>{2});
  EXPECT_EQ(result, RGB(10, 20, 30));
  EXPECT_EQ(History(1), RGB(10, 20, 30));

  KwWriteProfileInt(u"SystemEnvMgr", u"StdColorDlg", 1);
  fake->ok = false;
  result = 5;
  EXPECT_EQ(KwChooseColor(kRed, &result, 0), 0);
  EXPECT_EQ(result, 5u);
  ASSERT_EQ(fake->systemRuns.size(), 1u);
  EXPECT_EQ(fake->systemRuns[0].second, CC_FULLOPEN | CC_ANYCOLOR);
  EXPECT_EQ(fake->seenCustom[1], 0xFF0000u);  // the built-in start values
  // The custom colours were saved although the dialog was cancelled.
  KwColorDlgCustomColors custom;
  custom.Load();
  EXPECT_EQ(custom.colors[0], RGB(9, 9, 9));
  EXPECT_EQ(custom.colors[15], 0xC0C0C0u);
  EXPECT_EQ(History(1), RGB(10, 20, 30));  // Cancel adds nothing

  slot = std::move(saved);
}

}  // namespace
