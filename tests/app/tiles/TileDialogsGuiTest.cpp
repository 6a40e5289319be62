// The tile dialogs as the toolkit shows them: every control id and Japanese text of their
// tables, clicks on the grids, OK writing and Cancel leaving the settings, and a ribbon
// command reaching its tile handler.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <fstream>

#include "app/doc/CTrHoundDoc.h"
#include "app/tiles/RasterTileLinks.h"
#include "app/tiles/TileCommands.h"
#include "app/tiles/wx/TileDialogs.h"
#include "app/tiles/wx/WmtsSetupDialog.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "online/OgcFixture.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwCommandRouter.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

void Send(wxDialog* dialog, const KwMessage& m) {
  KwMessageEvent e(m);
  e.SetEventObject(dialog);
  dialog->GetEventHandler()->ProcessEvent(e);
}

// Every control of the table is built with its id and text.
void ExpectTable(const KwDialogProbe& probe, const KwDialogTable& table) {
  EXPECT_EQ(probe.title, table.title);
  for (const KwControlDef& def : table.controls) {
    if (def.id == IDC_STATIC) continue;
    const KwControlProbe* c = probe.Find(def.id);
    ASSERT_NE(c, nullptr) << table.id << " " << def.id;
    if (def.kind == KwControlKind::CheckBox && !def.text.empty()) {
      EXPECT_EQ(c->text, def.text) << def.id;
    }
  }
  // The labels too, in table order.
  std::vector<KwString> texts;
  for (const KwControlProbe& c : probe.controls)
    if (c.id == IDC_STATIC || c.kind == KwControlKind::Static) texts.push_back(c.text);
  for (const KwControlDef& def : table.controls)
    if (def.id == IDC_STATIC && def.kind == KwControlKind::Static && !def.text.empty()) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), def.text), texts.end()) << KwUtf16ToUtf8(def.text);
    }
}

TEST(TileDialogsGui, EveryDialogOpensWithItsControlsAndTexts) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDialogs();
  RegisterWmtsSetupDialog();
  // No fetch from an outside host while the WMTS dialog opens.
  KwWriteProfileString(u"WMTSSetupDlg", u"UrlList0", u"");
  const std::pair<int32_t, KwDialogTable> dialogs[] = {
      {2006, TileGridDialogTable(TileGridKind::Grid3)},  {2007, TileGridDialogTable(TileGridKind::MapSet4)},
      {2045, TileGridDialogTable(TileGridKind::Band43)}, {2052, TileCatalogDialogTable()},
      {1902, LinkListDialogTable()},                     {2060, RasterUrlDialogTable()},
      {2057, WmtsSetupDialogTable()}};
  for (const auto& [id, table] : dialogs) {
    KwOpenedDialog opened = OpenDialogForTest(id);
    ASSERT_NE(opened.dialog, nullptr) << id;
    ExpectTable(opened.probe, table);
    if (const char* dir = std::getenv("TRH_TILE_SHOTS")) {
      ui_test::Settle(300);
      const std::string file = std::string(dir) + "/dlg" + std::to_string(id) + ".png";
      setenv("TRH_TILE_SHOT_FILE", file.c_str(), 1);
      ui_test::ShotIfAsked("TRH_TILE_SHOT_FILE");
    }
  }
}

TEST(TileDialogsGui, GridClicksKeepOneButtonPerColumnAndOkGivesTheWord) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDialogs();
  KwOpenedDialog opened = OpenDialogForTest(2045);
  ASSERT_NE(opened.dialog, nullptr);
  auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  // The default word shows the diagonal.
  EXPECT_EQ(dialog->ControlText(TileGridButtonId(2, 2)), u"1");
  EXPECT_EQ(dialog->ControlText(TileGridButtonId(2, 6)), u"0");
  for (int c = 0; c < 5; ++c) Send(opened.dialog, KwCommandMessage(TileGridButtonId(c, 6), BN_CLICKED));
  EXPECT_EQ(dialog->ControlText(TileGridButtonId(2, 2)), u"0");
  EXPECT_EQ(dialog->ControlText(TileGridButtonId(2, 6)), u"1");
  Send(opened.dialog, KwCommandMessage(IDOK, BN_CLICKED));
  EXPECT_EQ(opened.Result(), IDOK);
}

TEST(TileDialogsGui, LinkDialogOkWritesTheSettingsAndCancelLeavesThem) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDialogs();
  KwWriteProfileString(u"RasterTileUrlDlg", u"URL", u"https://before.example/");
  for (int32_t end : {IDCANCEL, IDOK}) {
    KwOpenedDialog opened = OpenDialogForTest(1902);
    ASSERT_NE(opened.dialog, nullptr);
    auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ControlText(2101), u"https://before.example/");
    dialog->SetControlText(2101, u"https://after.example/tiles/");
    Send(opened.dialog, KwCommandMessage(end, BN_CLICKED));
    KwString url;
    KwGetProfileString(url, u"RasterTileUrlDlg", u"URL", u"");
    EXPECT_EQ(url, end == IDOK ? u"https://after.example/tiles/" : u"https://before.example/");
    if (end == IDCANCEL) {
      EXPECT_EQ(opened.Result(), IDCANCEL);
    }
  }
}

TEST(TileDialogsGui, LinkListAddsFromTheFieldsAndMovesRows) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDialogs();
  KwOpenedDialog opened = OpenDialogForTest(1902);
  ASSERT_NE(opened.dialog, nullptr);
  auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
  auto* list = dynamic_cast<wxListView*>(dialog->Control(2501));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemCount(), 0);
  // Typing an address alone adds nothing; "追加" does.
  dialog->SetControlText(2101, u"https://t.example/a/");
  EXPECT_EQ(list->GetItemCount(), 0);
  Send(opened.dialog, KwCommandMessage(2301, BN_CLICKED));
  dialog->SetControlText(2101, u"https://t.example/b/");
  dialog->SetControlText(2201, u"JPG");
  Send(opened.dialog, KwCommandMessage(2301, BN_CLICKED));
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(KwFromWx(list->GetItemText(1, 1)), u"https://t.example/b/");
  EXPECT_EQ(KwFromWx(list->GetItemText(1, 2)), u".jpg");
  EXPECT_TRUE(list->IsItemChecked(1));
  // The last row selected: "下へ" is off, "上へ" moves it to the top.
  list->Select(1);
  ui_test::Settle(50);
  EXPECT_FALSE(dialog->Control(2305)->IsEnabled());
  EXPECT_TRUE(dialog->Control(2304)->IsEnabled());
  Send(opened.dialog, KwCommandMessage(2304, BN_CLICKED));
  EXPECT_EQ(KwFromWx(list->GetItemText(0, 1)), u"https://t.example/b/");
  EXPECT_FALSE(dialog->Control(2304)->IsEnabled());
}

TEST(TileDialogsGui, CatalogDialogListsPatternsAndStoresPatternZeroOnOk) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDialogs();
  KwOpenedDialog opened = OpenDialogForTest(2052);
  ASSERT_NE(opened.dialog, nullptr);
  // Without a pattern selected only "新規追加..." of the pattern buttons is enabled.
  EXPECT_FALSE(opened.probe.Find(2303)->enabled);
  EXPECT_FALSE(opened.probe.Find(2307)->enabled);
  EXPECT_TRUE(opened.probe.Find(2302)->enabled);
  Send(opened.dialog, KwCommandMessage(IDOK, BN_CLICKED));
  EXPECT_EQ(opened.Result(), IDOK);
}

TEST(TileDialogsGui, ARibbonCommandReachesItsTileHandler) {
  UI_REQUIRE_DISPLAY();
  RegisterTileCommandHandlers();
  CTrHoundDoc doc;
  VltMgr* project = VltMgr::NewPlain();
  auto layer = std::make_unique<VltCJBK>();
  CJSetSystemProjectTiles(*layer);
  project->Held().webTiles = std::move(layer);
  doc.AttachLoadedProject(project);
  KwCommandTable table;
  AddDocumentCommands(table, doc);
  ASSERT_TRUE(table.Execute(41242));  // 淡色
  EXPECT_EQ(MainTileLayer(doc.GetMgr())->tileMode, 32);
  ASSERT_TRUE(table.Execute(41220));  // 表示なし
  EXPECT_EQ(MainTileLayer(doc.GetMgr())->tileMode, 0);
  ASSERT_TRUE(table.Execute(41220));
  EXPECT_EQ(MainTileLayer(doc.GetMgr())->tileMode, 32);
  ASSERT_TRUE(table.Execute(41235));  // fade 50 %
  EXPECT_EQ(MainTileLayer(doc.GetMgr())->whitening, 50);
  // The vector switches and the cursor elevation show the main layer's state, always enabled.
  MainTileLayer(doc.GetMgr())->vectorTiles = 2;
  MainTileLayer(doc.GetMgr())->elevationOption = 1;
  for (auto [id, checked] : {std::pair{41151u, 0}, std::pair{41152u, 1}, std::pair{41060u, 1}}) {
    KwCmdUI ui;
    ui.id = id;
    ASSERT_TRUE(table.Update(ui));
    EXPECT_TRUE(ui.enabled) << id;
    EXPECT_EQ(ui.check, checked) << id;
  }
  ResetDocCommandHandlers();
}

}  // namespace

namespace {

// The WMTS dialog fetches the first history address when it opens and lists the layers.
TEST(TileDialogsGui, WmtsDialogFetchesTheFirstAddressAndListsItsLayers) {
  UI_REQUIRE_DISPLAY();
  RegisterWmtsSetupDialog();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("trh-wmts-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "caps.xml") << Capabilities(SimpleLayer("std", "<Format>image/png</Format>"), MercatorSet());
  trh_test::LoopbackTileServer::Options options;
  options.fixtures = dir;
  trh_test::LoopbackTileServer server(options);
  const std::string url = server.Url("/files/caps.xml");
  KwWriteProfileString(u"WMTSSetupDlg", u"UrlList0", KwUtf8ToUtf16(url).c_str());
  {
    KwOpenedDialog opened = OpenDialogForTest(2057);
    ASSERT_NE(opened.dialog, nullptr);
    auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
    EXPECT_EQ(dialog->ControlText(2203), u"[std] std title");
    EXPECT_EQ(dialog->ControlText(2103), u"Test service");
    EXPECT_EQ(dialog->ControlText(2205), u"image/png");
    EXPECT_FALSE(opened.probe.Find(2111)->shown);  // the options lie below the visible part
    ASSERT_FALSE(server.Log().empty());
    EXPECT_EQ(server.Log().back().target, "/files/caps.xml?VERSION=1.0.0&REQUEST=GetCapabilities&SERVICE=WMTS");
    Send(opened.dialog, KwCommandMessage(IDOK, BN_CLICKED));
    EXPECT_EQ(opened.Result(), IDOK);
  }
  KwString first;
  EXPECT_EQ(KwGetProfileString(first, u"WMTSSetupDlg", u"UrlList0", u""), KwUtf8ToUtf16(url));
  std::filesystem::remove_all(dir);
}

}  // namespace
