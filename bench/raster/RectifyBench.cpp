// Rectifying a 6,000 x 6,000 24-bit image by its control points with a first-order
// (affine) fit, nearest pixel and then bilinear, beside GDAL's in-process warper doing the
// same: the same control points as first-order GCPs, the same output grid and a white
// background, one thread each. GDAL samples at output pixel centres and, for bilinear,
// reads source pixels at their centres, while the rectifier samples at output pixel
// corners and weights source pixels at their corners; GDAL's output grid and (for
// bilinear) its GCP pixel positions are shifted by half a pixel so that both sample the
// same source positions. GDAL rounds interpolated values where the rectifier truncates,
// so the check allows one step per channel.
#include <benchmark/benchmark.h>

#ifdef TRH_HAVE_GDAL
#include <gdal/gdal.h>
#include <gdal/cpl_conv.h>
#include <gdal/cpl_string.h>
#include <gdal/gdal_alg.h>
#include <gdal/gdalwarper.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "platform/Runtime.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "raster/rectify/VltImageRectifier.h"

#ifdef TRH_HAVE_GDAL
namespace {

constexpr int kSide = 6000;
constexpr double kFrame = 60000;  // the target frame (0, 0)-(60000, 60000): 10 units a pixel

struct World {
  Runtime runtime;
  World() {
    KwFoundationStartup(runtime);
    VltRasterStartup(runtime);
  }
};

PackedDib Photo() {
  PackedDib dib = NewDib(nullptr, kSide, kSide, 24, nullptr, 0, 0);
  for (int y = 0; y < kSide; ++y) {
    uint8_t* row = DibRow(dib, kSide - 1 - y);
    for (int x = 0; x < kSide; ++x) {
      row[3 * x] = uint8_t(x * 255 / kSide + ((x * y) & 7));
      row[3 * x + 1] = uint8_t(y * 255 / kSide);
      row[3 * x + 2] = uint8_t(((x * 7) ^ (y * 13)) & 0xFF);
    }
  }
  return dib;
}

// Image (x, y) to map: a small turn and scale about the centre.
_FPOINT ImageToMap(double x, double y) {
  const double c = 0.999, s = 0.03, cx = kSide / 2.0, cy = kSide / 2.0;
  const double u = (x - cx) * c - (y - cy) * s, v = (x - cx) * s + (y - cy) * c;
  return _FPOINT{10 * (u + cx), kFrame - 10 * (v + cy), 0};
}

const double kGcpImage[6][2] = {{100, 200}, {5800, 150}, {5900, 5700}, {300, 5850}, {3000, 3100}, {1500, 4400}};

std::unique_ptr<VltImage> Source() {
  auto image = std::make_unique<VltImage>();
  image->SetDib(Photo());
  std::vector<_BPOS> points;
  for (const auto& g : kGcpImage) {
    _BPOS p;
    p.status = 1;
    p.weight = 1;
    p.pos = _FPOINT{g[0], g[1], 0};
    p.ref = ImageToMap(g[0], g[1]);
    points.push_back(p);
  }
  image->SetCtrlPoints(points);
  return image;
}

CoordInfoData Target(const VltImage& like) {
  CoordInfoData d;
  like.GetCoordParam(d);
  d.Type = CoordInfoData::kTypePlane;
  d.FreeCorners = 0;
  d.RectFrameMode = 0;
  d.RectCorners[0] = _FPOINT{0, 0, 0};
  d.RectCorners[2] = _FPOINT{kFrame, kFrame, 0};
  return d;
}

// GDAL's side: band-separate source and destination in memory, GCPs on the source.
struct GdalWarp {
  GDALDatasetH src = nullptr, dst = nullptr;
  void* transformer = nullptr;
  GDALWarpOptions* options = nullptr;
  GDALWarpOperationH operation = nullptr;

  GdalWarp(const VltImage& image, bool bilinear) {
    GDALAllRegister();
    GDALDriverH mem = GDALGetDriverByName("MEM");
    src = GDALCreate(mem, "", kSide, kSide, 3, GDT_Byte, nullptr);
    dst = GDALCreate(mem, "", kSide, kSide, 3, GDT_Byte, nullptr);
    std::vector<uint8_t> band(size_t(kSide) * kSide);
    const uint8_t* bits = image.GetBits();
    const uint32_t stride = image.GetStride();
    for (int b = 0; b < 3; ++b) {  // bands red, green, blue
      for (int y = 0; y < kSide; ++y) {
        const uint8_t* row = bits + size_t(stride) * size_t(kSide - 1 - y);
        for (int x = 0; x < kSide; ++x) band[size_t(y) * kSide + size_t(x)] = row[3 * x + (2 - b)];
      }
      if (GDALRasterIO(GDALGetRasterBand(src, b + 1), GF_Write, 0, 0, kSide, kSide, band.data(), kSide, kSide,
                       GDT_Byte, 0, 0) != CE_None)
        std::fprintf(stderr, "GDAL could not take band %d\n", b + 1);
    }
    std::vector<GDAL_GCP> gcps(6);
    GDALInitGCPs(6, gcps.data());
    for (int i = 0; i < 6; ++i) {
      const _FPOINT m = ImageToMap(kGcpImage[i][0], kGcpImage[i][1]);
      const double shift = bilinear ? 0.5 : 0;
      gcps[size_t(i)].dfGCPPixel = kGcpImage[i][0] + shift;
      gcps[size_t(i)].dfGCPLine = kGcpImage[i][1] + shift;
      gcps[size_t(i)].dfGCPX = m.x, gcps[size_t(i)].dfGCPY = m.y;
    }
    GDALSetGCPs(src, 6, gcps.data(), "");
    GDALDeinitGCPs(6, gcps.data());
    // Output pixel centres on the rectifier's sampling points (pixel corners).
    const double res = kFrame / kSide;
    double gt[6] = {-0.5 * res, res, 0, kFrame + 0.5 * res, 0, -res};
    GDALSetGeoTransform(dst, gt);
    char** to = nullptr;
    to = CSLSetNameValue(to, "METHOD", "GCP_POLYNOMIAL");
    to = CSLSetNameValue(to, "MAX_GCP_ORDER", "1");
    transformer = GDALCreateGenImgProjTransformer2(src, dst, to);
    CSLDestroy(to);
    options = GDALCreateWarpOptions();
    options->hSrcDS = src;
    options->hDstDS = dst;
    options->nBandCount = 3;
    options->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int) * 3));
    options->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int) * 3));
    for (int b = 0; b < 3; ++b) options->panSrcBands[b] = options->panDstBands[b] = b + 1;
    options->eResampleAlg = bilinear ? GRA_Bilinear : GRA_NearestNeighbour;
    options->pfnTransformer = GDALGenImgProjTransform;
    options->pTransformerArg = transformer;
    options->dfWarpMemoryLimit = 512.0 * 1024 * 1024;
    options->papszWarpOptions = CSLSetNameValue(options->papszWarpOptions, "INIT_DEST", "255");
    operation = GDALCreateWarpOperation(options);
  }
  ~GdalWarp() {
    GDALDestroyWarpOperation(operation);
    GDALDestroyWarpOptions(options);
    GDALDestroyGenImgProjTransformer(transformer);
    GDALClose(src);
    GDALClose(dst);
  }
  void Run() { GDALChunkAndWarpImage(operation, 0, 0, kSide, kSide); }
  // Band b (0 red, 1 green, 2 blue) of output row y.
  std::vector<uint8_t> Band(int b) const {
    std::vector<uint8_t> out(size_t(kSide) * kSide);
    if (GDALRasterIO(GDALGetRasterBand(dst, b + 1), GF_Read, 0, 0, kSide, kSide, out.data(), kSide, kSide,
                     GDT_Byte, 0, 0) != CE_None)
      out.clear();
    return out;
  }
};

// Samples whose source position lies within a pixel of the source's edge are left out
// for bilinear: there the two treat the missing neighbours differently.
bench_peer::Check Compare(const VltImage& ours, const GdalWarp& peer, int tolerance, VltImageRectifier* edges) {
  if (ours.GetWidth() != kSide || ours.GetHeight() != kSide) return bench_peer::Failed("output size differs");
  const uint8_t* bits = ours.GetBits();
  const uint32_t stride = ours.GetStride();
  uint64_t off = 0, total = 0;
  for (int b = 0; b < 3; ++b) {
    const std::vector<uint8_t> band = peer.Band(b);
    if (band.empty()) return bench_peer::Failed("GDAL's output could not be read");
    for (int y = 0; y < kSide; ++y) {
      const uint8_t* row = bits + size_t(stride) * size_t(kSide - 1 - y);
      for (int x = 0; x < kSide; ++x) {
        double sx = 0, sy = 0;
        if (edges && edges->MapAffine(x, y, sx, sy) && (sx < 1 || sy < 1 || sx > kSide - 2 || sy > kSide - 2)) continue;
        ++total;
        if (std::abs(int(row[3 * x + (2 - b)]) - int(band[size_t(y) * kSide + size_t(x)])) > tolerance) ++off;
      }
    }
  }
  char text[160];
  std::snprintf(text, sizeof text, "%llu of %llu samples differ by more than %d", (unsigned long long)off,
                (unsigned long long)total, tolerance);
  // Pixels whose source position lies on a pixel edge may round to either neighbour.
  return off * 10000 <= total ? bench_peer::Passed(text) : bench_peer::Failed(text);
}

void Rectify(benchmark::State& state, bool bilinear) {
  World world;
  std::unique_ptr<VltImage> source = Source();
  GdalWarp peer(*source, bilinear);
  std::unique_ptr<VltImage> out;
  VltImageRectifier r;
  auto ours = [&] {
    r = VltImageRectifier();
    r.SetCoordInfo(Target(*source));
    r.SetMethod(5);
    r.SetOutputSize(kSide, kSide);
    r.SetBilinear(bilinear ? 1 : 0);
    out = r.Execute(source.get(), nullptr, nullptr);
  };
  bench_peer::RunInterleaved(state, bilinear ? "rectify 6000^2 affine bilinear vs GDALWarp"
                                             : "rectify 6000^2 affine nearest vs GDALWarp",
                             3, ours, [&] { peer.Run(); },
                             [&] { return out ? Compare(*out, peer, bilinear ? 1 : 0, bilinear ? &r : nullptr) : bench_peer::Failed("no output"); });
}

void BM_RectifyNearest(benchmark::State& state) { Rectify(state, false); }
void BM_RectifyBilinear(benchmark::State& state) { Rectify(state, true); }

}  // namespace

BENCHMARK(BM_RectifyNearest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectifyBilinear)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
