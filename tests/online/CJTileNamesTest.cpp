#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "online/OnlineTestFixture.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/VltCJBK.h"

using CJTileNamesTest = OnlineTest;

TEST_F(CJTileNamesTest, XyzNames) {
  VltCJBK layer;
  KwString path, id, ext;
  struct Case {
    int x, y, z, mapWord, bandWord;
    const char16_t *path, *title;
  } cases[] = {
      {-1, 5, 3, 1, 0, u"std/3/7/5.png", u"地球地図（標高）"},  // x wraps; code 1 has no map at 3
      {9, 8, 3, 1, 0, u"std/3/1/8.png", u"地球地図（標高）"},
      {1, 2, 16, 1, 0, u"pale/16/1/2.png", u"新版淡色地図（25000）"},
      {1, 2, 18, 1, 0, u"std/18/1/2.png", u"新版標準地図（2500）"},
      {1, 2, 16, 5, 0, u"ort/16/1/2.jpg", u"2007年～ 写真"},
      {1, 2, 12, 7, 0, u"gazo2/12/1/2.jpg", u""},
      {1, 2, 10, 0x10000002, 0, u"brownshade2012/10/1/2.png", u"在来版彩色地図（100万）"},
      {1, 2, 13, 0x10000001, 0, u"transparent2012/13/1/2.png", u"在来版彩色地図（20万）"},
      {1, 2, 16, 0x10000001, 0, u"std2012/16/1/2.png", u"在来版標準地図（25000）"},
      {1, 2, 7, 0x10000005, 0, u"monotone2012/7/1/2.png", u"日本周辺図（500万）"},
      {1, 2, 3, 0x10000001, 0, u"std/3/1/2.png", u"地球地図（標高）"},  // handed on to the current maps
      {1, 2, 15, 20, 0x43210, u"std/15/1/2.png", u"電子国土基本図"},    // nibble 1 is 1
      {1, 2, 13, 20, 0x43810, u"seamlessphoto/13/1/2.jpg", u"全国ランドサットモザイク画像"},
      {1, 2, 14, 20, 0x43810, u"seamlessphoto/14/1/2.jpg", u"全国最新写真"},
      {1, 2, 1, 20, 0x66666, u"std/1/1/2.png", u"地球地図)"},  // zooms 0 and 1 take no band map
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layer.GetXyzTileName(c.x, c.y, c.z, &path, &id, &ext, c.mapWord, c.bandWord), 3) << KwUtf16ToUtf8(c.path);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(layer.attributionTitle, c.title) << KwUtf16ToUtf8(c.path);
    EXPECT_EQ(layer.currentLevel, c.z);
    EXPECT_EQ(path.substr(0, id.size()), id);
    EXPECT_EQ(path.substr(path.size() - ext.size()), ext);
  }

  for (int mapWord : {0, 1, 20, 0x10000004}) {
    path = id = ext = u"old";
    EXPECT_EQ(layer.GetXyzTileName(0, 0, 0, &path, &id, &ext, mapWord, 0), 0);
    EXPECT_TRUE(path.empty() && id.empty() && ext.empty());
  }
  // The shaded 2012 maps outside their zooms: no tile, and the outputs left as they were.
  path = id = ext = u"old";
  EXPECT_EQ(layer.GetXyzTileName(1, 2, 16, &path, &id, &ext, 0x10000002, 0), 0);
  EXPECT_EQ(path, u"old");
  EXPECT_EQ(id, u"old");
  EXPECT_TRUE(layer.attributionTitle.empty());
}

TEST_F(CJTileNamesTest, MapSetNames) {
  VltCJBK layer;
  layer.tileMode = VltCJBK::kModeMapSet;
  layer.mapSetWord = 0;
  KwString path, name, code;
  EXPECT_EQ(layer.GetMapSetTileName(1234, 5678, 16, &path, &name, &code, 0, 0), 1);
  EXPECT_EQ(name, u"00012340005678.png");
  EXPECT_EQ(code, u"DJBMM");
  EXPECT_EQ(path, u"DJBMM/latest/16/00/00/00/15/26/37/00012340005678.png");
  EXPECT_EQ(layer.GetMapSetTileName(-1, 0, 2, &path, &name, &code, 0, 0), 1);  // x wraps
  EXPECT_EQ(name, u"00000030000000.png");
  EXPECT_EQ(code, u"JAIS");

  layer.mapSetWord = 0x410;
  struct Case {
    int z, word, set, result;
    const char16_t *code, *ext, *title;
  } cases[] = {
      {18, 0x41A, 0, 1, u"TOHO2", u".jpg", u"東日本大震災被災地復興オルソ画像（2011年5～2012年4月撮影）"},
      {18, 0x410, 2, 1, u"D2500", u".png", u"基盤地図情報"},
      {18, 0x418, 0, 1, u"DJBMO", u".jpg", u""},
      {15, 0x410, 4, 2, u"D25KGR", u".png", u"彩色地図（緑）"},
      {15, 0x410, 3, 2, u"", u".png", u"モノトーン地図"},
      {17, 0x410, 5, 2, u"DJBMM", u".png", u"彩色地図（茶）"},
      {16, 0x4C0, 0, 1, u"NLII2", u".jpg", u"国土画像情報（第2期：1979～1983年）"},
      {16, 0x410, 0, 1, u"DJBMM", u".png", u"電子国土基本図（地図情報）"},
      {13, 0x410, 4, 2, u"SUMMER", u".png", u"彩色地図（緑）"},
      {10, 0x410, 1, 2, u"BLANK", u".png", u"白地図"},
      {7, 0x510, 0, 1, u"RELIEF", u".png", u"段彩陰影図"},
      {7, 0x610, 0, 1, u"JAISE", u".png", u"小縮尺地図（500万分1日本とその周辺）"},
      {3, 0x410, 0, 1, u"GLMD", u".png", u"地球地図"},
      {19, 0x410, 0, 1, u"JAIS", u".png", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layer.GetMapSetTileName(1, 2, c.z, &path, &name, &code, c.word, c.set), c.result) << c.z << " " << c.set;
    EXPECT_EQ(code, c.code) << c.z << " " << c.set;
    EXPECT_EQ(name, KwString(u"00000010000002") + c.ext);
    EXPECT_EQ(layer.attributionTitle, c.title) << c.z << " " << c.set;
  }
  // An empty code makes a path that starts with "/latest/".
  layer.GetMapSetTileName(1, 2, 15, &path, &name, &code, 0x410, 6);
  EXPECT_EQ(path.substr(0, 8), u"/latest/");
}

TEST_F(CJTileNamesTest, OldGridNames) {
  VltCJBK layer;
  KwString folder, sub, kind, ext;
  // Default grid map word 0x4430: a map is selected.
  EXPECT_EQ(CJOldTileName(&layer, 0, &folder, &sub, &kind, &ext), 1);
  EXPECT_EQ(folder, u"3dm");
  EXPECT_EQ(sub, u"rcvr1");
  EXPECT_EQ(layer.attributionTitle, u"災害復興計画基図");
  EXPECT_EQ(CJOldTileName(&layer, 1, &folder, &sub, &kind, &ext), 1);
  EXPECT_EQ(folder, u"7.5fgd");
  EXPECT_EQ(sub, u"new");
  EXPECT_EQ(layer.attributionTitle, u"2500レベル基盤地図情報");
  EXPECT_EQ(CJOldTileName(&layer, 2, &folder, &sub, &kind, &ext), 1);
  EXPECT_EQ(folder, u"15nti");
  EXPECT_EQ(layer.currentLevel, 2);
  layer.gridMapWord = 0x1;
  layer.substituteMap = 123;
  CJOldTileName(&layer, 0, &folder, &sub, &kind, &ext);
  EXPECT_EQ(sub, u"00123dm");
  EXPECT_EQ(layer.attributionTitle, u"代理発信地図:00123");
  layer.gridMapWord = 0xD000;
  CJOldTileName(&layer, 4, &folder, &sub, &kind, &ext);
  EXPECT_EQ(folder, u"30nlii");
  EXPECT_EQ(sub, u"3");
  EXPECT_EQ(ext, u".jpg");

  layer.gridMapWord = 0;
  layer.tileMode = 1;
  struct Case {
    int step, result;
    const char16_t* folder;
  } cases[] = {{1, 1, u"7.5fgd"}, {8, 1, u"60nti"}, {16, 1, u"120bafd"}, {1024, 1, u"7680"}, {8192, 0, u""}};
  for (const Case& c : cases) {
    sub = u"x";
    EXPECT_EQ(CJOldTileName(&layer, c.step, &folder, &sub, &kind, &ext), c.result) << c.step;
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(sub, c.result ? u"new" : u"");
  }
  layer.tileMode = 4;
  EXPECT_EQ(CJOldTileName(&layer, 2, &folder, &sub, &kind, &ext), 1);
  EXPECT_EQ(folder, u"15toh");
  EXPECT_EQ(sub, u"0601");
  EXPECT_EQ(kind, u"ort");
  EXPECT_EQ(CJOldTileName(&layer, 16, &folder, &sub, &kind, &ext), 0);
  layer.tileMode = 7;
  kind = u"k";
  EXPECT_EQ(CJOldTileName(&layer, 2, &folder, &sub, &kind, &ext), 1);
  EXPECT_TRUE(folder.empty() && sub.empty());
  EXPECT_EQ(kind, u"k");
}

TEST_F(CJTileNamesTest, UrlBasesAreSettingsWithTheAgencysDefaults) {
  KwString out;
  EXPECT_EQ(CJBKGetUrlBase(3, &out), u"https://cyberjapandata.gsi.go.jp/xyz/");
  EXPECT_EQ(out, u"https://cyberjapandata.gsi.go.jp/xyz/");
  for (int type : {1, 2, 3, 5, 90}) EXPECT_EQ(CJBKGetUrlBase(type, nullptr).back(), u'/');
  KwWriteProfileString(u"CJBK", u"UrlBase4", u"http://127.0.0.1:1/old/");
  EXPECT_EQ(CJBKGetUrlBase(5, nullptr), u"http://127.0.0.1:1/old/");
  EXPECT_EQ(CJBKGetUrlBase(1, nullptr), u"http://127.0.0.1:1/old/");
  EXPECT_NE(CJBKGetUrlBase(2, nullptr), u"http://127.0.0.1:1/old/");
}
