// The WMTS capabilities request and reader.
#include <gtest/gtest.h>

#include "OgcFixture.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/ogc/WMTSParser.h"

namespace {

class WmtsCapabilitiesTest : public OgcTest {
 protected:
  // Serves the document and runs the request; the client's outputs stay in the members.
  int Request(const std::string& document, const std::string& base = "/files/caps.xml") {
    Fixture("caps.xml", document);
    client.baseUrl = Url(base);
    return client.GetCapabilities(layers, sets, title);
  }
  VltWMTSclient client;
  std::vector<WmtsLayer> layers;
  std::vector<WmtsTileMatrixSet> sets;
  KwString title;
};

TEST(WmtsJoinQuery, AddsTheSeparatorARequestNeeds) {
  const struct {
    const char16_t* base;
    const char16_t* joined;
  } cases[] = {
      {u"http://h/wmts", u"http://h/wmts?"},
      {u"http://h/wmts?map=a", u"http://h/wmts?map=a&"},
      {u"http://h/wmts?", u"http://h/wmts?"},
      {u"http://h/wmts?map=a&", u"http://h/wmts?map=a&"},
      {u"?x", u"?x?"},  // a "?" in first place is no query
  };
  for (const auto& c : cases) EXPECT_EQ(WmtsJoinQuery(c.base), c.joined) << KwUtf16ToUtf8(c.base);
}

TEST_F(WmtsCapabilitiesTest, ReadsLayersSetsTitleAndGetTileAddress) {
  const std::string layer =
      "<Layer><Style><ows:Title>Style title</ows:Title><ows:Identifier>st</ows:Identifier></Style>"
      "<ows:Title>Layer title</ows:Title><ows:Identifier>roads</ows:Identifier>"
      "<ows:WGS84BoundingBox><ows:LowerCorner>130 30</ows:LowerCorner><ows:UpperCorner>140,40</ows:UpperCorner>"
      "</ows:WGS84BoundingBox><Format>image/jpeg</Format><Format>image/png</Format>"
      "<TileMatrixSetLink><TileMatrixSet>WM</TileMatrixSet><TileMatrixSetLimits>"
      "<TileMatrixLimits><TileMatrix>1</TileMatrix><MinTileRow>0</MinTileRow><MaxTileRow>1</MaxTileRow>"
      "<MinTileCol>1</MinTileCol><MaxTileCol>1</MaxTileCol></TileMatrixLimits>"
      "<TileMatrixLimits><TileMatrix>1</TileMatrix><MinTileRow>9</MinTileRow><MaxTileRow>9</MaxTileRow>"
      "<MinTileCol>9</MinTileCol><MaxTileCol>9</MaxTileCol></TileMatrixLimits></TileMatrixSetLimits>"
      "</TileMatrixSetLink>"
      "<ResourceURL format=\"image/png\" resourceType=\"tile\" template=\"http://a/{TileMatrix}/{TileRow}/{TileCol}.png\"/>"
      "</Layer>";
  const std::string noFormat =
      "<Layer><ows:Identifier>bare</ows:Identifier><TileMatrixSetLink><TileMatrixSet>WM</TileMatrixSet>"
      "</TileMatrixSetLink></Layer>";
  const std::string noCrs =
      "<TileMatrixSet><ows:Identifier>NoCrs</ows:Identifier><TileMatrix><ows:Identifier>0</ows:Identifier>"
      "</TileMatrix></TileMatrixSet>";
  ASSERT_NE(Request(Capabilities(layer + noFormat, MercatorSet() + noCrs, "http://get.invalid/tile?")), 0);

  EXPECT_EQ(title, u"Test service");
  EXPECT_EQ(client.getTileUrl, u"http://get.invalid/tile?");
  ASSERT_EQ(layers.size(), 1u);  // no format: dropped
  const WmtsLayer& l = layers[0];
  EXPECT_EQ(l.identifier, u"roads");  // the Style's Identifier is the style
  EXPECT_EQ(l.style, u"st");
  EXPECT_EQ(l.title, u"Style title");  // the first Title met wins
  EXPECT_EQ(l.formats, (std::vector<KwString>{u"image/jpeg", u"image/png"}));
  EXPECT_EQ(l.tileMatrixSets, std::vector<KwString>{u"WM"});
  EXPECT_EQ(l.resourceTemplate, u"http://a/{TileMatrix}/{TileRow}/{TileCol}.png");
  // Only a WGS 84 box: it is the bounding box too.
  EXPECT_EQ(l.box.minx, 130);
  EXPECT_EQ(l.box.miny, 30);
  EXPECT_EQ(l.box.maxx, 140);
  EXPECT_EQ(l.box.maxy, 40);
  ASSERT_EQ(l.limits.size(), 1u);  // the first limits of a matrix stay
  EXPECT_EQ(l.limits.at(u"1").maxCol, 1);

  ASSERT_EQ(sets.size(), 1u);  // no SupportedCRS: dropped
  EXPECT_EQ(sets[0].identifier, u"WM");
  ASSERT_EQ(sets[0].matrices.size(), 3u);
  EXPECT_EQ(sets[0].matrices[1].matrixWidth, 2);
  EXPECT_NEAR(sets[0].matrices[0].topLeft.x, -20037508.3427892, 1e-6);
  EXPECT_NEAR(sets[0].matrices[0].topLeft.y, 20037508.3427892, 1e-6);
  // "image/jpeg" comes first, so it is asked for.
  EXPECT_EQ(client.curImageType, u"image/jpeg");
  EXPECT_EQ(client.tileSetArea.minx, 130);

  // The request went to the address with the version and the operation.
  const auto log = m_server->Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().target, "/files/caps.xml?VERSION=1.0.0&REQUEST=GetCapabilities&SERVICE=WMTS");
}

TEST_F(WmtsCapabilitiesTest, TopLeftCornersAreTurnedLongitudeFirst) {
  const struct {
    const char* text;
    double x, y;
  } cases[] = {
      {"90 -180", -180, 90},                                    // latitude first
      {"-180 90", -180, 90},                                    // already longitude first
      {"20037508.3428 -20037508.3428", -20037508.3428, 20037508.3428},  // northing first
      {"300000 -100000", 300000, -100000},                      // plane rectangular: as given
      {"1\t2", 0, 0},                                           // a tab does not separate
  };
  std::string set = "<TileMatrixSet><ows:Identifier>S</ows:Identifier><ows:SupportedCRS>EPSG:4326</ows:SupportedCRS>";
  for (const auto& c : cases)
    set += std::string("<TileMatrix><ows:Identifier>m</ows:Identifier><TopLeftCorner>") + c.text +
           "</TopLeftCorner></TileMatrix>";
  set += "</TileMatrixSet>";
  ASSERT_NE(Request(Capabilities(SimpleLayer("a", "<Format>image/png</Format>"), set)), 0);
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].matrices.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_DOUBLE_EQ(sets[0].matrices[i].topLeft.x, cases[i].x) << cases[i].text;
    EXPECT_DOUBLE_EQ(sets[0].matrices[i].topLeft.y, cases[i].y) << cases[i].text;
  }
}

TEST_F(WmtsCapabilitiesTest, FailuresReturnZeroAndKeepTheImageType) {
  client.curImageType = u"image/gif";
  // Capitals do not match the case-sensitive test: the image type stays.
  ASSERT_NE(Request(Capabilities(SimpleLayer("a", "<Format>image/PNG</Format>"), MercatorSet())), 0);
  EXPECT_EQ(client.curImageType, u"image/gif");

  const std::string noCrs =
      "<TileMatrixSet><ows:Identifier>S</ows:Identifier><TileMatrix><ows:Identifier>0</ows:Identifier>"
      "</TileMatrix></TileMatrixSet>";
  EXPECT_EQ(Request(Capabilities(SimpleLayer("a", "<Format>image/png</Format>"), noCrs)), 0);
  EXPECT_TRUE(sets.empty());
  EXPECT_EQ(Request(Capabilities("", MercatorSet())), 0);  // no layer
  // A document type declaration is refused, so no entity is ever expanded.
  EXPECT_EQ(Request("<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e \"x\">]><Capabilities/>"), 0);
  EXPECT_EQ(client.lastError, u"A document type declaration is not allowed in this document.");
  EXPECT_EQ(Request("<Capabilities><Contents>"), 0);  // cut off
  EXPECT_FALSE(client.lastError.empty());
  // A missing document: the download's error is kept.
  client.baseUrl = Url("/files/none.xml");
  EXPECT_EQ(client.GetCapabilities(layers, sets, title), 0);
  EXPECT_FALSE(client.lastError.empty());
}

}  // namespace
