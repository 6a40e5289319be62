// The tile export's dialog as the toolkit shows it: stored values in the controls, the
// background box offered only where allowed, "すべてON" leaving zooms 16 to 18 alone.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "app/doc/tileexport/TileExportCommand.h"
#include "foundation/KwProfile.h"
#include "ui/base/KwMessage.h"
#include "ui/dialogs/wx/KwDialogBase.h"
#include "tests/ui/UiTestSession.h"

TEST(TileExportDialogGui, ShowsTheStoredValuesAndOffersTheBackgroundOnlyWhereAllowed) {
  UI_REQUIRE_DISPLAY();
  RegisterTileExportDialog();
  TileExportDialogValues stored;
  stored.dir = u"/tmp/タイル";
  stored.zoomMask = (1u << 0) | (1u << 16);  // zoom 2 and 18
  stored.fill = 9;                           // out of range: the last entry
  stored.background = 1;
  stored.Save();
  for (int allowed : {0, 1}) {
    KwWriteProfileInt(u"V4TileExport", u"BKEnable", allowed);
    KwOpenedDialog opened = OpenDialogForTest(2044);
    ASSERT_NE(opened.dialog, nullptr);
    EXPECT_EQ(opened.probe.title, u"地理院地図用タイル画像エクスポート");
    auto* dialog = dynamic_cast<KwDialogBase*>(opened.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ControlText(2101), u"/tmp/タイル");
    for (int k = 0; k < 17; ++k) {
      const KwControlProbe* box = opened.probe.Find(2601 + k);
      ASSERT_NE(box, nullptr) << k;
      EXPECT_EQ(box->checked, k == 0 || k == 16) << k;
    }
    EXPECT_EQ(opened.probe.Find(2601)->text, u" 2");
    EXPECT_EQ(opened.probe.Find(2617)->text, u"18");
    const KwControlProbe* fill = opened.probe.Find(2201);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->items.size(), 7u);
    EXPECT_EQ(fill->text, u"45 度の格子状のハッチ");
    const KwControlProbe* background = opened.probe.Find(2620);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->shown, allowed == 1);
    if (allowed) {
      // "すべてON": zooms 2 to 15 on; 16 to 18 as they were.
      wxWindow* allOn = dialog->Control(2301);
      ASSERT_NE(allOn, nullptr);
      wxUIActionSimulator sim;
      sim.MouseMove(allOn->GetScreenRect().GetLeftTop() + wxPoint(8, 8));
      ui_test::Settle(50);
      sim.MouseClick();
      ui_test::Settle(100);
      EXPECT_EQ(dialog->ControlText(2614), u"1");
      EXPECT_EQ(dialog->ControlText(2615), u"0");
      EXPECT_EQ(dialog->ControlText(2617), u"1");
      if (const char* shot = std::getenv("TRH_SHOT")) {
        ui_test::Settle(300);
        std::system((std::string("xwd -root | convert xwd:- ") + shot).c_str());
      }
    }
  }
}
