// Reading a GPS log of 300,000 track points from a GPX file, beside GDAL's GPX driver
// reading the same file in the same process (its track_points layer). Both sides must find
// the same points and the same sums of longitude and elevation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#include <ogr_api.h>
#endif

#include "bench/PeerTiming.h"
#include "import/shapes/GpxReader.h"

namespace {

constexpr int kSegments = 30;
constexpr int kPointsPerSegment = 10000;

struct ReadBack {
  long long points = 0;
  double sumX = 0, sumZ = 0;
  bool Near(const ReadBack& o) const {
    return points == o.points && std::fabs(sumX - o.sumX) < 1e-6 * std::fabs(sumX) + 1e-6 &&
           std::fabs(sumZ - o.sumZ) < 1e-6 * std::fabs(sumZ) + 1e-6;
  }
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "GPX benchmark: %s\n", what);
  std::abort();
}

std::filesystem::path WorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trh-gpxbench-XXXXXX";
  if (!::mkdtemp(pattern.data())) Fail("no work folder");
  return pattern;
}

// The log, and what it holds.
ReadBack WriteLog(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("cannot write the log");
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
             "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>log</name>\n", f);
  ReadBack written;
  for (int s = 0; s < kSegments; ++s) {
    std::fputs("<trkseg>\n", f);
    for (int i = 0; i < kPointsPerSegment; ++i) {
      const int k = s * kPointsPerSegment + i;
      const double lat = 35.0 + k * 1e-6, lon = 139.0 + (k % 7919) * 1e-5;
      const double ele = 10.0 + (k % 1000) * 0.5;
      std::fprintf(f,
                   "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2024-05-01T%02d:%02d:%02dZ</time>"
                   "</trkpt>\n",
                   lat, lon, ele, (k / 3600) % 24, (k / 60) % 60, k % 60);
      ++written.points;
      written.sumX += std::round(lon * 1e7) / 1e7;  // as written, seven decimals
      written.sumZ += ele;
    }
    std::fputs("</trkseg>\n", f);
  }
  std::fputs("</trk>\n</gpx>\n", f);
  std::fclose(f);
  return written;
}

#ifdef TRH_HAVE_GDAL
ReadBack GdalRead(const std::string& path) {
  const char* drivers[] = {"GPX", nullptr};
  GDALDatasetH data = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!data) Fail("GDAL cannot open the log");
  OGRLayerH layer = GDALDatasetGetLayerByName(data, "track_points");
  if (!layer) Fail("GDAL lists no track points");
  const int ele = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "ele");
  ReadBack back;
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH point = OGR_F_GetGeometryRef(feature);
    if (point) {
      ++back.points;
      back.sumX += OGR_G_GetX(point, 0);
      back.sumZ += OGR_F_GetFieldAsDouble(feature, ele);
    }
    OGR_F_Destroy(feature);
  }
  GDALClose(data);
  return back;
}
#endif

void BM_GpxReadTrackPoints(benchmark::State& state) {
  const std::filesystem::path dir = WorkDir();
  const std::string native = (dir / "log.gpx").string();
  const ReadBack written = WriteLog(native);
  const KwString path = KwUtf8ToUtf16(native);
  ReadBack ours;
  auto readOurs = [&] {
    GpxReader reader;
    if (!reader.Create() || !reader.Open(path) || reader.Parse() != 1) Fail("the log did not read");
    ours = {};
    for (const GpxTrack& track : reader.tracks)
      for (const _FPOINT& p : track.points) {
        ++ours.points;
        ours.sumX += p.x;
        ours.sumZ += p.z;
      }
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  ReadBack peer;
  bench_peer::RunInterleaved(
      state, "GPX 300k track points read vs GDAL", 3, readOurs, [&] { peer = GdalRead(native); },
      [&] {
        char what[300];
        std::snprintf(what, sizeof what,
                      "points, sums of x and z: ours %lld %.4f %.1f, GDAL %lld %.4f %.1f, written %lld %.4f %.1f",
                      ours.points, ours.sumX, ours.sumZ, peer.points, peer.sumX, peer.sumZ, written.points,
                      written.sumX, written.sumZ);
        return ours.Near(written) && peer.Near(written) ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
  std::printf("file %.1f MB\n", double(std::filesystem::file_size(native)) / 1e6);
#else
  std::printf("GDAL (libgdal-dev) is not available: ours timed alone\n");
  for (auto _ : state) readOurs();
#endif
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GpxReadTrackPoints)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
