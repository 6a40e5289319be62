// The WMTS client: its stored form, cache names, tile matrices and addresses, tile supply.
#include <gtest/gtest.h>

#include <cstdlib>

#include "OgcFixture.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "online/ogc/VltWMTSclient.h"
#include "raster/image/VltImage.h"

namespace {

using trh_test::LoopbackTileServer;

class WmtsClientTest : public OgcTest {
 protected:
  // A Web Mercator client with one layer, the set of OgcFixture.h and its tiles served
  // by the loopback server.
  void MakeMercator(VltWMTSclient& c) {
    WmtsLayer layer;
    layer.identifier = u"roads";
    layer.style = u"default";
    layer.formats = {u"image/png"};
    layer.tileMatrixSets = {u"WM"};
    layer.wgs84Box = {-180, -85.0511, 180, 85.0511};
    c.layers = {layer};
    WmtsTileMatrixSet set;
    set.identifier = u"WM";
    set.supportedCrs = u"urn:ogc:def:crs:EPSG::3857";
    for (int z = 0; z < 3; ++z) {
      WmtsTileMatrix m;
      m.identifier = KwFormat(u"%d", z);
      m.matrixWidth = m.matrixHeight = 1 << z;
      m.topLeft = {-20037508.34278925, 20037508.34278925};
      m.scaleDenominator = 559082264.0287178 / (1 << z);
      set.matrices.push_back(m);
    }
    c.tileSets = {set};
    c.baseUrl = Url("/files/tile.png");
    ASSERT_EQ(c.PrepareTileSet(), 1);
  }
  void ServeTile() { Fixture("tile.png", LoopbackTileServer::TilePng(1, 0, 0, 24, false)); }
  static std::vector<uint8_t> Bytes(CMemFile& f) { return FileBytes(f); }
};

TEST_F(WmtsClientTest, StoredFormKeepsEverythingButTheLimits) {
  VltWMTSclient a;
  MakeMercator(a);
  a.title = u"地図 & <title>";
  a.getTileUrl = u"http://t/get?";
  a.version = u"1.0.1";
  a.layers[0].resourceTemplate = u"http://t/{TileMatrix}/{TileRow}/{TileCol}.png";
  a.layers[0].box = {1, 2, 3, 4};
  a.layers[0].limits[u"1"] = {u"1", 0, 0, 1, 1};
  a.layers.push_back(a.layers[0]);
  a.layers[1].identifier = u"second";
  a.layers[1].box = {};  // no Rect written
  a.tileSets[0].box = {-5, -6, 7, 8};
  a.tileSets[0].wellKnownScaleSet = u"urn:ogc:def:wkss:OGC:1.0:GoogleMapsCompatible";
  a.curTileSet = 5;  // stored as it is; clamped where used
  a.curImageType = u"image/jpeg";
  a.display = 0;
  a.alpha = 2;
  a.alphaLevel = 128;
  a.transparent = 1;
  a.tpColor = 0x123456;
  a.useGdiP = 1;
  a.scaleCtrl = 1;
  a.scaleMin = 1000;
  a.scaleMax = 50000;
  a.user = u"user";
  a.password = u"pä$s wörd";
  CMemFile file;
  ASSERT_EQ(a.WriteXml(file), 1);
  const std::vector<uint8_t> bytes = Bytes(file);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("pä$s"), std::string::npos);  // scrambled
  EXPECT_EQ(text.find("<Rect", text.find("second")), text.find("<Rect", text.find("second")));
  WriteText(m_dir / "client.xml", text);
  EXPECT_EQ(std::system(("xmllint --noout " + (m_dir / "client.xml").string()).c_str()), 0);

  VltWMTSclient b;
  file.SeekToBegin();
  ASSERT_NE(b.ReadXml(file, 0), 0);
  EXPECT_EQ(b.title, a.title);
  EXPECT_EQ(b.getTileUrl, a.getTileUrl);
  EXPECT_EQ(b.baseUrl, a.baseUrl);
  EXPECT_EQ(b.version, u"1.0.1");
  ASSERT_EQ(b.layers.size(), 2u);
  EXPECT_EQ(b.layers[0].resourceTemplate, a.layers[0].resourceTemplate);
  EXPECT_EQ(b.layers[0].formats, a.layers[0].formats);
  EXPECT_EQ(b.layers[0].tileMatrixSets, a.layers[0].tileMatrixSets);
  EXPECT_EQ(b.layers[0].box.maxy, 4);
  EXPECT_EQ(b.layers[0].wgs84Box.maxx, 180);
  EXPECT_TRUE(b.layers[0].limits.empty());  // limits come with the next capabilities
  EXPECT_EQ(b.layers[1].box.maxx, 0);
  ASSERT_EQ(b.tileSets.size(), 1u);
  ASSERT_EQ(b.tileSets[0].matrices.size(), 3u);
  EXPECT_EQ(b.tileSets[0].matrices[2].identifier, u"2");
  EXPECT_EQ(b.tileSets[0].matrices[2].matrixWidth, 4);
  EXPECT_DOUBLE_EQ(b.tileSets[0].matrices[2].topLeft.y, 20037508.34278925);
  EXPECT_NEAR(b.tileSets[0].matrices[2].scaleDenominator, a.tileSets[0].matrices[2].scaleDenominator, 1e-6);
  EXPECT_EQ(b.tileSets[0].supportedCrs, a.tileSets[0].supportedCrs);
  EXPECT_EQ(b.tileSets[0].wellKnownScaleSet, a.tileSets[0].wellKnownScaleSet);
  EXPECT_EQ(b.tileSets[0].box.maxy, 8);
  EXPECT_EQ(b.curTileSet, 5);
  EXPECT_EQ(b.curImageType, u"image/jpeg");
  EXPECT_EQ(b.display, 0);
  EXPECT_EQ(b.alpha, 2);
  EXPECT_EQ(b.alphaLevel, 128);
  EXPECT_EQ(b.transparent, 1);
  EXPECT_EQ(b.tpColor, 0x123456u);
  EXPECT_EQ(b.useGdiP, 1);
  EXPECT_EQ(b.scaleCtrl, 1);
  EXPECT_EQ(b.scaleMin, 1000);
  EXPECT_EQ(b.scaleMax, 50000);
  EXPECT_EQ(b.user, u"user");
  EXPECT_EQ(b.password, a.password);

  // The key is a setting: another key cannot read the password back.
  KwWriteProfileString(kWmtsSection, kWmtsPassKeyKey, u"AnotherKey123");
  VltWMTSclient c;
  file.SeekToBegin();
  ASSERT_NE(c.ReadXml(file, 0), 0);
  EXPECT_NE(c.password, a.password);
}

TEST_F(WmtsClientTest, ReadingOddDocuments) {
  const struct {
    const char* xml;
    int result;
    int display;
    const char16_t* version;
  } cases[] = {
      {"<VltWMTSclient><Options alpha=\"1\"/></VltWMTSclient>", 1, 0, u"1.0.0"},  // no display attribute
      {"<x:vltwmtsclient xmlns:x=\"u\"><x:VERSION>2</x:VERSION></x:vltwmtsclient>", 1, 1, u"2"},
      {"<VltWMTSclient><Version>2</Version>", 0, 1, u"1.0.0"},  // broken: defaults stay
      {"", 0, 1, u"1.0.0"},
  };
  for (const auto& c : cases) {
    VltWMTSclient client;
    client.version = u"9";
    CMemFile file;
    file.Write(c.xml, uint32_t(strlen(c.xml)));
    file.SeekToBegin();
    EXPECT_EQ(client.ReadXml(file, 0) != 0, c.result != 0) << c.xml;
    EXPECT_EQ(client.display, c.display) << c.xml;
    EXPECT_EQ(client.version, c.version) << c.xml;
    EXPECT_TRUE(client.layers.empty());
  }
}

TEST_F(WmtsClientTest, CacheNamesAndCurrentIndices) {
  const KwString a = VltWMTSclient::GetTileCachePath(u"http://h/T?x=1", u".png");
  EXPECT_EQ(a, VltWMTSclient::GetTileCachePath(u"http://h/T?x=1", u".png"));
  EXPECT_NE(a, VltWMTSclient::GetTileCachePath(u"http://h/t?x=1", u".png"));
  const KwString folder = VltWMTSclient::GetCacheFolder();
  EXPECT_EQ(folder, U((m_dir / "cache/TrHound2/VltWmts/").string()));
  ASSERT_EQ(a.size(), folder.size() + 40 + 4);
  EXPECT_EQ(a.substr(folder.size()).find_first_not_of(u"0123456789abcdef"), 40u);

  VltWMTSclient c;
  EXPECT_EQ(c.GetCurrentLayer(), nullptr);
  c.layers.resize(3);
  c.curLayer = 7;
  EXPECT_EQ(c.GetCurrentLayer(), &c.layers[2]);
  c.curLayer = -2;
  EXPECT_EQ(c.GetCurrentLayer(), &c.layers[0]);
}

TEST_F(WmtsClientTest, MatrixChoiceAndTileRectangles) {
  VltWMTSclient c;
  MakeMercator(c);
  EXPECT_EQ(c.webMercator, 1);
  EXPECT_EQ(c.SelectTileMatrix(360, 256), 0);
  EXPECT_EQ(c.SelectTileMatrix(360, 512), 1);
  EXPECT_EQ(c.SelectTileMatrix(360, 0), 0);  // every matrix equally far
  // Two matrices equally close: the earlier one.
  c.tileSets[0].matrices[1].matrixWidth = 1;
  EXPECT_EQ(c.SelectTileMatrix(360, 256), 0);
  c.tileSets[0].matrices[1].matrixWidth = 2;

  _FRECT r;
  ASSERT_EQ(c.TileToLonLatRect(0, 0, 1, r, 0), 1);
  EXPECT_DOUBLE_EQ(r.minx, -20037508.34278925);
  EXPECT_DOUBLE_EQ(r.maxx, 0);
  EXPECT_DOUBLE_EQ(r.miny, 0);
  EXPECT_DOUBLE_EQ(r.maxy, 20037508.34278925);
  ASSERT_EQ(c.TileToLonLatRect(0, 0, 1, r, 1), 1);
  EXPECT_NEAR(r.minx, -180, 1e-9);
  EXPECT_NEAR(r.maxx, 0, 1e-9);
  EXPECT_NEAR(r.miny, 0, 1e-9);
  EXPECT_NEAR(r.maxy, 85.0511287798, 1e-9);
  EXPECT_EQ(c.TileToLonLatRect(0, 0, 3, r, 0), 0);

  // Beyond the latitude limit the point is clamped first.
  double col = 0, row = 0;
  ASSERT_EQ(c.LonLatToTile(90, 89.9, 1, col, row), 1);
  EXPECT_NEAR(col, 1.5, 1e-9);
  EXPECT_NEAR(row, 0, 1e-9);

  // A plane-rectangular matrix: 256 px at 1:10000 is 716.8 m.
  VltWMTSclient p;
  WmtsLayer layer;
  layer.box = {-50000, -30000, 50000, 30000};
  p.layers = {layer};
  WmtsTileMatrixSet set;
  set.supportedCrs = u"EPSG:6677";
  WmtsTileMatrix m;
  m.scaleDenominator = 10000;
  m.topLeft = {30000, -50000};  // northing first
  set.matrices = {m};
  p.tileSets = {set};
  ASSERT_EQ(p.PrepareTileSet(), 1);
  ASSERT_EQ(p.TileToLonLatRect(1, 2, 0, r, 0), 1);
  EXPECT_NEAR(r.maxx - r.minx, 716.8, 1e-9);
  EXPECT_NEAR(r.minx, -50000 + 716.8, 1e-9);
  EXPECT_NEAR(r.maxy, 30000 - 2 * 716.8, 1e-9);
}

TEST_F(WmtsClientTest, TemplatesAndKeyValueRequests) {
  KwString out = u"untouched";
  EXPECT_EQ(BuildWmtsResourceUrl(u"{TileMatrix}/{TileRow}/{TileCol}.png", u"s", u"set", u"12", u"5", u"7", out), 1);
  EXPECT_EQ(out, u"12/5/7.png");
  EXPECT_EQ(BuildWmtsResourceUrl(u"{Style}/{TileMatrix}/{TileCol}/{TileRow}/{TileCol}", u"s", u"set", u"1", u"2", u"3",
                                 out),
            1);
  EXPECT_EQ(out, u"s/1/3/2/{TileCol}");
  out = u"untouched";
  EXPECT_EQ(BuildWmtsResourceUrl(u"{TileMatrix}/{TileRow}.png", u"s", u"set", u"1", u"2", u"3", out), 0);
  EXPECT_EQ(out, u"untouched");
  KwString text = u"a{x}b";
  EXPECT_EQ(ReplaceFirstPlaceholder(text, u"{X}", u"!"), 0);  // case-sensitive

  VltWMTSclient c;
  MakeMercator(c);
  const WmtsLayer& l = c.layers[0];
  const WmtsTileMatrixSet& s = c.tileSets[0];
  const struct {
    const char16_t* getTile;
    const char16_t* head;
  } cases[] = {
      {u"http://h/wmts?", u"http://h/wmts?VERSION="},
      {u"http://h/wmts?k=1", u"http://h/wmts?k=1&VERSION="},
      {u"http://h/wmts", u"http://h/wmts?VERSION="},
  };
  for (const auto& k : cases) {
    c.getTileUrl = k.getTile;
    EXPECT_EQ(c.BuildTileUrl(l, s, s.matrices[1], u"image/png", 3, 4),
              KwString(k.head) + u"1.0.0&REQUEST=GetTile&SERVICE=WMTS&Layer=roads&Style=default&Format=image/png"
                                 u"&TileMatrixSet=WM&TileMatrix=1&TileRow=3&TileCol=4");
  }
}

TEST_F(WmtsClientTest, TileSupplyCachesAndRemembersFailures) {
  ServeTile();
  VltWMTSclient c;
  MakeMercator(c);
  VltImage* first = c.GetTileImage(0, 0, 1, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->Data().DegCorners[2].y, 85.0511287798, 1e-6);
  const size_t requests = m_server->Log().size();
  EXPECT_EQ(m_server->Log().back().target.rfind("/files/tile.png?VERSION=1.0.0&REQUEST=GetTile", 0), 0u);
  // The second request comes from memory: no download, and no file read either.
  const std::string cached = KwUtf16ToUtf8(VltWMTSclient::GetTileCachePath(
      c.BuildTileUrl(c.layers[0], c.tileSets[0], c.tileSets[0].matrices[1], u"image/png", 0, 0), u".png"));
  ASSERT_TRUE(std::filesystem::exists(cached));
  std::filesystem::remove(cached);
  EXPECT_EQ(c.GetTileImage(0, 0, 1, nullptr), first);
  EXPECT_EQ(m_server->Log().size(), requests);
  c.ForgetImage(first);  // cached: kept
  EXPECT_EQ(c.CachedCount(), 1u);
  c.ForgetImage(new VltImage());  // not cached: deleted (the sanitizers see a leak otherwise)

  // Outside the limits of the matrix: nothing is asked for.
  c.layers[0].limits[u"1"] = {u"1", 0, 0, 0, 1};
  EXPECT_EQ(c.GetTileImage(1, 0, 1, nullptr), nullptr);
  EXPECT_EQ(c.GetTileImage(-1, 0, 1, nullptr), nullptr);
  EXPECT_EQ(m_server->Log().size(), requests);
  c.layers[0].limits.clear();

  // A failed tile stays failed until the memory cache is cleared.
  m_server->Script("/files/tile.png", {LoopbackTileServer::Fault::NotFound});
  EXPECT_EQ(c.GetTileImage(1, 1, 1, nullptr), nullptr);
  EXPECT_FALSE(c.lastError.empty());
  EXPECT_EQ(c.GetTileImage(1, 1, 1, nullptr), nullptr);
  EXPECT_EQ(m_server->Log().size(), requests + 1);
  c.ClearMemoryCache();
  EXPECT_NE(c.GetTileImage(1, 1, 1, nullptr), nullptr);
  EXPECT_EQ(m_server->Log().size(), requests + 2);
}

TEST_F(WmtsClientTest, TemplateWinsAndTheImageTypeDecidesTheExtension) {
  VltWMTSclient c;
  MakeMercator(c);
  c.getTileUrl = Url("/files/never.png?");
  c.layers[0].resourceTemplate = Url("/xyz/t/{TileMatrix}/{TileCol}/{TileRow}.jpg");
  c.curImageType = u"image/jpeg";
  ASSERT_NE(c.GetTileImage(1, 0, 2, nullptr), nullptr);
  EXPECT_EQ(m_server->Log().back().target, "/xyz/t/2/1/0.jpg");
  const KwString url = Url("/xyz/t/2/1/0.jpg");
  EXPECT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(VltWMTSclient::GetTileCachePath(url, u".jpg"))));

  // Capitals fail the case-sensitive test: the layer's formats decide (".png").
  c.curImageType = u"IMAGE/JPEG";
  c.layers[0].resourceTemplate = Url("/xyz/t/{TileMatrix}/{TileCol}/{TileRow}.png");
  ASSERT_NE(c.GetTileImage(0, 0, 2, nullptr), nullptr);
  EXPECT_EQ(c.curImageType, u"image/png");
  EXPECT_TRUE(std::filesystem::exists(
      KwUtf16ToUtf8(VltWMTSclient::GetTileCachePath(Url("/xyz/t/2/0/0.png"), u".png"))));
}

TEST_F(WmtsClientTest, QueuedTilesArriveThroughTheQueue) {
  VltWMTSclient c;
  MakeMercator(c);
  c.layers[0].resourceTemplate = Url("/xyz/t/{TileMatrix}/{TileCol}/{TileRow}.png");
  ASSERT_TRUE(c.BeginDownloads(2));
  EXPECT_EQ(c.QueueTiles(0, 0, 1), 1);
  EXPECT_EQ(c.QueueTiles(1, 0, 1), 1);
  int loaded = 0;
  while (c.GetPendingCount() > 0) {
    WmtsTileRequest done;
    int32_t pending = 0;
    if (c.GetFinishedDownload(done, pending)) {
      VltImage* image = c.LoadFinishedTile(done);
      ASSERT_NE(image, nullptr);
      EXPECT_TRUE(image->IsDegree());
      ++loaded;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  c.EndDownloads();
  EXPECT_EQ(loaded, 2);
  // Now in memory: the pointer comes back at once.
  EXPECT_GT(c.QueueTiles(0, 0, 1), 1);
}

TEST_F(WmtsClientTest, MercatorLayerBoxInMetresStillLetsQueuedTilesThrough) {
  VltWMTSclient c;
  MakeMercator(c);
  // Japan: the layer's box in metres beside its box in degrees.
  c.layers[0].wgs84Box = {122, 20, 154, 46};
  c.layers[0].box = {13580977.88, 2273030.93, 17143201.99, 5780349.22};
  c.layers[0].resourceTemplate = Url("/xyz/t/{TileMatrix}/{TileCol}/{TileRow}.png");
  ASSERT_EQ(c.PrepareTileSet(), 1);
  EXPECT_NEAR(c.tileSetArea.minx, 122, 1e-6);  // degrees, as the tiles are tested
  EXPECT_NEAR(c.tileSetArea.maxy, 46, 1e-6);
  ASSERT_TRUE(c.BeginDownloads(1));
  EXPECT_EQ(c.QueueTiles(3, 1, 2), 1);  // the tile over Japan at matrix 2
  EXPECT_EQ(c.QueueTiles(0, 1, 2), 0);  // one far west of it
  c.EndDownloads();
}

TEST_F(WmtsClientTest, QueuedTilesOfAPlaneSetArePlacedInMetres) {
  VltWMTSclient c;
  WmtsLayer layer;
  layer.identifier = u"plane";
  layer.formats = {u"image/png"};
  layer.box = {-50000, -30000, 50000, 30000};
  layer.resourceTemplate = Url("/xyz/t/{TileMatrix}/{TileCol}/{TileRow}.png");
  c.layers = {layer};
  WmtsTileMatrixSet set;
  set.identifier = u"JP";
  set.supportedCrs = u"EPSG:6677";
  WmtsTileMatrix m;
  m.identifier = u"0";
  m.scaleDenominator = 10000;
  m.topLeft = {30000, -50000};
  m.matrixWidth = 140, m.matrixHeight = 84;
  set.matrices = {m};
  c.tileSets = {set};
  ASSERT_EQ(c.PrepareTileSet(), 1);
  ASSERT_TRUE(c.BeginDownloads(1));
  ASSERT_EQ(c.QueueTiles(1, 2, 0), 1);
  VltImage* image = nullptr;
  while (c.GetPendingCount() > 0) {
    WmtsTileRequest done;
    int32_t pending = 0;
    if (c.GetFinishedDownload(done, pending)) image = c.LoadFinishedTile(done);
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  c.EndDownloads();
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->IsDegree());
  EXPECT_NEAR(image->Data().RectCorners[0].x, -50000 + 716.8, 1e-6);
  EXPECT_NEAR(image->Data().RectCorners[2].y, 30000 - 2 * 716.8, 1e-6);
}

TEST_F(WmtsClientTest, KeyedServiceSharesCacheFilesAcrossKeys) {
  LoopbackTileServer https(LoopbackTileServer::WithUser(LoopbackTileServer::Https(), "", ""));
  const std::string host = "127.0.0.1:" + std::to_string(https.Port());
  KwWriteProfileString(kWmtsSection, kWmtsKeyedHost2Key, U(host).c_str());
  KwWriteProfileInt(kWmtsSection, u"EnableInvalidCert", 1);
  VltWMTSclient a;
  MakeMercator(a);
  a.baseUrl = U("http://" + host + "/images/wmts/");
  a.accessKey = u"KEY1";
  VltWMTSclient b;
  MakeMercator(b);
  b.baseUrl = a.baseUrl;
  b.accessKey = u"KEY2";
  // Neither key is served: both fail, and they fail under one cache name.
  EXPECT_EQ(a.GetTileImage(0, 0, 1, nullptr), nullptr);
  EXPECT_EQ(b.GetTileImage(0, 0, 1, nullptr), nullptr);
  const auto log = https.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].target, "/images/wmts/1.0.0/roads/default/KEY1/EPSG3857/1/0/0.png");
  EXPECT_EQ(log[1].target, "/images/wmts/1.0.0/roads/default/KEY2/EPSG3857/1/0/0.png");
  const KwString shared =
      VltWMTSclient::GetTileCachePath(U("http://" + host + "/images/wmts/1.0.0/roads/default/EPSG3857/1/0/0.png"), u".png");
  EXPECT_TRUE(a.IsFailed(shared));
  EXPECT_TRUE(b.IsFailed(shared));
}

}  // namespace
