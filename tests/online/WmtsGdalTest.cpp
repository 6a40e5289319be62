// GDAL's WMTS driver, in-process, as the reference: it reads the same capabilities into the
// same layers, sets, corners and scales, and asks for the same tiles for a window.
#if defined(TRH_HAVE_GDAL)
#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "OgcFixture.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/ogc/WMTSParser.h"
#include "graphics/image/KwWIC.h"
#include "raster/image/VltImage.h"

namespace {

constexpr double kHalfWorld = 20037508.342789244;
constexpr double kPi = 3.14159265358979323846;

// Layer "roads" over the whole world, linked to a Web Mercator set and to a geographic
// set whose corner is written latitude first; GetTile by key-value pairs at `getTile`.
std::string GdalCapabilities(const std::string& getTile) {
  std::string geo =
      "<TileMatrixSet><ows:Identifier>GEO</ows:Identifier><ows:SupportedCRS>urn:ogc:def:crs:EPSG::4326"
      "</ows:SupportedCRS>";
  double scale = 279541132.0143589;
  for (int z = 0; z < 2; ++z, scale /= 2)
    geo += "<TileMatrix><ows:Identifier>g" + std::to_string(z) + "</ows:Identifier><ScaleDenominator>" +
           std::to_string(scale) + "</ScaleDenominator><TopLeftCorner>90 -180</TopLeftCorner>"
           "<TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>" +
           std::to_string(2 << z) + "</MatrixWidth><MatrixHeight>" + std::to_string(1 << z) +
           "</MatrixHeight></TileMatrix>";
  geo += "</TileMatrixSet>";
  const std::string layer =
      "<Layer><ows:Title>Roads</ows:Title><ows:Identifier>roads</ows:Identifier>"
      "<ows:WGS84BoundingBox><ows:LowerCorner>-180 -85.0511287798066</ows:LowerCorner>"
      "<ows:UpperCorner>180 85.0511287798066</ows:UpperCorner></ows:WGS84BoundingBox>"
      "<Style isDefault=\"true\"><ows:Identifier>default</ows:Identifier></Style><Format>image/png</Format>"
      "<TileMatrixSetLink><TileMatrixSet>WM</TileMatrixSet></TileMatrixSetLink>"
      "<TileMatrixSetLink><TileMatrixSet>GEO</TileMatrixSet></TileMatrixSetLink></Layer>";
  return Capabilities(layer, MercatorSet("WM") + geo, getTile);
}

class WmtsGdalTest : public OgcTest {
 protected:
  void SetUp() override {
    OgcTest::SetUp();
    GDALAllRegister();
    CPLSetConfigOption("GDAL_ENABLE_WMS_CACHE", "NO");
    CPLSetConfigOption("GDAL_HTTP_UNSAFESSL", "YES");
    CPLSetConfigOption("CPL_CURL_GZIP", "NO");
    Fixture("caps.xml", GdalCapabilities(m_server->Url("/files/tile.png?")));
    // GDAL wants tiles of the announced size.
    VltImage tile;
    ASSERT_TRUE(tile.CreateEx(256, 256, 24, 0, nullptr, 0, 0));
    KwWIC wic;
    ASSERT_TRUE(wic.SaveDib(tile.GetDib(), U((m_dir / "fixtures/tile.png").string()), 0));
    m_caps = (m_dir / "fixtures/caps.xml").string();
    WMTSParser parser;
    ASSERT_EQ(parser.ParseFile(U(m_caps)), 1);
    m_client.layers = parser.layers;
    m_client.tileSets = parser.tileSets;
    m_client.getTileUrl = parser.getTileUrl;
  }
  void TearDown() override {
    CPLSetConfigOption("GDAL_ENABLE_WMS_CACHE", nullptr);
    CPLSetConfigOption("GDAL_HTTP_UNSAFESSL", nullptr);
    CPLSetConfigOption("CPL_CURL_GZIP", nullptr);
    OgcTest::TearDown();
  }
  // A request target as path and upper-cased keys with their values.
  static std::pair<std::string, std::map<std::string, std::string>> Split(const std::string& target) {
    const size_t q = target.find('?');
    std::map<std::string, std::string> params;
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    size_t at = 0;
    while (at <= query.size() && !query.empty()) {
      size_t end = query.find('&', at);
      if (end == std::string::npos) end = query.size();
      const std::string pair = query.substr(at, end - at);
      const size_t eq = pair.find('=');
      std::string key = pair.substr(0, eq);
      for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (!key.empty()) params[key] = eq == std::string::npos ? "" : pair.substr(eq + 1);
      at = end + 1;
      if (end == query.size()) break;
    }
    return {target.substr(0, q), params};
  }

  std::string m_caps;
  VltWMTSclient m_client;
};

TEST_F(WmtsGdalTest, SameLayersSetsCornersAndScales) {
  GDALDataset* top = GDALDataset::Open(("WMTS:" + m_caps).c_str(), GDAL_OF_RASTER);
  ASSERT_NE(top, nullptr);
  std::set<std::pair<std::string, std::string>> theirs, ours;
  for (char** md = top->GetMetadata("SUBDATASETS"); md && *md; ++md) {
    const std::string item = *md;
    if (item.find("_NAME=") == std::string::npos) continue;
    auto value = [&](const std::string& key) {
      const size_t at = item.find("," + key + "=");
      if (at == std::string::npos) return std::string();
      const size_t from = at + key.size() + 2;
      return item.substr(from, item.find(',', from) - from);
    };
    theirs.emplace(value("layer"), value("tilematrixset"));
  }
  GDALClose(top);
  for (const WmtsLayer& l : m_client.layers)
    for (const KwString& s : l.tileMatrixSets) ours.emplace(KwUtf16ToUtf8(l.identifier), KwUtf16ToUtf8(s));
  EXPECT_EQ(ours, theirs);

  // Per set: GDAL's full resolution is the last matrix, its overviews the ones before; its
  // origin is the matrices' top-left corner (the layer covers the whole set).
  for (const WmtsTileMatrixSet& set : m_client.tileSets) {
    const std::string name = "WMTS:" + m_caps + ",layer=roads,tilematrixset=" + KwUtf16ToUtf8(set.identifier);
    GDALDataset* ds = GDALDataset::Open(name.c_str(), GDAL_OF_RASTER);
    ASSERT_NE(ds, nullptr) << name;
    double gt[6] = {};
    ASSERT_EQ(ds->GetGeoTransform(gt), CE_None);
    const bool degrees = set.identifier == u"GEO";
    const double metresPerUnit = degrees ? 6378137.0 * 2 * kPi / 360 : 1.0;
    const WmtsTileMatrix& last = set.matrices.back();
    // GDAL's origin lies on the last matrix's pixel grid from our corner (the layer clips
    // the geographic set at the Web Mercator latitude limit; it covers the other whole).
    const double dx = (gt[0] - last.topLeft.x) / gt[1], dy = (last.topLeft.y - gt[3]) / -gt[5];
    EXPECT_NEAR(dx, std::round(dx), 1e-6) << name;
    EXPECT_NEAR(dy, std::round(dy), 1e-6) << name;
    EXPECT_GE(std::round(dx), 0) << name;
    EXPECT_GE(std::round(dy), 0) << name;
    if (!degrees) {
      EXPECT_EQ(std::round(dx) + std::round(dy), 0) << name;
    }
    GDALRasterBand* band = ds->GetRasterBand(1);
    ASSERT_EQ(size_t(band->GetOverviewCount()) + 1, set.matrices.size()) << name;
    for (size_t i = 0; i < set.matrices.size(); ++i) {
      const int overview = int(set.matrices.size() - 2 - i);  // -1: the band itself
      GDALRasterBand* b = overview < 0 ? band : band->GetOverview(overview);
      const double res = gt[1] * double(band->GetXSize()) / double(b->GetXSize());
      EXPECT_NEAR(res * metresPerUnit / 0.00028, set.matrices[i].scaleDenominator,
                  set.matrices[i].scaleDenominator * 1e-9)
          << name << " matrix " << i;
    }
    GDALClose(ds);
  }
}

TEST_F(WmtsGdalTest, SameTilesForAWindow) {
  m_client.curTileSet = 0;  // WM
  ASSERT_EQ(m_client.PrepareTileSet(), 1);
  const std::string name = "WMTS:" + m_caps + ",layer=roads,tilematrixset=WM";
  GDALDataset* ds = GDALDataset::Open(name.c_str(), GDAL_OF_RASTER);
  ASSERT_NE(ds, nullptr);
  // Matrix 2 (4 x 4 tiles): a window inside columns 1 to 2 and rows 1 to 3.
  const int x0 = 300, y0 = 270, x1 = 700, y1 = 1000;
  std::vector<uint8_t> pixels(size_t(x1 - x0) * size_t(y1 - y0) * 4);
  const size_t before = m_server->Log().size();
  ASSERT_EQ(ds->RasterIO(GF_Read, x0, y0, x1 - x0, y1 - y0, pixels.data(), x1 - x0, y1 - y0, GDT_Byte, 4, nullptr, 0,
                         0, 0, nullptr),
            CE_None);
  GDALClose(ds);
  std::set<std::pair<std::string, std::map<std::string, std::string>>> theirs, ours;
  const auto log = m_server->Log();
  for (size_t i = before; i < log.size(); ++i) theirs.insert(Split(log[i].target));

  // The same window through the client, as the painter does it: corners in longitude and
  // latitude, the tile range from their positions.
  const double res = 2 * kHalfWorld / 1024;
  auto lonLat = [&](double px, double py) {
    const double x = -kHalfWorld + px * res, y = kHalfWorld - py * res;
    return std::pair<double, double>{x / 6378137.0 * 180 / kPi, (2 * std::atan(std::exp(y / 6378137.0)) - kPi / 2) * 180 / kPi};
  };
  const auto [lon0, lat0] = lonLat(x0, y1);
  const auto [lon1, lat1] = lonLat(x1, y0);
  double c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  ASSERT_EQ(m_client.LonLatToTile(lon0, lat0, 2, c0, r0), 1);
  ASSERT_EQ(m_client.LonLatToTile(lon1, lat1, 2, c1, r1), 1);
  const WmtsTileMatrixSet& set = m_client.tileSets[0];
  for (int col = int(std::floor(c0)); col <= int(std::floor(c1)); ++col)
    for (int row = int(std::floor(r1)); row <= int(std::floor(r0)); ++row) {
      const KwString url = m_client.BuildTileUrl(m_client.layers[0], set, set.matrices[2], u"image/png", row, col);
      const std::string u = KwUtf16ToUtf8(url);
      ours.insert(Split(u.substr(u.find("/files/"))));
    }
  EXPECT_EQ(ours.size(), 6u);
  EXPECT_EQ(ours, theirs);
}

}  // namespace
#endif
