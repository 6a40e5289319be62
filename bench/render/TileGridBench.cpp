// A 1920 x 1080 view of the agency's 256 x 256 tiles at zoom 16 composed by the web tile
// grid from a warm disk cache (the memory tile cache emptied every round), beside
// (a) a plain compositor: libpng or libjpeg decoding the same files, Cairo painting each
//     tile at its place, and
// (b) GDAL in-process reading the same box and size through a TMS description that points
//     at the loopback tile server, its own disk cache warmed, the dataset opened anew
//     every round (so its block cache starts empty too).
// PNG and JPEG tile sets with textured content. All single-threaded; the check compares
// the pictures pixel by pixel.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifdef TRH_HAVE_GDAL
#include <cpl_conv.h>
#include <gdal.h>
#endif

#include "bench/PeerTiming.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/VltDispMode.h"
#include "online/OnlineStartup.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/VltCJBK.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"
#include "tests/support/LoopbackTileServer.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kZoom = 16, kTile = 256;
// The view's top-left corner in zoom-16 global pixels (Tokyo), not on a tile corner.
constexpr int64_t kOriginX = int64_t(58210) * kTile + 100, kOriginY = int64_t(25805) * kTile + 60;
constexpr double kWorldPixels = double(int64_t(1) << kZoom) * kTile;

double LonOf(double px) { return px / kWorldPixels * 360 - 180; }
double LatOf(double py) { return std::atan(std::sinh(M_PI * (1 - 2 * py / kWorldPixels))) * 180 / M_PI; }

// The painter's project: one layer in degrees shown in Web Mercator, a display mode with tiles.
class BenchProject : public VltPaintProject, public VltDispModeProject {
 public:
  BenchProject() {
    layer.SetCoordType(CoordInfoData::kTypeDegrees);
    layer.Data().Projection = 1;
    mode.Block()[DispModeBlockAt::AgencyTileMode] = 25;
  }
  int32_t GetLayerCount() const override { return 1; }
  VltLayer* GetLayerBy(int32_t i) const override { return i == 0 ? &layer : nullptr; }
  KwString GetItemPath(int32_t) const override { return u"\\map"; }
  VltLayer* FindLayer(KwStringView) const override { return &layer; }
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

// Everything the runs share: private folders, the runtime, the server, the tile files.
struct World {
  std::filesystem::path dir;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<trh_test::LoopbackTileServer> server;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the tiles of the view, ends exclusive

  World() {
    char pattern[] = "/tmp/trh-tilebench-XXXXXX";
    dir = ::mkdtemp(pattern);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy"})
      unsetenv(name);
    runtime = std::make_unique<Runtime>();
    KwFoundationStartup(*runtime);
    VltModelStartup(*runtime);
    VltOnlineStartup(*runtime);
    KwSetProfilePath(KwUtf8ToUtf16((dir / "App.ini").string()).c_str());
    KwWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
    x0 = int(kOriginX / kTile), y0 = int(kOriginY / kTile);
    x1 = int((kOriginX + kWidth - 1) / kTile) + 1, y1 = int((kOriginY + kHeight - 1) / kTile) + 1;
    trh_test::LoopbackTileServer::Options options;
    options.fixtures = dir / "fixtures";
    server = std::make_unique<trh_test::LoopbackTileServer>(options);
    // One tile more on each side: the grid covers the view's bounding rectangle.
    for (const char* set : {"std", "seamlessphoto"})
      for (int y = y0 - 1; y <= y1; ++y)
        for (int x = x0 - 1; x <= x1; ++x) WriteTile(set, x, y);
  }
  ~World() {
    server.reset();
    runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static bool Jpeg(const char* set) { return std::string(set) == "seamlessphoto"; }
  std::string Name(const char* set, int x, int y) const {
    return std::string(set) + "/" + std::to_string(kZoom) + "/" + std::to_string(x) + "/" + std::to_string(y) +
           (Jpeg(set) ? ".jpg" : ".png");
  }
  std::filesystem::path CacheFile(const char* set, int x, int y) const {
    return std::filesystem::path(KwUtf16ToUtf8(CJCacheFolder4(nullptr))) / Name(set, x, y);
  }
  // A textured tile: gradients with a little noise, as a photo or a shaded map varies.
  void WriteTile(const char* set, int x, int y) {
    PackedDib dib = NewDib(nullptr, kTile, kTile, 24, nullptr, 0, 0);
    uint32_t seed = uint32_t(x * 73856093) ^ uint32_t(y * 19349663);
    for (int r = 0; r < kTile; ++r) {
      uint8_t* p = DibRow(dib, r);
      for (int c = 0; c < kTile; ++c, p += 3) {
        seed = seed * 1664525 + 1013904223;
        const int noise = int(seed >> 28);
        p[0] = uint8_t((c + x * 7) & 0xFF) ^ uint8_t(noise);
        p[1] = uint8_t((r + y * 5) & 0xFF);
        p[2] = uint8_t(((c + r) / 2 + noise * 3) & 0xFF);
      }
    }
    KwMemoryStream stream;
    KwWIC wic;
    wic.SaveStream(&dib, stream, Jpeg(set) ? KwImageCodec::Jpeg : KwImageCodec::Png, 0.9);
    for (const std::filesystem::path& path : {CacheFile(set, x, y), dir / "fixtures" / Name(set, x, y)}) {
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(stream.Bytes().data()), std::streamsize(stream.Bytes().size()));
    }
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// Ours: the grid of the painter, composing from the disk cache.
struct Ours {
  std::shared_ptr<gfx::Bitmap> bitmap = std::make_shared<gfx::Bitmap>(kWidth, kHeight, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc{bitmap, 96};
  BenchProject project;
  VltCJBK layer;
  std::unique_ptr<VltPaint> paint;
  explicit Ours(bool jpeg) {
    layer.tileMode = 25;
    layer.xyzMapWord = VltCJBK::kXyzByBand;
    layer.zoomBandWord = jpeg ? 0x80 : 0;  // zooms 15-17: the photo set (JPEG) or the standard map (PNG)
    paint = std::make_unique<VltPaint>();
    const _ROTRECT view{(LonOf(kOriginX) + LonOf(kOriginX + kWidth)) / 2, (LatOf(kOriginY) + LatOf(kOriginY + kHeight)) / 2,
                        LonOf(kOriginX + kWidth) - LonOf(kOriginX), LatOf(kOriginY) - LatOf(kOriginY + kHeight), 0};
    paint->SetCJBK(&layer);
    paint->Setup(nullptr, &dc, &project, view, _FRECT{0, 0, kWidth, kHeight}, _FRECT{0, 0, kWidth, kHeight}, 0, 96,
                 2500);
    paint->UpdateViewTransform();
    paint->SetDisplayMode(&project.mode);
  }
  void Draw() {
    CJMemCacheClear();
    bitmap->Fill(0xFFFFFF);
    paint->DrawCJZoomBandTiles();
    cairo_surface_flush(bitmap->Surface());
  }
  // The device place of the view's top-left global pixel under the painter's transform.
  POINT Origin() const {
    POINT p{};
    paint->WorldToDevicePt(_FPOINT{LonOf(kOriginX), LatOf(kOriginY), 0}, p);
    return p;
  }
};

// (a) libpng / libjpeg into BGRA rows, Cairo painting each tile at its place.
struct PlainCompositor {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kTile) * kTile * 4);
  ~PlainCompositor() { cairo_surface_destroy(target); }

  bool DecodePng(const std::vector<uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), kTile * 4, nullptr) != 0;
    png_image_free(&image);
    return ok;
  }
  bool DecodeJpeg(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.data() + size_t(info.output_scanline) * kTile * 4;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
  }
  void Draw(const char* set, POINT origin) {
    const World& w = TheWorld();
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    std::vector<uint8_t> bytes;
    for (int y = w.y0; y < w.y1; ++y)
      for (int x = w.x0; x < w.x1; ++x) {
        std::ifstream in(w.CacheFile(set, x, y), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!(World::Jpeg(set) ? DecodeJpeg(bytes) : DecodePng(bytes))) continue;
        cairo_surface_t* tile =
            cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_RGB24, kTile, kTile, kTile * 4);
        cairo_set_source_surface(cr, tile, double(origin.x + (int64_t(x) * kTile - kOriginX)),
                                 double(origin.y + (int64_t(y) * kTile - kOriginY)));
        cairo_paint(cr);
        cairo_surface_destroy(tile);
      }
    cairo_destroy(cr);
    cairo_surface_flush(target);
  }
  uint32_t At(int x, int y) const {
    const uint8_t* p = cairo_image_surface_get_data(target) + size_t(cairo_image_surface_get_stride(target)) * y + 4 * x;
    return RGB(p[2], p[1], p[0]);
  }
};

// The share of pixels of the view whose channels differ by at most `tolerance`.
template <class PeerAt>
double Agreement(const gfx::Bitmap& ours, PeerAt&& peer, int tolerance) {
  int64_t agree = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t a = ours.GetPixel(x, y), b = peer(x, y);
      bool same = true;
      for (int s : {0, 8, 16}) same = same && std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) <= tolerance;
      agree += same;
    }
  return double(agree) / (double(kWidth) * kHeight);
}

bench_peer::Check CheckAgreement(double share, int tolerance, double needed) {
  char what[160];
  std::snprintf(what, sizeof what, "%.4f of pixels within %d levels (need %.3f)", share, tolerance, needed);
  return share >= needed ? bench_peer::Passed(what) : bench_peer::Failed(what);
}

void RunPlain(benchmark::State& state, const char* set, const char* label, int tolerance) {
  TheWorld();
  Ours ours(World::Jpeg(set));
  PlainCompositor peer;
  const POINT origin = ours.Origin();
  bench_peer::RunInterleaved(
      state, label, 7, [&] { ours.Draw(); }, [&] { peer.Draw(set, origin); },
      [&] {
        return CheckAgreement(Agreement(*ours.bitmap, [&](int x, int y) { return peer.At(x, y); }, tolerance),
                              tolerance, 0.99);
      });
}

void BM_TileGridPngBesidePlainCompositor(benchmark::State& state) {
  RunPlain(state, "std", "zoom-16 PNG tiles 1920x1080 vs libpng+Cairo", 0);
}
BENCHMARK(BM_TileGridPngBesidePlainCompositor)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TileGridJpegBesidePlainCompositor(benchmark::State& state) {
  RunPlain(state, "seamlessphoto", "zoom-16 JPEG tiles 1920x1080 vs libjpeg+Cairo", 2);
}
BENCHMARK(BM_TileGridJpegBesidePlainCompositor)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef TRH_HAVE_GDAL
// (b) GDAL's WMS driver in TMS mode with a disk cache of its own.
struct GdalReader {
  std::string xml;
  std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(kWidth) * kHeight * 3);
  explicit GdalReader(const char* set) {
    const World& w = TheWorld();
    const std::string ext = World::Jpeg(set) ? ".jpg" : ".png";
    xml = "<GDAL_WMS><Service name=\"TMS\"><ServerUrl>" + w.server->Url("/files/") + set + "/${z}/${x}/${y}" + ext +
          "</ServerUrl></Service><DataWindow><UpperLeftX>-20037508.342789244</UpperLeftX>"
          "<UpperLeftY>20037508.342789244</UpperLeftY><LowerRightX>20037508.342789244</LowerRightX>"
          "<LowerRightY>-20037508.342789244</LowerRightY><TileLevel>16</TileLevel><TileCountX>1</TileCountX>"
          "<TileCountY>1</TileCountY><YOrigin>top</YOrigin></DataWindow><Projection>EPSG:3857</Projection>"
          "<BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY><BandsCount>3</BandsCount><Cache><Path>" +
          (w.dir / "gdalcache" / set).string() + "</Path></Cache><MaxConnections>1</MaxConnections></GDAL_WMS>";
  }
  bool Read() {
    GDALDatasetH ds = GDALOpen(xml.c_str(), GA_ReadOnly);
    if (!ds) return false;
    const CPLErr err = GDALDatasetRasterIO(ds, GF_Read, int(kOriginX), int(kOriginY), kWidth, kHeight, rgb.data(),
                                           kWidth, kHeight, GDT_Byte, 3, nullptr, 3, kWidth * 3, 1);
    GDALClose(ds);
    return err == CE_None;
  }
  uint32_t At(int x, int y) const {
    const uint8_t* p = rgb.data() + (size_t(y) * kWidth + x) * 3;
    return RGB(p[0], p[1], p[2]);
  }
};

void RunGdal(benchmark::State& state, const char* set, const char* label, int tolerance) {
  TheWorld();
  GDALAllRegister();
  CPLSetConfigOption("GDAL_NUM_THREADS", "1");
  CPLSetConfigOption("GDAL_HTTP_PROXY", nullptr);
  Ours ours(World::Jpeg(set));
  GdalReader peer(set);
  if (!peer.Read()) {  // warms GDAL's disk cache
    state.SkipWithError("GDAL could not read the tiles");
    return;
  }
  const POINT origin = ours.Origin();
  bench_peer::RunInterleaved(
      state, label, 7, [&] { ours.Draw(); }, [&] { peer.Read(); },
      [&] {
        const double share = Agreement(
            *ours.bitmap,
            [&](int x, int y) {
              const int px = x - origin.x, py = y - origin.y;
              return px >= 0 && py >= 0 && px < kWidth && py < kHeight ? peer.At(px, py) : 0xFFFFFFu;
            },
            tolerance);
        return CheckAgreement(share, tolerance, 0.99);
      });
}

void BM_TileGridPngBesideGdal(benchmark::State& state) {
  RunGdal(state, "std", "zoom-16 PNG tiles 1920x1080 vs GDAL TMS", 0);
}
BENCHMARK(BM_TileGridPngBesideGdal)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TileGridJpegBesideGdal(benchmark::State& state) {
  RunGdal(state, "seamlessphoto", "zoom-16 JPEG tiles 1920x1080 vs GDAL TMS", 2);
}
BENCHMARK(BM_TileGridJpegBesideGdal)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
