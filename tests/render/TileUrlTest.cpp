// Tile URL templates: the URL or local path of a tile, the extension a template names, the
// cache folder name, and cache paths that stay inside the cache root.
#include <fstream>

#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "render/background/tiles/CJTileUrl.h"
#include "tests/render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;

class TileUrlTest : public PaintTest {};

TEST_F(TileUrlTest, TemplatesGiveTheirTileUrlsFolderNamesAndExtensions) {
  struct Case {
    const char16_t* templ;
    const char16_t* ext;
    const char16_t* key;
    const char16_t* url;     // of z 12, x 3639, y 1612
    const char16_t* folder;
    const char16_t* tileExt;
    bool web;
  } cases[] = {
      {u"https://t.example.jp/a/tiles/{z}/{x}/{y}.png", u".jpg", u"K",
       u"https://t.example.jp/a/tiles/12/3639/1612.png?key=K", u"t.example.jp_a_tiles_", u".png", true},
      {u"https://t.example.jp/a/tiles", u".jpg", u"", u"https://t.example.jp/a/tiles/12/3639/1612.jpg", u"tiles",
       u".jpg", true},
      {u"https://t.example.jp/map.php?x={x}&y={y}&z={z}", u".png", u"K",
       u"https://t.example.jp/map.php?x=3639&y=1612&z=12?key=K", u"t.example.jp_map.php_x=", u".png", true},
      {u"/srv/tiles/osm/", u".png", u"K", u"/srv/tiles/osm/12/3639/1612.png", u"osm", u".png", false},
      {u"C:\\tiles\\osm\\", u".png", u"", u"C:\\tiles\\osm/12/3639/1612.png", u"osm", u".png", false},
      {u"https://t.example.jp/{x}/{x}/{y}/{z}.png", u".png", u"", u"https://t.example.jp/3639/{x}/1612/12.png",
       u"t.example.jp_", u".png", true},
      {u"HTTP://t.example.jp/tiles/", u".png", u"K", u"HTTP://t.example.jp/tiles/12/3639/1612.png", u"tiles", u".png",
       false},
  };
  for (const Case& c : cases) {
    const CJUrlTemplate t = CJAnalyseUrlTemplate(c.templ, c.ext);
    KwString url;
    ASSERT_TRUE(CJBuildTileUrl(t.url, 12, 3639, 1612, t.ext, url, !t.web, c.key)) << KwUtf16ToUtf8(c.templ);
    EXPECT_EQ(url, c.url) << KwUtf16ToUtf8(c.templ);
    EXPECT_EQ(t.folder, c.folder) << KwUtf16ToUtf8(c.templ);
    EXPECT_EQ(t.ext, c.tileExt) << KwUtf16ToUtf8(c.templ);
    EXPECT_EQ(t.web, c.web) << KwUtf16ToUtf8(c.templ);
  }
}

TEST_F(TileUrlTest, AUrlLongerThanTheLimitIsRefusedWithALogLine) {
  const std::filesystem::path log = dir.path() / "trh.log";
  KwLogOpen(KwUtf8ToUtf16(log.string()).c_str(), 0);
  KwWriteProfileInt(u"CJBK", u"MaxTileUrlLength", 60);
  KwString url = u"old";
  EXPECT_FALSE(CJBuildTileUrl(u"https://t.example.jp/{z}/{x}/{y}.png", 12, 3639, 1612, u".png", url, false,
                              KwString(40, u'k')));
  EXPECT_TRUE(url.empty());
  EXPECT_TRUE(CJBuildTileUrl(u"https://t.example.jp/{z}/{x}/{y}.png", 12, 3639, 1612, u".png", url, false, u"k"));
  KwLogClose();
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("refused"), std::string::npos);
}

TEST_F(TileUrlTest, FolderNamesNeverLeaveTheCacheRoot) {
  struct Case {
    const char16_t* name;
    const char16_t* safe;
  } cases[] = {{u"../../etc", u"______etc"}, {u"..", u"__"}, {u".", u"_"}, {u"", u"_"},
               {u"C:\\Windows", u"C__Windows"}, {u"a\nb\x7f", u"a_b_"}, {u"host/path?x&y", u"host_path_x_y"},
               {u"std", u"std"}};
  for (const Case& c : cases) EXPECT_EQ(CJSafeFolderName(c.name), c.safe) << KwUtf16ToUtf8(c.name);
  // A template whose host part climbs out still lands under the root.
  const CJUrlTemplate t = CJAnalyseUrlTemplate(u"http://../../{z}/{x}/{y}.png", u".png");
  const KwString root = KwUtf8ToUtf16((dir.path() / "cache").string()) + u"/";
  const KwString path = CJUrlTileCachePath(root, t, 1, 2, 3);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.rfind(root, 0), 0u);
  EXPECT_EQ(path.find(u"/../"), KwString::npos);
}

}  // namespace
