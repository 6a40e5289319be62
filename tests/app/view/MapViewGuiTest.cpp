// The map view in a real window: it shows the project as the view draws it, and the wheel
// zooms with the history recording each step.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdlib>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/wx/IndexMapWnd.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/gfx/Bitmap.h"
#include "render/view/VltQShapeStartup.h"
#include "tests/app/view/MapWindowTestSupport.h"
#include "tests/ui/UiTestSession.h"

namespace {

// The window's client area as the screen shows it.
std::shared_ptr<gfx::Bitmap> Grab(wxWindow* window) {
  const wxPoint at = window->ClientToScreen(wxPoint(0, 0));
  const wxSize size = window->GetClientSize();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, size.x, size.y);
  if (!shot) return nullptr;
  auto out = std::make_shared<gfx::Bitmap>(size.x, size.y, gfx::BitmapFormat::Rgb24);
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const guchar* q = p + y * stride + x * channels;
      out->SetPixel(x, y, RGB(q[0], q[1], q[2]));
    }
  g_object_unref(shot);
  return out;
}

TEST(MapViewGui, TheWindowShowsWhatTheViewDraws) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltQShapeStartup(runtime);
  view_test::MapWindowSession session;

  CTrHoundDoc doc;
  doc.OnNewDocument();
  VltLayer& layer = *doc.GetMgr()->GetCurrentLayer();
  for (int i = 0; i <= 10; ++i) {
    const std::vector<_FPOINT> h = {{0, i * 150.0, 0}, {2000, i * 150.0 + 40, 0}};
    const std::vector<_FPOINT> v = {{i * 200.0, 0, 0}, {i * 200.0 + 60, 1500, 0}};
    layer.AddArc(h.data(), 2, -1);
    layer.AddArc(v.data(), 2, -1);
  }
  layer.Recalc();
  doc.GetMgr()->SetKeyInt(u"CenterMarker", 0);

  view_test::MapWindow map(doc, "map view", wxSize(420, 340));
  wxFrame* frame = map.frame;
  TrHoundViewWnd* window = map.window;
  CTrHoundView& view = map.View();
  view.Redraw(1);
  ui_test::Settle(300);

  std::shared_ptr<gfx::Bitmap> drawn = view.RenderMap();
  std::shared_ptr<gfx::Bitmap> shown = Grab(window);
  ASSERT_TRUE(drawn && shown);
  ASSERT_EQ(drawn->Width(), shown->Width());
  int differing = 0, inked = 0;
  // The index map's corner button is a window of its own over the map.
  const wxRect corner = window->IndexMap() ? window->IndexMap()->GetRect() : wxRect();
  for (int y = 0; y < drawn->Height(); ++y)
    for (int x = 0; x < drawn->Width(); ++x) {
      if (corner.Contains(x, y)) continue;
      if (drawn->GetPixel(x, y) != shown->GetPixel(x, y)) ++differing;
      if (shown->GetPixel(x, y) != RGB(255, 255, 255)) ++inked;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 1000);
  if (const char* shot = std::getenv("TRH_SHOT")) shown->WritePng(shot);

  // Zooming in and going back through the history.
  _ROTRECT before{};
  view.GetViewRotRect(before);
  view.ZoomInAtCursor();
  ui_test::Settle(200);
  _ROTRECT zoomed{};
  view.GetViewRotRect(zoomed);
  EXPECT_NEAR(zoomed.width, before.width / 2, before.width * 0.01);
  EXPECT_TRUE(view.PreviousView());
  ui_test::Settle(200);
  view.GetViewRotRect(zoomed);
  EXPECT_NEAR(zoomed.width, before.width, before.width * 0.01);
  std::shared_ptr<gfx::Bitmap> again = Grab(window);
  int changed = 0;
  for (int y = 0; y < again->Height(); ++y)
    for (int x = 0; x < again->Width(); ++x)
      if (again->GetPixel(x, y) != shown->GetPixel(x, y)) ++changed;
  EXPECT_EQ(changed, 0);

  frame->Destroy();
  ui_test::Settle(50);
}

}  // namespace
