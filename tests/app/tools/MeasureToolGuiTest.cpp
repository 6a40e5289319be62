// The measuring tool in a map view window with the toolkit's own pointer events: the document
// starts it, clicks fix points, the result window shows the values, and a right click leaves
// the measurement in the overlay. With TRH_MEASURE_SHOT set to a path prefix the screen is
// saved while the rubber band is shown.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocTrackServices.h"
#include "app/shell/CTrHound2App.h"
#include "app/tools/KwTrack.h"
#include "app/tools/VltTrackRangeOp.h"
#include "app/tools/wx/CMeasureMsgDlg.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "render/view/VltQShapeStartup.h"
#include "tests/ui/UiTestSession.h"

namespace {

CMeasureMsgDlg* FindResultWindow() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<CMeasureMsgDlg*>(w); d && !d->IsBeingDeleted()) return d;
  return nullptr;
}

TEST(MeasureToolGui, ClicksMeasureAndTheRightButtonLeavesTheResult) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltQShapeStartup(runtime);
  VltTrackRegisterClasses(runtime);
  RegisterMeasureDialogs();
  for (const char16_t* key : {u"Check1", u"Check2", u"Check3", u"Tick"}) KwWriteProfileInt(u"VltTrackRange", key, 1);
  KwWriteProfileInt(u"VltTrackRange", u"Rubber", 2);
  // The window opens where it was left: beside the map here.
  KwWriteProfileInt(u"MeasureMsgDlg", u"XPos", 600);
  KwWriteProfileInt(u"MeasureMsgDlg", u"YPos", 60);
  CTrHoundView::ResetViewCount();
  CTrHound2App app(u"/opt/trhound2/trhound2");
  CCommandLineInfo info;
  app.ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(ui_test::UiSession::Get().Folder().string()) + u"\"", info);
  app.LoadSystemProject(1);

  CTrHoundDoc doc;
  doc.OnNewDocument();
  VltLayer& layer = *doc.GetMgr()->GetCurrentLayer();
  for (int i = 0; i <= 10; ++i) {
    const std::vector<_FPOINT> h = {{0, i * 150.0, 0}, {2000, i * 150.0 + 40, 0}};
    layer.AddArc(h.data(), 2, -1);
  }
  layer.Recalc();
  std::unique_ptr<VltTrackServices> previous = VltSetTrackServices(runtime, std::make_unique<DocTrackServices>(doc));

  auto* frame = new wxFrame(nullptr, wxID_ANY, "measure", wxPoint(40, 40), wxSize(520, 400));
  TrHoundViewWnd* window = CreateMapViewWindow(frame, doc);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(window, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  ui_test::Settle(200);
  CTrHoundView& view = window->View();
  view.OnInitialUpdate();
  view.Redraw(1);
  ui_test::Settle(200);

  ASSERT_EQ(doc.SetTrackTool(u"VltTrackRangeOp", {}, 0), 4);
  auto* tool = dynamic_cast<VltTrackRangeOp*>(KwTrack::GetActive());
  ASSERT_NE(tool, nullptr);
  ui_test::Settle(200);
  CMeasureMsgDlg* result = FindResultWindow();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ControlText(2752), u"延長距離");
  EXPECT_EQ(result->GetPosition(), wxPoint(600, 60));

  const wxPoint origin = window->wxWindow::ClientToScreen(wxPoint(0, 0));
  const wxPoint clicks[] = {{100, 100}, {300, 120}, {280, 280}};
  wxUIActionSimulator sim;
  for (const wxPoint& c : clicks) {
    sim.MouseMove(origin + c);
    ui_test::Settle(60);
    sim.MouseClick();
    ui_test::Settle(60);
  }
  sim.MouseMove(origin + wxPoint(120, 260));
  ui_test::Settle(200);
  EXPECT_EQ(tool->points.size(), 3u);
  EXPECT_FALSE(result->ControlText(2101).empty());
  EXPECT_FALSE(result->ControlText(2102).empty());
  EXPECT_FALSE(result->ControlText(2103).empty());
  if (const char* base = std::getenv("TRH_MEASURE_SHOT")) {
    const std::string file = std::string(base) + "-tool.png";
    setenv("TRH_MEASURE_SHOT_FILE", file.c_str(), 1);
    ui_test::Settle(300);
    ui_test::ShotIfAsked("TRH_MEASURE_SHOT_FILE");
  }
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  ui_test::Settle(300);
  EXPECT_EQ(doc.GetMeasureShapeKind(), 1) << "a closed polygon in the overlay";
  EXPECT_EQ(KwTrack::GetActive(), tool) << "the tool stays for the next measurement";
  EXPECT_TRUE(tool->points.empty());

  // Closing the result window ends the tool.
  result->Close();
  ui_test::Settle(100);
  EXPECT_EQ(KwTrack::GetActive(), nullptr);

  frame->Destroy();
  ui_test::Settle(50);
  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  VltSetTrackServices(runtime, std::move(previous));
}

}  // namespace
