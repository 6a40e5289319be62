#pragma once
// The web tile drawers' tests: a project whose current layer is in degrees shown in Web
// Mercator, the display mode's tile mode, the web tile layer, the loopback tile server
// serving 256 x 256 tiles as the agency's XYZ server, and the built-in blank tile.
#include <proj.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/KwLog.h"
#include "foundation/KwResourceModules.h"
#include "model/base/DispModeBlock.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "online/TileWebFixture.h"
#include "platform/KwFormat.h"
#include "platform/gfx/CancelPoller.h"
#include "resources/TrhResources.h"
#include "tests/render/ImageTestSupport.h"

namespace tile_test {

using trh_test::LoopbackTileServer;

// Tile centres through PROJ: the EPSG:3857 centre of tile (x, y) at z as longitude and latitude.
class MercatorOracle {
 public:
  MercatorOracle() {
    m_ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(m_ctx, "EPSG:3857", "EPSG:4326", nullptr);
    m_pj = proj_normalize_for_visualization(m_ctx, raw);
    proj_destroy(raw);
  }
  ~MercatorOracle() {
    proj_destroy(m_pj);
    proj_context_destroy(m_ctx);
  }
  _FPOINT Centre(int z, double x, double y) const {
    const double half = 20037508.342789244, n = double(int64_t(1) << z);
    PJ_COORD c = proj_coord((x + 0.5) / n * 2 * half - half, half - (y + 0.5) / n * 2 * half, 0, 0);
    c = proj_trans(m_pj, PJ_FWD, c);
    return {c.xy.x, c.xy.y, 0};
  }

 private:
  PJ_CONTEXT* m_ctx = nullptr;
  PJ* m_pj = nullptr;
};

// One drawing: the surface and the painter that drew it (its view maps probes).
struct Shot {
  std::unique_ptr<image_test::RecordedSurface> surface;
  std::unique_ptr<VltPaint> paint;
  // The colour at the device place of a longitude and latitude; -1 outside the surface.
  int64_t At(const _FPOINT& lonLat) const {
    POINT p{};
    paint->WorldToDevicePt(lonLat, p);
    if (p.x < 0 || p.y < 0 || p.x >= surface->bitmap->Width() || p.y >= surface->bitmap->Height()) return -1;
    return surface->At(p.x, p.y);
  }
};

class TileDrawTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    m_runtime->Find<KwResourceModules>()->SetProgramModule(&TrhBuiltInResources());
    LoopbackTileServer::Options options;
    options.tileSize = 256;
    server = std::make_unique<LoopbackTileServer>(options);
    KwWriteProfileString(u"CJBK", u"UrlBase43", U(server->Url("/xyz/")).c_str());
    layer = std::make_unique<VltCJBK>();
    layer->tileMode = 25;
    layer->xyzMapWord = VltCJBK::kXyzByBand;
    layer->zoomBandWord = 0;
    mode.Block()[DispModeBlockAt::AgencyTileMode] = 25;
    VltLayer& map = project.Add(u"map");
    map.SetCoordType(CoordInfoData::kTypeDegrees);
    map.Data().Projection = 1;
    project.mode = &mode;
  }
  void TearDown() override {
    layer.reset();
    server.reset();
    KwLogClose();
    TileWebTest::TearDown();
  }

  // The lon/lat box of tiles x0..x1 - 1, y0..y1 - 1 at z, shrunk by `inset` tiles each side.
  static _FRECT TileBox(int z, double x0, double y0, double x1, double y1, double inset = 0.05) {
    const double n = double(int64_t(1) << z);
    auto lon = [&](double x) { return x / n * 360 - 180; };
    auto lat = [&](double y) { return std::atan(std::sinh(M_PI * (1 - 2 * y / n))) * 180 / M_PI; };
    return _FRECT{lon(x0 + inset), lat(y1 - inset), lon(x1 - inset), lat(y0 + inset)};
  }

  // Draws the grid for a w x h device showing the box (the painter's settings as read now).
  Shot Draw(const _FRECT& box, int w, int h, int dpi = 96, bool printing = false,
            const std::function<void(VltPaint&)>& prepare = {}) {
    Shot shot;
    shot.surface = std::make_unique<image_test::RecordedSurface>(w, h, false);
    shot.paint = std::make_unique<VltPaint>();
    VltPaint& paint = *shot.paint;
    paint.SetCJBK(layer.get());
    paint.SetSleeper([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    const _ROTRECT view{(box.minx + box.maxx) / 2, (box.miny + box.maxy) / 2, box.maxx - box.minx,
                        box.maxy - box.miny, 0};
    paint.Setup(nullptr, shot.surface->dc.get(), &project, view, _FRECT{0, 0, double(w), double(h)},
                _FRECT{0, 0, double(w), double(h)}, 0, dpi, 2500);
    paint.UpdateViewTransform();
    paint.SetDisplayMode(&mode);
    if (printing) paint.SetPrinting(1);
    if (prepare) prepare(paint);
    drawer(paint);
    return shot;
  }

  // Forgets every tile: memory cache and cache folder.
  void ForgetTiles() {
    CJMemCacheClear();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(KwUtf16ToUtf8(CJCacheFolder4(nullptr))), ec);
  }
  // Requests for tiles of zoom z.
  size_t RequestsAtZoom(int z) const {
    size_t n = 0;
    const std::string part = "/" + std::to_string(z) + "/";
    for (const auto& r : server->Log()) n += r.target.find(part) != std::string::npos;
    return n;
  }
  static void SetInt(const char16_t* section, const char16_t* key, int value) {
    KwWriteProfileInt(section, key, value);
  }

  // What Draw runs on the painter once it is set up.
  std::function<void(VltPaint&)> drawer = [](VltPaint& paint) { paint.DrawCJZoomBandTiles(); };
  std::unique_ptr<LoopbackTileServer> server;
  std::unique_ptr<VltCJBK> layer;
  paint_test::FakeProject project;
  VltDispMode mode;
  MercatorOracle oracle;
};

// Presses Escape once it has been asked `after` times.
class CountingPoller : public gfx::CancelPoller {
 public:
  explicit CountingPoller(int after) : m_after(after) {}
  bool EscapePressed() override { return ++m_calls > m_after; }
  void PumpSafeEvents() override {}

 private:
  int m_after, m_calls = 0;
};

// A Web Mercator WMTS client whose matrices are the XYZ zooms `lowest` to `highest` (index 0
// the lowest), its tiles at `templ` ("{TileMatrix}", "{TileCol}", "{TileRow}"), its layer
// inside `area` (longitude and latitude).
inline void MakeMercatorWmts(VltWMTSclient& c, const KwString& templ, int lowest = 0, int highest = 18,
                             _FRECT area = {-180, -85.0511, 180, 85.0511}) {
  WmtsLayer l;
  l.identifier = u"roads";
  l.style = u"default";
  l.formats = {u"image/png"};
  l.tileMatrixSets = {u"WM"};
  l.wgs84Box = area;
  l.resourceTemplate = templ;
  c.layers = {l};
  WmtsTileMatrixSet set;
  set.identifier = u"WM";
  set.supportedCrs = u"urn:ogc:def:crs:EPSG::3857";
  for (int z = lowest; z <= highest; ++z) {
    WmtsTileMatrix m;
    m.identifier = KwFormat(u"%d", z);
    m.matrixWidth = m.matrixHeight = 1 << z;
    m.topLeft = {-20037508.34278925, 20037508.34278925};
    m.scaleDenominator = 559082264.0287178 / (1 << z);
    set.matrices.push_back(m);
  }
  c.tileSets = {set};
  c.PrepareTileSet();
}

}  // namespace tile_test
