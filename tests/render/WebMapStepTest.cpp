// Draw step 41 against loopback servers: a WMS that paints a black column at a fixed
// longitude into the box it is asked for (so where the map lands shows where it was asked
// and placed), the WMS request sizes and pieces, the WMTS tiles of the step and the map-API
// switch.
#include <httplib.h>

#include <mutex>

#include "foundation/KwProfile.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"
#include "model/layer/VltLayerItems.h"
#include "model/project/VltMgr.h"
#include "online/ogc/OgcCommon.h"
#include "online/ogc/VltWMSclient.h"
#include "online/ogc/VltWMTSclient.h"
#include "platform/KwFormat.h"
#include "platform/gfx/CancelPoller.h"
#include "render/background/tiles/VltTileDrawers.h"
#include "render/background/webmaps/WmsRequestLayout.h"
#include "render/paint/VltMgrPaintProject.h"
#include "tests/render/TileTestSupport.h"

namespace {

using tile_test::Shot;
using trh_test::LoopbackTileServer;

constexpr double kMarkerLon = 140;
constexpr COLORREF kGreen = 0x00C000, kBlue = 0xC00000;

// GetMap answers: a PNG of the asked size in the colour of its layer ("a" green, else
// blue) with a black column at longitude 140 when it lies in the box.
class WmsServer {
 public:
  struct Request {
    std::string layer;
    double box[4];
    int width, height;
  };
  WmsServer() {
    m_server.Get("/wms", [this](const httplib::Request& req, httplib::Response& res) {
      Request r{};
      r.layer = req.get_param_value("LAYERS");
      std::sscanf(req.get_param_value("BBOX").c_str(), "%lf,%lf,%lf,%lf", &r.box[0], &r.box[1], &r.box[2], &r.box[3]);
      r.width = std::atoi(req.get_param_value("WIDTH").c_str());
      r.height = std::atoi(req.get_param_value("HEIGHT").c_str());
      {
        std::lock_guard lock(m_mutex);
        m_log.push_back(r);
      }
      if (r.width < 1 || r.height < 1 || r.width > 4000 || r.height > 4000) {
        res.status = 400;
        return;
      }
      const COLORREF fill = r.layer == "a" ? kGreen : kBlue;
      PackedDib dib = NewDib(nullptr, r.width, r.height, 24, nullptr, 0, 0);
      const int marker = int(std::floor((kMarkerLon - r.box[0]) / (r.box[2] - r.box[0]) * r.width));
      for (int y = 0; y < r.height; ++y) {
        uint8_t* p = DibRow(dib, y);
        for (int x = 0; x < r.width; ++x) {
          const COLORREF c = std::abs(x - marker) <= 1 ? 0 : fill;
          p[3 * x] = uint8_t(c >> 16), p[3 * x + 1] = uint8_t(c >> 8), p[3 * x + 2] = uint8_t(c);
        }
      }
      KwMemoryStream stream;
      KwWIC wic;
      wic.SaveStream(&dib, stream, KwImageCodec::Png, 0);
      res.set_content(std::string(stream.Bytes().begin(), stream.Bytes().end()), "image/png");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~WmsServer() {
    m_server.stop();
    m_thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/wms"; }
  std::vector<Request> Log() {
    std::lock_guard lock(m_mutex);
    return m_log;
  }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  std::vector<Request> m_log;
};

using tile_test::CountingPoller;

class WebMapStepTest : public tile_test::TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    drawer = [](VltPaint& paint) { paint.DrawWebMapLayers(); };
  }
  std::unique_ptr<VltWMSclient> Wms(const char16_t* layerName) {
    auto c = std::make_unique<VltWMSclient>();
    c->baseUrl = U(wms.Url());
    c->srs = u"EPSG:4326";
    c->layerNames = {layerName};
    return c;
  }
  // The offset layer with one arc from (0, 0) to (10, 5), marked or not.
  void OffsetLayer(bool marked) {
    VltLayer& l = project.Add(u"@WMSOFFSET");
    l.SetCoordType(CoordInfoData::kTypeDegrees);
    const _FPOINT points[2] = {{0, 0, 0}, {10, 5, 0}};
    const int32_t id = l.AddArc(points, 2, 0);
    ASSERT_GT(id, 0);
    if (marked) l.GetArc(id)->Flags |= kVltFlagMark;
  }
  static bool Black(const Shot& shot, double lon, double lat) { return shot.At(_FPOINT{lon, lat, 0}) == 0; }

  WmsServer wms;
  const _FRECT box{130, 30, 150, 40};
};

TEST_F(WebMapStepTest, TheOffsetLayerGrowsTheRequestAndShiftsTheMap) {
  auto client = Wms(u"a");
  project.wmsClients = {client.get()};
  // Unmarked: no shift; the view's box is asked for.
  OffsetLayer(false);
  Shot shot = Draw(box, 800, 400);
  ASSERT_EQ(wms.Log().size(), 1u);
  const WmsServer::Request r0 = wms.Log()[0];
  EXPECT_NEAR(r0.box[0], box.minx, 0.01);
  EXPECT_NEAR(r0.box[2], box.maxx, 0.01);
  EXPECT_TRUE(Black(shot, kMarkerLon, 35));
  EXPECT_EQ(shot.At(_FPOINT{135, 35, 0}), kGreen);

  // Marked: the request grows by (10, 5) each side, the map moves by -(10, 5).
  project.layers.back()->GetArc(1)->Flags |= kVltFlagMark;
  shot = Draw(box, 800, 400);
  ASSERT_EQ(wms.Log().size(), 2u);
  const WmsServer::Request r = wms.Log()[1];
  EXPECT_NEAR(r.box[0], r0.box[0] - 10, 1e-6);
  EXPECT_NEAR(r.box[1], r0.box[1] - 5, 1e-6);
  EXPECT_NEAR(r.box[2], r0.box[2] + 10, 1e-6);
  EXPECT_NEAR(r.box[3], r0.box[3] + 5, 1e-6);
  EXPECT_TRUE(Black(shot, kMarkerLon - 10, 35));
  EXPECT_FALSE(Black(shot, kMarkerLon, 35));
}

TEST_F(WebMapStepTest, ClientsAreRequestedLastFirstAndSilentOnesNotAtAll) {
  auto a = Wms(u"a"), b = Wms(u"b"), off = Wms(u"off");
  off->display = 0;
  project.wmsClients = {a.get(), b.get(), off.get()};
  const Shot shot = Draw(box, 800, 400);
  const auto log = wms.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].layer, "b");
  EXPECT_EQ(log[1].layer, "a");
  EXPECT_EQ(shot.At(_FPOINT{135, 35, 0}), kGreen);
}

TEST_F(WebMapStepTest, ALargeViewIsRequestedInPiecesThatFitTogether) {
  auto client = Wms(u"a");
  project.wmsClients = {client.get()};
  const Shot shot = Draw(box, 1920, 1080);
  const auto log = wms.Log();
  ASSERT_EQ(log.size(), 6u);
  for (const auto& r : log) {
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 540);
  }
  // The marker column is drawn once, where it belongs, and the pieces leave no gap.
  EXPECT_TRUE(Black(shot, kMarkerLon, 33));
  EXPECT_TRUE(Black(shot, kMarkerLon, 37));
  for (double lon : {131.0, 136.6667, 143.3333, 149.0})
    for (double lat : {31.0, 35.0, 39.0}) EXPECT_EQ(shot.At(_FPOINT{lon, lat, 0}), kGreen) << lon << " " << lat;
}

TEST(WmsRequestLayout, SizesAndPieces) {
  struct Split {
    int W, H, columns, rows, width, height, lastWidth, lastHeight;
  } splits[] = {
      {1920, 1080, 3, 2, 640, 540, 640, 540},
      {1000, 900, 2, 1, 500, 900, 500, 900},
      {901, 300, 2, 1, 450, 300, 451, 300},
      {900, 900, 1, 1, 900, 900, 900, 900},
  };
  const _FRECT q{0, 0, 100, 50};
  for (const Split& s : splits) {
    const auto pieces = WmsSplitRequest(q, s.W, s.H, 900);
    ASSERT_EQ(pieces.size(), size_t(s.columns * s.rows)) << s.W;
    EXPECT_EQ(pieces.front().width, s.width) << s.W;
    EXPECT_EQ(pieces.front().height, s.height) << s.W;
    EXPECT_EQ(pieces.back().width, s.lastWidth) << s.W;
    EXPECT_EQ(pieces.back().height, s.lastHeight) << s.W;
    EXPECT_DOUBLE_EQ(pieces.front().box.minx, 0);
    EXPECT_DOUBLE_EQ(pieces.back().box.maxx, 100);
    EXPECT_DOUBLE_EQ(pieces.back().box.maxy, 50);
    for (size_t i = 1; i < pieces.size(); ++i) {
      if (pieces[i].box.miny == pieces[i - 1].box.miny) {
        EXPECT_DOUBLE_EQ(pieces[i].box.minx, pieces[i - 1].box.maxx);
      }
    }
  }
  struct Aspect {
    _FRECT box;
    int aspect, width, height;
  } aspects[] = {
      {{0, 0, 10, 20}, 1, 300, 600},
      {{0, 0, 20, 10}, 1, 1000, 500},
      {{0, 0, 10, 20}, 0, 1000, 600},
  };
  for (const Aspect& a : aspects) {
    int32_t w = 0, h = 0;
    WmsRequestSize(1000, 600, a.box, a.aspect, w, h);
    EXPECT_EQ(w, a.width);
    EXPECT_EQ(h, a.height);
  }
}

// ---- WMTS tiles of the step ----

class WebMapWmtsTest : public WebMapStepTest {
 protected:
  void MakeMercator(VltWMTSclient& c, const std::string& id = "wm", int lowest = 0, int highest = 18) {
    tile_test::MakeMercatorWmts(c, U(server->Url("/xyz/" + id + "/{TileMatrix}/{TileCol}/{TileRow}.png")), lowest,
                                highest);
  }
  size_t Requests(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& r : server->Log()) n += r.target.rfind(prefix, 0) == 0;
    return n;
  }
  static constexpr int kZ = 12, kX = 3637, kY = 1612;
  VltWMTSclient client;
};

TEST_F(WebMapWmtsTest, TilesAreDrawnOneByOneOrQueued) {
  MakeMercator(client);
  project.wmtsClients = {&client};
  for (int workers : {1, 4}) {
    SetInt(u"SystemEnvMgr", u"WMTSMulti", workers);
    client.ClearMemoryCache();
    VltWMTSclient::ClearCacheFolder();
    const size_t before = server->Log().size();
    const Shot shot = Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480);
    EXPECT_EQ(server->Log().size() - before, 6u) << workers;
    for (int y = kY; y < kY + 2; ++y)
      for (int x = kX; x < kX + 3; ++x)
        EXPECT_EQ(shot.At(oracle.Centre(kZ, x, y)), LoopbackTileServer::TileColour(kZ, x, y)) << workers;
  }
}

TEST_F(WebMapWmtsTest, TransparencyComesFromTheClientOrTheTile) {
  struct Case {
    const char* name;
    const char* id;
    int transparent;
  } cases[] = {{"the client's colour", "plain", 1}, {"the tile's own key", "png24t", 0}};
  // A quarter of one tile: its 2 x 2 key pixels are 16 x 16 on the screen.
  const _FRECT quarter = TileBox(kZ, kX, kY, kX + 0.25, kY + 0.25, 0);
  for (const Case& c : cases) {
    VltWMTSclient one;
    MakeMercator(one, c.id, 0, kZ);
    one.transparent = c.transparent;
    one.tpColor = LoopbackTileServer::kKeyColour;
    project.wmtsClients = {&one};
    const Shot shot = Draw(quarter, 512, 512);
    EXPECT_EQ(shot.surface->At(3, 3), 0xFFFFFF) << c.name;
    EXPECT_EQ(shot.surface->At(100, 100), LoopbackTileServer::TileColour(kZ, kX, kY)) << c.name;
  }
}

TEST_F(WebMapWmtsTest, APrinterPageOf4800PixelsAt600DpiChoosesAsFor2400) {
  MakeMercator(client);
  project.wmtsClients = {&client};
  const _FRECT view = TileBox(kZ, kX, kY, kX + 6, kY + 4);
  // The zoom of the first tile asked for by a drawing (cut short after a few tiles).
  auto firstZoom = [&](int width, int dpi) {
    client.ClearMemoryCache();
    VltWMTSclient::ClearCacheFolder();
    const size_t before = server->Log().size();
    CountingPoller poller(8);
    Draw(view, width, width * 2 / 3, dpi, false, [&](VltPaint& paint) { paint.SetCancelPoller(&poller); });
    int z = -1;
    if (server->Log().size() > before) std::sscanf(server->Log()[before].target.c_str(), "/xyz/wm/%d/", &z);
    return z;
  };
  const int printed = firstZoom(4800, 600);
  EXPECT_GE(printed, 0);
  EXPECT_EQ(printed, firstZoom(2400, 96));
  EXPECT_EQ(firstZoom(4800, 96), printed + 1);
}

TEST_F(WebMapWmtsTest, TooManyTilesOrASetOutsideTheViewRequestNothing) {
  // Zoom 12 alone: every view is drawn with its tiles, however many.
  MakeMercator(client, "wm", kZ, kZ);
  project.wmtsClients = {&client};
  struct Case {
    int span;
    bool asked;
  } cases[] = {{300, false}, {256, true}};
  for (const Case& c : cases) {
    const size_t before = Requests("/xyz/wm/");
    // A cancel after the first tiles keeps a permitted range from being fetched whole.
    CountingPoller poller(8);
    Draw(TileBox(kZ, 1000, 1000, 1000 + c.span, 1000 + c.span, 0.01), 720, 720, 96, false,
         [&](VltPaint& paint) { paint.SetCancelPoller(&poller); });
    EXPECT_EQ(Requests("/xyz/wm/") > before, c.asked) << c.span;
  }
  // A tile set far from the view: no tile asked for, no worker started.
  SetInt(u"SystemEnvMgr", u"WMTSMulti", 4);
  VltWMTSclient away;
  MakeMercator(away, "away");
  OgcSetFrame(away.coord, _FRECT{-20, -20, -10, -10});
  away.coord.Recalc();
  project.wmtsClients = {&away};
  Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480);
  EXPECT_EQ(Requests("/xyz/away/"), 0u);
  EXPECT_EQ(away.GetPendingCount(), 0);
}

TEST_F(WebMapWmtsTest, TheMapApiSwitchAloneSendsNothing) {
  project.keyInts[u"@ZenrinMapAPI"] = 2;
  const Shot shot = Draw(box, 800, 400);
  EXPECT_TRUE(server->Log().empty());
  EXPECT_TRUE(wms.Log().empty());
  EXPECT_EQ(shot.surface->At(400, 200), 0xFFFFFF);
}

}  // namespace

namespace {

TEST_F(WebMapWmtsTest, EscapeEndsTheWaitForQueuedTiles) {
  MakeMercator(client);
  project.wmtsClients = {&client};
  SetInt(u"SystemEnvMgr", u"WMTSMulti", 4);
  server->Script("/xyz/wm/12/3638/1612.png", {LoopbackTileServer::Fault::Slow});
  // Escape is pressed while the slow tile is still on its way.
  CountingPoller poller(40);
  const Shot shot = Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480, 96, false,
                         [&](VltPaint& paint) { paint.SetCancelPoller(&poller); });
  EXPECT_TRUE(shot.paint->IsCancelled());
  EXPECT_EQ(shot.At(oracle.Centre(kZ, 3638, 1612)), 0xFFFFFF);
  EXPECT_EQ(client.GetPendingCount(), 0);
  server->ReleaseSlow();
}

}  // namespace

namespace {

// The whole pass over a real project with the background drawers installed as at start-up:
// the project's WMS client is drawn by step 41.
TEST_F(WebMapStepTest, APaintOfARealProjectDrawsItsWmsMap) {
  VltProjectStartup(*m_runtime);
  InstallTileDrawers(*m_runtime);
  VltMgr mgr(0);
  auto* map = new VltLayer();
  map->SetName(u"map");
  map->SetCoordType(CoordInfoData::kTypeDegrees);
  mgr.AddLayer(map);
  auto client = Wms(u"a");
  mgr.Held().wmsClients.push_back(std::move(client));
  VltMgrPaintProject view(mgr);
  image_test::RecordedSurface surface(800, 400, false);
  VltPaint paint;
  paint.Setup(nullptr, surface.dc.get(), &view, _ROTRECT{140, 35, 20, 10, 0}, _FRECT{0, 0, 800, 400},
              _FRECT{0, 0, 800, 400}, 0, 96, 2500);
  paint.UpdateViewTransform();
  paint.Paint();
  ASSERT_EQ(wms.Log().size(), 1u);
  EXPECT_EQ(surface.At(200, 200), kGreen);
  EXPECT_EQ(surface.At(400, 200), 0u);  // the marker column at longitude 140
}

}  // namespace
