// In local (offline) mode the map's drawing starts no tile fetch: the zoom-band tiles and
// the user's tile links draw what the cache holds and ask the server for nothing; switched
// back online, the same drawing fetches again.
#include "foundation/KwProfile.h"
#include "online/tiles/CJKmlLink.h"
#include "tests/render/TileTestSupport.h"

namespace {

constexpr int kZ = 12, kX = 3637, kY = 1612;

class LocalModeTilesTest : public tile_test::TileDrawTest {
 protected:
  size_t DrawAndCount(const std::function<void(VltPaint&)>& draw) {
    drawer = draw;
    ForgetTiles();
    const size_t before = server->Log().size();
    Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480);
    return server->Log().size() - before;
  }
};

TEST_F(LocalModeTilesTest, DrawingInLocalModeFetchesNothing) {
  CJKmlLink link;
  link.url = U(server->Url("/xyz/link/{z}/{x}/{y}.png"));
  link.third = u".png";
  link.lowestZoom = 1;
  link.highestZoom = 18;
  layer->tileLinks = {link};
  const std::function<void(VltPaint&)> draws[] = {[](VltPaint& p) { p.DrawCJZoomBandTiles(); },
                                                  [](VltPaint& p) { p.DrawWMTSLayers(); }};
  const KwString folder = U((m_dir / "offline").string());
  for (const auto& draw : draws) {
    layer->SetLocalMode(folder, 1);
    EXPECT_EQ(DrawAndCount(draw), 0u);
    layer->SetLocalMode(KwString(), 0);
    EXPECT_GT(DrawAndCount(draw), 0u);
  }
}

}  // namespace
