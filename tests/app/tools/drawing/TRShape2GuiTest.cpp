// The second drawing tool on the real map view: the line command starts it with its modeless
// element window, two clicks and a right click with real pointer events make the figure, and
// the window's 確定 stores it.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocTrackServices.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "app/tools/drawing/VltTrackTRShape2.h"
#include "app/tools/drawing/wx/TRShapeWindows.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "render/view/VltQShapeStartup.h"
#include "tests/app/tools/drawing/WindowShots.h"
#include "tests/app/view/MapWindowTestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

KwDialogBase* FindShown(const char* title) {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<KwDialogBase*>(w); d && d->IsShown() && d->GetTitle() == wxString::FromUTF8(title)) return d;
  return nullptr;
}

TEST(TRShape2Gui, TheLineCommandStartsTheToolWithItsModelessWindow) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltQShapeStartup(runtime);
  VltTrackRegisterClasses(runtime);
  VltDrawingToolsStartup(runtime);
  TRShapeWindowsStartup();
  view_test::MapWindowSession session;

  CTrHoundDoc doc;
  doc.OnNewDocument();
  VltLayer& layer = *doc.GetMgr()->GetCurrentLayer();
  const std::vector<_FPOINT> arc = {{0, 0, 0}, {2000, 1500, 0}};
  layer.AddArc(arc.data(), 2, -1);
  layer.Recalc();
  std::unique_ptr<VltTrackServices> previous = VltSetTrackServices(runtime, std::make_unique<DocTrackServices>(doc));
  view_test::MapWindow map(doc, "map drawing 2", wxSize(520, 420));
  TrHoundViewWnd* window = map.window;
  map.View().Redraw(1);
  ui_test::Settle(300);

  doc.OnCommandRange(41403);
  auto* tool = dynamic_cast<VltTrackTRShape2*>(KwTrack::GetActive());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->mode, 3);
  ui_test::Settle(200);
  KwDialogBase* dialog = FindShown("作図情報");
  ASSERT_TRUE(dialog) << "the modeless element window shows";
  EXPECT_EQ(dialog->ControlText(2322), u"終了");
  window->Raise();

  wxUIActionSimulator sim;
  size_t clicked = 0;
  for (const wxPoint& c : {wxPoint(120, 90), wxPoint(320, 200)}) {
    sim.MouseMove(window->wxWindow::ClientToScreen(c));
    ui_test::Settle(80);
    sim.MouseClick();
    ++clicked;
    ui_test::WaitFor([&] { return tool->clicked.size() == clicked; }, 3000);
    ui_test::Settle(600);
  }
  sim.MouseMove(window->wxWindow::ClientToScreen(wxPoint(200, 300)));
  ui_test::Settle(80);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  ui_test::WaitFor([&] { return tool->figure == 1; }, 3000);
  ASSERT_EQ(tool->figure, 1);
  ui_test::Settle(100);
  EXPECT_EQ(dialog->ControlText(2322), u"取消");
  ShowForALook("trshape2-line-figure");

  tool->Dialog()->OnConfirm();
  ui_test::Settle(50);
  auto* shape = dynamic_cast<TRShape*>(doc.GetMgr()->FindShape(0, true));
  ASSERT_TRUE(shape);
  ASSERT_EQ(shape->GetElementCount(), 1);
  EXPECT_EQ(shape->GetElement(1)->type, TRShape::kLine);

  KwTrack::EndAll();
  ui_test::Settle(50);
  EXPECT_EQ(FindShown("作図情報"), nullptr) << "ending the tool closes its window";
  map.frame->Destroy();
  ui_test::Settle(50);
  KwTrack::DeleteRetired();
  VltSetTrackServices(runtime, std::move(previous));
}

}  // namespace
