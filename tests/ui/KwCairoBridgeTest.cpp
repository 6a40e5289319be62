#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/dcgraph.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include <cstdlib>
#include <filesystem>

#include "platform/KwProcess.h"
#include "support/TestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwCairoBridge.h"

namespace {

// The probe picture: a red square at (20, 10) 40 x 30, a blue band below it, white elsewhere.
void DrawProbe(gfx::DC& dc, int scale = 1) {
  dc.FillRgn(gfx::Region::FromRect(20 * scale, 10 * scale, 60 * scale, 40 * scale), gfx::Brush::Solid(RGB(255, 0, 0)));
  dc.FillRgn(gfx::Region::FromRect(0, 50 * scale, 100 * scale, 60 * scale), gfx::Brush::Solid(RGB(0, 0, 255)));
}

struct Probe {
  int x, y;
  COLORREF colour;
};
constexpr Probe kProbes[] = {{40, 25, RGB(255, 0, 0)}, {10, 25, RGB(255, 255, 255)}, {70, 25, RGB(255, 255, 255)},
                             {50, 55, RGB(0, 0, 255)}, {50, 70, RGB(255, 255, 255)}, {21, 11, RGB(255, 0, 0)}};

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= 8 && std::abs(GetGValue(a) - GetGValue(b)) <= 8 &&
         std::abs(GetBValue(a) - GetBValue(b)) <= 8;
}

}  // namespace

TEST(KwCairoBridgeGui, AWindowShowsWhatTheBridgeDrew) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bridge", wxPoint(300, 200), wxSize(200, 150));
  auto* canvas = new wxWindow(frame, wxID_ANY);
  canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
  KwPaintBridge bridge;
  int paints = 0;
  canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
    ++paints;
    bridge.Paint(canvas, [](gfx::DC& dc) { DrawProbe(dc); });
  });
  frame->Show();
  ASSERT_TRUE(ui_test::WaitFor([&] { return paints > 0; }));
  ui_test::Settle(100);
  const wxPoint at = canvas->GetScreenPosition();
  const gfx::Bitmap shot = KwGetUiServices().ScreenCapture().Capture(RECT{at.x, at.y, at.x + 100, at.y + 80});
  ASSERT_FALSE(shot.IsNull());
  for (const Probe& p : kProbes)
    EXPECT_TRUE(Near(shot.GetPixel(p.x, p.y), p.colour)) << p.x << "," << p.y << " " << std::hex << shot.GetPixel(p.x, p.y);
  EXPECT_EQ(bridge.Buffer()->Width(), canvas->GetClientSize().x);
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(KwCairoBridgeGui, APrintDcDrawsAtThePrintersResolution) {
  UI_REQUIRE_DISPLAY();
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  trh_test::TempDir dir;
  const std::string pdf = (dir / "page.pdf").string();
  const double widthMm = 50, heightMm = 40;
  constexpr int kDpi = 300;  // drawing units are printer pixels: the probe is drawn 3 x larger at 300 dpi...
  {
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), widthMm / 25.4 * 72, heightMm / 25.4 * 72);
    cairo_t* cr = cairo_create(surface);
    // A print DC as the toolkit gives one: a DC drawing through a cairo context on the page.
    wxGCDC printDc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr));
    std::unique_ptr<gfx::CairoDC> dc = KwPrintDC(printDc, kDpi, widthMm, heightMm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->Dpi(), kDpi);
    EXPECT_EQ(dc->SurfaceSize(), (SIZE{591, 472}));
    DrawProbe(*dc, 3);
    dc.reset();
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
  }
  // ...so rendered at 100 dpi the page shows the probe at its own size.
  const std::string out = (dir / "page").string();
  const int32_t pid = KwProcessStart({"pdftoppm", "-r", "100", "-png", "-singlefile", pdf, out}, {});
  ASSERT_GT(pid, 0);
  uint32_t code = 1;
  ASSERT_TRUE(ui_test::WaitFor([&] { return KwProcessPollExit(pid, code) == kKwProcessEnded; }, 20000));
  ASSERT_EQ(code, 0u);
  const std::string png = trh_test::ReadFileBytes(out + ".png");
  const KwDecodedImage page = KwDecodeImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  ASSERT_FALSE(page.bitmap.IsNull());
  EXPECT_EQ(page.bitmap.Width(), 197);  // 50 mm at 100 dpi
  for (const Probe& p : kProbes)
    EXPECT_TRUE(Near(page.bitmap.GetPixel(p.x, p.y), p.colour)) << p.x << "," << p.y;
}
