// The shape tool on the real map view window: the polygon command, three clicks and a right
// click with real pointer events, the preview on the view and the dialog's OK writing the
// polygon into the edit layer.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocTrackServices.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "app/tools/drawing/wx/DrawingToolWindows.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "render/view/VltQShapeStartup.h"
#include "tests/app/view/MapWindowTestSupport.h"
#include "tests/ui/UiTestSession.h"

namespace {

TEST(ShapeToolOnMapGui, APolygonDrawnWithThePointerIsAddedOnOk) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltQShapeStartup(runtime);
  VltTrackRegisterClasses(runtime);
  VltDrawingToolsStartup(runtime);
  DrawingToolWindowsStartup();
  view_test::MapWindowSession session;

  CTrHoundDoc doc;
  doc.OnNewDocument();
  VltLayer& layer = *doc.GetMgr()->GetCurrentLayer();
  for (int i = 0; i <= 10; ++i) {
    const std::vector<_FPOINT> h = {{0, i * 150.0, 0}, {2000, i * 150.0 + 40, 0}};
    layer.AddArc(h.data(), 2, -1);
  }
  layer.Recalc();
  doc.GetMgr()->EnableUndo(true);
  std::unique_ptr<VltTrackServices> previous = VltSetTrackServices(runtime, std::make_unique<DocTrackServices>(doc));

  view_test::MapWindow map(doc, "map drawing", wxSize(520, 420));
  TrHoundViewWnd* window = map.window;
  map.View().Redraw(1);
  ui_test::Settle(300);

  doc.m_nEditLayerId = int32_t(layer.GetId());
  doc.OnCommandRange(41453);
  auto* tool = dynamic_cast<VltTrackDraw2*>(KwTrack::GetActive());
  ASSERT_NE(tool, nullptr);
  ui_test::Settle(200);
  window->Raise();

  wxUIActionSimulator sim;
  const wxPoint corners[] = {{120, 90}, {320, 110}, {260, 260}};
  size_t clicked = 0;
  for (const wxPoint& c : corners) {
    sim.MouseMove(window->wxWindow::ClientToScreen(c));
    ui_test::Settle(80);
    sim.MouseClick();
    ++clicked;
    // Clicks far apart in time: each is its own, never a double click.
    ui_test::WaitFor([&] { return tool->points.size() == clicked; }, 3000);
    ui_test::Settle(600);
  }
  sim.MouseMove(window->wxWindow::ClientToScreen(wxPoint(150, 230)));
  ui_test::Settle(80);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  ui_test::WaitFor([&] { return tool->shapeReady == 1; }, 3000);
  ui_test::Settle(200);
  ASSERT_EQ(tool->shapeReady, 1);
  ASSERT_EQ(tool->Dialog()->polygon.points.size(), 3u);
  EXPECT_EQ(tool->Dialog()->buttonState, 2);
  if (const char* dir = std::getenv("TRH_WINDOW_SHOTS")) {
    const std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | convert xwd:- ") + dir + "/shape-on-map.png";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  const int32_t before = layer.MaxPolId();
  tool->Dialog()->OnOkButton();
  ui_test::Settle(100);
  EXPECT_EQ(layer.MaxPolId(), before + 1);
  KwString title;
  doc.GetMgr()->GetUndoTitle(&title);
  EXPECT_EQ(title, u"面追加");
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  EXPECT_EQ(doc.m_nEditLayerId, 0);

  map.frame->Destroy();
  ui_test::Settle(50);
  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  VltSetTrackServices(runtime, std::move(previous));
}

}  // namespace
