// The view's small dialogs as the toolkit shows them: ids, texts and the rules bound to them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <wx/listbox.h>

#include "app/shell/CMainFrame.h"
#include "app/view/wx/ViewDialogs.h"
#include "render/view/VltQShape.h"
#include "tests/app/view/ViewTestSupport.h"
#include "foundation/KwProfile.h"
#include "ui/base/wx/KwWxText.h"
#include "tests/ui/UiTestSession.h"

namespace {

void Shot(const char* name) {
  if (const char* dir = std::getenv("TRH_SHOT_DIR")) {
    ui_test::Settle(300);
    std::system((std::string("xwd -root | convert xwd:- ") + dir + "/" + name + ".png").c_str());
  }
}

// The text of a control of the dialog (the library's own buttons included).
KwString Label(KwTableDialog& dialog, int32_t id) {
  wxWindow* w = dialog.Control(id);
  return w ? KwFromWx(w->GetLabel()) : KwString(u"(none)");
}

}  // namespace

TEST(ViewDialogsGui, TheJumpDialogShowsItsRowsAndTheStoredTexts) {
  UI_REQUIRE_DISPLAY();
  ViewRegisterDialogs();
  KwWriteProfileString(u"AddrJumpDlg", u"Addr1", u"35.68 139.7");
  KwOpenedDialog opened = OpenDialogForTest(2003);
  ASSERT_NE(opened.dialog, nullptr);
  EXPECT_EQ(opened.probe.title, u"緯度経度等を指定して移動");
  for (int32_t id : {2101, 2106, 2102, 2103, 2104}) EXPECT_NE(opened.probe.Find(id), nullptr) << id;
  auto* dialog = dynamic_cast<CAddrJumpDlg*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  for (int32_t id : {2301, 2306, 2302, 2303, 2304}) EXPECT_EQ(Label(*dialog, id), u"Go!") << id;
  EXPECT_EQ(dialog->ControlText(2101), u"35.68 139.7");
  Shot("jump2003");
}

TEST(ViewDialogsGui, TheBookmarkManagerListsAndDeletes) {
  UI_REQUIRE_DISPLAY();
  ViewRegisterDialogs();
  std::vector<BookmarkEntry> list = {{u"東京駅", {139.767, 35.681, 0}, 2500}, {u"皇居", {139.752, 35.685, 0}, 10000}};
  CBookMarkMgrDlg dialog(nullptr, list);
  dialog.Show();
  ui_test::Settle(100);
  const KwDialogProbe probe = dialog.Probe();
  EXPECT_EQ(probe.title, u"しおりの管理");
  const KwControlProbe* lines = probe.Find(2501);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->items.size(), 2u);
  EXPECT_EQ(lines->items[0], u"東京駅  (1/2500)");
  // Nothing chosen: neither button.
  EXPECT_FALSE(dialog.Control(2301)->IsEnabled());
  EXPECT_FALSE(dialog.Control(2302)->IsEnabled());
  EXPECT_EQ(Label(dialog, 2302), u"タイトル変更...");
  // Two lines chosen: delete only; deleting them empties the list and the copy.
  auto* box = dynamic_cast<wxListBox*>(dialog.Control(2501));
  ASSERT_NE(box, nullptr);
  box->SetSelection(0);
  box->SetSelection(1);
  dialog.OnSelChange();
  EXPECT_TRUE(dialog.Control(2301)->IsEnabled());
  EXPECT_FALSE(dialog.Control(2302)->IsEnabled());
  Shot("bookmarks2004");
  dialog.OnDelete();
  EXPECT_EQ(box->GetCount(), 0u);
  EXPECT_TRUE(dialog.List().empty());
}

TEST(ViewDialogsGui, TheScaleDialogsShowTheirTexts) {
  UI_REQUIRE_DISPLAY();
  ViewRegisterDialogs();
  {
    KwOpenedDialog opened = OpenDialogForTest(1321);
    ASSERT_NE(opened.dialog, nullptr);
    EXPECT_EQ(opened.probe.title, u"表示縮尺設定");
    EXPECT_EQ(opened.probe.Find(2601)->text, u"あとで、表示位置を設定する(&S)");
    EXPECT_EQ(Label(*dynamic_cast<KwTableDialog*>(opened.dialog), IDCANCEL), u"ｷｬﾝｾﾙ");
    EXPECT_NE(opened.probe.Find(2302), nullptr);
    Shot("zoomscale1321");
  }
  for (int32_t id : {2021, 2022}) {
    KwOpenedDialog opened = OpenDialogForTest(id);
    ASSERT_NE(opened.dialog, nullptr);
    auto* table = dynamic_cast<KwTableDialog*>(opened.dialog);
    EXPECT_EQ(Label(*table, 2751), id == 2021 ? u"Zoomレベル" : u"タイルサイズ");
    EXPECT_EQ(Label(*table, 2753), u"2万5千");
    EXPECT_EQ(Label(*table, 2301), u"18");
    EXPECT_EQ(Label(*table, 2314), u"5");
    if (id == 2021) Shot("slider2021");
  }
}

// The jump dialog over a document: one dialog at a time, and closing it clears the markers.
class AddrJumpGui : public view_test::ViewTest {
 protected:
  struct PostingHost : view_test::PictureHost {
    std::vector<uint32_t> posted;
    void PostFrameCommand(uint32_t id) override { posted.push_back(id); }
  };
  void SetUp() override {
    ViewTest::SetUp();
    posting.view = view.get();
    view->SetHost(&posting);
    AddSampleData();
    ShowView();
    ViewRegisterDialogs();
    CMainFrame::Slots().activeDoc = [this] { return doc.get(); };
  }
  void TearDown() override {
    CMainFrame::Slots().activeDoc = nullptr;
    GetDocViewDialogs() = DocViewDialogSlots{};
    ViewTest::TearDown();
  }
  PostingHost posting;
};

TEST_F(AddrJumpGui, TheCommandKeepsAnOpenDialogAndClosingItClearsTheMarkers) {
  UI_REQUIRE_DISPLAY();
  CAddrJumpDlg* dialog = ShowAddrJumpDlg();
  ASSERT_NE(dialog, nullptr);
  ui_test::Settle(100);
  EXPECT_EQ(ShowAddrJumpDlg(), dialog);  // open and visible: left as it is
  dialog->SetControlText(2101, u"139.7, 35.68");
  dialog->Jump().document = [this] { return doc.get(); };
  dialog->UpdateData(true);
  ASSERT_EQ(dialog->Jump().OnGoLatLon(), 1);
  EXPECT_TRUE(dynamic_cast<VltQShape*>(doc->GetMgr()->GetQShape())->HasElements());
  KwString stored;
  EXPECT_EQ(KwGetProfileString(stored, u"AddrJumpDlg", u"Addr1", u""), u"139.7, 35.68");
  dialog->Close(true);
  ui_test::Settle(100);
  ASSERT_EQ(posting.posted, std::vector<uint32_t>{41022});
  doc->OnCommandRange(41022);
  EXPECT_FALSE(dynamic_cast<VltQShape*>(doc->GetMgr()->GetQShape())->HasElements());
  // A new command opens a new dialog.
  CAddrJumpDlg* again = ShowAddrJumpDlg();
  EXPECT_NE(again, nullptr);
  again->Destroy();
  ui_test::Settle(50);
}

class ScaleDialogGui : public AddrJumpGui {};

TEST_F(ScaleDialogGui, TheDisplayScaleDialogCutsTheScaleAndRefusesOutOfRangeInput) {
  UI_REQUIRE_DISPLAY();
  struct {
    double current;
    const char16_t* shown;
  } cases[] = {{99.4, u"99"}, {99.5, u"100"}, {123456.7, u"120000"}};
  for (const auto& c : cases) {
    CZoomScaleDlg dialog(nullptr);
    dialog.m_data.current = c.current;
    dialog.m_data.denominator = std::round(c.current);
    dialog.Show();
    ui_test::Settle(50);
    EXPECT_EQ(dialog.ControlText(2101), c.shown) << c.current;
    dialog.Hide();
  }
  CZoomScaleDlg dialog(nullptr);
  dialog.m_data.current = 25000;
  dialog.m_data.denominator = 25000;
  dialog.Show();
  ui_test::Settle(50);
  // The position-later option applies only when zooming in.
  dialog.SetControlText(2101, u"50000");
  dialog.OnScaleTextChanged();
  EXPECT_FALSE(dialog.Control(2601)->IsEnabled());
  dialog.SetControlText(2101, u"10000");
  dialog.OnScaleTextChanged();
  EXPECT_TRUE(dialog.Control(2601)->IsEnabled());
  // A preset from the menu, then input outside the range: refused with a message.
  dialog.OnPresetScale(30100);
  EXPECT_EQ(dialog.ControlText(2101), u"2300");  // the grid presets without web tiles
  dialog.SetControlText(2101, u"0");
  EXPECT_FALSE(dialog.UpdateData(true));
  ASSERT_FALSE(boxes->shown.empty());
  dialog.SetControlText(2101, u"18000");
  EXPECT_TRUE(dialog.UpdateData(true));
  EXPECT_DOUBLE_EQ(dialog.m_data.denominator, 18000);
  dialog.Hide();
}
