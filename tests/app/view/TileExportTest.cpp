// The tile export: the estimate and tile index, tiles drawn like the painter draws the same
// extent, the written tree against gdal2tiles' tile set, and cancel leaving whole tiles.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>

#include "app/doc/tileexport/TileBackground.h"
#include "app/doc/tileexport/TileExport.h"
#include "app/doc/tileexport/TileExportCommand.h"
#include "foundation/KwProgress.h"
#include "model/base/DispModeBlock.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJTileMath.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "raster/kit/KitFiles.h"
#include "raster/kit/KitImage.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "render/tile/VltTileRender.h"
#include "support/TestSupport.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;
namespace fs = std::filesystem;

namespace {

// A rectangle over Tokyo Bay, on no tile border from zoom 8 to 12.
constexpr _FRECT kRect{139.53, 35.47, 139.91, 35.79};

class TileExportTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    layer = doc->GetMgr()->GetCurrentLayer();
    CoordInfoData d;
    layer->GetData(d);
    d.Type = CoordInfoData::kTypeDegrees;
    d.JGD = 1;
    layer->SetCoordParam(d);
  }
  // Lines every `step` degrees over the rectangle, its edges included.
  void AddGrid(const _FRECT& r, double step) {
    for (double x = r.minx; x <= r.maxx + 1e-9; x += step) {
      const _FPOINT v[2] = {{x, r.miny, 0}, {x, r.maxy, 0}};
      layer->AddArc(v, 2, -1);
    }
    for (double y = r.miny; y <= r.maxy + 1e-9; y += step) {
      const _FPOINT h[2] = {{r.minx, y, 0}, {r.maxx, y, 0}};
      layer->AddArc(h, 2, -1);
    }
    layer->Recalc();
  }
  std::set<std::tuple<int, int, int>> Written(const fs::path& root) {
    std::set<std::tuple<int, int, int>> tiles;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) {
        EXPECT_EQ(e.path().extension(), ".png") << e.path();
        const fs::path rel = fs::relative(e.path(), root);
        auto it = rel.begin();
        const int z = std::stoi(it++->string()), x = std::stoi(it++->string());
        tiles.emplace(z, x, std::stoi(it->stem().string()));
      }
    return tiles;
  }
  TileExportSettings Settings(const fs::path& root) {
    TileExportSettings s;
    s.root = KwUtf8ToUtf16(root.string() + "/");
    s.rect = kRect;
    s.optimize = false;
    return s;
  }
  VltLayer* layer = nullptr;
};

TEST(TileExportRanges, EstimateAndIndexCountAsTheExportDoes) {
  const double tile9 = 360.0 / 512;  // one tile of zoom 9 in longitude
  const struct {
    _FRECT rect;
    int z;
    int64_t count;
    size_t indexed;
  } cases[] = {
      // Inside one tile.
      {{139.6, 35.5, 139.7, 35.6}, 9, 1, 1},
      // A maximum exactly on a column border counts (and draws) one more column.
      {{-10, 35.5, 0, 35.6}, 2, 2, 2},
      // West of -180: negative columns are counted but have no tile.
      {{-180 - tile9 * 1.5, 35.5, -180 + tile9 * 0.5, 35.6}, 9, 3, 1},
      // The east edge of the world: the column past the last one has no tile.
      {{170, 35.5, 180, 35.6}, 2, 2, 1},
  };
  for (const auto& c : cases) {
    const TileRange r = TileRangeFor(c.rect, c.z);
    EXPECT_EQ(r.Count(), c.count) << c.rect.minx;
    EXPECT_EQ(TileIndex(c.rect, c.z).size(), c.indexed) << c.rect.minx;
  }
  // The estimate sums the ticked zooms and stops past the limit; exactly the limit is fine.
  std::vector<std::pair<int, int64_t>> perZoom;
  EXPECT_EQ(EstimateTileCount(kRect, 0b101, &perZoom), 2u);  // zooms 2 and 4: one tile each
  EXPECT_EQ(perZoom, (std::vector<std::pair<int, int64_t>>{{2, 1}, {4, 1}}));
  const _FRECT world{-180, -85, 179.9999, 85};
  perZoom.clear();
  EXPECT_GT(EstimateTileCount(world, 0x1FFFF, &perZoom), kTileExportLimit);
  EXPECT_EQ(perZoom.back().first, 10);  // 4^10 alone is past the limit: zooms above are not summed
  EXPECT_EQ(TileScaleForZoom(18), 1800);
  EXPECT_EQ(TileScaleForZoom(2), 117964800);
  EXPECT_EQ(TileScaleForZoom(0), 20000);
}

TEST_F(TileExportTest, ATileAgreesWithThePaintersDrawingOfItsExtent) {
  const _FRECT inner{139.70, 35.60, 139.76, 35.66};
  AddGrid(inner, 0.015);
  double tx = 0, ty = 0;
  LonLatToTile(139.73, 35.63, 12, &tx, &ty);
  const int x = int(tx), y = int(ty), z = 12;

  TileImage tile;
  {
    VltTileRenderer renderer(*doc->GetMgr());
    ASSERT_TRUE(renderer.IsReady());
    ASSERT_TRUE(renderer.Render(x, y, z, TileScaleForZoom(z), 96, nullptr, tile));
  }
  ASSERT_EQ(tile.bgra.size(), 256u * 256 * 4);
  EXPECT_FALSE(tile.IsBlank());
  EXPECT_EQ(layer->Data().Projection, 0);  // the renderer put the layer back

  // The painter itself over the tile's extent at four times the size, on white.
  const int big = 1024;
  auto bitmap = std::make_shared<gfx::Bitmap>(big, big, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(RGB(255, 255, 255));
  {
    _FRECT ll;
    ASSERT_TRUE(TileToLonLatRect(x, y, z, &ll));
    layer->Data().Projection = 1;
    gfx::CairoDC dc(bitmap, 96);
    VltMgrPaintProject paintProject(*doc->GetMgr());
    VltPaint paint;
    const _ROTRECT view{(ll.minx + ll.maxx) / 2, (ll.miny + ll.maxy) / 2, ll.maxx - ll.minx, ll.maxy - ll.miny, 0};
    const _FRECT device{0, 0, double(big), double(big)};
    paint.SetBackgroundDone(1);
    paint.Setup(nullptr, &dc, &paintProject, view, device, device, 0, 96 * 4, TileScaleForZoom(z));
    paint.Paint(1);
    layer->Data().Projection = 0;
  }
  int differing = 0, inked = 0;
  for (int k = 0; k < 256; ++k)
    for (int m = 0; m < 256; ++m) {
      int sum[3] = {0, 0, 0};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const COLORREF p = bitmap->GetPixel(m * 4 + c, k * 4 + r);
          sum[0] += GetBValue(p), sum[1] += GetGValue(p), sum[2] += GetRValue(p);
        }
      const uint8_t* t = tile.bgra.data() + (size_t(k) * 256 + size_t(m)) * 4;
      const bool white = sum[0] == 255 * 16 && sum[1] == 255 * 16 && sum[2] == 255 * 16;
      if (!white) ++inked;
      // Where the painter drew nothing the tile is transparent; elsewhere colours agree
      // once the tile is laid over white.
      if (white) {
        if (t[3] != 0) ++differing;
        continue;
      }
      for (int b = 0; b < 3; ++b) {
        const double over = (t[b] * t[3] + 255 * (255 - t[3])) / 255.0;
        if (std::fabs(over - sum[b] / 16.0) > 24) {
          ++differing;
          break;
        }
      }
    }
  EXPECT_GT(inked, 500);
  EXPECT_LT(differing, inked / 50) << "of " << inked;
}

TEST_F(TileExportTest, AnEmptyTileIsTransparentWhiteAndBlank) {
  VltTileRenderer renderer(*doc->GetMgr());
  TileImage tile;
  ASSERT_TRUE(renderer.Render(100, 100, 9, TileScaleForZoom(9), 96, nullptr, tile));
  EXPECT_TRUE(tile.IsBlank());
  for (size_t i = 3; i < tile.bgra.size(); i += 4) ASSERT_EQ(tile.bgra[i], 0);
}

TEST_F(TileExportTest, TheToolsLayerIsLeftOutAndFillsTurnToHatchesForTheDrawingOnly) {
  auto* tools = new VltLayer();
  tools->SetName(u"@TrHound2");
  CoordInfoData d;
  layer->GetData(d);
  tools->SetCoordParam(d);
  const _FPOINT line[2] = {{139.60, 35.60, 0}, {139.80, 35.70, 0}};
  tools->AddArc(line, 2, -1);
  tools->Recalc();
  doc->GetMgr()->AddLayer(tools);
  const int32_t status = tools->GetStatus();
  ASSERT_NE(status, 0);
  double tx = 0, ty = 0;
  LonLatToTile(139.70, 35.65, 10, &tx, &ty);

  RenderParams* params = VltMgr::GetDefaultRenderParams(doc->GetMgr());
  ASSERT_NE(params, nullptr);
  std::vector<uint8_t> patterns;
  for (int i = 0; i < params->GetPolBrushCount(); ++i) patterns.push_back(params->GetPolBrushEntry(i)->Style.Pattern);
  const auto solid = std::find(patterns.begin(), patterns.end(), PolBrush::kSolid);
  ASSERT_NE(solid, patterns.end());
  const int k = int(solid - patterns.begin());
  {
    VltTileRenderer renderer(*doc->GetMgr(), 5);  // cross hatch
    EXPECT_EQ(params->GetPolBrushEntry(k)->Style.Pattern, 6);
    TileImage tile;
    ASSERT_TRUE(renderer.Render(int(tx), int(ty), 10, TileScaleForZoom(10), 96, nullptr, tile));
    EXPECT_TRUE(tile.IsBlank());
  }
  EXPECT_EQ(tools->GetStatus(), status);
  for (int i = 0; i < params->GetPolBrushCount(); ++i)
    EXPECT_EQ(params->GetPolBrushEntry(i)->Style.Pattern, patterns[size_t(i)]) << i;
  // Without the renderer the line is drawn.
  tools->SetName(u"Roads");
  VltTileRenderer renderer(*doc->GetMgr());
  TileImage tile;
  ASSERT_TRUE(renderer.Render(int(tx), int(ty), 10, TileScaleForZoom(10), 96, nullptr, tile));
  EXPECT_FALSE(tile.IsBlank());
}

TEST_F(TileExportTest, TheTreeMatchesGdal2tilesZoomByZoom) {
  if (std::system("test -x /usr/bin/gdal2tiles.py") != 0) GTEST_SKIP() << "gdal2tiles is not installed";
  AddGrid(kRect, 0.04);
  const fs::path root = fs::path(Path("tiles")), work = fs::path(Path("oracle"));
  fs::create_directories(work);
  const TileExportSettings settings = Settings(root);
  int written = 0;
  for (int z = 8; z <= 12; ++z) {
    const TileZoomResult r = ExportTileZoom(*doc->GetMgr(), z, settings, nullptr);
    EXPECT_TRUE(r.log.empty()) << KwUtf16ToUtf8(r.log);
    EXPECT_EQ(int(r.files.size()), r.written);
    written += r.written;
  }
  EXPECT_EQ(size_t(written), Written(root).size());
  // Alpha kept: a written tile is RGBA with transparent pixels between the lines.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(KitReadFileBytes(TileFilePath(settings.root, 12, std::get<1>(*Written(root).rbegin()),
                                          std::get<2>(*Written(root).rbegin())),
                             bytes),
            kKitOk);
  KitImage image;
  uint32_t transparency = 0;
  KitPngResolution resolution;
  ASSERT_EQ(KitReadPng(bytes, image, transparency, resolution), kKitOk);
  const auto view = gfx::DibView::Parse(image.dib.data(), image.dib.size());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->BitCount(), 32);
  EXPECT_EQ(view->Width(), 256);

  const std::string command = "/usr/bin/python3 '" + (trh_test::TestDataDir() / "tileexport/xyz_oracle.py").string() +
                              "' '" + root.string() + "' 139.53 35.47 139.91 35.79 8 12 '" + work.string() + "'";
  const int rc = std::system(command.c_str());
  if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77) GTEST_SKIP() << "GDAL's or pyproj's Python modules are missing";
  EXPECT_EQ(rc, 0);
}

// Stops after `after` positions.
class StopAfter : public KwProgress {
 public:
  explicit StopAfter(int after) : m_after(after) {}
  int32_t SetPos(int64_t done, int64_t) override { return done >= m_after ? 1 : 0; }

 private:
  int m_after;
};

TEST_F(TileExportTest, CancelLeavesOnlyWholeTiles) {
  AddGrid(kRect, 0.04);
  const fs::path root = fs::path(Path("cancelled"));
  StopAfter stop(3);
  TileExportSettings settings = Settings(root);
  settings.optimize = true;  // the optimiser's pass (when installed) leaves whole files too
  const TileZoomResult r = ExportTileZoom(*doc->GetMgr(), 12, settings, &stop);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.written, 3);
  const auto files = Written(root);  // every file in the tree is a tile
  EXPECT_EQ(files.size(), 3u);
  for (const KwString& path : r.files) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(KitReadFileBytes(path, bytes), kKitOk);
    KitImage image;
    uint32_t transparency = 0;
    KitPngResolution resolution;
    EXPECT_EQ(KitReadPng(bytes, image, transparency, resolution), kKitOk);
  }
}

TEST_F(TileExportTest, TheBackgroundTileLiesUnderTheData) {
  // A 24-bit picture of one colour, as a tile server's PNG; bytes that are no picture give none.
  const int w = 64;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(w) * w * 3);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = h.biHeight = w;
  h.biPlanes = 1;
  h.biBitCount = 24;
  std::memcpy(dib.data(), &h, sizeof h);
  for (size_t i = sizeof h; i + 2 < dib.size(); i += 3) dib[i] = 200, dib[i + 1] = 100, dib[i + 2] = 50;  // B G R
  std::vector<uint8_t> png;
  ASSERT_EQ(KitWritePng(dib, 0, KitPngResolution{}, png), kKitOk);
  const std::vector<uint8_t> background = DecodeBackgroundTile(png);
  ASSERT_FALSE(background.empty());
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(DecodeBackgroundTile(junk).empty());
  EXPECT_FALSE(MakeTileBackground(nullptr, 0));
  // A picture far larger than any tile is refused before it is converted.
  BITMAPINFOHEADER wide = h;
  wide.biWidth = kMaxBackgroundSide + 1;
  wide.biHeight = 1;
  std::vector<uint8_t> wideDib(sizeof wide + size_t(gfx::DibStride(uint32_t(wide.biWidth) * 24)), 0);
  std::memcpy(wideDib.data(), &wide, sizeof wide);
  std::vector<uint8_t> widePng;
  ASSERT_EQ(KitWritePng(wideDib, 0, KitPngResolution{}, widePng), kKitOk);
  EXPECT_TRUE(DecodeBackgroundTile(widePng).empty());

  const fs::path root = fs::path(Path("background"));
  TileExportSettings settings = Settings(root);
  int asked = 0;
  settings.background = [&](int z, int, int) {
    ++asked;
    EXPECT_EQ(z, 9);
    return background;
  };
  const TileZoomResult r = ExportTileZoom(*doc->GetMgr(), 9, settings, nullptr);  // no data at all
  EXPECT_EQ(asked, int(TileIndex(kRect, 9).size()));
  ASSERT_EQ(r.written, asked);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(KitReadFileBytes(r.files[0], bytes), kKitOk);
  KitImage image;
  uint32_t transparency = 0;
  KitPngResolution resolution;
  ASSERT_EQ(KitReadPng(bytes, image, transparency, resolution), kKitOk);
  const auto view = gfx::DibView::Parse(image.dib.data(), image.dib.size());
  ASSERT_TRUE(view);
  const uint8_t* p = view->StoredRow(128) + 128 * 4;
  EXPECT_NEAR(p[0], 200, 2);
  EXPECT_NEAR(p[1], 100, 2);
  EXPECT_NEAR(p[2], 50, 2);
  EXPECT_EQ(p[3], 255);
}

TEST_F(TileExportTest, AProjectNotInDegreesIsRefusedWithAReason) {
  CoordInfoData d;
  layer->GetData(d);
  d.Type = CoordInfoData::kTypePlane;
  d.RectKei = 9;
  layer->SetCoordParam(d);
  const TileZoomResult r = ExportTileZoom(*doc->GetMgr(), 10, Settings(fs::path(Path("none"))), nullptr);
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(r.log.empty());
  EXPECT_EQ(r.written, 0);
}

TEST_F(TileExportTest, TheDialogValuesKeepTheirSettings) {
  TileExportDialogValues v;
  v.dir = u"/tmp/tiles";
  v.zoomMask = 0x1C000;  // 16, 17, 18
  v.AllOn();
  EXPECT_EQ(v.zoomMask, 0x1FFFFu);
  v.AllOff();
  EXPECT_EQ(v.zoomMask, 0x1C000u);
  v.fill = 3;
  v.background = 1;
  v.Save();
  TileExportDialogValues read;
  read.Load();
  EXPECT_EQ(read.dir, u"/tmp/tiles");
  EXPECT_EQ(read.zoomMask, 0x1C000u);
  EXPECT_EQ(read.fill, 3);
  EXPECT_EQ(read.background, 1);
  EXPECT_EQ(read.backgroundAllowed, 1);
}

}  // namespace
