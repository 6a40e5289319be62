// Outline tracing of a large scanned-map-like bitmap (filled blocks, framed blocks with a
// hole and thick strokes on a grid of cells) beside GDAL's polygonize of the same band in
// process. The check: both find the same number of rings (outer boundaries and holes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#endif

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/topology/RasterTrace.h"
#include "platform/Runtime.h"

namespace {

constexpr int kSize = 4096;
constexpr int kCell = 32;

struct Picture {
  std::vector<uint8_t> px;  // row-major, 1 = dark
  int rings = 0;
};

Picture MakePicture() {
  Picture p;
  p.px.assign(size_t(kSize) * kSize, 0);
  std::mt19937 rng(5);
  auto fill = [&](int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) p.px[size_t(y) * kSize + size_t(x)] = v;
  };
  for (int cy = 1; cy + 1 < kSize / kCell; ++cy)
    for (int cx = 1; cx + 1 < kSize / kCell; ++cx) {
      const int x = cx * kCell + 2, y = cy * kCell + 2;
      const int w = 8 + int(rng() % 20), h = 8 + int(rng() % 20);
      switch (rng() % 4) {
        case 0:  // a block
          fill(x, y, x + w, y + h, 1);
          p.rings += 1;
          break;
        case 1:  // a framed block with a hole
          fill(x, y, x + w, y + h, 1);
          fill(x + 3, y + 3, x + w - 3, y + h - 3, 0);
          p.rings += 2;
          break;
        case 2:  // a horizontal stroke
          fill(x, y, x + kCell - 4, y + 3, 1);
          p.rings += 1;
          break;
        default:  // blank paper
          break;
      }
    }
  return p;
}

PackedDib DibOf(const Picture& p) {
  const uint8_t colors[8] = {255, 255, 255, 0, 0, 0, 0, 0};
  PackedDib dib = NewDib(nullptr, kSize, kSize, 1, colors, 2, 0);
  for (int y = 0; y < kSize; ++y) {
    uint8_t* row = DibRow(dib, y);
    for (int x = 0; x < kSize; ++x)
      if (p.px[size_t(y) * kSize + size_t(x)]) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
  return dib;
}

void BM_TraceOutlines(benchmark::State& state) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  const Picture picture = MakePicture();
  const PackedDib dib = DibOf(picture);
  int oursRings = 0;
  auto ours = [&] {
    VltLayer layer;
    if (TraceDibChains(dib, RasterTraceKind::kOutlines, 0.3, 0.15, layer, nullptr) != 1) std::abort();
    oursRings = 0;
    for (int32_t id = 1; id <= layer.Arcs().Count; ++id) oursRings += layer.GetArc(id) != nullptr;
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  GDALDatasetH raster = GDALCreate(GDALGetDriverByName("MEM"), "", kSize, kSize, 1, GDT_Byte, nullptr);
  GDALRasterBandH band = GDALGetRasterBand(raster, 1);
  if (GDALRasterIO(band, GF_Write, 0, 0, kSize, kSize, const_cast<uint8_t*>(picture.px.data()), kSize, kSize,
                   GDT_Byte, 0, 0) != CE_None)
    std::abort();
  int peerRings = 0;
  auto peer = [&] {
    GDALDatasetH vec = GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, nullptr);
    OGRLayerH layer = GDALDatasetCreateLayer(vec, "rings", nullptr, wkbPolygon, nullptr);
    OGRFieldDefnH field = OGR_Fld_Create("v", OFTInteger);
    OGR_L_CreateField(layer, field, TRUE);
    OGR_Fld_Destroy(field);
    char* options[] = {const_cast<char*>("8CONNECTED=8"), nullptr};
    if (GDALPolygonize(band, band, layer, 0, options, nullptr, nullptr) != CE_None) std::abort();
    peerRings = 0;
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      peerRings += OGR_G_GetGeometryCount(OGR_F_GetGeometryRef(f));
      OGR_F_Destroy(f);
    }
    GDALClose(vec);
  };
  bench_peer::RunInterleaved(state, "outline tracing 4096x4096 vs GDALPolygonize", 3, ours, peer, [&] {
    char what[160];
    std::snprintf(what, sizeof what, "rings: ours %d, GDAL %d, drawn %d", oursRings, peerRings, picture.rings);
    return oursRings == picture.rings && peerRings == picture.rings ? bench_peer::Passed(what)
                                                                      : bench_peer::Failed(what);
  });
  GDALClose(raster);
#else
  std::printf("GDAL (libgdal-dev) is not available: ours timed alone\n");
  for (auto _ : state) std::printf("outline tracing: %.1f ms\n", 1e3 * bench_peer::SecondsOf(ours));
#endif
}

}  // namespace

BENCHMARK(BM_TraceOutlines)->Iterations(1)->Unit(benchmark::kMillisecond);
