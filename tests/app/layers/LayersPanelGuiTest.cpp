// The layers panel docked in a frame under a display: it shows a fixture project, a click on a
// layer's check image hides the layer and redraws the map, a click on its label only selects,
// and a right click opens the layer's menu whose chosen item reaches the command handler.
// With TRH_LAYERS_SHOT set to a PNG path the frame is also saved there for a look by eye.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdlib>

#include "app/layers/LayersBar2.h"
#include "model/VltLayerTestUtil.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "online/tiles/VltCJBK.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxText.h"

namespace {

class CountingDocument : public LtDocumentAccess {
 public:
  int redraws = 0;
  void RedrawViews(int32_t) override { ++redraws; }
};


struct PanelFrame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "layers", wxPoint(0, 0), wxSize(420, 520));
  wxAuiManager aui{frame};
  LayersBar2* bar = nullptr;
  std::shared_ptr<CountingDocument> document = std::make_shared<CountingDocument>();
  std::shared_ptr<LtRecordingCommandHandler> commands = std::make_shared<LtRecordingCommandHandler>();

  PanelFrame() {
    LtServices services;
    services.document = document;
    services.commands = commands;
    bar = CreateLayersBar(frame, services);
    aui.AddPane(bar, bar->PaneInfo("layers", KwToWx(u"レイヤーツリー")).Left().BestSize(300, 480).MinSize(300, 300));
    aui.AddPane(new wxPanel(frame), wxAuiPaneInfo().CenterPane());
    aui.Update();
    frame->Show();
    ui_test::Settle(200);
  }
  ~PanelFrame() {
    aui.UnInit();
    frame->Destroy();
    ui_test::Settle(50);
  }
  wxTreeItemId Item(VltLayer* layer) {
    return bar->GetTree()->ItemOf(bar->Model().FindItemByTag(LtTag::kLayer + layer->GetId(), bar->Model().Root()));
  }
  // A point on the item's check image or on its label, in screen pixels.
  wxPoint Point(const wxTreeItemId& item, bool image) {
    wxRect text;
    bar->GetTree()->GetBoundingRect(item, text, true);
    const wxPoint client(image ? text.x - 10 : text.x + 8, text.y + text.height / 2);
    return bar->GetTree()->ClientToScreen(client);
  }
};

void SaveShot(wxWindow* window, const char* path) {
  const wxRect r = window->GetScreenRect();
  wxBitmap shot(r.width, r.height);
  wxMemoryDC memory(shot);
  wxScreenDC screen;
  memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  memory.SelectObject(wxNullBitmap);
  shot.SaveFile(path, wxBITMAP_TYPE_PNG);
}

}  // namespace

TEST(LayersPanelGui, ShowsTheProjectTogglesOnTheImageAndSendsMenuCommands) {
  UI_REQUIRE_DISPLAY();
  static bool modelStarted = false;
  if (!modelStarted) VltModelStartup(ui_test::UiSession::Get().runtime());
  modelStarted = true;
  wxInitAllImageHandlers();

  std::unique_ptr<VltMgr> project(VltMgr::NewPlain());
  project->SetName(u"サンプル");
  project->Held().webTiles = std::make_unique<VltCJBK>();
  auto* tiles = static_cast<VltCJBK*>(project->GetCJBK());
  CJKmlLink link;
  link.title = u"写真";
  tiles->tileLinks.push_back(link);
  auto group = [&](const char16_t* title) {
    auto* folder = new VltFolder<VltLayer>();
    folder->SetTitle(title);
    project->GetLayerRoot()->AddFolder(folder);
    return folder;
  };
  auto layer = [&](VltFolder<VltLayer>* folder, const char16_t* name, int points) {
    auto* l = new VltLayer();
    l->SetName(name);
    for (int i = 0; i < points; ++i) layer_test::AddPnt(*l, {140.0 + i, 35.0, 0});
    folder->AddItem(l);
    return l;
  };
  auto* roads = group(u"道路");
  VltLayer* national = layer(roads, u"国道", 3);
  national->SetKeyInt(u"@Children", 1);
  layer(roads, u"県道", 0)->SetStatus(0);
  layer(group(u"行政区域"), u"市区町村", 2);

  {
    PanelFrame panel;
    panel.bar->BuildTree(project.get());
    panel.bar->RefreshLayers();
    ui_test::Settle(200);
    LayersTreeCtrl2* tree = panel.bar->GetTree();
    ASSERT_TRUE(tree->GetRootItem().IsOk());
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), KwToWx(u"サンプル"));
    const wxTreeItemId item = panel.Item(national);
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(tree->GetItemText(item), KwToWx(u"国道"));
    EXPECT_EQ(tree->GetItemImage(item), LtImage::kChecked);

    // The label only selects.
    ui_test::ClickAt(panel.Point(item, false));
    EXPECT_EQ(national->GetStatus(), 1);
    EXPECT_EQ(panel.document->redraws, 0);
    // The check image hides the layer, asks the map to redraw and shows the new state.
    ui_test::ClickAt(panel.Point(item, true));
    EXPECT_EQ(national->GetStatus(), 0);
    EXPECT_EQ(panel.document->redraws, 1);
    ui_test::Settle(100);
    EXPECT_EQ(tree->GetItemImage(item), LtImage::kUnchecked);
    national->SetStatus(1);
    // Expanding the layer lists its points; expanding those lists the items.
    tree->Expand(item);
    ui_test::Settle(50);
    ASSERT_EQ(tree->GetChildrenCount(item, false), 1u);
    wxTreeItemIdValue cookie;
    const wxTreeItemId points = tree->GetFirstChild(item, cookie);
    EXPECT_EQ(tree->GetItemText(points), KwToWx(u"ポイント"));
    tree->Expand(points);
    ui_test::Settle(100);
    EXPECT_EQ(tree->GetChildrenCount(points, false), 3u);

    if (const char* shot = std::getenv("TRH_LAYERS_SHOT")) SaveShot(panel.frame, shot);

    // A right click opens the layer's menu; its first item ("表示") is chosen.
    ui_test::RunAfter(400, [] {
      wxUIActionSimulator sim;
      sim.Char(WXK_DOWN);
      sim.Char(WXK_RETURN);
    });
    wxUIActionSimulator sim;
    sim.MouseMove(panel.Point(item, false));
    ui_test::Settle(30);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(ui_test::WaitFor([&] { return !panel.commands->sent.empty(); }));
    EXPECT_EQ(panel.commands->sent[0].id, 10001);
    EXPECT_EQ(uint32_t(panel.commands->sent[0].value), LtTag::kLayer + national->GetId());
  }
}
