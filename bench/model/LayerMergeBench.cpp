// Merging a layer of 10,000 lines (1M vertices) with an integer and a text field into an
// empty layer, beside OGR appending the same features from one memory layer to another in
// process (what an append of one layer to another does there). The check: both
// destinations hold every line, every vertex and the same sum of codes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#include <ogr_api.h>
#endif

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"

namespace {

constexpr int kLines = 10000;
constexpr int kPerLine = 100;

struct Lines {
  std::vector<_FPOINT> vertices;
  std::vector<int32_t> codes;
  std::vector<std::u16string> names;
  int64_t codeSum = 0;
};

Lines MakeLines() {
  Lines l;
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> start(0, 100000), step(-20, 20);
  for (int k = 0; k < kLines; ++k) {
    double x = start(rng), y = start(rng);
    for (int i = 0; i < kPerLine; ++i, x += step(rng), y += step(rng)) l.vertices.push_back(_FPOINT(x, y, 0));
    l.codes.push_back(int32_t(rng() % 100000));
    l.codeSum += l.codes.back();
    const std::string name = "道路" + std::to_string(k);
    l.names.push_back(std::u16string(u"道路") + std::u16string(name.begin() + 6, name.end()));
  }
  return l;
}

void BM_LayerMerge(benchmark::State& state) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  const Lines lines = MakeLines();
  VltLayer source;
  VltDb& db = *source.GetDb(kVltKindArc);
  db.AddFieldNamed(kVltTypeInteger, u"Code", 0, 8);
  db.AddFieldNamed(kVltTypeString, u"Name", 0, 32);
  for (int k = 0; k < kLines; ++k) {
    const int32_t id = source.AddArc(lines.vertices.data() + size_t(k) * kPerLine, kPerLine, 0);
    db.SetInt(0, id, lines.codes[size_t(k)]);
    db.SetValueText(1, id, lines.names[size_t(k)].c_str(), 0);
  }
  int oursLines = 0;
  int64_t oursVertices = 0, oursSum = 0;
  auto ours = [&] {
    VltLayer target;
    if (target.Merge(&source, -1, nullptr) != 1) std::abort();
    oursLines = 0, oursVertices = 0, oursSum = 0;
    VltDb* out = target.GetDb(kVltKindArc);
    const int32_t code = out->FindField(u"Code");
    for (int32_t id = 1; id <= target.Arcs().Count; ++id)
      if (const VltArc* arc = target.GetArc(id)) {
        ++oursLines;
        oursVertices += arc->PointCount;
        oursSum += out->GetInt(code, id);
      }
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  GDALDriverH memory = GDALGetDriverByName("Memory");
  GDALDatasetH from = GDALCreate(memory, "", 0, 0, 0, GDT_Unknown, nullptr);
  OGRLayerH fromLayer = GDALDatasetCreateLayer(from, "lines", nullptr, wkbLineString, nullptr);
  auto addFields = [](OGRLayerH layer) {
    OGRFieldDefnH code = OGR_Fld_Create("Code", OFTInteger);
    OGRFieldDefnH name = OGR_Fld_Create("Name", OFTString);
    OGR_L_CreateField(layer, code, TRUE);
    OGR_L_CreateField(layer, name, TRUE);
    OGR_Fld_Destroy(code);
    OGR_Fld_Destroy(name);
  };
  addFields(fromLayer);
  for (int k = 0; k < kLines; ++k) {
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(fromLayer));
    OGRGeometryH g = OGR_G_CreateGeometry(wkbLineString);
    for (int i = 0; i < kPerLine; ++i) {
      const _FPOINT& p = lines.vertices[size_t(k) * kPerLine + size_t(i)];
      OGR_G_AddPoint_2D(g, p.x, p.y);
    }
    OGR_F_SetGeometryDirectly(f, g);
    OGR_F_SetFieldInteger(f, 0, lines.codes[size_t(k)]);
    const std::u16string& n = lines.names[size_t(k)];
    std::string utf8 = "道路" + std::string(n.begin() + 2, n.end());
    OGR_F_SetFieldString(f, 1, utf8.c_str());
    if (OGR_L_CreateFeature(fromLayer, f) != OGRERR_NONE) std::abort();
    OGR_F_Destroy(f);
  }
  int peerLines = 0;
  int64_t peerVertices = 0, peerSum = 0;
  auto peer = [&] {
    GDALDatasetH to = GDALCreate(memory, "", 0, 0, 0, GDT_Unknown, nullptr);
    OGRLayerH toLayer = GDALDatasetCreateLayer(to, "lines", nullptr, wkbLineString, nullptr);
    addFields(toLayer);
    OGR_L_ResetReading(fromLayer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(fromLayer)) {
      OGRFeatureH copy = OGR_F_Create(OGR_L_GetLayerDefn(toLayer));
      OGR_F_SetFrom(copy, f, TRUE);
      if (OGR_L_CreateFeature(toLayer, copy) != OGRERR_NONE) std::abort();
      OGR_F_Destroy(copy);
      OGR_F_Destroy(f);
    }
    peerLines = 0, peerVertices = 0, peerSum = 0;
    OGR_L_ResetReading(toLayer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(toLayer)) {
      ++peerLines;
      peerVertices += OGR_G_GetPointCount(OGR_F_GetGeometryRef(f));
      peerSum += OGR_F_GetFieldAsInteger(f, 0);
      OGR_F_Destroy(f);
    }
    GDALClose(to);
  };
  bench_peer::RunInterleaved(state, "layer merge 10,000 lines / 1M vertices vs OGR memory append", 3, ours, peer, [&] {
    char what[200];
    std::snprintf(what, sizeof what, "lines %d/%d, vertices %lld/%lld, code sums %lld/%lld (expected %lld)", oursLines,
                  peerLines, (long long)oursVertices, (long long)peerVertices, (long long)oursSum, (long long)peerSum,
                  (long long)lines.codeSum);
    const bool ok = oursLines == kLines && peerLines == kLines && oursVertices == int64_t(kLines) * kPerLine &&
                    peerVertices == oursVertices && oursSum == lines.codeSum && peerSum == lines.codeSum;
    return ok ? bench_peer::Passed(what) : bench_peer::Failed(what);
  });
  GDALClose(from);
#else
  std::printf("GDAL (libgdal-dev) is not available: ours timed alone\n");
  for (auto _ : state) std::printf("layer merge: %.1f ms\n", 1e3 * bench_peer::SecondsOf(ours));
#endif
}

}  // namespace

BENCHMARK(BM_LayerMerge)->Iterations(1)->Unit(benchmark::kMillisecond);
