// A 3000 x 2000 RGB image on a plane rectangular frame (system IX) written as a GeoPDF with
// flate-compressed pixels and the ISO 32000 georeference: VltGeoPdfWriter beside GDAL's PDF
// driver (GDALCreateCopy from an in-memory dataset holding the same pixels, GEO_ENCODING
// ISO32000, DPI 72, default deflate). Both write to a file in the working folder. The check
// opens both files with GDAL at 72 dpi: the same size, the same georeference (geotransform)
// and the same rendered pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/base/CoordInfo.h"
#include "platform/Runtime.h"
#include "raster/image/VltRasterStartup.h"
#include "raster/pdf/VltGeoPdfWriter.h"

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#include <cpl_conv.h>
#include <ogr_srs_api.h>
#endif

namespace {

constexpr int kWidth = 3000, kHeight = 2000;
constexpr double kX0 = -12000, kY0 = 18000, kPixel = 0.5;  // metres

struct World {
  Runtime runtime;
  World() {
    KwFoundationStartup(runtime);
    VltRasterStartup(runtime);
  }
};

inline void Pattern(int x, int y, uint8_t* rgb) {
  rgb[0] = uint8_t(x / 12);
  rgb[1] = uint8_t(y / 8);
  rgb[2] = uint8_t((x + y) / 20);
}

PackedDib MakeDib() {
  PackedDib dib = NewDib(nullptr, kWidth, kHeight, 24, nullptr, 0, 0);
  for (int row = 0; row < kHeight; ++row) {
    uint8_t* p = DibRow(dib, row);
    for (int x = 0; x < kWidth; ++x) {
      uint8_t rgb[3];
      Pattern(x, kHeight - 1 - row, rgb);
      p[3 * x] = rgb[2], p[3 * x + 1] = rgb[1], p[3 * x + 2] = rgb[0];
    }
  }
  return dib;
}

CoordInfoData Frame() {
  CoordInfo c;
  CoordInfoData& d = c.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = CoordInfoData::kDatumJgd2011;
  d.RectKei = 9;
  const double w = kWidth * kPixel, h = kHeight * kPixel;
  const _FPOINT corners[4] = {{kX0, kY0, 0}, {kX0, kY0 + h, 0}, {kX0 + w, kY0 + h, 0}, {kX0 + w, kY0, 0}};
  c.SetCorners(corners);
  c.Recalc();
  return c.Data();
}

void BM_GeoPdfWrite(benchmark::State& state) {
  World world;
  const PackedDib dib = MakeDib();
  const CoordInfoData frame = Frame();
  const std::string oursPath = (std::filesystem::current_path() / "bench_geopdf_ours.pdf").string();
  const std::string peerPath = (std::filesystem::current_path() / "bench_geopdf_gdal.pdf").string();
  int oursResult = 0;
  auto ours = [&] {
    VltGeoPdfWriter writer;
    writer.AddImage(&dib, {}, 72, &frame, 0, 0, {});
    oursResult = writer.Write(KwUtf8ToUtf16(oursPath));
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", kWidth, kHeight, 3, GDT_Byte, nullptr);
  {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) Pattern(x, y, &rgb[(size_t(y) * kWidth + x) * 3]);
    int bands[3] = {1, 2, 3};
    if (GDALDatasetRasterIO(mem, GF_Write, 0, 0, kWidth, kHeight, rgb.data(), kWidth, kHeight, GDT_Byte, 3, bands, 3,
                            kWidth * 3, 1) != CE_None) {
      state.SkipWithError("the peer's source could not be filled");
      return;
    }
    double gt[6] = {kX0, kPixel, 0, kY0 + kHeight * kPixel, 0, -kPixel};
    GDALSetGeoTransform(mem, gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 6677);  // JGD2011 / Japan Plane Rectangular CS IX
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(mem, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
  }
  GDALDriverH pdf = GDALGetDriverByName("PDF");
  bool peerOk = false;
  auto peer = [&] {
    const char* options[] = {"GEO_ENCODING=ISO32000", "DPI=72", nullptr};
    GDALDatasetH out = GDALCreateCopy(pdf, peerPath.c_str(), mem, FALSE, const_cast<char**>(options), nullptr, nullptr);
    peerOk = out != nullptr;
    if (out) GDALClose(out);
  };
  auto check = [&] {
    if (oursResult != 1 || !peerOk) return bench_peer::Failed("a side wrote no file");
    const char* open[] = {"DPI=72", nullptr};
    GDALDatasetH a = GDALOpenEx(oursPath.c_str(), GDAL_OF_RASTER, nullptr, open, nullptr);
    GDALDatasetH b = GDALOpenEx(peerPath.c_str(), GDAL_OF_RASTER, nullptr, open, nullptr);
    if (!a || !b) return bench_peer::Failed("GDAL cannot open a file");
    double ga[6], gb[6];
    bool same = GDALGetRasterXSize(a) == kWidth && GDALGetRasterYSize(a) == kHeight &&
                GDALGetRasterXSize(b) == kWidth && GDALGetRasterYSize(b) == kHeight &&
                GDALGetGeoTransform(a, ga) == CE_None && GDALGetGeoTransform(b, gb) == CE_None;
    for (int i = 0; same && i < 6; ++i) same = std::fabs(ga[i] - gb[i]) <= 1e-3;
    uint64_t close = 0, total = 0;
    if (same) {
      std::vector<uint8_t> pa(size_t(kWidth) * kHeight * 3), pb(pa.size());
      int bands[3] = {1, 2, 3};
      same = GDALDatasetRasterIO(a, GF_Read, 0, 0, kWidth, kHeight, pa.data(), kWidth, kHeight, GDT_Byte, 3, bands, 3,
                                 kWidth * 3, 1) == CE_None &&
             GDALDatasetRasterIO(b, GF_Read, 0, 0, kWidth, kHeight, pb.data(), kWidth, kHeight, GDT_Byte, 3, bands, 3,
                                 kWidth * 3, 1) == CE_None;
      for (size_t i = 0; same && i < pa.size(); ++i, ++total) close += std::abs(int(pa[i]) - int(pb[i])) <= 2;
    }
    GDALClose(a);
    GDALClose(b);
    if (!same || total == 0) return bench_peer::Failed("size, georeference or pixels differ");
    char text[96];
    std::snprintf(text, sizeof text, "same georeference, %.3f%% of samples within 2", 100.0 * close / total);
    return close * 1000 >= total * 999 ? bench_peer::Passed(text) : bench_peer::Failed(text);
  };
  bench_peer::RunInterleaved(state, "GeoPDF 3000x2000 RGB flate vs GDAL PDF driver", 5, ours, peer, check);
  GDALClose(mem);
#else
  bench_peer::RunInterleaved(state, "GeoPDF 3000x2000 (no GDAL peer)", 5, ours, [] {});
#endif
  std::filesystem::remove(oursPath);
  std::filesystem::remove(peerPath);
}

BENCHMARK(BM_GeoPdfWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
