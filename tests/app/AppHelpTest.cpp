#include <gtest/gtest.h>

#include <fstream>

#include "app/shell/AppHelp.h"
#include "app/shell/AppMessages.h"
#include "foundation/KwProfile.h"
#include "foundation/ProfileFixture.h"
#include "ui/base/KwUiServices.h"

namespace {

class AppHelpTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    UseSettings();
    m_boxes = &KwInstallFake<KwFakeMessageBoxes>(KwUiServicesOf(*m_runtime).messageBoxes);
    m_launcher = &KwInstallFake<KwFakeLauncher>(KwUiServicesOf(*m_runtime).launcher);
    std::filesystem::create_directories(File("Help"));
    SetHelpFolder(KwUtf8ToUtf16(File("Help").string()));
  }
  void TearDown() override {
    SetHelpFolder(u"");
    ProfileTest::TearDown();
  }
  KwString Opened() const { return m_launcher->started.empty() ? KwString() : m_launcher->started.back().back(); }

  KwFakeMessageBoxes* m_boxes = nullptr;
  KwFakeLauncher* m_launcher = nullptr;
};

TEST_F(AppHelpTest, PageNames) {
  const struct {
    uint32_t id;
    const char16_t* page;
  } cases[] = {{0x10000 + 41950, u"M41900.htm"}, {0x10000 + 41801, u"M41800.htm"}, {0x10000 + 36512, u"M36500.htm"},
               {0x10000 + 40110, u"M40110.htm"}, {0x10000 + 41700, u"M41700.htm"}, {0x20000 + 1012, u"D01012.htm"},
               {42, u"U00042.htm"},              {0x30000, u""}};
  for (const auto& c : cases) {
    bool silent = true;
    EXPECT_EQ(HelpPageName(c.id, silent), c.page) << c.id;
    EXPECT_FALSE(silent);
  }
  for (uint32_t id : {0x20000u, 0x20080u}) {
    KwString page;
    EXPECT_TRUE(ShowHelpTopic(id, kHelpContext, page));
    EXPECT_TRUE(m_launcher->started.empty());
    EXPECT_TRUE(m_boxes->shown.empty());
  }
}

TEST_F(AppHelpTest, FallbackChain) {
  KwString page;
  // No page anywhere and no address: the page name is shown.
  EXPECT_FALSE(ShowHelpTopic(0x10000 + 40110, kHelpContext, page));
  EXPECT_EQ(page, u"M40110.htm");
  ASSERT_EQ(m_boxes->shown.size(), 1u);
  EXPECT_EQ(m_boxes->shown[0].text, u"M40110.htm");
  EXPECT_EQ(m_boxes->shown[0].type, 0x40u);
  // An address with a query key takes the page without ".htm"; one without takes it as a path.
  KwWriteProfileString(u"App", u"HelpUrl", u"https://manual.example/page?id=");
  EXPECT_TRUE(ShowHelpTopic(0x10000 + 40110, kHelpContext, page));
  EXPECT_EQ(Opened(), u"https://manual.example/page?id=M40110");
  KwWriteProfileString(u"App", u"HelpUrl", u"https://manual.example/help");
  EXPECT_TRUE(ShowHelpTopic(0x20000 + 1012, kHelpContext, page));
  EXPECT_EQ(Opened(), u"https://manual.example/help/D01012.htm");
  // A loose page comes first; the index commands open the index page.
  std::ofstream(File("Help") / "Index.htm") << "<html></html>";
  for (int command : {kHelpIndex, kHelpFinder}) {
    EXPECT_TRUE(ShowHelpTopic(0, command, page));
    EXPECT_EQ(Opened(), KwUtf8ToUtf16((File("Help") / "Index.htm").string()));
  }
  // A launcher that cannot start falls through to the box.
  KwWriteProfileString(u"App", u"HelpUrl", u"");
  m_launcher->succeed = false;
  EXPECT_FALSE(ShowHelpTopic(0, kHelpIndex, page));
  EXPECT_EQ(m_boxes->shown.back().text, u"Index.htm");
}

TEST_F(AppHelpTest, ManualPrefersHtmlOverPdf) {
  const KwString folder = KwUtf8ToUtf16(m_dir.path().string()) + u"/";
  EXPECT_FALSE(OpenManual(folder, u"trhound2"));
  EXPECT_TRUE(m_launcher->started.empty());
  std::ofstream(File("trhound2.pdf")) << "%PDF";
  std::ofstream(File("trhound2.htm")) << "<html>";
  EXPECT_TRUE(OpenManual(folder, u"trhound2"));
  EXPECT_EQ(Opened(), folder + u"trhound2.htm");
}

}  // namespace
