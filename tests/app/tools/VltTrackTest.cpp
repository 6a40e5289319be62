// The map tools' base: events from the views, redirection between views, cursor clipping,
// status texts, ending, keyboard navigation and the figures on the feedback layers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/CFile.h"
#include "tests/app/tools/ToolTestSupport.h"
#include "ui/base/KwVirtualKeys.h"

using namespace tool_test;

namespace {

// Writes every virtual operation it receives into a log: "name view flags x,y".
class RecordingTool : public VltTrack {
 public:
  explicit RecordingTool(int32_t level = 0) : VltTrack(level) {}
  void Note(const char* what, VltTrackView& v, uint32_t flags, const _FPOINT& p) {
    calls.push_back(std::string(what) + " " + (&v == views[0] ? "v1" : "v2") + " " + std::to_string(flags) + " " +
                    std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y))));
  }
  void OnMouseMove(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("move", v, f, p); }
  void OnLButtonDown(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("ldown", v, f, p); }
  void OnRButtonDown(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("rdown", v, f, p); }
  void OnMButtonDown(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("mdown", v, f, p); }
  void OnLButtonUp(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("lup", v, f, p); }
  void OnRButtonUp(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("rup", v, f, p); }
  void OnMButtonUp(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("mup", v, f, p); }
  void OnLButtonDblClk(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("ldbl", v, f, p); }
  void OnRButtonDblClk(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("rdbl", v, f, p); }
  void OnMButtonDblClk(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("mdbl", v, f, p); }
  void OnMouseHover(VltTrackView& v, uint32_t f, const _FPOINT& p) override { Note("hover", v, f, p); }
  void OnViewPaintBegin(VltTrackView& v) override {
    calls.push_back("paint begin");
    VltTrack::OnViewPaintBegin(v);
  }
  void OnViewPaintEnd(VltTrackView& v) override {
    calls.push_back("paint end");
    VltTrack::OnViewPaintEnd(v);
  }
  std::string Take() {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : "; ") + c;
    calls.clear();
    return out;
  }
  VltTrackView* views[2] = {};
  std::vector<std::string> calls;
};

// A tool whose mark is the cursor diamond.
class DiamondTool : public VltTrack {
 public:
  void DrawMark(VltTrackView& v, const _FPOINT& p, int32_t) override {
    POINT d{};
    if (v.WorldToDevicePt(p, d)) DrawCursorMark(v, d);
  }
};

class VltTrackTest : public ToolTest {
 protected:
  RecordingTool* Start(int32_t level = 0) {
    auto* tool = new RecordingTool(level);
    tool->views[0] = &view1;
    tool->views[1] = &view2;
    EXPECT_EQ(KwTrack::Activate(tool), 1);
    tool->Begin();
    return tool;
  }
};

}  // namespace

TEST_F(VltTrackTest, ConstructionBindsTheActiveDocumentAndView) {
  RecordingTool* tool = Start();
  EXPECT_EQ(tool->projectId, int32_t(project->GetId()));
  EXPECT_EQ(tool->view, &view1);
  EXPECT_EQ(tool->eventView, &view1);
  EXPECT_EQ(tool->GetTrackKind(), 10000);
  EXPECT_EQ(VltTrack::GetStartResult(), 4);
  EXPECT_EQ(tool->dragStartTick, 1000u);
  // Begin: focus to the view, the scale bar hidden and its state kept.
  EXPECT_EQ(view1.log, (std::vector<std::string>{"focus"}));
  EXPECT_EQ(view1.zoomBar, 0);
  EXPECT_EQ(tool->savedZoomBarState, 1);
  EXPECT_EQ(VltTrack::GetActive(), tool);

  // Without a document the tool is never attached and has no snap radius.
  services->project = nullptr;
  RecordingTool detached;
  EXPECT_EQ(detached.projectId, 0);
  EXPECT_EQ(detached.snapRadius, 0);
  EXPECT_FALSE(detached.IsAttached());
}

TEST_F(VltTrackTest, DispatchTable) {
  RecordingTool* tool = Start();
  const _FPOINT p(210, 140);
  struct Case {
    int32_t leftButtonAs, addShift;
    void (VltTrack::*dispatch)(VltTrackView&, uint32_t, const _FPOINT&);
    const char* expected;
    int32_t leftButtonAsAfter;
  };
  const Case cases[] = {
      {0, 0, &VltTrack::DispatchMouseMove, "move v1 1 210,140", 0},
      {0, 1, &VltTrack::DispatchMouseMove, "move v1 1 210,140", 0},  // no shift on moves
      {0, 0, &VltTrack::DispatchLButtonDown, "ldown v1 1 210,140", 0},
      {0, 1, &VltTrack::DispatchLButtonDown, "ldown v1 5 210,140", 0},
      {1, 0, &VltTrack::DispatchLButtonDown, "rdown v1 1 210,140", 1},
      {2, 1, &VltTrack::DispatchLButtonDown, "mdown v1 5 210,140", 2},
      {0, 1, &VltTrack::DispatchRButtonDown, "rdown v1 5 210,140", 0},
      {0, 1, &VltTrack::DispatchMButtonDown, "mdown v1 5 210,140", 0},
      {0, 1, &VltTrack::DispatchLButtonUp, "lup v1 5 210,140", 0},
      {1, 0, &VltTrack::DispatchLButtonUp, "rup v1 1 210,140", 0},  // redirected, then plain again
      {2, 1, &VltTrack::DispatchLButtonUp, "mup v1 5 210,140", 0},
      {0, 1, &VltTrack::DispatchRButtonUp, "rup v1 5 210,140", 0},
      {0, 1, &VltTrack::DispatchMButtonUp, "mup v1 5 210,140", 0},
      {1, 1, &VltTrack::DispatchLButtonDblClk, "ldbl v1 1 210,140", 1},  // neither applies
      {0, 1, &VltTrack::DispatchRButtonDblClk, "rdbl v1 1 210,140", 0},
      {0, 1, &VltTrack::DispatchMButtonDblClk, "mdbl v1 1 210,140", 0},
      {0, 1, &VltTrack::DispatchMouseHover, "hover v1 1 210,140", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    tool->leftButtonAs = c.leftButtonAs;
    tool->addShift = c.addShift;
    (tool->*c.dispatch)(view1, MK_LBUTTON, p);
    EXPECT_EQ(tool->Take(), c.expected);
    EXPECT_EQ(tool->leftButtonAs, c.leftButtonAsAfter);
  }
}

TEST_F(VltTrackTest, AReleaseOverAnotherViewGoesToThatView) {
  services->views = {&view1, &view2};
  RecordingTool* tool = Start();
  tool->DispatchLButtonDown(view1, MK_LBUTTON, _FPOINT(100, 100));
  EXPECT_TRUE(tool->SetCapture(true));
  EXPECT_EQ(desktop.capture, &view1);

  // Device (520, 50) of the first view is beyond its right edge, on screen over the second
  // view's client point (20, 50).
  _FPOINT beyond;
  view1.DeviceToWorld(_FPOINT(520, 50), beyond);
  tool->DispatchLButtonUp(view1, 0, beyond);
  _FPOINT expected;
  view2.DeviceToWorld(_FPOINT(20, 50), expected);
  EXPECT_EQ(tool->Take(), "ldown v1 1 100,100; lup v2 0 " + std::to_string(int(std::lround(expected.x))) + "," +
                              std::to_string(int(std::lround(expected.y))));
  EXPECT_EQ(tool->eventView, &view2);

  // Between the views (device 450 of the first): no view holds it, the first keeps it.
  view1.DeviceToWorld(_FPOINT(450, 50), beyond);
  tool->DispatchMouseMove(view1, 0, beyond);
  EXPECT_EQ(tool->Take(), "move v1 0 450,250");
  EXPECT_EQ(tool->eventView, &view1);

  // Without the capture nothing is redirected.
  tool->SetCapture(false);
  view1.DeviceToWorld(_FPOINT(520, 50), beyond);
  tool->DispatchMouseMove(view1, 0, beyond);
  EXPECT_EQ(tool->Take(), "move v1 0 520,250");

  // A tool whose document is no longer active keeps the event's own point.
  tool->SetCapture(true);
  services->project = nullptr;
  tool->DispatchLButtonUp(view1, 0, _FPOINT(321, 123));
  EXPECT_EQ(tool->Take(), "lup v1 0 321,123");
}

TEST_F(VltTrackTest, ClippingToTheClientArea) {
  RecordingTool* tool = Start();
  tool->clipMode = 1;
  _FPOINT beyond;
  view1.DeviceToWorld(_FPOINT(430, -7), beyond);
  tool->DispatchMouseMove(view1, 0, beyond);
  EXPECT_EQ(tool->Take(), "") << "the move beyond the edge is not delivered";
  ASSERT_EQ(desktop.warps.size(), 1u);
  EXPECT_EQ(desktop.warps[0].x, 399);
  EXPECT_EQ(desktop.warps[0].y, 0);

  tool->DispatchMouseMove(view1, 0, _FPOINT(210, 140));  // inside: delivered as it is
  EXPECT_EQ(tool->Take(), "move v1 0 210,140");

  // Where the pointer cannot be moved the clamped point is delivered instead.
  desktop.canWarp = false;
  tool->DispatchMouseMove(view1, 0, beyond);
  _FPOINT corner;
  view1.DeviceToWorld(_FPOINT(399, 0), corner);
  EXPECT_EQ(tool->Take(), "move v1 0 " + std::to_string(int(std::lround(corner.x))) + "," +
                              std::to_string(int(std::lround(corner.y))));

  // A world clip rectangle.
  desktop.canWarp = true;
  tool->clipMode = 2;
  tool->clipRect = _FRECT{100, 100, 200, 200};
  tool->DispatchMouseMove(view1, 0, _FPOINT(250, 150));
  EXPECT_EQ(tool->Take(), "");
  POINT edge{};
  view1.WorldToDevicePt(_FPOINT(200, 150), edge);
  EXPECT_EQ(desktop.warps.back().x, edge.x);
  EXPECT_EQ(desktop.warps.back().y, edge.y);
}

TEST_F(VltTrackTest, StatusTextsAndTheirFollowUp) {
  RecordingTool* tool = Start();
  const KwString next = u"次の点を指定";
  tool->SetStatusText(u"始点を指定", &next);
  EXPECT_EQ(services->status.back(), u"始点を指定");
  ASSERT_EQ(view1.timers.count(kStatusTimerId), 1u);
  EXPECT_EQ(view1.timers[kStatusTimerId], 2000u);
  tool->OnTimer(view1, 1002);  // another timer changes nothing
  EXPECT_EQ(services->status.back(), u"始点を指定");
  tool->OnTimer(view1, kStatusTimerId);
  EXPECT_EQ(services->status.back(), next);
  EXPECT_EQ(view1.timers.count(kStatusTimerId), 0u);

  // An error: beep, the text for a while, then the remembered prompt again.
  tool->ShowErrorMessage(u"スナップできません");
  EXPECT_EQ(services->beeps, 1);
  EXPECT_EQ(services->status.back(), u"スナップできません");
  EXPECT_EQ(view1.timers.count(kStatusTimerId), 1u);
  tool->OnTimer(view1, kStatusTimerId);
  EXPECT_EQ(services->status.back(), next);
}

TEST_F(VltTrackTest, EndingTwiceOnlyRestoresTheScaleBarAgain) {
  DiamondTool* tool = new DiamondTool();
  ASSERT_EQ(KwTrack::Activate(tool), 1);
  tool->Begin();
  tool->DispatchMouseMove(view1, 0, _FPOINT(200, 150));
  EXPECT_EQ(tool->markVisible, 1);
  EXPECT_FALSE(view1.feedback.Empty());
  tool->eventView = &view1;
  tool->SetCapture(true);
  const size_t statusBefore = services->status.size();

  tool->EndCapture();
  EXPECT_EQ(view1.zoomBar, 1);
  EXPECT_EQ(desktop.capture, nullptr);
  EXPECT_TRUE(view1.feedback.Empty()) << "the mark is erased";
  EXPECT_EQ(services->status.size(), statusBefore + 1);
  EXPECT_EQ(services->status.back(), u"");
  EXPECT_EQ(tool->detached, 1);

  const int32_t zoomBarCalls = view1.zoomBarCalls;
  desktop.capture = &view2;
  tool->markVisible = 1;
  tool->EndCapture();
  EXPECT_EQ(view1.zoomBarCalls, zoomBarCalls + 1);
  EXPECT_EQ(desktop.capture, &view2);
  EXPECT_TRUE(view1.feedback.Empty());
  EXPECT_EQ(services->status.size(), statusBefore + 1);
}

TEST_F(VltTrackTest, NavigationKeys) {
  RecordingTool* tool = Start();
  view1.log.clear();
  struct Case {
    uint32_t key;
    bool consumed;
    const char* viewLog;
    const char* hooks;
  };
  const Case cases[] = {
      {VK_PRIOR, true, "zoom in", "paint begin; paint end"},
      {VK_NEXT, true, "zoom out", "paint begin; paint end"},
      {VK_END, true, "", ""},
      {VK_LEFT, true, "scroll x0", "paint begin; paint end"},
      {VK_UP, true, "scroll y0", "paint begin; paint end"},
      {VK_RIGHT, true, "scroll x1", "paint begin; paint end"},
      {VK_DOWN, true, "scroll y1", "paint begin; paint end"},
      {VK_DELETE, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(tool->OnKeyDown(view1, c.key), c.consumed);
    std::string log;
    for (const std::string& s : view1.log) log += s;
    EXPECT_EQ(log, c.viewLog);
    EXPECT_EQ(tool->Take(), c.hooks);
    view1.log.clear();
  }

  // Home: the point under the cursor becomes the centre and the cursor follows it there.
  desktop.cursor = POINT{300, 100};
  _FPOINT under;
  view1.DeviceToWorld(_FPOINT(300, 100), under);
  EXPECT_TRUE(tool->OnKeyDown(view1, VK_HOME));
  EXPECT_EQ(view1.log, (std::vector<std::string>{"move"}));
  EXPECT_EQ(tool->Take(), "") << "no paint hooks";
  EXPECT_DOUBLE_EQ(view1.rot.cx, under.x);
  EXPECT_DOUBLE_EQ(view1.rot.cy, under.y);
  EXPECT_EQ(desktop.cursor.x, 200);
  EXPECT_EQ(desktop.cursor.y, 150);

  // F2 switches snapping; other function keys are left to the application.
  EXPECT_EQ(tool->OnKey(VK_F2), 1);
  EXPECT_EQ(tool->snapEnabled, 0);
  EXPECT_EQ(tool->OnKey(VK_F2 + 1), 0);
}

TEST_F(VltTrackTest, CursorMarkAndSnapApertureSizesAt96Dpi) {
  DiamondTool tool;
  EXPECT_NEAR(tool.snapRadius, 11.3386, 1e-4);
  EXPECT_EQ(tool.CursorMarkHalfSize(), 8);

  tool.DrawCursorMark(view1, POINT{100, 100});
  ASSERT_EQ(view1.feedback.Count(), 1u);
  const TrackFigure& diamond = view1.feedback.Figures()[0];
  EXPECT_EQ(diamond.points, (std::vector<POINT>{{92, 100}, {100, 92}, {108, 100}, {100, 108}}));
  EXPECT_EQ(diamond.penWidth, 2);

  tool.DrawSnapCircle(view1, _FPOINT(200, 150));  // device (200, 150)
  ASSERT_EQ(view1.feedback.Count(), 2u);
  const TrackFigure& aperture = view1.feedback.Figures()[1];
  EXPECT_EQ(aperture.kind, TrackFigure::Kind::kRectangle);
  EXPECT_EQ(aperture.box.left, 189);
  EXPECT_EQ(aperture.box.top, 139);
  EXPECT_EQ(aperture.box.right, 212);
  EXPECT_EQ(aperture.box.bottom, 162);
  project->GetSysEnv()->ApertureMode = 1;
  tool.DrawSnapCircle(view1, _FPOINT(0, 0));
  EXPECT_EQ(view1.feedback.Figures()[2].kind, TrackFigure::Kind::kEllipse);
}

TEST_F(VltTrackTest, EveryFigureDrawnTwiceLeavesTheFeedbackEmpty) {
  auto picture = std::make_shared<gfx::Bitmap>(400, 300, gfx::BitmapFormat::Rgb24);
  picture->Fill(RGB(30, 120, 200));
  view1.backBuffer = picture;
  DiamondTool tool;
  const std::vector<std::function<void()>> figures = {
      [&] { tool.DrawCursorMark(view1, POINT{50, 60}); },
      [&] { VltTrack::DrawCrossHair(view1, _FPOINT(120, 80)); },
      [&] { tool.DrawSnapCircle(view1, _FPOINT(150, 150)); },
      [&] { VltTrack::DrawZoomRect(view1, _FPOINT(20, 20), _FPOINT(220, 180)); },
      [&] { tool.DrawRangeFrame(view1, _FPOINT(200, 150), 80, 40); },
      [&] { tool.DrawMarkOnViews(_FPOINT(300, 200), 0); },
  };
  for (const auto& draw : figures) draw();
  EXPECT_EQ(view1.feedback.Count(), figures.size());
  const gfx::Bitmap shown = view1.Shown();
  int changed = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) changed += shown.GetPixel(x, y) != RGB(30, 120, 200);
  EXPECT_GT(changed, 1000) << "the figures show";
  // The cross-hair's horizontal line (device y 220) is the grey pen XORed over the map, away
  // from the other figures; a pixel clear of every figure is untouched.
  EXPECT_EQ(shown.GetPixel(390, 220), RGB(30, 120, 200) ^ 0x808080);
  EXPECT_EQ(shown.GetPixel(390, 10), RGB(30, 120, 200));
  for (const auto& draw : figures) draw();
  EXPECT_TRUE(view1.feedback.Empty());
  const gfx::Bitmap restored = view1.Shown();
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 400; x += 7) ASSERT_EQ(restored.GetPixel(x, y), RGB(30, 120, 200)) << x << "," << y;
}

TEST_F(VltTrackTest, SavedBackgroundKeepsItsFirstSizeAndRepaintsFreeIt) {
  DiamondTool tool;
  tool.DrawCursorMark(view1, POINT{10, 10});
  tool.SaveBackground(view1);
  tool.DrawCursorMark(view1, POINT{40, 40});
  ASSERT_EQ(view1.feedback.Count(), 2u);
  view1.width = 500;
  tool.SaveBackground(view1);  // the same entry, its first size
  ASSERT_EQ(tool.backgrounds.size(), 1u);
  EXPECT_EQ(tool.backgrounds[0].client.right, 400);
  tool.DrawCursorMark(view1, POINT{70, 70});
  tool.RestoreBackground(view1);
  EXPECT_EQ(view1.feedback.Count(), 2u);
  tool.RestoreBackground(view2);  // no entry: nothing
  EXPECT_TRUE(view2.feedback.Empty());
  tool.OnViewPaintBegin(view1);
  EXPECT_TRUE(tool.backgrounds.empty());
}

TEST_F(VltTrackTest, ABadArgumentIndexEndsTheToolInsteadOfEscaping) {
  struct ArgTool : VltTrack {
    void OnLButtonDown(VltTrackView&, uint32_t, const _FPOINT&) override { value = GetArg(3); }
    KwString value;
  };
  auto* tool = new ArgTool();
  KwTrack::SetArgs(tool, {u"1", u"2"});
  ASSERT_EQ(KwTrack::Activate(tool), 1);
  EXPECT_THROW(tool->GetArg(2), CInvalidArgException);
  EXPECT_NO_THROW(tool->DispatchLButtonDown(view1, MK_LBUTTON, _FPOINT(1, 1)));
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  EXPECT_TRUE(tool->IsEnded());
}

TEST_F(VltTrackTest, DragTimeCountsOnlyTheHeldTime) {
  DiamondTool* tool = new DiamondTool();
  ASSERT_EQ(KwTrack::Activate(tool), 1);
  tool->dragStartTick = services->tick;
  services->tick += 200;
  EXPECT_FALSE(tool->IsDragTimeOver());
  // A repaint of 100 ms in between moves the press forward.
  tool->OnViewPaintBegin(view1);
  services->tick += 100;
  tool->OnViewPaintEnd(view1);
  services->tick += 50;  // held 250 ms in all
  EXPECT_FALSE(tool->IsDragTimeOver());
  services->tick += 1;
  EXPECT_TRUE(tool->IsDragTimeOver());
}
