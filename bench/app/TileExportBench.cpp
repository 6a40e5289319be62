// The tile export of zoom 10 to 14 over a project of 100,000 short line features in
// longitude/latitude, each tile drawn and written as a PNG file, timed round by round beside
// Mapnik's AGG renderer drawing the same tiles of the same lines (in Web Mercator metres)
// from a memory datasource with a black LineSymbolizer half a pixel wide (our default pen
// at the fourfold size) and saving each as a PNG.
// Both sides write the same set of files; the check compares one zoom-14 tile, ours laid
// over white. Without libmapnik the row is skipped.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/doc/tileexport/TileExport.h"
#include "bench/PeerTiming.h"
#include "bench/app/AppBenchScene.h"
#include "bench/render/ImageCheck.h"
#include "bench/render/MapnikPeer.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJTileMath.h"
#include "render/tile/VltTileRender.h"

#ifdef TRH_HAVE_MAPNIK
#include <mapnik/image_util.hpp>
#endif

namespace {

constexpr int kFeatures = 100000, kPoints = 5, kMinZoom = 10, kMaxZoom = 14;
constexpr _FRECT kRect{139.70, 35.60, 139.87, 35.74};

const std::vector<std::vector<_FPOINT>>& Lines() {
  static const std::vector<std::vector<_FPOINT>> lines = [] {
    std::mt19937 rng(1217);
    std::uniform_real_distribution<double> x(kRect.minx, kRect.maxx), y(kRect.miny, kRect.maxy), step(-3e-4, 3e-4);
    std::vector<std::vector<_FPOINT>> out(kFeatures);
    for (auto& l : out) {
      double px = x(rng), py = y(rng);
      for (int i = 0; i < kPoints; ++i) {
        l.push_back(_FPOINT{px, py, 0});
        px += step(rng);
        py += step(rng);
      }
    }
    return out;
  }();
  return lines;
}

struct Scene : AppBenchScene {
  Scene() : AppBenchScene("trh-tile-bench") {
    VltMgr& project = *doc->GetMgr();
    VltLayer& layer = *project.GetCurrentLayer();
    CoordInfoData d;
    layer.GetData(d);
    d.Type = CoordInfoData::kTypeDegrees;
    d.JGD = 1;
    layer.SetCoordParam(d);
    for (const auto& l : Lines()) layer.AddArc(l.data(), int32_t(l.size()), -1);
    layer.Recalc();
    DrawLinesOnly(project);
  }
  int Export() {
    TileExportSettings settings;
    settings.root = KwUtf8ToUtf16((folder / "ours").string() + "/");
    settings.rect = kRect;
    settings.optimize = false;
    int written = 0;
    for (int z = kMinZoom; z <= kMaxZoom; ++z) written += ExportTileZoom(*doc->GetMgr(), z, settings, nullptr).written;
    return written;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Web Mercator metres of the spherical projection the tiles use.
constexpr double kHalf = 20037508.342789244;
_FPOINT Mercator(const _FPOINT& ll) {
  return {ll.x * kHalf / 180, std::log(std::tan(M_PI / 4 + ll.y * M_PI / 360)) * kHalf / M_PI, 0};
}

#ifdef TRH_HAVE_MAPNIK
struct MapnikScene {
  mapnik::Map map{kTileSize, kTileSize};
  MapnikScene() {
    auto features = mapnik_peer::LineDatasource(Lines(), [](const _FPOINT& p) {
      const _FPOINT m = Mercator(p);
      return std::pair{m.x, m.y};
    });
    // Our tiles are drawn at four times their size with the default pen's anti-aliased line,
    // which comes out as about half a tile pixel.
    map.insert_style("lines", mapnik_peer::OneRuleStyle(mapnik_peer::LineSymbolizer(mapnik::color(0, 0, 0), 0.5)));
    mapnik::layer layer("features");
    layer.set_datasource(features);
    layer.add_style("lines");
    map.add_layer(std::move(layer));
    map.set_background(mapnik::color(255, 255, 255, 0));
  }
  mapnik::image_rgba8 Tile(int z, int x, int y) {
    const double size = 2 * kHalf / double(1 << z);
    map.zoom_to_box(mapnik::box2d<double>(-kHalf + x * size, kHalf - (y + 1) * size, -kHalf + (x + 1) * size,
                                          kHalf - y * size));
    mapnik::image_rgba8 image(kTileSize, kTileSize);
    mapnik::agg_renderer<mapnik::image_rgba8> renderer(map, image);
    renderer.apply();
    return image;
  }
  // Every tile of the export, drawn and saved; the count of files.
  int Export(const std::filesystem::path& root) {
    int written = 0;
    for (int z = kMinZoom; z <= kMaxZoom; ++z)
      for (const TileXY& t : TileIndex(kRect, z)) {
        mapnik::image_rgba8 image = Tile(z, t.x, t.y);
        const auto dir = root / std::to_string(z) / std::to_string(t.x);
        std::filesystem::create_directories(dir);
        mapnik::save_to_file(image, (dir / (std::to_string(t.y) + ".png")).string(), "png32");
        ++written;
      }
    return written;
  }
};

void BM_TileExportVsMapnik(benchmark::State& state) {
  const char* label = "tile export zoom 10-14 vs Mapnik";
  Scene& s = TheScene();
  static MapnikScene peer;
  int ours = 0, theirs = 0;
  bench_peer::RunInterleaved(
      state, label, 3, [&] { ours = s.Export(); }, [&] { theirs = peer.Export(s.folder / "peer"); },
      [&] {
        if (ours != theirs) return bench_peer::Failed("the two sides wrote different numbers of tiles");
        // One zoom-14 tile, ours laid over white beside Mapnik's laid over white.
        double tx = 0, ty = 0;
        LonLatToTile((kRect.minx + kRect.maxx) / 2, (kRect.miny + kRect.maxy) / 2, kMaxZoom, &tx, &ty);
        TileImage tile;
        {
          VltTileRenderer renderer(*s.doc->GetMgr());
          renderer.Render(int(tx), int(ty), kMaxZoom, TileScaleForZoom(kMaxZoom), 96, nullptr, tile);
        }
        std::vector<uint8_t> oursRgba(size_t(kTileSize) * kTileSize * 4), peerRgba(oursRgba.size());
        mapnik::image_rgba8 image = peer.Tile(kMaxZoom, int(tx), int(ty));
        for (size_t i = 0; i < oursRgba.size(); i += 4) {
          const uint8_t* t = tile.bgra.data() + i;
          const uint8_t* m = image.bytes() + i;  // premultiplied R, G, B, A
          for (int c = 0; c < 3; ++c) {
            oursRgba[i + size_t(c)] = uint8_t((t[2 - c] * t[3] + 255 * (255 - t[3]) + 127) / 255);
            peerRgba[i + size_t(c)] = uint8_t(std::min(255, m[c] + (255 - m[3])));
          }
          oursRgba[i + 3] = peerRgba[i + 3] = 255;
        }
        // Lines half a pixel wide come out as greys whose level hangs on each rasteriser's
        // coverage (our sixteen samples a pixel, AGG's exact area): pixels may differ by more
        // levels than between two full-pixel drawings; darkness and block means may not.
        bench_peer::PictureTolerance tolerance = bench_peer::PictureTolerance::OtherRasteriser();
        tolerance.levels = 24;
        const bench_peer::Picture a{oursRgba.data(), kTileSize, kTileSize, kTileSize * 4, true};
        const bench_peer::Picture b{peerRgba.data(), kTileSize, kTileSize, kTileSize * 4, true};
        bench_peer::Check check = bench_peer::ComparePictures(a, b, tolerance, label);
        std::printf("%s: %d tiles a side\n", label, ours);
        return check;
      });
}
#else
void BM_TileExportVsMapnik(benchmark::State& state) {
  std::printf("tile export vs Mapnik: Mapnik is not installed; skipped\n");
  state.SkipWithError("Mapnik is not installed");
}
#endif

}  // namespace

BENCHMARK(BM_TileExportVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
