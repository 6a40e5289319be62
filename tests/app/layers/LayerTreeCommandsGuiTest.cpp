// The layer tree's dialogs and commands under a display: the label font and displacement
// display dialogs open with every control and its Japanese text, and a command chosen from a
// layer's menu in the panel changes the project. With TRH_LAYER_FONT_SHOT or
// TRH_DPLACE_SHOT set to a PNG path the screen is saved there while the dialog is open.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/layers/LayerTreeCommands.h"
#include "app/layers/LayersBar2.h"
#include "app/layers/wx/LayerTreeDialogs.h"
#include "model/VltLayerTestUtil.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "online/tiles/VltCJBK.h"
#include "render/view/VltScreenOverlay.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxText.h"

namespace {

void StartModel() {
  static bool started = false;
  if (!started) VltModelStartup(ui_test::UiSession::Get().runtime());
  started = true;
}


void ExpectTexts(const KwDialogProbe& probe, std::initializer_list<std::pair<int32_t, const char16_t*>> texts) {
  for (const auto& [id, text] : texts) {
    const KwControlProbe* control = probe.Find(id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_EQ(control->text, text) << id;
  }
}

TEST(LayerTreeDialogsGui, LabelFontDialogShowsItsSectionsAndStoresTheTicks) {
  UI_REQUIRE_DISPLAY();
  StartModel();
  auto* layer = new VltLayer();
  std::unique_ptr<VltLayer> owner(layer);
  layer_test::AddPnt(*layer, {140, 35, 0});
  auto* db = new VltDb();
  layer->SetDb(4, db, 1);
  db->AddFieldNamed(kVltTypeString, u"名称", 0, 0);
  db->AddFieldNamed(kVltTypeString, u"_備考", 0, 0);
  db->SetRecordCount(1);
  db->GetField(0)->DispKeyB = 1;

  LayerFontData data;
  data.sections[0] = {4, db, 1, {}, 0};
  data.sections[0].font.lfHeight = -16;
  data.sections[0].font.SetFaceName(u"Noto Sans CJK JP");
  data.sections[1].kind = 1;
  data.sections[2].kind = 3;
  auto* dialog = new CLayerFontDlg(nullptr, data);
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(100);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"外部データ名称等表示設定");
  ExpectTexts(probe, {{2901, u"ポイント"}, {2902, u"ライン"}, {2903, u"ポリゴン"},
                      {2601, u"「動的サイズ」（表示縮尺に連動してサイズが変化します）"},
                      {2751, u" Noto Sans CJK JP 12 Point"}, {2752, u""}});
  // The buttons draw their own faces.
  for (int32_t id : {2501, 2502, 2503, 2602, 2603, 2753, 2301, 2302, 2303, 1, 2}) EXPECT_NE(probe.Find(id), nullptr) << id;
  EXPECT_TRUE(probe.Find(2601)->checked);
  auto* points = dynamic_cast<wxCheckListBox*>(dialog->Control(2501));
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->GetCount(), 2u);
  EXPECT_TRUE(points->IsChecked(0));
  EXPECT_TRUE(points->IsEnabled());
  EXPECT_FALSE(dialog->Control(2502)->IsEnabled());
  EXPECT_FALSE(dialog->Control(2303)->IsEnabled());
  ui_test::ShotIfAsked("TRH_LAYER_FONT_SHOT");

  points->Check(0, false);
  points->Check(1, true);
  dynamic_cast<wxCheckBox*>(dialog->Control(2601))->SetValue(false);
  dialog->TransferDataFromWindow();
  EXPECT_EQ(db->GetField(0)->DispKeyB, 0);
  EXPECT_EQ(db->GetField(1)->DispKeyB, 1);
  EXPECT_EQ(data.sections[0].dynamicSize, 0);
}

TEST(LayerTreeDialogsGui, DisplacementDialogShowsAndReturnsTheThreeBoxes) {
  UI_REQUIRE_DISPLAY();
  StartModel();
  DisplacementChoice choice;
  choice.shown = {1, 0, 1};
  auto* dialog = new CDPlaceDlg(nullptr, choice);
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(80);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"転位表示設定");
  ExpectTexts(probe, {{2601, u"非転位"}, {2602, u"転位元"}, {2603, u"転位後"}});
  EXPECT_NE(probe.Find(1), nullptr);
  EXPECT_NE(probe.Find(2), nullptr);
  EXPECT_TRUE(probe.Find(2601)->checked);
  EXPECT_FALSE(probe.Find(2602)->checked);
  ui_test::ShotIfAsked("TRH_DPLACE_SHOT");
  dynamic_cast<wxCheckBox*>(dialog->Control(2603))->SetValue(false);
  dialog->TransferDataFromWindow();
  EXPECT_EQ(choice.shown, (std::array<int32_t, 3>{1, 0, 0}));
}

TEST(LayerTreeDialogsGui, AMenuCommandChosenInThePanelHidesTheLayerAndItsGroupOverlay) {
  UI_REQUIRE_DISPLAY();
  StartModel();
  std::unique_ptr<VltMgr> project(VltMgr::NewPlain());
  project->SetName(u"サンプル");
  project->Held().webTiles = std::make_unique<VltCJBK>();
  auto* folder = new VltFolder<VltLayer>();
  folder->SetTitle(u"道路");
  project->GetLayerRoot()->AddFolder(folder);
  auto* layer = new VltLayer();
  layer->SetName(u"国道");
  layer_test::AddPnt(*layer, {140, 35, 0});
  folder->AddItem(layer);
  auto* overlay = new VltScreenOverlay();
  overlay->SetName(u"道路");
  overlay->enabled = 1;
  project->SetPanelItems({overlay});

  auto* frame = new wxFrame(nullptr, wxID_ANY, "layers", wxPoint(0, 0), wxSize(420, 520));
  {
    wxAuiManager aui(frame);
    LtServices services;
    auto handler = std::make_shared<LtTreeCommandHandler>(std::make_shared<LtCommandHost>());
    services.commands = handler;
    LayersBar2* bar = CreateLayersBar(frame, services);
    handler->Attach(&bar->Model());
    aui.AddPane(bar, bar->PaneInfo("layers", KwToWx(u"レイヤーツリー")).Left().BestSize(300, 480));
    aui.AddPane(new wxPanel(frame), wxAuiPaneInfo().CenterPane());
    aui.Update();
    frame->Show();
    ui_test::Settle(200);
    bar->BuildTree(project.get());
    ui_test::Settle(150);
    LayersTreeCtrl2* tree = bar->GetTree();
    // A command table of the frame that disables its command of the tree's id leaves the
    // tree working.
    frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, tree->GetId());
    tree->UpdateWindowUI();
    EXPECT_TRUE(tree->IsEnabled());
    const wxTreeItemId item = tree->ItemOf(bar->Model().FindItemByTag(LtTag::kLayer + layer->GetId(), bar->Model().Root()));
    ASSERT_TRUE(item.IsOk());
    wxRect text;
    tree->GetBoundingRect(item, text, true);
    // The menu's second item is "非表示".
    ui_test::RunAfter(400, [] {
      wxUIActionSimulator sim;
      sim.Char(WXK_DOWN);
      sim.Char(WXK_DOWN);
      sim.Char(WXK_RETURN);
    });
    wxUIActionSimulator sim;
    sim.MouseMove(tree->ClientToScreen(wxPoint(text.x + 8, text.y + text.height / 2)));
    ui_test::Settle(30);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(ui_test::WaitFor([&] { return layer->GetStatus() == 0; }));
    EXPECT_EQ(overlay->enabled, 0);
    aui.UnInit();
  }
  frame->Destroy();
  ui_test::Settle(50);
}

}  // namespace
