// A 1920 x 1080 view window at scale 0.25 composed from a 4 x 4 mosaic of tiled TIFFs
// (2048 x 2048 each, tiles of 256, LZW with predictor, three reduced levels) through the
// wide-area raster set: for each image under the window the set's TIFF region read at the
// scale, then the pieces placed into one 24-bit view picture. Beside it GDAL in the same
// process reads the same window into the same output size from a VRT of the same files
// (nearest neighbour, overviews chosen by GDAL). Cold: a new set and a newly opened VRT
// each round; warm: both kept open across rounds, so the set answers from its region cache
// and GDAL from its block cache. The outputs are compared sample by sample within a small
// tolerance on a smooth pattern.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/PyramidTiff.h"
#include "foundation/KwStartup.h"
#include "graphics/KwDib.h"
#include "platform/Runtime.h"
#include "raster/image/VltRasterStartup.h"
#include "raster/widearea/VltWai.h"

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#endif

namespace {

constexpr int kSide = 2048, kGrid = 4, kTile = 256, kOutW = 1920, kOutH = 1080;
constexpr double kScale = 0.25;
// The window in mosaic pixels: 7680 x 4320 from (200, 1900).
constexpr int kLeft = 200, kTop = 1900, kSrcW = int(kOutW / kScale), kSrcH = int(kOutH / kScale);

std::filesystem::path Folder() { return std::filesystem::current_path() / "bench_wai_mosaic"; }

std::string TilePath(int i, int j) { return (Folder() / ("m" + std::to_string(j) + "_" + std::to_string(i) + ".tif")).string(); }

// The sixteen files and the VRT, made once beside the benchmark and kept.
bool Fixture() {
  std::filesystem::create_directories(Folder());
  const std::filesystem::path vrt = Folder() / "mosaic.vrt";
  if (std::filesystem::exists(vrt)) return true;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i)
      if (!bench_tiff::WritePyramidTiff(TilePath(i, j), kSide, kSide, kTile, 4, false, uint64_t(i) * kSide, uint64_t(j) * kSide))
        return false;
  std::ofstream out(vrt.string() + ".part");
  out << "<VRTDataset rasterXSize=\"" << kSide * kGrid << "\" rasterYSize=\"" << kSide * kGrid << "\">\n";
  for (int band = 1; band <= 3; ++band) {
    out << " <VRTRasterBand dataType=\"Byte\" band=\"" << band << "\">\n";
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i)
        out << "  <SimpleSource><SourceFilename relativeToVRT=\"0\">" << TilePath(i, j)
            << "</SourceFilename><SourceBand>" << band << "</SourceBand><SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" << kSide
            << "\" ySize=\"" << kSide << "\"/><DstRect xOff=\"" << i * kSide << "\" yOff=\"" << j * kSide
            << "\" xSize=\"" << kSide << "\" ySize=\"" << kSide << "\"/></SimpleSource>\n";
    out << " </VRTRasterBand>\n";
  }
  out << "</VRTDataset>\n";
  out.close();
  std::filesystem::rename(vrt.string() + ".part", vrt);
  return true;
}

// The window composed through the set into a top-down RGB picture.
void Compose(VltWai& set, std::vector<uint8_t>& rgb) {
  rgb.assign(size_t(kOutW) * kOutH * 3, 0);
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      const int x0 = std::max(kLeft, i * kSide), y0 = std::max(kTop, j * kSide);
      const int x1 = std::min(kLeft + kSrcW, (i + 1) * kSide), y1 = std::min(kTop + kSrcH, (j + 1) * kSide);
      if (x1 <= x0 || y1 <= y0) continue;
      // The image's own pixels, right and bottom inclusive, widened to whole output pixels.
      _LRECT rect{x0 - i * kSide, y0 - j * kSide, x1 - i * kSide, y1 - j * kSide};
      std::shared_ptr<PackedDib> dib = set.LoadTiffRegion(KwUtf8ToUtf16(TilePath(i, j)), rect, kScale, 0);
      if (!dib) continue;
      const BITMAPINFOHEADER h = DibHeader(*dib);
      const std::span<const uint8_t> bits = DibBits(dib.get());
      const size_t stride = ((size_t(h.biWidth) * 24 + 31) / 32) * 4;
      // The piece's top-left output pixel.
      const int ox = int((i * kSide + rect.left - kLeft) * kScale), oy = int((j * kSide + rect.top - kTop) * kScale);
      for (int y = 0; y < h.biHeight; ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= kOutH) continue;
        const uint8_t* src = bits.data() + size_t(h.biHeight - 1 - y) * stride;
        for (int x = 0; x < h.biWidth; ++x) {
          const int tx = ox + x;
          if (tx < 0 || tx >= kOutW) continue;
          uint8_t* d = &rgb[(size_t(ty) * kOutW + size_t(tx)) * 3];
          d[0] = src[3 * x + 2], d[1] = src[3 * x + 1], d[2] = src[3 * x];
        }
      }
    }
}

struct World {
  Runtime runtime;
  World() {
    KwFoundationStartup(runtime);
    VltRasterStartup(runtime);
  }
};

void BM_WideAreaMosaic(benchmark::State& state) {
  World world;
  const bool warm = state.range(0) != 0;
  if (!Fixture()) {
    state.SkipWithError("the fixture could not be made");
    return;
  }
  std::vector<uint8_t> oursRgb, peerRgb;
  std::unique_ptr<VltWai> kept = std::make_unique<VltWai>();
  kept->SetCacheLimit(512);
  auto ours = [&] {
    if (warm) {
      Compose(*kept, oursRgb);
    } else {
      VltWai set;
      set.SetCacheLimit(512);
      Compose(set, oursRgb);
    }
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  const std::string vrt = (Folder() / "mosaic.vrt").string();
  GDALDatasetH open = warm ? GDALOpen(vrt.c_str(), GA_ReadOnly) : nullptr;
  auto peer = [&] {
    GDALDatasetH ds = warm ? open : GDALOpen(vrt.c_str(), GA_ReadOnly);
    peerRgb.assign(size_t(kOutW) * kOutH * 3, 0);
    int bands[3] = {1, 2, 3};
    if (!ds || GDALDatasetRasterIO(ds, GF_Read, kLeft, kTop, kSrcW, kSrcH, peerRgb.data(), kOutW, kOutH, GDT_Byte, 3,
                                   bands, 3, kOutW * 3, 1) != CE_None)
      peerRgb.clear();
    if (!warm && ds) GDALClose(ds);
  };
  auto check = [&] {
    if (peerRgb.size() != oursRgb.size()) return bench_peer::Failed("the peer gave no picture");
    uint64_t close = 0, total = 0;
    for (size_t k = 0; k < oursRgb.size(); ++k, ++total) close += std::abs(int(oursRgb[k]) - int(peerRgb[k])) <= 2;
    char text[96];
    std::snprintf(text, sizeof text, "%.3f%% of samples within 2", 100.0 * close / total);
    return close * 1000 >= total * 990 ? bench_peer::Passed(text) : bench_peer::Failed(text);
  };
  bench_peer::RunInterleaved(state, warm ? "wide-area 4x4 mosaic warm vs VRT" : "wide-area 4x4 mosaic cold vs VRT", 5,
                             ours, peer, check);
  if (open) GDALClose(open);
#else
  bench_peer::RunInterleaved(state, "wide-area 4x4 mosaic (no GDAL peer)", 5, ours, [] {});
#endif
}

BENCHMARK(BM_WideAreaMosaic)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
