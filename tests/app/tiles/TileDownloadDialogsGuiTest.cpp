// The download, bulk, cache and proxy dialogs as the toolkit shows them: every control id
// and Japanese text of their tables, the TIFF check's effect, OK writing their settings
// and Cancel leaving them; and the cache commands reached through the ribbon's ids.
#include <gtest/gtest.h>

#include <wx/utils.h>

#include <algorithm>

#include "app/doc/CTrHoundDoc.h"
#include "app/tiles/TileCommands.h"
#include "app/tiles/wx/TileDialogs.h"
#include "app/tiles/wx/TileDownloadDialogs.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwCommandRouter.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

void Send(wxDialog* dialog, const KwMessage& m) {
  KwMessageEvent e(m);
  e.SetEventObject(dialog);
  dialog->GetEventHandler()->ProcessEvent(e);
}

KwString Setting(const char16_t* section, const char16_t* key) {
  KwString v;
  KwGetProfileString(v, section, key, u"@unset");
  return v;
}

TEST(TileDownloadDialogsGui, EveryDialogOpensWithItsControlsAndTexts) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDownloadDialogs();
  const std::pair<int32_t, KwDialogTable> dialogs[] = {{2092, TileToWaiDialogTable()},
                                                       {2030, V4TileDownloadDialogTable()},
                                                       {2039, LocalModeDialogTable()},
                                                       {2050, ProxySetupDialogTable()}};
  for (const auto& [id, table] : dialogs) {
    KwOpenedDialog opened = OpenDialogForTest(id);
    ASSERT_NE(opened.dialog, nullptr) << id;
    EXPECT_EQ(opened.probe.title, table.title);
    std::vector<KwString> texts;
    for (const KwControlProbe& c : opened.probe.controls) texts.push_back(c.text);
    for (const KwControlDef& def : table.controls) {
      if (def.id != IDC_STATIC) {
        const KwControlProbe* c = opened.probe.Find(def.id);
        ASSERT_NE(c, nullptr) << id << " " << def.id;
        // (OK, Cancel and Help become the program's picture buttons.)
        const bool styled = def.id == IDOK || def.id == IDCANCEL || def.id == ID_HELP;
        if (def.kind == KwControlKind::CheckBox || (def.kind == KwControlKind::Button && !styled)) {
          EXPECT_EQ(c->text, def.text) << def.id;
        }
        EXPECT_EQ(c->shown, (def.state & kKwHidden) == 0) << id << " " << def.id;
      } else if (!def.text.empty()) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), def.text), texts.end()) << KwUtf16ToUtf8(def.text);
      }
    }
    if (const char* dir = std::getenv("TRH_TILE_SHOTS")) {
      ui_test::Settle(300);
      const std::string file = std::string(dir) + "/dlg" + std::to_string(id) + ".png";
      wxExecute(wxString::Format("import -window root %s", file), wxEXEC_SYNC);
    }
  }
}

TEST(TileDownloadDialogsGui, TileToWaiDialogSwitchesItsFoldersByTheTiffCheckAndWritesOnOk) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDownloadDialogs();
  KwWriteProfileInt(u"CJBKV4TileToWaiDlg", u"TMAX", 1024);
  KwWriteProfileInt(u"CJBKV4TileToWaiDlg", u"Tiff", 0);
  KwWriteProfileInt(u"CJBKV4TileToWaiDlg", u"Multi", 3);
  for (int32_t end : {IDCANCEL, IDOK}) {
    KwOpenedDialog opened = OpenDialogForTest(2092);
    auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Control(2101)->IsEnabled());
    EXPECT_FALSE(dialog->Control(2103)->IsEnabled());
    dialog->SetControlText(2601, u"1");
    Send(opened.dialog, KwCommandMessage(2601, BN_CLICKED));
    EXPECT_FALSE(dialog->Control(2101)->IsEnabled());
    EXPECT_TRUE(dialog->Control(2103)->IsEnabled());
    Send(opened.dialog, KwCommandMessage(2301, BN_CLICKED));
    EXPECT_EQ(dialog->ControlText(2617), u"1");
    dialog->SetControlText(2102, u"500");
    Send(opened.dialog, KwCommandMessage(end, BN_CLICKED));
    EXPECT_EQ(Setting(u"CJBKV4TileToWaiDlg", u"TMAX"), end == IDOK ? u"500" : u"1024");
    EXPECT_EQ(Setting(u"CJBKV4TileToWaiDlg", u"CHK17"), end == IDOK ? u"1" : u"@unset");
    EXPECT_EQ(Setting(u"CJBKV4TileToWaiDlg", u"Tiff"), end == IDOK ? u"1" : u"0");
  }
  // The read-only keys are never written by the dialog.
  EXPECT_EQ(Setting(u"CJBKV4TileToWaiDlg", u"Multi"), u"3");
  EXPECT_EQ(Setting(u"CJBKV4TileToWaiDlg", u"FnFix"), u"@unset");
}

TEST(TileDownloadDialogsGui, BulkDialogShowsTheMaskAndRebuildsItOnOk) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDownloadDialogs();
  KwWriteProfileInt(u"V4TileDownloadDlg", u"Zoom", 0x3fff);
  KwWriteProfileInt(u"V4TileDownloadDlg", u"Multi", 20);
  for (int32_t end : {IDCANCEL, IDOK}) {
    KwOpenedDialog opened = OpenDialogForTest(2030);
    auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
    ASSERT_NE(dialog, nullptr);
    // Zooms 2 to 15 ticked, 16 to 18 not.
    EXPECT_EQ(dialog->ControlText(2601), u"1");
    EXPECT_EQ(dialog->ControlText(2614), u"1");
    EXPECT_EQ(dialog->ControlText(2615), u"0");
    EXPECT_EQ(dialog->ControlText(2617), u"0");
    Send(opened.dialog, KwCommandMessage(2302, BN_CLICKED));
    dialog->SetControlText(2610, u"1");  // zoom 11
    dialog->SetControlText(2102, u"7");
    Send(opened.dialog, KwCommandMessage(end, BN_CLICKED));
    EXPECT_EQ(KwGetProfileInt(u"V4TileDownloadDlg", u"Zoom", -1), end == IDOK ? 1 << 9 : 0x3fff);
    EXPECT_EQ(KwGetProfileInt(u"V4TileDownloadDlg", u"Multi", -1), end == IDOK ? 7 : 20);
  }
}

TEST(TileDownloadDialogsGui, ProxyDialogWritesItsSettingsOnOkOnly) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDownloadDialogs();
  KwWriteProfileString(u"ProxySetupDlg", u"ProxyServer", u"before");
  for (int32_t end : {IDCANCEL, IDOK}) {
    KwOpenedDialog opened = OpenDialogForTest(2050);
    auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ControlText(2101), u"before");
    dialog->SetControlText(2101, u"after");
    dialog->SetControlText(2104, u"pw");
    Send(opened.dialog, KwCommandMessage(end, BN_CLICKED));
    EXPECT_EQ(Setting(u"ProxySetupDlg", u"ProxyServer"), end == IDOK ? u"after" : u"before");
  }
  EXPECT_EQ(Setting(u"ProxySetupDlg", u"ProxyPasswd").find(u"pw"), KwString::npos);
}

TEST(TileDownloadDialogsGui, CacheDialogDisablesLifetimeAndClearInLocalModeOnly) {
  UI_REQUIRE_DISPLAY();
  RegisterTileDownloadDialogs();
  KwOpenedDialog opened = OpenDialogForTest(2039);
  ASSERT_NE(opened.dialog, nullptr);
  EXPECT_TRUE(opened.probe.Find(2106)->enabled);
  EXPECT_TRUE(opened.probe.Find(2302)->enabled);
  EXPECT_FALSE(opened.probe.Find(2601)->shown);
  EXPECT_FALSE(opened.probe.Find(2105)->enabled);
  EXPECT_FALSE(opened.probe.Find(2102)->text.empty());
}

TEST(TileDownloadDialogsGui, LocalModeCommandIsReachedThroughTheRibbonId) {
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
  ASSERT_TRUE(table.Execute(41059));
  EXPECT_EQ(MainTileLayer(doc.GetMgr())->IsLocalMode(), 1);
  KwCmdUI ui;
  ui.id = 41059;
  ASSERT_TRUE(table.Update(ui));
  EXPECT_EQ(ui.check, 1);
  ui = KwCmdUI();
  ui.id = 41052;
  ASSERT_TRUE(table.Update(ui));
  EXPECT_FALSE(ui.enabled);
  ASSERT_TRUE(table.Execute(41059));
  EXPECT_EQ(MainTileLayer(doc.GetMgr())->IsLocalMode(), 0);
  ResetDocCommandHandlers();
}

}  // namespace
