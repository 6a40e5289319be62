#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/OnlineTestFixture.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"

namespace {

std::vector<KwString> Ids(const std::vector<CJTileCatalogEntry>& entries) {
  std::vector<KwString> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

class CJTileCatalogTest : public OnlineTest {
 protected:
  // A user catalogue beside the settings file, in UTF-8 with a mark.
  void WriteUserCatalog(const std::string& text) {
    trh_test::WriteFileBytes(File("CJBKDef.txt"), "\xEF\xBB\xBF" + text);
  }
};

}  // namespace

TEST_F(CJTileCatalogTest, BuiltInEntriesWithoutAUserFile) {
  VltCJBK layer;
  const auto& catalog = CJTileCatalog();
  ASSERT_EQ(catalog.size(), 37u);
  EXPECT_EQ(catalog[0].urlBase, u"https://cyberjapandata.gsi.go.jp/xyz/std/");
  EXPECT_EQ(catalog[0].extension, u"png");
  // Hillshade, slope and slope zones each keep an id of their own.
  EXPECT_EQ(catalog[34].id, u"hillshademap");
  EXPECT_EQ(catalog[35].id, u"slopemap");
  EXPECT_EQ(catalog[36].id, u"slopezone1map");

  std::vector<CJTileCatalogEntry> list;
  EXPECT_EQ(CJGetCatalogForZoom(18, &list), 9);
  EXPECT_EQ(Ids(list), (std::vector<KwString>{u"std-1", u"pale-1", u"ort-1", u"ort-4", u"airphoto", u"toho2-1",
                                              u"toho3-1", u"toho4-1", u"fukkokizu"}));
  EXPECT_EQ(CJGetCatalogForZoom(1, &list), 0);
  EXPECT_TRUE(list.empty());
  for (int z : {20, -1}) {
    list.resize(3);
    EXPECT_EQ(CJGetCatalogForZoom(z, &list), 0);
    EXPECT_TRUE(list.empty());
  }
  // Zoom 3 lists hillshade, slope and slope zones side by side.
  EXPECT_EQ(CJGetCatalogForZoom(3, &list), 8);
}

TEST_F(CJTileCatalogTest, UserLinesAddAndReplaceEntries) {
  WriteUserCatalog(
      "id,title,lowest,highest,group,base,ext,x,opt1,opt2\r\n"
      "std-1,自作標準,16,18,自作,https://tiles.example/std/,jpg,,3,4\r\n"
      "six,fields,1,2,g,https://x/\r\n"
      "\"q,uoted\",引用,5,5,g,https://q/,png\r\n"
      "../up,escape,5,5,g,https://x/,png\r\n"
      "C:evil,drive,5,5,g,https://x/,png\r\n"
      "sub/dir,slash,5,5,g,https://x/,png\r\n");
  VltCJBK layer;
  const auto& catalog = CJTileCatalog();
  ASSERT_EQ(catalog.size(), 38u);
  const CJTileCatalogEntry& user = catalog[36];
  EXPECT_EQ(user.id, u"std-1");  // replaced and moved to the end, before the next user line
  EXPECT_EQ(user.title, u"自作標準");
  EXPECT_EQ(user.urlBase, u"https://tiles.example/std/");  // taken as written
  EXPECT_EQ(user.extension, u"jpg");
  EXPECT_EQ(user.firstOption, 3);
  EXPECT_EQ(user.secondOption, 4);
  EXPECT_EQ(user.zoomFlags[15], 0);
  EXPECT_EQ(user.zoomFlags[16], 1);
  EXPECT_EQ(user.zoomFlags[18], 1);
  EXPECT_EQ(catalog[37].id, u"q,uoted");
  for (const auto& e : catalog) EXPECT_NE(e.id, u"id");  // the first line is never an entry
  std::vector<CJTileCatalogEntry> list;
  CJGetCatalogForZoom(18, &list);
  EXPECT_EQ(list.back().id, u"std-1");

  // Built once: a later layer reads nothing again.
  WriteUserCatalog("h\nlate,late,1,2,g,https://x/,png\n");
  VltCJBK later;
  EXPECT_EQ(CJTileCatalog().size(), 38u);
}

TEST_F(CJTileCatalogTest, MapIdsThatCouldLeaveTheCacheFolderAreRefused) {
  for (const char16_t* id : {u"..", u"a/b", u"a\\b", u"/abs", u"C:x", u"x..y"})
    EXPECT_FALSE(CJIsSafeMapId(id)) << KwUtf16ToUtf8(id);
  for (const char16_t* id : {u"", u"std-1", u"@low", u"ort_USA10", u"a.b"}) EXPECT_TRUE(CJIsSafeMapId(id));
}

TEST_F(CJTileCatalogTest, TitleTables) {
  EXPECT_EQ(CJMapTitle(1, 123, 0), u"代理発信地図:00123");
  EXPECT_EQ(CJMapTitle(2, 0, 7), u"砂防基盤図:07");
  EXPECT_EQ(CJMapTitle(0, 0, 0), u"災害復興計画基図");
  EXPECT_TRUE(CJMapTitle(15, 0, 0).empty());
  EXPECT_TRUE(CJMapGroupTitle(0).empty());
  EXPECT_EQ(CJMapGroupTitle(17), u"段彩陰影図");
  EXPECT_EQ(CJMapKindTitle(5), u"彩色地図（茶）");
  EXPECT_TRUE(CJMapKindTitle(6).empty());
}

TEST_F(CJTileCatalogTest, StandardAndSystemProjectTables) {
  CJZoomMapTable table;
  table.SetStandard();
  EXPECT_EQ(table.title, u"標準");
  for (const auto& list : table.zooms) EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(table.zooms[0][0], u"");
  EXPECT_EQ(table.zooms[2][0], u"std-6");
  EXPECT_EQ(table.zooms[18][0], u"std-1");
  EXPECT_EQ(table.zooms[19][0], u"");
  table.SetStandard();  // appends behind what is there
  EXPECT_EQ(table.zooms[18].size(), 2u);

  VltCJBK layer;
  CJSetSystemProjectTiles(layer);
  EXPECT_EQ(layer.tileMode, 30);
  ASSERT_EQ(layer.zoomMapTables.size(), 5u);
  const auto& t = layer.zoomMapTables;
  EXPECT_EQ(t[0], t[1]);
  EXPECT_EQ(t[1].title, u"標準");
  EXPECT_EQ(t[2].title, u"淡色");
  EXPECT_EQ(t[2].zooms[2][0], u"pale-6");
  EXPECT_EQ(t[2].zooms[18][0], u"pale-1");
  EXPECT_EQ(t[3].title, u"白地図");
  EXPECT_EQ(t[3].zooms[4][0], u"pale-6");
  EXPECT_EQ(t[3].zooms[14][0], u"blank-1");
  EXPECT_EQ(t[3].zooms[15][0], u"@low");
  EXPECT_EQ(t[4].title, u"写真");
  EXPECT_EQ(t[4].zooms[8][0], u"ort-3");
  EXPECT_EQ(t[4].zooms[13][0], u"ort-2");
  EXPECT_EQ(t[4].zooms[14][0], u"ort-4");
  for (const auto& table5 : t)
    for (int z : {0, 1, 19}) EXPECT_EQ(table5.zooms[size_t(z)], std::vector<KwString>{KwString()});
}
