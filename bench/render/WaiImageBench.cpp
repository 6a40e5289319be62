// A 1920 x 1080 view of one image of a wide-area raster layer, a 20,000 x 20,000 tiled
// TIFF (256 x 256 tiles, LZW with predictor, three reduced levels), at scales 1, 0.25 and
// 3: the painter places the image, reads the visible part through the set's TIFF reader
// (reduced at 0.25, enlarged at 3) and draws it into a 24-bit picture. Beside it GDAL, in
// the same process, opens the same file and reads the same window into the same output
// size with GDALDatasetRasterIO (nearest neighbour, overviews chosen by GDAL). Both open
// the file afresh each round. The two sample their source pixels a fraction of a pixel
// apart, so the pictures are compared sample by sample within a tolerance on a smooth
// test pattern.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/PyramidTiff.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "raster/image/VltRasterStartup.h"
#include "raster/widearea/VltWai.h"
#include "raster/widearea/VltWaiLayer.h"
#include "render/background/surfaces/WaiImageDrawing.h"
#include "render/paint/VltPaint.h"

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#endif

namespace {

constexpr uint32_t kSide = 20000, kTile = 256;
constexpr int kOutW = 1920, kOutH = 1080;

// The fixture, made once beside the benchmark and kept.
std::string Fixture() {
  const std::filesystem::path path = std::filesystem::current_path() / "bench_wai_image_20000.tif";
  if (std::filesystem::exists(path)) return path.string();
  return bench_tiff::WritePyramidTiff(path, kSide, kSide, kTile, 4, true) ? path.string() : std::string();
}

// A project stand-in with one plane layer whose units are the image's pixels.
class BenchProject : public VltPaintProject, public VltDispModeProject {
 public:
  BenchProject() {
    CoordInfo c;
    c.SetCoordType(CoordInfoData::kTypePlane);
    c.SetFrame(_ROTRECT{kSide / 2.0, kSide / 2.0, double(kSide), double(kSide), 0});
    CoordInfoData d;
    layer.SetCoordParam(c.GetCoordParam(d));
    layer.SetName(u"base");
  }
  int32_t GetLayerCount() const override { return 1; }
  VltLayer* GetLayerBy(int32_t i) const override { return i == 0 ? &layer : nullptr; }
  KwString GetItemPath(int32_t) const override { return u"\\base"; }
  VltLayer* FindLayer(KwStringView) const override { return nullptr; }
  int32_t GetRootFolderCount() const override { return 0; }
  void UpdateLayerOrder() override {}
  VltLayer* GetCurrentLayer() const override { return &layer; }
  VltDispMode* GetDispMode() const override { return &mode; }
  const RenderParams* GetDefaultRenderParams() const override { return nullptr; }
  const RenderParams* FindRenderParams(KwStringView) const override { return nullptr; }
  VltDispModeProject* GetLayerTree() const override { return const_cast<BenchProject*>(this); }
  VltPaintSysEnv GetSysEnv() const override { return {}; }
  int32_t GetKeyInt(const char16_t*, int32_t def) const override { return def; }
  double GetKeyDouble(const char16_t*, double def) const override { return def; }
  void SetPaintScale(double) override {}
  void SetPaintRotation(double) override {}

  mutable VltLayer layer;
  mutable VltDispMode mode;
};

struct World {
  Runtime runtime;
  World() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    VltRasterStartup(runtime);
  }
};

void BM_WaiImage(benchmark::State& state) {
  World world;
  const double scale = state.range(0) / 100.0;
  const std::string path = Fixture();
  if (path.empty()) {
    state.SkipWithError("the fixture could not be made");
    return;
  }
  BenchProject project;
  const double srcW = kOutW / scale, srcH = kOutH / scale;
  const double left = 10000 - srcW / 2, top = 10000 - srcH / 2;
  auto picture = std::make_shared<gfx::Bitmap>(kOutW, kOutH, gfx::BitmapFormat::Rgb24);
  auto ours = [&] {
    picture->Fill(0xFFFFFF);
    gfx::CairoDC dc(picture);
    VltWai set;
    auto layer = std::make_unique<VltWaiLayer>();
    CoordInfoData placement;
    project.layer.GetCoordParam(placement);
    BITMAPINFOHEADER header;
    header.biWidth = kSide;
    header.biHeight = kSide;
    header.biBitCount = 24;
    layer->AddImageFile(KwUtf8ToUtf16(path), placement, header, 0);
    layer->GetImage(0)->state |= _VltWaiImage::kStateTiledTiff;
    VltWaiLayer& ref = *layer;
    set.AddLayer(std::move(layer));
    VltPaint paint;
    paint.Setup(nullptr, &dc, &project, _ROTRECT{10000, 10000, srcW, srcH, 0}, _FRECT{0, 0, kOutW, kOutH},
                _FRECT{0, 0, kOutW, kOutH}, 0, 96, 2500);
    paint.SetDisplayMode(&project.mode);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(&project.layer);
    DrawWaiImage(paint, ref, 0, 0);
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  std::vector<uint8_t> peerRgb;
  auto peer = [&] {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    peerRgb.assign(size_t(kOutW) * kOutH * 3, 0);
    int bands[3] = {1, 2, 3};
    if (ds) {
      GDALRasterIOExtraArg extra;
      INIT_RASTERIO_EXTRA_ARG(extra);
      extra.bFloatingPointWindowValidity = TRUE;
      extra.dfXOff = left, extra.dfYOff = top, extra.dfXSize = srcW, extra.dfYSize = srcH;
      if (GDALDatasetRasterIOEx(ds, GF_Read, int(left), int(top), int(std::ceil(srcW)), int(std::ceil(srcH)),
                                peerRgb.data(), kOutW, kOutH, GDT_Byte, 3, bands, 3, kOutW * 3, 1, &extra) != CE_None)
        peerRgb.clear();
      GDALClose(ds);
    }
  };
  auto check = [&] {
    if (peerRgb.empty()) return bench_peer::Failed("GDAL read nothing");
    uint64_t close = 0, total = 0;
    for (int y = 2; y < kOutH - 2; y += 3)
      for (int x = 2; x < kOutW - 2; x += 3) {
        const COLORREF o = picture->GetPixel(x, y);
        const uint8_t* p = peerRgb.data() + (size_t(y) * kOutW + size_t(x)) * 3;
        const int ours3[3] = {GetRValue(o), GetGValue(o), GetBValue(o)};
        for (int c = 0; c < 3; ++c, ++total) close += std::abs(ours3[c] - int(p[c])) <= 2;
      }
    char text[96];
    std::snprintf(text, sizeof text, "%.3f%% of samples within 2 levels", 100.0 * double(close) / double(total));
    return close * 1000 >= total * 990 ? bench_peer::Passed(text) : bench_peer::Failed(text);
  };
  char label[80];
  std::snprintf(label, sizeof label, "wide-area image 1920x1080 at %.2f vs GDALRasterIO", scale);
  bench_peer::RunInterleaved(state, label, 5, ours, peer, check);
#else
  bench_peer::RunInterleaved(state, "wide-area image (no GDAL peer)", 5, ours, [] {});
#endif
}

BENCHMARK(BM_WaiImage)->Arg(100)->Arg(25)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
