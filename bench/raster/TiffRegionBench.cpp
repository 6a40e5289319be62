// A 2048 x 1536 view window of a national-size raster (40,000 x 30,000, tiled 256 x 256,
// LZW with predictor, seven reduced levels) at scales 1, 0.5 and 0.1: the file opened and
// the window decoded and reduced through VltWTiff::ReadRegion, beside GDAL in the same
// process opening the same file and reading the same window into the same output size
// with GDALDatasetRasterIO (nearest neighbour, overviews chosen by GDAL). Both open the file
// afresh each round, so neither is served from a block cache. The two pick their source
// pixels a fraction of a pixel apart, so the outputs are compared sample by sample within
// a small tolerance on a smooth test pattern.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/PyramidTiff.h"
#include "foundation/KwStartup.h"
#include "platform/Runtime.h"
#include "raster/image/VltRasterStartup.h"
#include "raster/tiff/VltWTiff.h"

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#endif

namespace {

constexpr uint32_t kWidth = 40000, kHeight = 30000, kTile = 256;
constexpr int kOutW = 2048, kOutH = 1536;

// The fixture, made once beside the benchmark (about a minute) and kept.
std::string Fixture() {
  const std::filesystem::path path = std::filesystem::current_path() / "bench_tiff_region_40000x30000.tif";
  if (std::filesystem::exists(path)) return path.string();
  return bench_tiff::WritePyramidTiff(path, kWidth, kHeight, kTile, 8, true) ? path.string() : std::string();
}

struct World {
  Runtime runtime;
  World() {
    KwFoundationStartup(runtime);
    VltRasterStartup(runtime);
  }
};

void BM_TiffRegion(benchmark::State& state) {
  World world;
  const double scale = state.range(0) / 100.0;
  const std::string path = Fixture();
  if (path.empty()) {
    state.SkipWithError("the fixture could not be made");
    return;
  }
  const int srcW = int(kOutW / scale), srcH = int(kOutH / scale);
  const int left = 9000, top = 7000;
  std::vector<uint8_t> oursRgb, peerRgb;
  auto ours = [&] {
    VltWTiff file;
    file.Open(KwUtf8ToUtf16(path));
    RECT r{left, top, left + srcW, top + srcH};
    PackedDib dib = file.ReadRegion(r, scale);
    // Kept as the DIB; converted to top-down RGB for the check only.
    oursRgb.assign(dib.begin(), dib.end());
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  auto peer = [&] {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    peerRgb.assign(size_t(kOutW) * kOutH * 3, 0);
    int bands[3] = {1, 2, 3};
    if (ds) {
      if (GDALDatasetRasterIO(ds, GF_Read, left, top, srcW, srcH, peerRgb.data(), kOutW, kOutH, GDT_Byte, 3, bands, 3,
                          kOutW * 3, 1) != CE_None)
        peerRgb.clear();
      GDALClose(ds);
    }
  };
  auto check = [&] {
    if (oursRgb.size() < 40) return bench_peer::Failed("ours gave no DIB");
    const BITMAPINFOHEADER h = DibHeader(oursRgb);
    if (h.biWidth != kOutW || h.biHeight != kOutH || h.biBitCount != 24) return bench_peer::Failed("ours: wrong size");
    const uint32_t stride = (kOutW * 3 + 3) & ~3u;
    uint64_t close = 0, total = 0;
    for (int y = 0; y < kOutH; ++y) {
      const uint8_t* o = oursRgb.data() + 40 + size_t(kOutH - 1 - y) * stride;
      const uint8_t* p = peerRgb.data() + size_t(y) * kOutW * 3;
      for (int x = 0; x < kOutW; ++x)
        for (int c = 0; c < 3; ++c, ++total) close += std::abs(int(o[3 * x + 2 - c]) - int(p[3 * x + c])) <= 2;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.3f%% of samples within 2", 100.0 * close / total);
    return close * 1000 >= total * 995 ? bench_peer::Passed(text) : bench_peer::Failed(text);
  };
  char label[64];
  std::snprintf(label, sizeof label, "TIFF region 2048x1536 at %.1f vs GDALRasterIO", scale);
  bench_peer::RunInterleaved(state, label, 5, ours, peer, check);
#else
  bench_peer::RunInterleaved(state, "TIFF region (no GDAL peer)", 5, ours, [] {});
#endif
}

BENCHMARK(BM_TiffRegion)->Arg(100)->Arg(50)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
