#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

#include "platform/gfx/DC.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/dialogs/KwPathListBox.h"
#include "ui/dialogs/wx/KwPathListBoxWnd.h"

namespace {

// A DC on a small picture with the interface font.
struct TextDC {
  TextDC() : dc(std::make_shared<gfx::Bitmap>(400, 40, gfx::BitmapFormat::Rgb24)) {
    LOGFONTW font;
    font.lfHeight = -12;
    font.SetFaceName(u"DejaVu Sans");
    dc.SelectObject(gfx::Font(font));
  }
  gfx::CairoDC dc;
};

}  // namespace

TEST(KwPathListBox, AnEllipsisKeepsTheBeginningAndTheFileName) {
  ui_test::UiSession::Get();  // pinned fonts
  TextDC t;
  const KwString path = u"/home/user/data/国土数値情報/行政区域/2023/N03-23_13_230101.shp";
  const int full = t.dc.GetTextExtent(path).cx;
  EXPECT_EQ(KwPathEllipsis(t.dc, path, full), path);  // it fits
  for (int width : {full - 10, full / 2, 260}) {
    const KwString shown = KwPathEllipsis(t.dc, path, width);
    SCOPED_TRACE(width);
    EXPECT_LE(t.dc.GetTextExtent(shown).cx, width);
    EXPECT_EQ(shown.substr(0, 5), u"/home");
    EXPECT_NE(shown.find(u"..."), KwString::npos);
    EXPECT_TRUE(shown.ends_with(u"/N03-23_13_230101.shp"));
  }
  // Too narrow even for the name: the ellipsis and the name, nothing of the beginning.
  EXPECT_EQ(KwPathEllipsis(t.dc, path, 10), u".../N03-23_13_230101.shp");
  // A pair of surrogates is never cut in two.
  const KwString rare = u"/𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷/file.txt";
  for (int width = 40; width < t.dc.GetTextExtent(rare).cx; width += 3) {
    const KwString shown = KwPathEllipsis(t.dc, rare, width);
    const size_t dots = shown.find(u"...");
    ASSERT_NE(dots, KwString::npos);
    EXPECT_FALSE(dots > 0 && shown[dots - 1] >= 0xD800 && shown[dots - 1] <= 0xDBFF) << width;
  }
}

TEST(KwPathListBox, ItemsAreTheTextHeightAndLeadingPlusEight) {
  gfx::TextMetrics tm;
  tm.height = 12;
  EXPECT_EQ(KwPathListBox::MeasureItem(tm), 20);
  tm.externalLeading = 3;
  EXPECT_EQ(KwPathListBox::MeasureItem(tm), 23);
}

TEST(KwPathListBox, ADropReachesTheParentWithTheListsId) {
  KwPathListBox list(1205);
  EXPECT_EQ(list.OnDropFiles({u"/a.shp"}), 0);  // no parent
  std::vector<KwMessage> got;
  std::vector<KwString> paths;
  list.sink = [&](const KwMessage& m) -> intptr_t {
    got.push_back(m);
    if (const KwDroppedFiles* files = KwDroppedFilesOf(m)) paths = files->paths;
    return 1;
  };
  EXPECT_EQ(list.OnDropFiles({u"/a.shp", u"/b.shp"}), 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, 0x5E5u);
  EXPECT_EQ(got[0].id, 1205);
  EXPECT_EQ(got[0].wParam, 1205u);
  EXPECT_EQ(paths, (std::vector<KwString>{u"/a.shp", u"/b.shp"}));
  EXPECT_EQ(KwDroppedFilesOf(KwCommandMessage(1205, BN_CLICKED)), nullptr);
}

TEST(KwPathListBox, EntriesAndSelectionBehaveAsAListBoxs) {
  KwPathListBox list;
  EXPECT_EQ(list.AddString(u"/b"), 0);
  EXPECT_EQ(list.AddString(u"/a"), 1);  // in the order added, not sorted
  EXPECT_EQ(list.InsertString(0, u"/c"), 0);
  EXPECT_TRUE(list.SetSel(2));
  EXPECT_FALSE(list.SetSel(3));
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{2}));
  EXPECT_TRUE(list.DeleteString(0));
  EXPECT_EQ(list.Items(), (std::vector<KwString>{u"/b", u"/a"}));
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{1}));
  EXPECT_EQ(list.GetText(5), u"");
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(KwPathListBox, ASelectedEntryIsDrawnInTheHighlightColours) {
  ui_test::UiSession::Get();
  KwPathListBox list;
  list.AddString(u"/data/a.shp");
  for (bool selected : {false, true}) {
    TextDC t;
    list.DrawItem(t.dc, RECT{0, 0, 400, 20}, 0, selected, false);
    const COLORREF back = KwGetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    EXPECT_EQ(t.dc.GetPixel(395, 2), back);
    bool text = false;  // some pixels of the text differ from the background
    for (int x = 0; x < 60 && !text; ++x)
      for (int y = 2; y < 18 && !text; ++y) text = t.dc.GetPixel(x, y) != back;
    EXPECT_TRUE(text);
  }
}

TEST(KwPathListBoxGui, ADroppedFileReachesTheParentDialog) {
  UI_REQUIRE_DISPLAY();
  auto* dialog = new wxDialog(nullptr, wxID_ANY, "パスの一覧", wxPoint(200, 200), wxSize(360, 200));
  auto* list = new KwPathListBoxWnd(dialog, 1205);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list, 1, wxEXPAND | wxALL, 8);
  dialog->SetSizer(sizer);
  std::vector<KwMessage> got;
  std::vector<KwString> dropped;
  dialog->Bind(KwEVT_MESSAGE, [&](KwMessageEvent& e) {
    got.push_back(e.Message());
    if (const KwDroppedFiles* files = KwDroppedFilesOf(e.Message())) dropped = files->paths;
    e.SetResult(1);
  });
  list->AddString(u"/home/user/data/国土数値情報/行政区域/2023/N03-23_13_230101.shp");
  list->AddString(u"/home/user/data/short.shp");
  list->SetSel(1);
  dialog->Show();
  dialog->Layout();
  ui_test::Settle(200);
  // The entries are as high as the list's font says, and the selected one is highlighted.
  gfx::CairoDC measure(std::make_shared<gfx::Bitmap>(1, 1, gfx::BitmapFormat::Rgb24));
  measure.SelectObject(gfx::Font(KwLogFontFromFont(list->GetFont())));
  const wxRect second = list->GetItemRect(1);
  EXPECT_EQ(second.height, KwPathListBox::MeasureItem(measure.GetTextMetrics()));
  const wxPoint at = list->ClientToScreen(second.GetTopLeft());
  const gfx::Bitmap shot =
      KwGetUiServices().ScreenCapture().Capture(RECT{at.x, at.y, at.x + second.width, at.y + second.height});
  ASSERT_FALSE(shot.IsNull());
  EXPECT_EQ(shot.GetPixel(second.width - 3, 2), KwGetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(list->OnDropFiles({u"/tmp/a.shp", u"/tmp/b.shp"}));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, kKwPathListDropMessage);
  EXPECT_EQ(got[0].id, 1205);
  EXPECT_EQ(dropped, (std::vector<KwString>{u"/tmp/a.shp", u"/tmp/b.shp"}));
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
  dialog->Destroy();
  ui_test::Settle(20);
}
