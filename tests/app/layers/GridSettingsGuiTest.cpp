// The grid display settings dialog under a display: it opens with every control and its
// Japanese text, shows the stored settings, and a changed radio reaches the display mode.
// With TRH_GRID_SHOT set to a PNG path the screen is saved there while the dialog is open.
#include <gtest/gtest.h>
#include <wx/radiobut.h>

#include "app/layers/SymbologyTestUtil.h"
#include "app/layers/grid/wx/CDispGridDlg.h"
#include "model/render/RenderParams.h"
#include "render/layout/grid/GridDraw.h"
#include "tests/ui/DialogTestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxMessages.h"

namespace {

TEST(GridSettingsGui, OpensWithItsControlsAndStoresAChangedRadio) {
  UI_REQUIRE_DISPLAY();
  EnsureModelStarted(ui_test::UiSession::Get().runtime());
  std::unique_ptr<VltMgr> project(VltMgr::NewPlain());
  auto* params = new RenderParams();
  ArcPen pen;
  pen.Range0 = pen.Range1 = kGridLinePen;
  pen.Color = RGB(0, 0, 160);
  pen.Width = 0.2f;
  params->AddArcPens(&pen, 1, 0);
  project->SetDefaultRenderParams(params);
  GridBlock g = LoadGridParams(*project->GetDispMode(), 0);
  g.Grid = 1, g.GridType = 3, g.UtmZone = 53, g.GridCoord = 1;
  StoreGridParams(*project->GetDispMode(), 0, g);

  auto* dialog = new CDispGridDlg(nullptr);
  dialog->values = GridSettingsExchange::Load(*project);
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(80);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"グリッド表示設定");
  const std::pair<int32_t, const char16_t*> texts[] = {
      {2401, u"表示しない"},     {2402, u"経緯度座標"},       {2403, u"直角座標"},         {2404, u"UTM座標"},
      {2405, u"1次メッシュ枠"},  {2406, u"2次メッシュ枠"},     {2407, u"3次メッシュ枠"},    {2408, u"DM2500図郭"},
      {2409, u"DM1000図郭"},     {2410, u"DM500図郭"},         {2411, u"UTMグリッド自動"},  {2412, u"UTMグリッド100Km"},
      {2413, u"UTMグリッド10Km"}, {2415, u"UTMグリッド1Km"},   {2416, u"UTMグリッド100m"},  {2601, u"座標値等を併記する"},
      {2602, u"小さめフォントを使用"}};
  for (const auto& [id, text] : texts) {
    const KwControlProbe* control = probe.Find(id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_EQ(control->text, text) << id;
  }
  for (int32_t id : {2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208, 2301, 2302, 2303, 2304, 1, 2, 57670})
    EXPECT_NE(probe.Find(id), nullptr) << id;
  EXPECT_TRUE(probe.Find(2404)->checked);
  EXPECT_TRUE(probe.Find(2601)->checked);
  EXPECT_EQ(probe.Find(2202)->text, u"zone 53");
  EXPECT_EQ(probe.Find(2206)->items.size(), 11u);
  ui_test::ShotIfAsked("TRH_GRID_SHOT");

  // The user picks the plane-rectangular grid and OK.
  auto* radio = dynamic_cast<wxRadioButton*>(dialog->Control(2403));
  ASSERT_NE(radio, nullptr);
  radio->SetValue(true);
  wxCommandEvent click(wxEVT_RADIOBUTTON, 2403);
  click.SetEventObject(radio);
  radio->GetEventHandler()->ProcessEvent(click);
  EXPECT_FALSE(dynamic_cast<wxRadioButton*>(dialog->Control(2404))->GetValue()) << "one group across the rows";
  KwSendToParent(dialog->Control(1), KwCommandMessage(1, BN_CLICKED));
  EXPECT_EQ(opened.Result(), 1);
  EXPECT_EQ(dialog->values.colors[0], RGB(0, 0, 160)) << "the colour buttons keep their colours";
  EXPECT_EQ(dialog->values.penWidth, 2);
  GridSettingsExchange::Store(*project, nullptr, dialog->values);
  g = LoadGridParams(*project->GetDispMode(), 0);
  EXPECT_EQ(g.Grid, 1);
  EXPECT_EQ(g.GridType, 1);
  EXPECT_EQ(g.UtmZone, 53);
}

}  // namespace
