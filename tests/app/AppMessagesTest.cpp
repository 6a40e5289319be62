#include <gtest/gtest.h>

#include "app/shell/AppMessages.h"
#include "foundation/KwProfile.h"
#include "foundation/ProfileFixture.h"
#include "ui/base/KwUiServices.h"

namespace {

class AppMessagesTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    UseSettings();
    m_boxes = &KwInstallFake<KwFakeMessageBoxes>(KwUiServicesOf(*m_runtime).messageBoxes);
    AppMessageWindowsOf() = {};
    AppMessageWindowsOf().longMessage = [this](const KwString& text, const KwString&) { m_long.push_back(text); };
  }
  void TearDown() override {
    AppMessageWindowsOf() = {};
    ProfileTest::TearDown();
  }
  static KwString Lines(int lineFeeds) { return KwString(static_cast<size_t>(lineFeeds), u'\n') + u"x"; }

  KwFakeMessageBoxes* m_boxes = nullptr;
  std::vector<KwString> m_long;
};

TEST_F(AppMessagesTest, ErrorTexts) {
  EXPECT_EQ(ErrorCodeText(1005), ErrorCodeText(1014));
  EXPECT_EQ(ErrorCodeText(1005), u"このファイルへのアクセスパスワードが必要です");
  for (int code : {0, 1007, 1008, 1011, 1012, 1013, 108, -1}) EXPECT_EQ(ErrorCodeText(code), u"") << code;
  EXPECT_EQ(ErrorCodeText(9), u"ユーザーによりキャンセルされました");
  EXPECT_TRUE(ErrorCodeText(111).starts_with(u"ファイルの上書きに失敗しました\r\n"));
  EXPECT_TRUE(ErrorCodeText(101).ends_with(u"等を確認してください\r\n"));
}

TEST_F(AppMessagesTest, LongTextsGoToTheLongMessageDialog) {
  const struct {
    int lineFeeds;
    uint32_t flags;
    int timeout;
    bool longDialog;
  } cases[] = {{13, MB_OK, 0, true}, {12, MB_OK, 0, false}, {13, MB_OKCANCEL, 0, false}, {13, MB_OK, 10, false},
               {13, MB_OK | MB_ICONWARNING, 0, true}};
  for (const auto& c : cases) {
    m_long.clear();
    m_boxes->shown.clear();
    const int result = AppMessageBox(Lines(c.lineFeeds), c.flags, c.timeout);
    EXPECT_EQ(m_long.size(), c.longDialog ? 1u : 0u) << c.lineFeeds << " " << c.flags << " " << c.timeout;
    EXPECT_EQ(m_boxes->shown.size(), c.longDialog ? 0u : 1u);
    if (c.longDialog) {
      EXPECT_EQ(result, 1);
    }
  }
  EXPECT_EQ(CountLineFeeds(u""), 0);
}

TEST_F(AppMessagesTest, IconRulesAndCaption) {
  const struct {
    uint32_t flags;
    int timeout;
    uint32_t shown;
  } cases[] = {{MB_OK, 0, MB_ICONINFORMATION},
               {MB_OKCANCEL, 0, MB_OKCANCEL | MB_ICONINFORMATION},
               {MB_YESNO, 0, MB_YESNO | MB_ICONQUESTION},
               {MB_YESNOCANCEL, 0, MB_YESNOCANCEL | MB_ICONQUESTION},
               {MB_YESNO, 10, MB_YESNO},
               {0x5, 0, 0x5},
               {MB_YESNO | MB_ICONWARNING, 0, MB_YESNO | MB_ICONWARNING}};
  for (const auto& c : cases) {
    m_boxes->shown.clear();
    AppMessageBox(u"text", c.flags, c.timeout);
    ASSERT_EQ(m_boxes->shown.size(), 1u);
    EXPECT_EQ(m_boxes->shown[0].type, c.shown) << c.flags << " " << c.timeout;
    EXPECT_EQ(m_boxes->shown[0].caption, u"TrHound2");
  }
  m_boxes->answers = {IDYES};
  EXPECT_EQ(AppMessageBoxFmt(MB_YESNO, u"%d件", 3), IDYES);
  EXPECT_EQ(m_boxes->shown.back().text, u"3件");
  AppMessageBoxF(u"%s", u"a");
  EXPECT_EQ(m_boxes->shown.back().type, MB_ICONINFORMATION);
}

TEST_F(AppMessagesTest, PopupTimeIconAndPlace) {
  EXPECT_EQ(PopupMessageSeconds(7), 7);
  KwWriteProfileInt(u"MainFrame", u"PopupTimeout", 3);
  EXPECT_EQ(PopupMessageSeconds(7), 3);
  EXPECT_EQ(PopupMessageSeconds(4), 4);
  for (const auto& [flags, icon] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0, 0}, {0x10, 0x10}, {0x21, 0x20}, {0x30, 0x30}, {0x40, 0x40}, {0x50, 0x40}, {0xF0, 0x40}})
    EXPECT_EQ(PopupMessageIcon(flags), icon) << flags;
  const POINT p = PopupMessagePlace(RECT{100, 50, 1100, 850}, SIZE{300, 80}, 24);
  EXPECT_EQ(p.x, 450);
  EXPECT_EQ(p.y, 850 - 80 - 24);
  // Without a window layer nothing is shown.
  ShowPopupMessage(u"x", 0x40, 7);
  int shownSeconds = 0;
  AppMessageWindowsOf().popup = [&](const KwString&, uint32_t, int seconds) { shownSeconds = seconds; };
  ShowPopupMessage(u"x", 0x40, 7);
  EXPECT_EQ(shownSeconds, 3);
}

TEST_F(AppMessagesTest, AskTitle) {
  const struct {
    bool ok;
    KwString edited;
    int result;
    KwString out;
  } cases[] = {{true, u"Map", 0, u"Map"}, {true, u"map", 1, u"map"}, {false, u"Other", 0, u"<kept>"}};
  for (const auto& c : cases) {
    AppMessageWindowsOf().askTitle = [&](KwString& text) {
      EXPECT_EQ(text, u"Map");
      text = c.edited;
      return c.ok;
    };
    KwString out = u"<kept>";
    EXPECT_EQ(AskTitle(u"Map", out), c.result);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
