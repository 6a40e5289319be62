// Draw step 43 against the loopback tile server: the tile layer's URL-template links (zoom
// ranges, display ranges, transparency, the composition image, the caches, local folders)
// and its WMTS links, and the key-validated tile service with its validation server.
#include <httplib.h>

#include <atomic>
#include <mutex>

#include "foundation/KwProfile.h"
#include "net/KwHttpTransport.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/tiles/CJKmlLink.h"
#include "platform/KwFormat.h"
#include "platform/gfx/CancelPoller.h"
#include "render/background/tiles/CJServiceKey.h"
#include "tests/render/TileTestSupport.h"

namespace {

using tile_test::Shot;
using trh_test::LoopbackTileServer;

constexpr int kZ = 12, kX = 3637, kY = 1612;

using tile_test::CountingPoller;

class WebTileLinksTest : public tile_test::TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    drawer = [](VltPaint& paint) { paint.DrawWMTSLayers(); };
    CJServiceKeyState() = CJServiceKey();
  }
  CJKmlLink Link(const std::string& id, int lowest, int highest) const {
    CJKmlLink l;
    l.url = U(server->Url("/xyz/" + id + "/{z}/{x}/{y}.png"));
    l.third = u".png";
    l.lowestZoom = lowest;
    l.highestZoom = highest;
    return l;
  }
  // Requests for tiles of map `id` (at zoom z when z >= 0) since `from`.
  size_t Requests(const std::string& id, int z = -1, size_t from = 0) const {
    const std::string prefix = "/xyz/" + id + "/" + (z >= 0 ? std::to_string(z) + "/" : "");
    const auto log = server->Log();
    size_t n = 0;
    for (size_t i = from; i < log.size(); ++i) n += log[i].target.rfind(prefix, 0) == 0;
    return n;
  }
  // The 3 x 2 tiles of the base view scaled to zoom z, drawn at 720 x 480: natural zoom z.
  Shot DrawAtZoom(int z) {
    const double f = std::ldexp(1.0, z - kZ);
    return Draw(TileBox(z, kX * f, kY * f, kX * f + 3, kY * f + 2), 720, 480);
  }
  // The colour expected at the centre of the base view when tiles of zoom t are drawn.
  int64_t CentreAt(const Shot& shot, int viewZoom) const {
    const double f = std::ldexp(1.0, viewZoom - kZ);
    return shot.At(oracle.Centre(viewZoom, kX * f + 1, kY * f + 1));
  }
  // The colour of the zoom-t tile under that centre.
  uint32_t ColourAtView(int viewZoom, int t) const {
    const double f = std::ldexp(1.0, viewZoom - kZ);
    const _FPOINT c = oracle.Centre(viewZoom, kX * f + 1, kY * f + 1);
    return LoopbackTileServer::TileColour(t, int(TileXFromLon(c.x, t)), int(TileYFromLat(c.y, t)));
  }
};

TEST_F(WebTileLinksTest, TheLinksZoomRangeAndDisplayRangeChooseTheTiles) {
  struct Case {
    const char* name;
    int lowest, highest, limitMin, limitMax, view, expected;  // expected -1: nothing drawn
  } cases[] = {
      {"range 10-14 at 16 draws 14 magnified", 10, 14, 0, 0, 16, 14},
      {"no range 12-8 at 9: more than 2 below", 12, 8, 0, 0, 9, -1},
      {"no range 12-8 at 10: raised to 12", 12, 8, 0, 0, 10, 12},
      {"display 10-15 hides at 16", 1, 18, 10, 15, 16, -1},
      {"display 10-15 shows at 14", 1, 18, 10, 15, 14, 14},
  };
  for (const Case& c : cases) {
    ForgetTiles();
    const size_t from = server->Log().size();
    CJKmlLink link = Link("zr", c.lowest, c.highest);
    link.byteOption1 = c.limitMin;
    link.byteOption2 = c.limitMax;
    layer->tileLinks = {link};
    const Shot shot = DrawAtZoom(c.view);
    if (c.expected < 0) {
      EXPECT_EQ(Requests("zr", -1, from), 0u) << c.name;
      EXPECT_EQ(CentreAt(shot, c.view), 0xFFFFFF) << c.name;
      continue;
    }
    EXPECT_GT(Requests("zr", c.expected, from), 0u) << c.name;
    EXPECT_EQ(Requests("zr", -1, from), Requests("zr", c.expected, from)) << c.name;
    EXPECT_EQ(CentreAt(shot, c.view), ColourAtView(c.view, c.expected)) << c.name;
  }
}

TEST_F(WebTileLinksTest, OnlyAacTemplatesWithoutARangeReachZoom20) {
  struct Case {
    const char* id;
    int lowest, highest, expected;
  } cases[] = {{"aac-relief", 1, 0, 20}, {"plain", 1, 0, 18}, {"aac-ranged", 1, 16, 16}};
  for (const Case& c : cases) {
    const size_t from = server->Log().size();
    layer->tileLinks = {Link(c.id, c.lowest, c.highest)};
    DrawAtZoom(20);
    EXPECT_GT(Requests(c.id, c.expected, from), 0u) << c.id;
    EXPECT_EQ(Requests(c.id, -1, from), Requests(c.id, c.expected, from)) << c.id;
  }
}

TEST_F(WebTileLinksTest, KeyColoursAreTransparentAndTilePixelsOfTheBaseColourStay) {
  // The tile colour itself is the composition's fill colour.
  KwWriteProfileColor(u"CJTILE", u"BaseColor", LoopbackTileServer::TileColour(kZ, kX, kY));
  // A quarter of one tile at 512 x 512 pixels: its 2 x 2 key pixels cover about 16 x 16.
  const _FRECT box = TileBox(kZ, kX, kY, kX + 0.25, kY + 0.25, 0);
  const double n = std::ldexp(1.0, kZ);
  auto at = [&](double fx, double fy) {
    const double x = kX + fx, y = kY + fy;
    return _FPOINT{x / n * 360 - 180, std::atan(std::sinh(M_PI * (1 - 2 * y / n))) * 180 / M_PI, 0};
  };
  struct Case {
    const char* name;
    const char* id;
    int kind;
    uint32_t linkKey;
  } cases[] = {
      {"composed, the PNG's own key", "png24t", 1, 0},
      {"direct, the PNG's own key", "png24t", 0, 0},
      {"composed, the link's key colour", "plain24", 1, 0x80000000u | LoopbackTileServer::kKeyColour},
      {"direct, the link's key colour", "plain24", 0, 0x80000000u | LoopbackTileServer::kKeyColour},
  };
  for (const Case& c : cases) {
    CJKmlLink link = Link(c.id, kZ, kZ);
    link.kind = c.kind;
    link.option = int32_t(c.linkKey);
    layer->tileLinks = {link};
    const Shot shot = Draw(box, 512, 512);
    EXPECT_EQ(shot.At(at(0.5 / 256, 0.5 / 256)), 0xFFFFFF) << c.name;
    EXPECT_EQ(shot.At(at(0.1, 0.1)), LoopbackTileServer::TileColour(kZ, kX, kY)) << c.name;
  }
}

TEST_F(WebTileLinksTest, TheSecondPaintComesFromMemoryAndSkipsKnownMissingTiles) {
  for (int pool : {1, 50}) {
    ForgetTiles();
    SetInt(u"SystemEnvMgr", u"CJMulti", pool);
    const std::string id = "mc" + std::to_string(pool);
    server->Script("/xyz/" + id + "/12/3638/1612.png", {LoopbackTileServer::Fault::NotFound});
    layer->tileLinks = {Link(id, 1, 18)};
    const size_t from = server->Log().size();
    const Shot first = DrawAtZoom(kZ);
    EXPECT_EQ(Requests(id, kZ, from), 6u) << pool;
    EXPECT_EQ(first.At(oracle.Centre(kZ, 3638, 1612)), 0xFFFFFF) << pool;
    EXPECT_EQ(first.At(oracle.Centre(kZ, 3637, 1612)), LoopbackTileServer::TileColour(kZ, 3637, 1612)) << pool;
    const size_t after = server->Log().size();
    const Shot second = DrawAtZoom(kZ);
    EXPECT_EQ(server->Log().size(), after) << pool;
    EXPECT_EQ(second.At(oracle.Centre(kZ, 3639, 1613)), LoopbackTileServer::TileColour(kZ, 3639, 1613)) << pool;
  }
}

TEST_F(WebTileLinksTest, ALocalFolderIsDrawnWithoutRequests) {
  const std::filesystem::path folder = m_dir / "local tiles";
  for (int y = kY; y < kY + 2; ++y)
    for (int x = kX; x < kX + 3; ++x)
      WriteText(folder / "12" / std::to_string(x) / (std::to_string(y) + ".png"),
                LoopbackTileServer::TilePng(kZ, x, y, 24, false, 256));
  CJKmlLink link;
  link.url = U(folder.string());
  link.third = u".png";
  layer->tileLinks = {link};
  const Shot shot = DrawAtZoom(kZ);
  EXPECT_TRUE(server->Log().empty());
  for (int y = kY; y < kY + 2; ++y)
    for (int x = kX; x < kX + 3; ++x)
      EXPECT_EQ(shot.At(oracle.Centre(kZ, x, y)), LoopbackTileServer::TileColour(kZ, x, y));
}

TEST_F(WebTileLinksTest, AThousandAndOneColumnsDrawNothingAndKeepTheView) {
  layer->tileLinks = {Link("wide", kZ, kZ)};
  const _FRECT box = TileBox(kZ, 1000.5, kY, 2000.5, kY + 1, 0.0);
  const _FPOINT probe{(box.minx + box.maxx) / 2, (box.miny + box.maxy) / 2, 0};
  POINT before{};
  const Shot shot = Draw(box, 256000, 100, 96, false, [&](VltPaint& paint) { paint.WorldToDevicePt(probe, before); });
  POINT after{};
  shot.paint->WorldToDevicePt(probe, after);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_TRUE(server->Log().empty());
}

TEST_F(WebTileLinksTest, TheLastLinkIsDrawnFirstAndHiddenLinksNotAtAll) {
  SetInt(u"SystemEnvMgr", u"CJMulti", 1);
  CJKmlLink hidden = Link("hidden", kZ, kZ);
  hidden.shown = 0;
  layer->tileLinks = {Link("top", kZ, kZ), Link("under", kZ - 1, kZ - 1), hidden};
  const Shot shot = DrawAtZoom(kZ);
  const auto log = server->Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().target.rfind("/xyz/under/", 0), 0u);
  EXPECT_EQ(Requests("hidden"), 0u);
  EXPECT_EQ(shot.At(oracle.Centre(kZ, kX + 1, kY + 1)), LoopbackTileServer::TileColour(kZ, kX + 1, kY + 1));
}

// ---- WMTS links ----

class WmtsLinksTest : public WebTileLinksTest {
 protected:
  void SetUp() override {
    WebTileLinksTest::SetUp();
    for (auto* c : {&first, &second}) {
      MakeMercator(*c);
      project.wmtsClients.push_back(c);
    }
  }
  void MakeMercator(VltWMTSclient& c) {
    tile_test::MakeMercatorWmts(c, U(server->Url("/xyz/wm/{TileMatrix}/{TileCol}/{TileRow}.png")), 0, 16);
  }
  static CJKmlLink WmtsLink(const char16_t* index) {
    CJKmlLink l;
    l.url = kCJWmtsLinkUrl;
    l.third = index;
    return l;
  }
  VltWMTSclient first, second;
};

TEST_F(WmtsLinksTest, ALinkDrawsItsClientsTilesAndSkipsMissingOrSilentClients) {
  layer->tileLinks = {WmtsLink(u"1")};
  const Shot shot = DrawAtZoom(kZ);
  EXPECT_EQ(Requests("wm", kZ), 6u);
  EXPECT_EQ(Requests("wm"), 6u);
  EXPECT_EQ(shot.At(oracle.Centre(kZ, kX + 1, kY)), LoopbackTileServer::TileColour(kZ, kX + 1, kY));

  const size_t from = server->Log().size();
  first.alphaLevel = 0;
  layer->tileLinks = {WmtsLink(u"2"), WmtsLink(u"0"), WmtsLink(u"-1"), WmtsLink(u"")};
  DrawAtZoom(kZ + 1);
  EXPECT_EQ(server->Log().size(), from);
}

TEST_F(WmtsLinksTest, At600DpiTheMatrixIsChosenForHalfTheWidth) {
  layer->tileLinks = {WmtsLink(u"0")};
  const _FRECT box = TileBox(kZ, kX, kY, kX + 3, kY + 2);
  Draw(box, 1440, 960, 600);
  EXPECT_EQ(Requests("wm"), Requests("wm", kZ));
  const size_t from = server->Log().size();
  Draw(box, 1440, 960, 96);
  EXPECT_EQ(Requests("wm", -1, from), Requests("wm", kZ + 1, from));
  EXPECT_GT(Requests("wm", kZ + 1, from), 0u);
}

TEST_F(WmtsLinksTest, ACancelEndsTheEntryBeingDrawn) {
  layer->tileLinks = {WmtsLink(u"0"), WmtsLink(u"1")};
  CountingPoller poller(4);
  Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480, 96, false,
       [&](VltPaint& paint) { paint.SetCancelPoller(&poller); });
  EXPECT_GE(Requests("wm"), 1u);
  EXPECT_LT(Requests("wm"), 6u);
}

// ---- the key-validated tile service ----

// The validation endpoint: answers "/auth/Validate/<user>/<key>/" with the next answer.
class ValidationServer {
 public:
  ValidationServer() {
    m_server.Get(R"(/auth/Validate/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m_mutex);
      m_targets.push_back(req.target);
      res.status = m_status;
      res.set_content(m_answer, "application/json");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ValidationServer() {
    m_server.stop();
    m_thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  void Answer(int status, std::string body) {
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_answer = std::move(body);
  }
  std::vector<std::string> Targets() {
    std::lock_guard lock(m_mutex);
    return m_targets;
  }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  std::vector<std::string> m_targets;
  int m_status = 200;
  std::string m_answer;
};

class ServiceKeyTest : public WebTileLinksTest {
 protected:
  void SetUp() override {
    WebTileLinksTest::SetUp();
    SetInt(u"SystemEnvMgr", u"CJMulti", 1);
    // The loopback answers over plain http: credentials may go there in this test only.
    SetInt(u"KwHttpEx", kKwHttpAllowPlainCredentialsKey, 1);
    const std::string host = server->Url("").substr(7);  // "127.0.0.1:port"
    KwWriteProfileString(kCJServiceSection, kCJServiceHostKey, U(host).c_str());
    KwWriteProfileString(kCJServiceSection, kCJServiceEndpointKey, U(auth.Url()).c_str());
    KwWriteProfileString(kCJServiceSection, u"UserName", u"user/1");
    KwWriteProfileString(kCJServiceSection, u"AuthKey", u"s3cret?");
    auth.Answer(200, R"({"result":"ok","authorizeKey":"K-1","expires":3600})");
  }
  // Tile requests (of map `id`) that carry "?key=" + key.
  size_t KeyedRequests(const std::string& id, const std::string& key) const {
    size_t n = 0;
    for (const auto& r : server->Log())
      n += r.target.rfind("/xyz/" + id + "/", 0) == 0 && r.target.find("?key=" + key) != std::string::npos;
    return n;
  }
  Shot DrawTicks(uint32_t ticks) {
    return Draw(TileBox(kZ, kX, kY, kX + 1, kY + 1), 240, 240, 96, false,
                [ticks](VltPaint& paint) { paint.SetTickSource([ticks] { return ticks; }); });
  }
  ValidationServer auth;
};

TEST_F(ServiceKeyTest, TilesOfTheServiceCarryTheValidatedKeyAndCredentialsAreEncoded) {
  layer->tileLinks = {Link("svc", kZ, kZ)};
  DrawTicks(1000);
  ASSERT_EQ(auth.Targets().size(), 1u);
  EXPECT_EQ(auth.Targets()[0], "/auth/Validate/user%2F1/s3cret%3F/");
  EXPECT_GT(KeyedRequests("svc", "K-1"), 0u);
  EXPECT_EQ(KeyedRequests("svc", "K-1"), Requests("svc"));
}

TEST_F(ServiceKeyTest, NoValidationForAnotherHostOrMissingCredentials) {
  struct Case {
    const char* name;
    const char16_t* host;
    const char16_t* authKey;
  } cases[] = {{"another host", u"tiles.example", u"s3cret?"}, {"no auth key", nullptr, u""}};
  for (const Case& c : cases) {
    CJServiceKeyState() = CJServiceKey();
    if (c.host) KwWriteProfileString(kCJServiceSection, kCJServiceHostKey, c.host);
    KwWriteProfileString(kCJServiceSection, u"AuthKey", c.authKey);
    const std::string id = std::string("nokey") + (c.host ? "1" : "2");
    layer->tileLinks = {Link(id, kZ, kZ)};
    DrawTicks(1000);
    EXPECT_TRUE(auth.Targets().empty()) << c.name;
    EXPECT_GT(Requests(id), 0u) << c.name;
    for (const auto& r : server->Log()) EXPECT_EQ(r.target.find("?key="), std::string::npos) << c.name;
  }
}

TEST_F(ServiceKeyTest, TwoLayersInTheFirstPaintValidateByTheTicks) {
  layer->tileLinks = {Link("two-a", kZ, kZ), Link("two-b", kZ, kZ)};
  // Early ticks: the second layer uses the key the first one fetched.
  DrawTicks(5000);
  EXPECT_EQ(auth.Targets().size(), 1u);
  // Past 11 hours on a fresh start: the second validates again and sets the tick...
  CJServiceKeyState() = CJServiceKey();
  DrawTicks(kCJServiceKeyLifeMs + 10);
  EXPECT_EQ(auth.Targets().size(), 3u);
  // ... so nothing more for 11 hours.
  DrawTicks(kCJServiceKeyLifeMs + 20);
  EXPECT_EQ(auth.Targets().size(), 3u);
  DrawTicks(2 * kCJServiceKeyLifeMs + 10);
  EXPECT_EQ(auth.Targets().size(), 4u);
}

TEST_F(ServiceKeyTest, AFailedValidationIsRetriedAtTheNextDrawing) {
  auth.Answer(500, "busy");
  layer->tileLinks = {Link("retry", kZ, kZ)};
  DrawTicks(1000);
  EXPECT_EQ(auth.Targets().size(), 1u);
  EXPECT_EQ(KeyedRequests("retry", ""), 0u);
  auth.Answer(200, R"({"authorizeKey":"K-2"})");
  ForgetTiles();
  DrawTicks(1001);
  EXPECT_EQ(auth.Targets().size(), 2u);
  EXPECT_GT(KeyedRequests("retry", "K-2"), 0u);
}

TEST(ServiceKeyAnswer, TheKeyIsTheValueAfterTheFieldName) {
  struct Case {
    const char* answer;
    const char16_t* key;
  } cases[] = {
      {R"({"authorizeKey":"abc123","x":1})", u"abc123"},
      {R"({"authorizeKey" : "abc 1"})", u"abc 1"},
      {R"({"authorizeKey":"","next":"v"})", u""},
      {R"({"authorizeKey":42})", u"42"},
      {R"({"other":"v"})", u""},
      {R"({"authorizeKey":"open)", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(CJServiceKeyFromAnswer(c.answer), c.key) << c.answer;
  EXPECT_EQ(CJEncodePathSegment(u"a/b c.?"), u"a%2Fb%20c%2E%3F");
  EXPECT_EQ(CJEncodePathSegment(u"名"), u"%E5%90%8D");
}

}  // namespace
