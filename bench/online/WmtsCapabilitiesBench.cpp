// Reading a large WMTS capabilities document (2,000 layers, each linked to two tile matrix
// sets of about twenty matrices) from a file, interleaved with GDAL's WMTS driver opening
// the same file and listing its layers and sets. The check: both sides find the same
// (layer, tile matrix set) pairs.
#include <benchmark/benchmark.h>
#include <cpl_conv.h>
#include <gdal_priv.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "online/ogc/WMTSParser.h"
#include "platform/Runtime.h"

namespace {

using Pairs = std::set<std::pair<std::string, std::string>>;

std::string MatrixSet(const std::string& id, const std::string& crs, const std::string& corner, int count, bool geo) {
  std::string s = "<TileMatrixSet><ows:Identifier>" + id + "</ows:Identifier><ows:SupportedCRS>" + crs +
                  "</ows:SupportedCRS>";
  double scale = 559082264.0287178;
  for (int z = 0; z < count; ++z, scale /= 2)
    s += "<TileMatrix><ows:Identifier>" + std::to_string(z) + "</ows:Identifier><ScaleDenominator>" +
         std::to_string(scale) + "</ScaleDenominator><TopLeftCorner>" + corner +
         "</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>" +
         std::to_string((geo ? 2 : 1) << z) + "</MatrixWidth><MatrixHeight>" + std::to_string(1 << z) +
         "</MatrixHeight></TileMatrix>\n";
  return s + "</TileMatrixSet>\n";
}

std::string Document() {
  std::string d =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" "
      "xmlns:ows=\"http://www.opengis.net/ows/1.1\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.0.0\">\n"
      "<ows:ServiceIdentification><ows:Title>bench</ows:Title></ows:ServiceIdentification>\n"
      "<ows:OperationsMetadata><ows:Operation name=\"GetTile\"><ows:DCP><ows:HTTP><ows:Get "
      "xlink:href=\"http://127.0.0.1:9/wmts?\"/></ows:HTTP></ows:DCP></ows:Operation></ows:OperationsMetadata>\n"
      "<Contents>\n";
  for (int i = 0; i < 2000; ++i) {
    const std::string id = "layer" + std::to_string(i);
    d += "<Layer><ows:Title>Layer " + std::to_string(i) + "</ows:Title><ows:Abstract>A layer of the benchmark, "
         "with a few words of description as services write them.</ows:Abstract><ows:Identifier>" + id +
         "</ows:Identifier><ows:WGS84BoundingBox><ows:LowerCorner>122.9 20.4</ows:LowerCorner>"
         "<ows:UpperCorner>154.0 45.6</ows:UpperCorner></ows:WGS84BoundingBox>"
         "<Style isDefault=\"true\"><ows:Title>default</ows:Title><ows:Identifier>default</ows:Identifier></Style>"
         "<Format>image/png</Format><Format>image/jpeg</Format>"
         "<TileMatrixSetLink><TileMatrixSet>WM</TileMatrixSet></TileMatrixSetLink>"
         "<TileMatrixSetLink><TileMatrixSet>GEO</TileMatrixSet></TileMatrixSetLink>"
         "<ResourceURL format=\"image/png\" resourceType=\"tile\" template=\"http://127.0.0.1:9/" + id +
         "/{TileMatrixSet}/{TileMatrix}/{TileRow}/{TileCol}.png\"/></Layer>\n";
  }
  d += MatrixSet("WM", "urn:ogc:def:crs:EPSG::3857", "-20037508.3427892 20037508.3427892", 20, false);
  d += MatrixSet("GEO", "urn:ogc:def:crs:EPSG::4326", "90 -180", 19, true);
  return d + "</Contents>\n</Capabilities>\n";
}

struct Shared {
  Shared() {
    KwFoundationStartup(runtime);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trh-wmtsbench-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    path = (dir / "caps.xml").string();
    std::ofstream(path, std::ios::binary) << Document();
    GDALAllRegister();
  }
  ~Shared() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Runtime runtime;
  std::filesystem::path dir;
  std::string path;
};

Shared& Data() {
  static Shared shared;
  return shared;
}

Pairs Ours(const std::string& path) {
  WMTSParser parser;
  Pairs out;
  if (!parser.ParseFile(KwUtf8ToUtf16(path))) return out;
  for (const WmtsLayer& l : parser.layers)
    for (const KwString& s : l.tileMatrixSets) out.emplace(KwUtf16ToUtf8(l.identifier), KwUtf16ToUtf8(s));
  return out;
}

Pairs Gdal(const std::string& path) {
  Pairs out;
  GDALDataset* ds = GDALDataset::Open(("WMTS:" + path).c_str(), GDAL_OF_RASTER);
  if (!ds) return out;
  for (char** md = ds->GetMetadata("SUBDATASETS"); md && *md; ++md) {
    const std::string item = *md;
    if (item.find("_NAME=") == std::string::npos) continue;
    auto value = [&](const std::string& key) {
      const size_t at = item.find("," + key + "=");
      if (at == std::string::npos) return std::string();
      const size_t from = at + key.size() + 2;
      return item.substr(from, item.find(',', from) - from);
    };
    out.emplace(value("layer"), value("tilematrixset"));
  }
  GDALClose(ds);
  return out;
}

void BM_WmtsCapabilitiesVsGdal(benchmark::State& state) {
  Shared& d = Data();
  Pairs ours, peer;
  bench_peer::RunInterleaved(
      state, "WMTS capabilities vs GDAL WMTS", 5, [&] { ours = Ours(d.path); }, [&] { peer = Gdal(d.path); },
      [&] {
        const std::string what = std::to_string(ours.size()) + " layer/set pairs";
        return ours == peer && ours.size() == 4000 ? bench_peer::Passed(what)
                                                   : bench_peer::Failed(what + ", GDAL " + std::to_string(peer.size()));
      });
}
BENCHMARK(BM_WmtsCapabilitiesVsGdal)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
