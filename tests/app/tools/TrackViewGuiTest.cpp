// A real window implementing the map view port: clicks made through the window system reach
// the active tool as world points, and the tool's overlay frame and feedback figures appear
// on the screen and go again.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <cmath>
#include <vector>

#include "app/tools/TrackOverlay.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "model/project/VltModelStartup.h"
#include "platform/gfx/GdiPlusContext.h"
#include "tests/app/tools/ToolDoubles.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwCairoBridge.h"

using namespace tool_test;

namespace {

// The view port over one wx window: one world unit a pixel, y up, world (0, 0) at the
// window's bottom left. It paints its picture, the overlay image and the feedback.
class WindowPort : public VltTrackView {
 public:
  explicit WindowPort(wxWindow* window) : window(window) {
    const wxSize size = window->GetClientSize();
    picture = std::make_shared<gfx::Bitmap>(size.x, size.y, gfx::BitmapFormat::Rgb24);
    picture->Fill(RGB(240, 240, 220));
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this->window);
      ++paints;
      const gfx::Bitmap shown = TrackComposePicture(overlay ? *overlay : *picture, feedback);
      KwPaintBridge::Show(dc, shown);
    });
    auto route = [this](wxMouseEvent& e, void (VltTrack::*dispatch)(VltTrackView&, uint32_t, const _FPOINT&)) {
      _FPOINT p;
      DeviceToWorld(_FPOINT(e.GetX(), e.GetY()), p);
      uint32_t flags = 0;
      if (e.LeftIsDown()) flags |= MK_LBUTTON;
      if (e.ShiftDown()) flags |= MK_SHIFT;
      if (VltTrack* tool = VltTrack::GetActive()) (tool->*dispatch)(*this, flags, p);
    };
    window->Bind(wxEVT_LEFT_DOWN, [route](wxMouseEvent& e) { route(e, &VltTrack::DispatchLButtonDown); });
    window->Bind(wxEVT_LEFT_UP, [route](wxMouseEvent& e) { route(e, &VltTrack::DispatchLButtonUp); });
    window->Bind(wxEVT_MOTION, [route](wxMouseEvent& e) { route(e, &VltTrack::DispatchMouseMove); });
  }
  int Height() const { return window->GetClientSize().y; }

  bool WorldToDevice(const _FPOINT& w, _FPOINT& d) override { return d = _FPOINT(w.x, Height() - w.y, w.z), true; }
  bool DeviceToWorld(const _FPOINT& d, _FPOINT& w) override { return w = _FPOINT(d.x, Height() - d.y, d.z), true; }
  bool GetScale(double& denominator) override { return denominator = 1000, true; }
  RECT GetClientRect() override {
    const wxSize s = window->GetClientSize();
    return RECT{0, 0, s.x, s.y};
  }
  bool GetViewRotRect(_ROTRECT& out) override {
    const wxSize s = window->GetClientSize();
    return out = _ROTRECT{s.x / 2.0, s.y / 2.0, double(s.x), double(s.y), 0}, true;
  }
  void Redraw(int32_t) override { window->Refresh(); }
  void DrawMap() override { window->Refresh(); }
  void MoveTo(const _FPOINT&, bool) override {}
  void ZoomToRect(const _FRECT&) override {}
  void ZoomInAtCursor() override {}
  void ZoomOutAtCursor() override {}
  void ScrollHorz(int32_t) override {}
  void ScrollVert(int32_t) override {}
  int32_t GetZoomBarState() override { return 0; }
  void RefreshZoomBar(int32_t) override {}
  bool HasWindow() override { return true; }
  void SetFocus() override { window->SetFocus(); }
  POINT ClientToScreen(const POINT& c) override {
    const wxPoint s = window->ClientToScreen(wxPoint(c.x, c.y));
    return POINT{s.x, s.y};
  }
  POINT ScreenToClient(const POINT& s) override {
    const wxPoint c = window->ScreenToClient(wxPoint(s.x, s.y));
    return POINT{c.x, c.y};
  }
  POINT GetCursorPos() override {
    const wxPoint p = wxGetMousePosition();
    return POINT{p.x, p.y};
  }
  bool WarpPointer(const POINT& screen) override {
    const wxPoint c = window->ScreenToClient(wxPoint(screen.x, screen.y));
    window->WarpPointer(c.x, c.y);
    return true;
  }
  bool HoldsCapture() override { return window->HasCapture(); }
  void TakeCapture() override {
    if (!window->HasCapture()) window->CaptureMouse();
  }
  void ReleaseCapture() override {
    if (window->HasCapture()) window->ReleaseMouse();
  }
  void SetTimer(uint32_t, uint32_t) override {}
  void KillTimer(uint32_t) override {}
  TrackFeedback& Feedback() override { return feedback; }
  void UpdateFeedback() override { window->Refresh(); }
  std::shared_ptr<const gfx::Bitmap> GetBackBuffer() override { return picture; }
  void SetOverlayImage(std::shared_ptr<const gfx::Bitmap> image) override {
    overlay = std::move(image);
    window->Refresh();
  }

  wxWindow* window;
  std::shared_ptr<gfx::Bitmap> picture;
  std::shared_ptr<const gfx::Bitmap> overlay;
  TrackFeedback feedback;
  int paints = 0;
};

// Takes the capture on a press; on the release shows a red frame from the press to the
// release through the overlay and the cursor diamond at the release on the feedback layer.
class FrameTool : public VltTrack {
 public:
  void OnLButtonDown(VltTrackView& v, uint32_t, const _FPOINT& p) override {
    presses.push_back(p);
    SetCapture(true);
    overlay.Open(v, 1, 0);
  }
  void OnLButtonUp(VltTrackView& v, uint32_t, const _FPOINT& p) override {
    releases.push_back(p);
    SetCapture(false);
    POINT a{}, b{};
    v.WorldToDevicePt(presses.back(), a);
    v.WorldToDevicePt(p, b);
    const gfx::GpBrush red = gfx::GpBrush::Solid(0xFFFF0000);
    overlay.BeginFrame();
    overlay.Graphics()->SelectBrush(&red);
    overlay.Graphics()->FillRectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1,
                                      std::abs(b.y - a.y) + 1);
    overlay.PresentFrame();
    DrawCursorMark(v, b);
  }
  std::vector<_FPOINT> presses, releases;
  TrackOverlay overlay;
};

// The screen's colour at a point (screen pixels), as 0xRRGGBB, read from the X server at the
// time of the call.
uint32_t ScreenPixel(wxPoint at) {
  GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
  if (!pixel) return 0xFFFFFFFF;
  const guchar* p = gdk_pixbuf_get_pixels(pixel);
  const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  g_object_unref(pixel);
  return rgb;
}

}  // namespace

TEST(TrackViewGui, ClicksReachTheToolAndItsOverlayShows) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltProjectStartup(runtime);
  VltMgr project(0);

  auto* frame = new wxFrame(nullptr, wxID_ANY, "tool view", wxPoint(50, 50), wxSize(360, 280));
  auto* canvas = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(320, 240));
  frame->Show();
  ui_test::Settle(200);
  WindowPort port(canvas);
  auto services = std::make_unique<FakeServices>();
  services->project = &project;
  services->views = {&port};
  std::unique_ptr<VltTrackServices> previous = VltSetTrackServices(runtime, std::move(services));

  auto* tool = new FrameTool();
  ASSERT_EQ(KwTrack::Activate(tool), 1);
  tool->Begin();

  const wxPoint press = canvas->ClientToScreen(wxPoint(40, 50));
  const wxPoint release = canvas->ClientToScreen(wxPoint(140, 120));
  wxUIActionSimulator sim;
  sim.MouseMove(press);
  ui_test::Settle(50);
  sim.MouseDown();
  ui_test::Settle(50);
  sim.MouseMove(release);
  ui_test::Settle(50);
  sim.MouseUp();
  ASSERT_TRUE(ui_test::WaitFor([&] { return !tool->releases.empty(); }));
  ui_test::Settle(200);

  ASSERT_EQ(tool->presses.size(), 1u);
  const int h = canvas->GetClientSize().y;
  EXPECT_NEAR(tool->presses[0].x, 40, 1);
  EXPECT_NEAR(tool->presses[0].y, h - 50, 1);
  EXPECT_NEAR(tool->releases[0].x, 140, 1);
  EXPECT_NEAR(tool->releases[0].y, h - 120, 1);
  EXPECT_FALSE(canvas->HasCapture());

  // The overlay's frame is on the screen inside the dragged rectangle; outside it the map.
  EXPECT_EQ(ScreenPixel(canvas->ClientToScreen(wxPoint(90, 80))), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(canvas->ClientToScreen(wxPoint(250, 200))), 0xF0F0DCu);
  // The diamond's left corner, 8 pixels left of the release, inverted over the frame.
  EXPECT_NE(ScreenPixel(canvas->ClientToScreen(wxPoint(132, 120))), 0xFF0000u);
  if (const char* shot = std::getenv("TRH_SHOT")) {
    const wxString command = wxString::Format("sh -c 'xwd -root -display %s | convert xwd:- %s'",
                                              wxGetenv("DISPLAY"), shot);
    wxExecute(command, wxEXEC_SYNC);
  }

  // Restoring the view and taking the diamond away give the map back.
  tool->overlay.RestoreView();
  tool->DrawCursorMark(port, POINT{140, 120});
  EXPECT_EQ(port.overlay, nullptr);
  EXPECT_TRUE(port.feedback.Empty());
  EXPECT_EQ(port.picture->GetPixel(90, 80), RGB(240, 240, 220));
  const int paintsBefore = port.paints;
  ui_test::Settle(200);
  EXPECT_GT(port.paints, paintsBefore);
  EXPECT_EQ(ScreenPixel(canvas->ClientToScreen(wxPoint(90, 80))), 0xF0F0DCu);
  EXPECT_EQ(ScreenPixel(canvas->ClientToScreen(wxPoint(132, 120))), 0xF0F0DCu);

  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  VltSetTrackServices(runtime, std::move(previous));
  frame->Destroy();
  ui_test::Settle(50);
}
