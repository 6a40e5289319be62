#include <gtest/gtest.h>
#include <wx/dataobj.h>
#include <wx/settings.h>

#include <cerrno>

#include "foundation/KwErrorText.h"
#include "foundation/KwStartup.h"
#include "platform/KwFormatMessage.h"
#include "platform/gfx/FontResolver.h"
#include "render/paint/VltPaintNeighbours.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwMessage.h"
#include "ui/base/KwUiStartup.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxServices.h"
#include "ui/html/CPPHtmlDrawer.h"

TEST(KwUiSystem, WithoutProvidersEveryAnswerIsTheDocumentedDefault) {
  ui_test::UiSession::Get();
  LOGFONTW font;
  font.lfHeight = 99;
  {
    KwUiProviders& p = KwGetUiProviders();
    const auto saved = p.messageFont;
    p.messageFont = nullptr;
    KwGetMessageFont(font);
    p.messageFont = saved;
  }
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.FaceName(), u"Yu Gothic UI");
  EXPECT_EQ(KwSetBrowserEmulation(0), 1);
  EXPECT_EQ(KwSetBrowserEmulation(11000), 1);
  EXPECT_EQ(KwRegisterWindowMessage(u""), 0u);
}

TEST(KwUiStartup, WindowMessagesAreNumberedFrom0xC000OncePerName) {
  const uint32_t a = KwRegisterWindowMessage(u"KwUiStartupTest.A");
  const uint32_t b = KwRegisterWindowMessage(u"KwUiStartupTest.B");
  EXPECT_GE(a, kFirstRegisteredMessage);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(KwRegisterWindowMessage(u"KwUiStartupTest.A"), a);
}

TEST(KwUiStartupGui, NamesProvidersAndFacesAreInstalledOnceWxRuns) {
  UI_REQUIRE_DISPLAY();
  // The program's two messages lead the table, whoever registered a name first.
  EXPECT_EQ(g_msgGetMessageBarHeight(), 0xC000u);
  EXPECT_EQ(g_msgGetDlgButtonToolTipText(), 0xC001u);
  // Clipboard formats are the display's atoms for the names.
  EXPECT_NE(g_cfTrShape(), 0u);
  EXPECT_EQ(g_cfTrShape(), KwWxRegisterClipboardFormat(u"VLT7-TrShape"));
  EXPECT_NE(g_cfTrShape(), g_cfVar());
  // The desktop's message font and colours reach plain code.
  LOGFONTW font;
  KwGetMessageFont(font);
  EXPECT_EQ(font, KwLogFontFromFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)));
  EXPECT_LT(font.lfHeight, 0);
  EXPECT_EQ(KwGetSysColor(COLOR_WINDOW), KwFromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  EXPECT_EQ(KwGetSysColor(25), 0xFFFFFFFFu);
  // Interface faces resolve to installed families; the painters poll the interface's Escape.
  EXPECT_EQ(gfx::FontResolver::Instance().FamilyFor(u"Marlett"), gfx::FontResolver::Instance().FamilyFor(u"Tahoma"));
  // The system's error texts come in the interface language (Japanese under the CI's settings).
  KwString text;
  KwGetErrorText(text, ENOENT);
  if (KwUiLocaleName().rfind("ja", 0) == 0) {
    EXPECT_EQ(text, u"そのようなファイルやディレクトリはありません\r\n");
  }
  EXPECT_TRUE(KwGetErrorText(text, 987654).empty());
  EXPECT_NE(dynamic_cast<KwUiCancelPoller*>(VltPaintNeighbours::Current().Ui().CancelPoller()), nullptr);
  // HTML labels draw through the interface's HTML drawer.
  EXPECT_NE(dynamic_cast<CPPHtmlDrawer*>(HtmlLabelDrawer::Create().get()), nullptr);
}

TEST(KwUiStartupGui, LogFontsAndWxFontsCarryTheSameFamilyHeightAndStyle) {
  UI_REQUIRE_DISPLAY();
  struct Case {
    const char16_t* face;
    int height, weight;
    bool italic, underline;
    const char* family;
  } cases[] = {
      {u"ＭＳ ゴシック", -12, 400, false, false, "Noto Sans CJK JP"},
      {u"Yu Gothic UI", -16, 700, false, true, "Noto Sans CJK JP"},
      {u"ＭＳ 明朝", -20, 400, true, false, "Noto Serif CJK JP"},
      {u"Arial", -9, 400, false, false, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    LOGFONTW lf;
    lf.lfHeight = c.height;
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    lf.lfUnderline = c.underline;
    lf.SetFaceName(c.face);
    const wxFont font = KwFontFromLogFont(lf, 96);
    SCOPED_TRACE(KwUtf16ToUtf8(c.face));
    EXPECT_EQ(font.GetFaceName(), wxString(c.family));
    EXPECT_EQ(font.GetNumericWeight(), c.weight);
    EXPECT_EQ(font.GetStyle() == wxFONTSTYLE_ITALIC, c.italic);
    EXPECT_EQ(font.GetUnderlined(), c.underline);
    const LOGFONTW back = KwLogFontFromFont(font);
    EXPECT_EQ(back.lfHeight, c.height);
    EXPECT_EQ(back.lfWeight, c.weight);
    EXPECT_EQ(back.FaceName(), KwUtf8ToUtf16(c.family));
  }
}
