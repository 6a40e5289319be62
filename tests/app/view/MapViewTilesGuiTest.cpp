// The agency's web tiles drawn under the user's layers in a real map view window, fetched
// from the loopback tile server into a private tile cache.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdlib>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/wx/TrHoundViewWnd.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/render/VltDispMode.h"
#include "online/OnlineStartup.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/VltCJBK.h"
#include "render/background/tiles/VltTileDrawers.h"
#include "render/view/VltQShapeStartup.h"
#include "support/LoopbackTileServer.h"
#include "tests/app/view/MapWindowTestSupport.h"
#include "tests/ui/UiTestSession.h"

namespace {

using trh_test::LoopbackTileServer;

std::shared_ptr<gfx::Bitmap> GrabClient(wxWindow* window) {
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

TEST(MapViewTilesGui, TheAgencyTilesLieUnderTheLayerInTheWindow) {
  UI_REQUIRE_DISPLAY();
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltModelStartup(runtime);
  VltQShapeStartup(runtime);
  VltOnlineStartup(runtime);
  InstallTileDrawers(runtime);
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy"})
    unsetenv(name);
  LoopbackTileServer::Options options;
  options.tileSize = 256;
  LoopbackTileServer server(options);
  const std::filesystem::path cache = ui_test::UiSession::Get().Folder() / "tilecache";
  KwWriteProfileString(u"CJBK", u"UrlBase43", KwUtf8ToUtf16(server.Url("/xyz/")).c_str());
  KwWriteProfileString(u"CJBK", u"CacheFolder", KwUtf8ToUtf16(cache.string()).c_str());
  CJMemCacheClear();

  view_test::MapWindowSession session;

  CTrHoundDoc doc;
  doc.OnNewDocument();
  VltMgr& mgr = *doc.GetMgr();
  VltLayer& layer = *mgr.GetCurrentLayer();
  layer.SetCoordType(CoordInfoData::kTypeDegrees);
  layer.Data().Projection = 1;
  // A frame of lines round central Tokyo.
  const std::vector<std::vector<_FPOINT>> lines = {{{139.70, 35.66, 0}, {139.80, 35.66, 0}},
                                                   {{139.80, 35.66, 0}, {139.80, 35.72, 0}},
                                                   {{139.80, 35.72, 0}, {139.70, 35.72, 0}},
                                                   {{139.70, 35.72, 0}, {139.70, 35.66, 0}}};
  for (const auto& l : lines) layer.AddArc(l.data(), 2, -1);
  layer.Recalc();
  mgr.SetKeyInt(u"CenterMarker", 0);
  mgr.SetKeyInt(u"Compass", 0);
  auto* tiles = dynamic_cast<VltCJBK*>(mgr.GetCJBK());
  ASSERT_NE(tiles, nullptr);
  tiles->tileMode = 20;
  tiles->xyzMapWord = VltCJBK::kXyzByBand;
  mgr.GetDispMode()->Block()[DispModeBlockAt::AgencyTileMode] = 20;

  view_test::MapWindow map(doc, "map view with tiles", wxSize(520, 420));
  wxFrame* frame = map.frame;
  TrHoundViewWnd* window = map.window;
  CTrHoundView& view = map.View();
  view.ZoomToRect(_FRECT{139.69, 35.65, 139.81, 35.73});
  view.Redraw(1);
  ui_test::Settle(400);

  std::shared_ptr<gfx::Bitmap> shown = GrabClient(window);
  ASSERT_TRUE(shown);
  if (const char* path = std::getenv("TRH_TILE_SHOT")) shown->WritePng(path);
  EXPECT_FALSE(server.Log().empty());
  // Tile colours carry their zoom in the red channel; the layer's frame stays black on top.
  int tiled = 0, black = 0;
  for (int y = 0; y < shown->Height(); ++y)
    for (int x = 0; x < shown->Width(); ++x) {
      const COLORREF c = shown->GetPixel(x, y);
      if ((GetRValue(c) & 0x0F) == 8 && GetRValue(c) >= 0x88) ++tiled;
      if (c == 0 && y < shown->Height() - 40) ++black;  // above the tile caption
    }
  EXPECT_GT(tiled, shown->Width() * shown->Height() / 2);
  EXPECT_GT(black, 100);

  // Zooming in plays the transition while the finer tiles arrive, then shows them.
  mgr.GetDispMode()->Block()[DispModeBlockAt::IndirectDraw] = 0;
  view.Redraw(1);
  ui_test::Settle(200);
  const size_t before = server.Log().size();
  view.ZoomInAtCursor();
  ui_test::Settle(400);
  EXPECT_GT(server.Log().size(), before);
  std::shared_ptr<gfx::Bitmap> zoomed = GrabClient(window);
  ASSERT_TRUE(zoomed);
  if (const char* path = std::getenv("TRH_TILE_SHOT2")) zoomed->WritePng(path);
  int finer = 0;
  for (int y = 0; y < zoomed->Height() - 40; ++y)
    for (int x = 0; x < zoomed->Width(); ++x) finer += GetRValue(zoomed->GetPixel(x, y)) == 13 * 16 + 8;
  EXPECT_GT(finer, zoomed->Width() * zoomed->Height() / 2);

  frame->Destroy();
  ui_test::Settle(50);
  KwWriteProfileString(u"CJBK", u"UrlBase43", u"");
  KwWriteProfileString(u"CJBK", u"CacheFolder", u"");
}

}  // namespace
