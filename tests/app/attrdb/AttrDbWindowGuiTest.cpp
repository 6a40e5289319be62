// The geocoding table window under a display: one window however often its command runs,
// the buttons by stage, a heading double click that sorts, and Enter and Escape that leave
// it open. With TRH_ATTRDB_SHOT set to a path prefix the screen is saved while it is up.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>

#include "app/attrdb/wx/CAttrDbDlg.h"
#include "app/attrdb/wx/DbCug.h"
#include "app/tools/drawing/DrawingHooks.h"
#include "app/layers/SymbologyTestUtil.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwUiServices.h"

namespace {

std::unique_ptr<VltDb> GeoTable() {
  auto db = std::make_unique<VltDb>();
  db->SetName(u"住所録");
  db->AddFieldNamed(kVltTypeString, u"名称", 0, 16);
  db->AddFieldNamed(kVltTypeString, u"緯度", 0, 16);
  db->AddFieldNamed(kVltTypeString, u"経度", 0, 16);
  const char16_t* names[] = {u"東京駅", u"札幌駅", u"大阪駅"};
  const char16_t* lat[] = {u"35.681", u"43.068", u"34.702"};
  const char16_t* lon[] = {u"139.767", u"141.350", u"135.495"};
  db->AddRecords(3, -1);
  for (int32_t r = 1; r <= 3; ++r) {
    db->SetValueText(0, r, names[r - 1], 0);
    db->SetValueText(1, r, lat[r - 1], 0);
    db->SetValueText(2, r, lon[r - 1], 0);
  }
  db->SetModified(0);
  return db;
}

bool Enabled(CAttrDbDlg* w, int32_t id) { return w->Control(id) && w->Control(id)->IsEnabled(); }

}  // namespace

TEST(AttrDbWindowGui, OneWindowStagesSortAndKeysThatDoNotClose) {
  UI_REQUIRE_DISPLAY();
  EnsureModelStarted(ui_test::UiSession::Get().runtime());
  RegisterGeocodeExcelCommand();
  CAttrDbDlg* window = OnGeocodeExcel();
  ASSERT_TRUE(window);
  ui_test::Settle(150);
  EXPECT_TRUE(Enabled(window, 2301));
  EXPECT_FALSE(Enabled(window, 2302));
  EXPECT_FALSE(Enabled(window, 2304));
  // A second command only brings the open window back.
  window->Iconize(true);
  EXPECT_EQ(OnGeocodeExcel(), nullptr);
  EXPECT_EQ(FindOpenAttrDbDlg(), window);
  EXPECT_TRUE(window->IsShown());

  window->SetDb(GeoTable());
  ui_test::Settle(150);
  EXPECT_EQ(window->logic.stage, 2);
  EXPECT_TRUE(Enabled(window, 2303));
  EXPECT_EQ(window->Grid()->GetNumberRows(), 3);
  EXPECT_FALSE(window->logic.GetDb()->IsModified());  // fitting the columns is no change
  EXPECT_EQ(FindAttrDbDlg(window->logic.GetDbId()), window);
  // A point of the placed layer moved on the map: its record takes the position (at most
  // 9 decimals) and becomes the current record; another table's id reaches no window.
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  ASSERT_TRUE(hooks.putLatLonToRow);
  EXPECT_TRUE(hooks.putLatLonToRow(int32_t(window->logic.GetDbId()), 2, 43.123456789123, 141.5));
  EXPECT_FALSE(hooks.putLatLonToRow(int32_t(window->logic.GetDbId()) + 1000, 2, 1, 1));
  KwString moved;
  window->logic.GetDb()->GetValueText(1, 2, moved, 64, false);
  EXPECT_EQ(moved, u"43.123456789");
  EXPECT_EQ(window->logic.currentRecord, 2);
  if (const char* base = std::getenv("TRH_ATTRDB_SHOT")) {
    setenv("TRH_ATTRDB_SHOT_FILE", (std::string(base) + "-window.png").c_str(), 1);
    ui_test::ShotIfAsked("TRH_ATTRDB_SHOT_FILE");
  }

  // Double click on the heading of "名称": ascending by name.
  DbCug* grid = window->Grid();
  wxWindow* top = grid->GetGridColLabelWindow();
  const wxRect c = grid->CellToRect(0, 0);
  wxUIActionSimulator sim;
  sim.MouseMove(top->ClientToScreen(wxPoint(grid->CalcScrolledPosition(c.GetPosition()).x + c.width / 2,
                                            top->GetClientSize().y / 2)));
  ui_test::Settle(30);
  sim.MouseDblClick();
  ASSERT_TRUE(ui_test::WaitFor([&] { return window->logic.SortDirection(0) == 0; }));
  KwString first;
  window->logic.GetDb()->GetValueText(0, 1, first, 64, false);
  EXPECT_EQ(first, u"大阪駅");

  // Enter and Escape reach the grid; the window stays.
  grid->SetFocus();
  ui_test::Settle(50);
  sim.Char(WXK_ESCAPE);
  sim.Char(WXK_RETURN);
  ui_test::Settle(150);
  EXPECT_EQ(FindOpenAttrDbDlg(), window);
  EXPECT_TRUE(window->IsShown());

  // Closing a modified table asks first; Cancel keeps the window and the table.
  auto& boxes = KwInstallFake<KwFakeMessageBoxes>(KwUiServicesOf(ui_test::UiSession::Get().runtime()).messageBoxes);
  boxes.answers = {2};
  window->logic.GetDb()->SetModified(1);
  window->Close();
  ui_test::Settle(50);
  EXPECT_EQ(FindOpenAttrDbDlg(), window);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, u"現在のデータをExcelファイルとして保存しますか？");
  boxes.answers = {IDNO};
  window->Close();
  ASSERT_TRUE(ui_test::WaitFor([] { return FindOpenAttrDbDlg() == nullptr; }));
}
