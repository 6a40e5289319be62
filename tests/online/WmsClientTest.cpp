// The WMS client: GetMap addresses, map files, answers that are no image, stored form.
#include <gtest/gtest.h>

#include "OgcFixture.h"
#include "online/ogc/VltWMSclient.h"
#include "raster/image/VltImage.h"

namespace {

using trh_test::LoopbackTileServer;
using WmsClientTest = OgcTest;

TEST(WmsMapUrl, VersionSrsBoxOrderAndEscapes) {
  const _FRECT box{139.5, 35.25, 140.125, 36};
  // Both bytes of a double-byte character are escaped, a letter among them too.
  const std::vector<KwString> layers{u"a b", u"道路"};
  const struct {
    const char16_t* base;
    const char16_t* version;
    const char16_t* srs;
    const char16_t* expected;
  } cases[] = {
      {u"http://h/wms?", u"1.1.1", u"EPSG:4326",
       u"http://h/wms?VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:4326&BBOX=139.5,35.25,140.125,36"},
      {u"http://h/wms?map=x", u"1.3.0", u"EPSG:4326",
       u"http://h/wms?map=x?VERSION=1.3.0&REQUEST=GetMap&CRS=EPSG:4326&BBOX=139.5,35.25,140.125,36"},
      {u"http://h/wms&", u"1.3.0", u"",
       u"http://h/wms&VERSION=1.3.0&REQUEST=GetMap&CRS=&BBOX=35.25,139.5,36,140.125"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VltWMSclient::BuildMapUrl(c.base, c.version, c.srs, box, 0, 300, layers, u"a,b", u"image/png"),
              KwString(c.expected) + u"&WIDTH=0&HEIGHT=300&LAYERS=a%20b,%93%B9%98%48&STYLES=a,b&FORMAT=image%2Fpng");
  EXPECT_EQ(VltWMSclient::BuildMapUrl(u"", u"1.1.1", u"", box, 1, 1, layers, u"", u""), u"");
  EXPECT_EQ(VltWMSclient::BuildMapUrl(u"h?", u"1.1.1", u"", _FRECT{1.0 / 3, 0, 2, 1e-9}, 1, 1, {}, u"", u""),
            u"h?VERSION=1.1.1&REQUEST=GetMap&SRS=&BBOX=0.33333333,0,2,0&WIDTH=1&HEIGHT=1&LAYERS=&STYLES=&FORMAT=");
}

TEST(WmsMapUrl, CacheExtensionFollowsTheFormat) {
  EXPECT_EQ(VltWMSclient::ExtensionFor(u"image/jpeg"), u".jpg");
  EXPECT_EQ(VltWMSclient::ExtensionFor(u"image/JPG"), u".jpg");
  EXPECT_EQ(VltWMSclient::ExtensionFor(u"image/png; mode=8bit"), u".png");
  EXPECT_EQ(VltWMSclient::ExtensionFor(u"image/gif"), u".gif");
  EXPECT_EQ(VltWMSclient::ExtensionFor(u"image/geotiff"), u".tif");
}

TEST_F(WmsClientTest, MapsAreFetchedOnceAndGeoreferenced) {
  Fixture("map.png", LoopbackTileServer::TilePng(1, 2, 3, 24, false));
  KwString path;
  {
    VltWMSclient c;
    c.baseUrl = Url("/files/map.png");
    c.layerNames = {u"roads"};
    const _FRECT box{139, 35, 140, 36};
    std::unique_ptr<VltImage> image = c.GetMap(box, 8, 8);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsDegree());
    EXPECT_EQ(image->Data().DegCorners[0].x, 139);
    EXPECT_EQ(image->Data().DegCorners[2].y, 36);
    ASSERT_EQ(c.mapFiles.size(), 1u);
    path = c.mapFiles[0];
    EXPECT_EQ(path.substr(path.size() - 4), u".png");
    const size_t requests = m_server->Log().size();
    EXPECT_NE(c.GetMap(box, 8, 8), nullptr);  // from the map file
    EXPECT_EQ(m_server->Log().size(), requests);
    EXPECT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(path)));
  }
  EXPECT_FALSE(std::filesystem::exists(KwUtf16ToUtf8(path)));  // gone with the client
}

TEST_F(WmsClientTest, AnswersThatAreNoImageBecomeTheLastError) {
  Fixture("error.html", "<html>\r\n\t<body>Layer \x01unknown: 道路</body></html>");
  VltWMSclient c;
  c.baseUrl = Url("/files/error.html");
  EXPECT_EQ(c.GetMap({0, 0, 1, 1}, 8, 8), nullptr);
  // Printable characters only: line breaks and tabs become blanks, other controls go.
  EXPECT_EQ(c.lastError, u"<html>   <body>Layer unknown: 道路</body></html>");
  ASSERT_EQ(c.mapFiles.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(KwUtf16ToUtf8(c.mapFiles[0])));

  c.baseUrl = Url("/files/missing.png");
  c.lastError.clear();
  EXPECT_EQ(c.GetMap({0, 0, 1, 1}, 8, 8), nullptr);
  EXPECT_FALSE(c.lastError.empty());
}

TEST_F(WmsClientTest, StoredFormRoundTrip) {
  VltWMSclient a;
  a.title = u"国土 <WMS>";
  a.baseUrl = u"http://h/wms?a=1&b=2";
  a.version = u"1.3.0";
  a.srs = u"EPSG:6677";
  a.format = u"image/jpeg";
  a.layerNames = {u"a", u"b c"};
  a.display = 0;
  a.aspect = 1;
  a.alpha = 1;
  a.alphaLevel = 7;
  a.transparent = 1;
  a.tpColor = 0x00FF00;
  a.scaleCtrl = 1;
  a.scaleMin = 100;
  a.scaleMax = 2000;
  a.user = u"me";
  a.password = u"a long password that takes more than one line of sixty letters";
  a.proxy = u"proxy:8080";
  CMemFile file;
  ASSERT_EQ(a.WriteXml(file), 1);
  const std::vector<uint8_t> bytes = FileBytes(file);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("long password"), std::string::npos);
  WriteText(m_dir / "wms.xml", text);
  EXPECT_EQ(std::system(("xmllint --noout " + (m_dir / "wms.xml").string()).c_str()), 0);
  VltWMSclient b;
  file.SeekToBegin();
  ASSERT_NE(b.ReadXml(file, 0), 0);
  EXPECT_EQ(b.title, a.title);
  EXPECT_EQ(b.baseUrl, a.baseUrl);
  EXPECT_EQ(b.version, a.version);
  EXPECT_EQ(b.srs, a.srs);
  EXPECT_EQ(b.format, a.format);
  EXPECT_EQ(b.layerNames, a.layerNames);
  EXPECT_EQ(b.display, 0);
  EXPECT_EQ(b.aspect, 1);
  EXPECT_EQ(b.alpha, 1);
  EXPECT_EQ(b.alphaLevel, 7);
  EXPECT_EQ(b.transparent, 1);
  EXPECT_EQ(b.tpColor, 0x00FF00u);
  EXPECT_EQ(b.scaleCtrl, 1);
  EXPECT_EQ(b.scaleMax, 2000);
  EXPECT_EQ(b.user, a.user);
  EXPECT_EQ(b.password, a.password);
  EXPECT_EQ(b.proxy, a.proxy);

  // A user of characters XML cannot hold writes no element, so the written form reads back
  // to the same written form.
  VltWMSclient d;
  d.user = u"\x01\x02";
  CMemFile controls;
  ASSERT_EQ(d.WriteXml(controls), 1);
  const std::vector<uint8_t> written = FileBytes(controls);
  EXPECT_EQ(std::string(written.begin(), written.end()).find("<User>"), std::string::npos);

  // An unreadable document: defaults, no layer names; the SRS keeps its value.
  VltWMSclient c;
  c.srs = u"EPSG:3857";
  c.layerNames = {u"x"};
  CMemFile broken;
  broken.Write("<VltWMSclient><Version>2", 24);
  broken.SeekToBegin();
  EXPECT_EQ(c.ReadXml(broken, 0), 0);
  EXPECT_EQ(c.version, u"1.1.1");
  EXPECT_EQ(c.format, u"image/png");
  EXPECT_TRUE(c.layerNames.empty());
  EXPECT_EQ(c.srs, u"EPSG:3857");
}

}  // namespace
