// The map view window with the toolkit's own events: the wheel zooms after its pause, and a
// drag with the left button (real pointer events through the X test extension) pans the map.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocTrackServices.h"
#include "app/shell/CTrHound2App.h"
#include "app/tools/KwTrack.h"
#include "app/tools/VltTrack.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "render/view/VltQShapeStartup.h"
#include "tests/app/view/MapWindowTestSupport.h"
#include "tests/ui/UiTestSession.h"

namespace {

TEST(ViewInputGui, TheWheelZoomsAfterItsPauseAndALeftDragPansTheMap) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltQShapeStartup(runtime);
  VltTrackRegisterClasses(runtime);
  view_test::MapWindowSession session;

  CTrHoundDoc doc;
  doc.OnNewDocument();
  VltLayer& layer = *doc.GetMgr()->GetCurrentLayer();
  for (int i = 0; i <= 10; ++i) {
    const std::vector<_FPOINT> h = {{0, i * 150.0, 0}, {2000, i * 150.0 + 40, 0}};
    layer.AddArc(h.data(), 2, -1);
  }
  layer.Recalc();
  std::unique_ptr<VltTrackServices> previous = VltSetTrackServices(runtime, std::make_unique<DocTrackServices>(doc));

  view_test::MapWindow map(doc, "map input", wxSize(420, 340));
  wxFrame* frame = map.frame;
  TrHoundViewWnd* window = map.window;
  CTrHoundView& view = map.View();
  view.Redraw(1);
  ui_test::Settle(200);
  _ROTRECT before{};
  view.GetViewRotRect(before);

  // One notch, with the pointer outside the window: the centre stays.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  wheel.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(wheel);
  _ROTRECT r{};
  view.GetViewRotRect(r);
  EXPECT_DOUBLE_EQ(r.width, before.width);  // not before the pause
  ui_test::Settle(500);
  view.GetViewRotRect(r);
  EXPECT_NEAR(r.width, before.width / 2, before.width * 1e-6);

  // A drag of 80 pixels to the right moves the map with the pointer.
  const wxSize size = window->GetClientSize();
  const wxPoint from = window->wxWindow::ClientToScreen(wxPoint(size.x / 2, size.y / 2));
  _FPOINT grabbed{};
  view.DevicePtToWorld(POINT{size.x / 2, size.y / 2}, grabbed);
  wxUIActionSimulator sim;
  sim.MouseMove(from);
  ui_test::Settle(100);
  sim.MouseDown();
  ui_test::Settle(100);
  for (int dx = 20; dx <= 80; dx += 20) {
    sim.MouseMove(from + wxPoint(dx, 0));
    ui_test::Settle(50);
  }
  sim.MouseUp();
  ui_test::Settle(300);
  _FPOINT now{};
  view.DevicePtToWorld(POINT{size.x / 2 + 80, size.y / 2}, now);
  EXPECT_NEAR(now.x, grabbed.x, r.width / 100);
  EXPECT_NEAR(now.y, grabbed.y, r.width / 100);
  EXPECT_EQ(KwTrack::GetActive(), nullptr);

  frame->Destroy();
  ui_test::Settle(50);
  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  VltSetTrackServices(runtime, std::move(previous));
}

}  // namespace
