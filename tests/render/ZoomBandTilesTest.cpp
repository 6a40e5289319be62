// The agency's XYZ tiles drawn under the map, against the loopback tile server: which tiles a
// view fetches and where they land (checked at tile centres placed by PROJ's EPSG:3857), the
// one-by-one, composed and queued paths, the limits, the zoom-18 fallback, the debug grid,
// the antimeridian, the printing dpi cap, the two-pass maps and a faded-out layer.
#include <fstream>

#include "foundation/KwProfile.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"
#include "tests/render/TileTestSupport.h"

namespace {

using tile_test::Shot;
using trh_test::LoopbackTileServer;

class ZoomBandTilesTest : public tile_test::TileDrawTest {
 protected:
  // Tiles 3637-3639 x 1612-1613 at zoom 12, a little inside their outline, 720 x 480 pixels.
  static constexpr int kZ = 12, kX = 3637, kY = 1612;
  Shot DrawThreeByTwo() { return Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480); }
  // The colours at the six tile centres.
  std::vector<int64_t> Centres(const Shot& shot) const {
    std::vector<int64_t> out;
    for (int y = kY; y < kY + 2; ++y)
      for (int x = kX; x < kX + 3; ++x) out.push_back(shot.At(oracle.Centre(kZ, x, y)));
    return out;
  }
  static std::vector<int64_t> Expected() {
    std::vector<int64_t> out;
    for (int y = kY; y < kY + 2; ++y)
      for (int x = kX; x < kX + 3; ++x) out.push_back(LoopbackTileServer::TileColour(kZ, x, y));
    return out;
  }
  static void WritePng(const std::filesystem::path& path, const PackedDib& dib) {
    KwMemoryStream stream;
    KwWIC wic;
    ASSERT_TRUE(wic.SaveStream(&dib, stream, KwImageCodec::Png, 0));
    WriteText(path, std::string(stream.Bytes().begin(), stream.Bytes().end()));
  }
};

TEST_F(ZoomBandTilesTest, EveryPathDrawsTheThreeByTwoTilesOfTheViewInTheirPlaces) {
  struct Case {
    const char* name;
    int compose, pool;
  } cases[] = {{"one by one", 0, 1}, {"composed", 2, 1}, {"queued", 0, 50}, {"queued and composed", 1, 50}};
  for (const Case& c : cases) {
    ForgetTiles();
    const size_t before = server->Log().size();
    SetInt(u"SystemEnvMgr", u"CJBKGP", c.compose);
    SetInt(u"SystemEnvMgr", u"CJMulti", c.pool);
    const Shot shot = DrawThreeByTwo();
    EXPECT_EQ(Centres(shot), Expected()) << c.name;
    const auto log = server->Log();
    ASSERT_EQ(log.size() - before, 6u) << c.name;
    for (size_t i = before; i < log.size(); ++i) EXPECT_EQ(log[i].target.rfind("/xyz/std/12/", 0), 0u) << c.name;
  }
  // Drawn again from the memory cache and then from the disk cache: nothing is fetched.
  const size_t fetched = server->Log().size();
  EXPECT_EQ(Centres(DrawThreeByTwo()), Expected());
  CJMemCacheClear();
  EXPECT_EQ(Centres(DrawThreeByTwo()), Expected());
  EXPECT_EQ(server->Log().size(), fetched);
}

TEST_F(ZoomBandTilesTest, QueuedTilesKeptBackForAZoomTransitionAreDrawnOverItsLastFrame) {
  SetInt(u"SystemEnvMgr", u"CJBKGP", 0);
  SetInt(u"SystemEnvMgr", u"CJMulti", 50);
  // Half the tiles come from the cache (kept back during the walk), half from the server.
  Draw(TileBox(kZ, kX, kY, kX + 3, kY + 1), 720, 240);
  const size_t fetched = server->Log().size();
  CJMemCacheClear();
  int frames = 0;
  struct Frames : VltFramePresenter {
    int& n;
    explicit Frames(int& count) : n(count) {}
    void ShowFrame(gfx::DC&) override { ++n; }
  } presenter(frames);
  const Shot shot = Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480, 96, false, [&](VltPaint& paint) {
    // A transition whose frames are black: any tile drawn before them would be covered.
    paint.SetFramePresenter(&presenter);
    paint.SetTickSource([] { return 0u; });
    paint.GetDC()->PatBlt(0, 0, 720, 480, gfx::BLACKNESS);
    paint.SetDrawEffect(nullptr, nullptr, 1, RECT{0, 0, 720, 480}, RECT{0, 0, 720, 480}, 0);
  });
  EXPECT_EQ(frames, 9);
  EXPECT_FALSE(shot.paint->HasDrawEffect());
  EXPECT_EQ(Centres(shot), Expected());
  EXPECT_EQ(server->Log().size() - fetched, 3u);
}

TEST_F(ZoomBandTilesTest, ARangeOfAThousandAndOneColumnsDrawsNothingAndKeepsTheView) {
  // 1,001 columns at zoom 12 across a device 256,000 pixels wide (nothing is really drawn).
  const _FRECT box = TileBox(kZ, 1000.5, kY, 2000.5, kY + 1, 0.0);
  Shot shot;
  const _FPOINT probe{(box.minx + box.maxx) / 2, (box.miny + box.maxy) / 2, 0};
  POINT before{};
  shot = Draw(box, 256000, 100, 96, false, [&](VltPaint& paint) { paint.WorldToDevicePt(probe, before); });
  POINT after{};
  shot.paint->WorldToDevicePt(probe, after);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_TRUE(server->Log().empty());
}

TEST_F(ZoomBandTilesTest, AZoom18ViewAnswered404ThroughoutIsDrawnFromZoom17) {
  SetInt(u"SystemEnvMgr", u"CJMulti", 50);
  const int x = 232800, y = 103200;
  const _FRECT box = TileBox(18, x, y, x + 3, y + 2);
  for (int row = y; row < y + 2; ++row)
    for (int col = x; col < x + 3; ++col)
      server->Script("/xyz/std/18/" + std::to_string(col) + "/" + std::to_string(row) + ".png",
                     {LoopbackTileServer::Fault::NotFound});
  const Shot shot = Draw(box, 720, 480);
  EXPECT_EQ(RequestsAtZoom(18), 6u);
  EXPECT_GE(RequestsAtZoom(17), 1u);
  // Tile (x + 1, y) at zoom 18 lies in tile (x / 2 + 0, y / 2) at zoom 17.
  const _FPOINT centre = oracle.Centre(18, x + 1, y);
  EXPECT_EQ(shot.At(centre), LoopbackTileServer::TileColour(17, (x + 1) / 2, y / 2));
}

TEST_F(ZoomBandTilesTest, TheDebugGridOutlinesEachOfSixTilesDrawnOneByOne) {
  SetInt(u"SystemEnvMgr", u"CJBKGP", 0);
  SetInt(u"SystemEnvMgr", u"CJMulti", 1);
  SetInt(u"CJTILE", u"GRID", 1);
  // Black somewhere within a pixel of the place.
  auto black = [](const Shot& shot, const _FPOINT& at) {
    POINT p{};
    shot.paint->WorldToDevicePt(at, p);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (shot.surface->At(p.x + dx, p.y + dy) == 0) return true;
    return false;
  };
  // The inner edges: two between the columns of each row, three between the rows.
  std::vector<_FPOINT> edges;
  for (int y = kY; y < kY + 2; ++y)
    for (int x = kX + 1; x < kX + 3; ++x) edges.push_back(oracle.Centre(kZ, x - 0.5, y));
  for (int x = kX; x < kX + 3; ++x) edges.push_back(oracle.Centre(kZ, x, kY + 0.5));
  const Shot shot = DrawThreeByTwo();
  for (const _FPOINT& e : edges) EXPECT_TRUE(black(shot, e)) << e.x << " " << e.y;
  EXPECT_EQ(Centres(shot), Expected());
  // Composed tiles get no grid.
  SetInt(u"SystemEnvMgr", u"CJBKGP", 2);
  const Shot composed = DrawThreeByTwo();
  for (const _FPOINT& e : edges) EXPECT_FALSE(black(composed, e));
}

TEST_F(ZoomBandTilesTest, AViewOverTheAntimeridianCachesColumnsUnderTheirUnwrappedNumbers) {
  // Longitude 175 to 185 at zoom 5: columns 31 and 32, the second fetched as column 0.
  const Shot shot = Draw(_FRECT{175, 30, 185, 35}, 227, 120);
  const int y = int(TileYFromLat(32.5, 5));
  EXPECT_EQ(server->Count("/xyz/std/5/0/" + std::to_string(y) + ".png"), 1u);
  const std::filesystem::path cache(KwUtf16ToUtf8(CJCacheFolder4(nullptr)));
  EXPECT_TRUE(std::filesystem::exists(cache / "std/5/32" / (std::to_string(y) + ".png")));
  EXPECT_FALSE(std::filesystem::exists(cache / "std/5/0"));
  // Column 32 shows the colour of the world's column 0.
  EXPECT_EQ(shot.At(_FPOINT{181, 32.5, 0}), LoopbackTileServer::TileColour(5, 0, y));
  EXPECT_EQ(shot.At(_FPOINT{179, 32.5, 0}), LoopbackTileServer::TileColour(5, 31, y));
}

TEST_F(ZoomBandTilesTest, PrintingAt600DpiChoosesTheZoomOfA150DpiOutput) {
  const _FRECT box = TileBox(kZ, kX, kY, kX + 3, kY + 2);
  Draw(box, 300, 200, 150, true);
  const auto first = server->Log();
  ASSERT_FALSE(first.empty());
  ForgetTiles();
  Draw(box, 1200, 800, 600, true);
  const auto all = server->Log();
  ASSERT_GT(all.size(), first.size());
  const std::string zoom = first.front().target.substr(0, first.front().target.find('/', 9) + 1);
  for (size_t i = first.size(); i < all.size(); ++i) EXPECT_EQ(all[i].target.rfind(zoom, 0), 0u) << all[i].target;
}

TEST_F(ZoomBandTilesTest, AFirstGroupMapIsOverdrawnByMapOneWithWhiteTransparent) {
  layer->xyzMapWord = VltCJBK::kXyz2012 | 3;
  KwString id;
  ASSERT_EQ(layer->GetXyzTileName(kX, kY, kZ, nullptr, &id, nullptr, VltCJBK::kXyz2012 | 1, 0), 3);
  // Map 1's tiles are white on their left half, blue on the right.
  const std::filesystem::path cache(KwUtf16ToUtf8(CJCacheFolder4(nullptr)));
  const PackedDib half = image_test::MakeDib(256, 256, [](int x, int) { return x < 128 ? 0xFFFFFFu : 0xFF0000u; });
  for (int y = kY; y < kY + 2; ++y)
    for (int x = kX; x < kX + 3; ++x)
      WritePng(cache / KwUtf16ToUtf8(id) / "12" / std::to_string(x) / (std::to_string(y) + ".png"), half);
  const Shot shot = DrawThreeByTwo();
  EXPECT_EQ(server->Count("/xyz/greenshade2012/12/3638/1612.png"), 1u);
  const _FPOINT left = oracle.Centre(kZ, kX + 1 - 0.25, kY), right = oracle.Centre(kZ, kX + 1 + 0.25, kY);
  EXPECT_EQ(shot.At(left), LoopbackTileServer::TileColour(kZ, kX + 1, kY));
  EXPECT_EQ(shot.At(right), 0xFF0000);
}

TEST_F(ZoomBandTilesTest, AFadedOutLayerDrawsAndDownloadsNothing) {
  layer->whitening = 100;
  const Shot shot = DrawThreeByTwo();
  EXPECT_TRUE(server->Log().empty());
  EXPECT_EQ(Centres(shot), std::vector<int64_t>(6, 0xFFFFFF));
}

}  // namespace
