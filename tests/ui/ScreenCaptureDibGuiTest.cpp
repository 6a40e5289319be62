// The screen capture on the X display: a window of known pixels, captured with a band.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "raster/files/ScreenCaptureDib.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwUiServices.h"

TEST(ScreenCaptureDibGui, AWindowOfKnownPixelsIsCaptured) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "capture", wxPoint(100, 120), wxSize(220, 160));
  auto* canvas = new wxWindow(frame, wxID_ANY);
  canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
  int paints = 0;
  canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
    ++paints;
    wxPaintDC dc(canvas);
    dc.SetBrush(*wxRED_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, 60, 40);
    dc.SetBrush(wxBrush(wxColour(0, 0, 255)));
    dc.DrawRectangle(60, 0, 60, 40);
  });
  frame->Show();
  ASSERT_TRUE(ui_test::WaitFor([&] { return paints > 0; }));
  ui_test::Settle(100);
  KwInstallCaptureSource(true);
  const wxPoint at = canvas->GetScreenPosition();
  const RECT rect{at.x, at.y, at.x + 120, at.y + 40};
  const PackedDib dib = CaptureScreenDib(&rect, kCaptureBand, 20, RGB(0, 255, 0));
  KwInstallCaptureSource(false);
  ASSERT_FALSE(dib.empty());
  auto view = ViewDib(&dib);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Width(), 120);
  EXPECT_EQ(view->Height(), 60);
  auto at2 = [&](int x, int y) { return view->Pixel(x, view->Height() - 1 - y) & 0xFFFFFF; };
  EXPECT_EQ(at2(30, 20), uint32_t(RGB(255, 0, 0)));
  EXPECT_EQ(at2(90, 20), uint32_t(RGB(0, 0, 255)));
  EXPECT_EQ(at2(60, 50), uint32_t(RGB(0, 255, 0)));
  frame->Destroy();
  ui_test::Settle(20);
}
