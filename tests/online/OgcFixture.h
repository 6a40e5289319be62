#pragma once
// WMS and WMTS client tests: the loopback server with a fixture folder, and a capabilities
// document whose parts the tests vary.
#include <string>

#include "TileWebFixture.h"

class OgcTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    trh_test::LoopbackTileServer::Options options;
    options.fixtures = m_dir / "fixtures";
    std::filesystem::create_directories(options.fixtures);
    m_server = std::make_unique<trh_test::LoopbackTileServer>(options);
  }
  void TearDown() override {
    m_server.reset();
    TileWebTest::TearDown();
  }
  void Fixture(const std::string& name, const std::string& text) { WriteText(m_dir / "fixtures" / name, text); }
  KwString Url(const std::string& path) const { return U(m_server->Url(path)); }

  std::unique_ptr<trh_test::LoopbackTileServer> m_server;
};

// A capabilities document: `layers` and `sets` go inside Contents.
inline std::string Capabilities(const std::string& layers, const std::string& sets,
                                const std::string& getTile = "http://tiles.invalid/wmts?") {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<Capabilities xmlns="http://www.opengis.net/wmts/1.0" xmlns:ows="http://www.opengis.net/ows/1.1"
    xmlns:xlink="http://www.w3.org/1999/xlink" version="1.0.0">
  <ows:ServiceIdentification><ows:Title>Test service</ows:Title></ows:ServiceIdentification>
  <ows:OperationsMetadata>
    <ows:Operation name="GetCapabilities"><ows:DCP><ows:HTTP><ows:Get xlink:href="http://caps.invalid/"/></ows:HTTP></ows:DCP></ows:Operation>
    <ows:Operation name="GetTile"><ows:DCP><ows:HTTP><ows:Get xlink:href=")" +
         getTile + R"("/></ows:HTTP></ows:DCP></ows:Operation>
  </ows:OperationsMetadata>
  <Contents>)" +
         layers + sets + R"(</Contents>
</Capabilities>
)";
}

// A Web Mercator set of matrices 1, 2, 4 tiles wide ("0", "1", "2").
inline std::string MercatorSet(const std::string& id = "WM") {
  std::string s = "<TileMatrixSet><ows:Identifier>" + id +
                  "</ows:Identifier><ows:SupportedCRS>urn:ogc:def:crs:EPSG::3857</ows:SupportedCRS>";
  double scale = 559082264.0287178;
  for (int z = 0; z < 3; ++z, scale /= 2) {
    const std::string n = std::to_string(1 << z);
    s += "<TileMatrix><ows:Identifier>" + std::to_string(z) + "</ows:Identifier><ScaleDenominator>" +
         std::to_string(scale) +
         "</ScaleDenominator><TopLeftCorner>-20037508.3427892 20037508.3427892</TopLeftCorner>"
         "<TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>" +
         n + "</MatrixWidth><MatrixHeight>" + n + "</MatrixHeight></TileMatrix>";
  }
  return s + "</TileMatrixSet>";
}

inline std::string SimpleLayer(const std::string& id, const std::string& formats, const std::string& extra = "") {
  return "<Layer><ows:Title>" + id + " title</ows:Title><ows:Identifier>" + id +
         "</ows:Identifier><ows:WGS84BoundingBox><ows:LowerCorner>-180 -85.051128</ows:LowerCorner>"
         "<ows:UpperCorner>180 85.051128</ows:UpperCorner></ows:WGS84BoundingBox>"
         "<Style isDefault=\"true\"><ows:Identifier>default</ows:Identifier></Style>" +
         formats + "<TileMatrixSetLink><TileMatrixSet>WM</TileMatrixSet></TileMatrixSetLink>" + extra + "</Layer>";
}
