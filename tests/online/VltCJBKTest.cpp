#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/KwProfile.h"
#include "net/KwUserProtect.h"
#include "online/OnlineTestFixture.h"
#include "online/tiles/CJTileServices.h"
#include "online/tiles/VltCJBK.h"

using VltCJBKTest = OnlineTest;

TEST_F(VltCJBKTest, ANewLayerHasTheDefaults) {
  VltCJBK layer;
  EXPECT_EQ(layer.tileMode, 0);
  EXPECT_EQ(layer.gridMapWord, 0x4430);
  EXPECT_EQ(layer.mapSetWord, 0x410);
  EXPECT_EQ(layer.xyzMapWord, 0x410);
  EXPECT_EQ(layer.optionWord, 1);
  EXPECT_TRUE(layer.HasMapSelected());  // mode 0 looks at the grid map word
  EXPECT_FALSE(layer.IsWebTileMode());
  int limit = 0;
  EXPECT_FALSE(layer.GetZoomLimit(&limit));
  EXPECT_EQ(limit, -1);
  EXPECT_EQ(layer.GetScaleLimit(), -1);
  EXPECT_EQ(layer.cacheDays, 30);
  EXPECT_EQ(layer.downloadThreads, 16);
  EXPECT_EQ(layer.IsLocalMode(), 0);
  EXPECT_EQ(CJTileCatalog().size(), 37u);
  EXPECT_TRUE(CJMemCacheGet());
}

TEST_F(VltCJBKTest, ModePredicatesFollowTheMapWords) {
  VltCJBK layer;
  layer.tileMode = VltCJBK::kModeXyz;
  layer.xyzMapWord = 0x10000003;
  EXPECT_TRUE(layer.IsZoomBandMap(3));
  EXPECT_FALSE(layer.IsZoomBandMap(13));
  layer.xyzMapWord = 3;
  EXPECT_TRUE(layer.IsZoomBandMap(13));
  EXPECT_FALSE(layer.IsZoomBandMap(3));
  layer.xyzMapWord = VltCJBK::kXyzByBand;
  EXPECT_TRUE(layer.IsUniformXyzMode());
  EXPECT_FALSE(layer.IsZoomBandMap(10));
  EXPECT_TRUE(layer.IsWebTileMode());
  layer.tileMode = 31;
  EXPECT_TRUE(layer.IsWebTileMode());
  layer.tileMode = VltCJBK::kModeMapSet;
  layer.mapSetWord = 0;
  EXPECT_FALSE(layer.HasMapSelected());
  layer.mapSetNumber = 4;
  EXPECT_TRUE(layer.HasMapSelected());
  EXPECT_TRUE(layer.IsMapSet(4));
  layer.tileMode = 3;
  EXPECT_TRUE(layer.IsOldGridMode());
}

TEST_F(VltCJBKTest, SelectTileScaleOver300Pixels) {
  VltCJBK layer;
  layer.gridMapWord = 0;  // no map selected
  struct Case {
    double seconds;
    int step;
  } cases[] = {{7.5, 1}, {10, 2}, {15, 2}, {16, 2}, {20, 4}, {60, 8}, {61440, 4096}, {100000, 4096}, {3, 1}};
  for (const Case& c : cases) EXPECT_EQ(layer.SelectTileScale(300, c.seconds / 3600.0), c.step) << c.seconds;
  layer.gridMapWord = 0x4430;
  EXPECT_EQ(layer.SelectTileScale(300, 3 / 3600.0), 0);
  EXPECT_EQ(layer.SelectTileScale(-300, -20 / 3600.0), 4);
}

TEST_F(VltCJBKTest, LimitsClampScalesAndZooms) {
  VltCJBK layer;
  EXPECT_EQ(layer.ClampScale(16), 16);  // no limit
  layer.SetScaleLimit(64);
  EXPECT_EQ(layer.ClampScale(16), 32);
  EXPECT_EQ(layer.ClampScale(256), 128);
  EXPECT_EQ(layer.ClampScale(64), 64);
  EXPECT_EQ(layer.ClampScale(20000), 10000);
  layer.SetScaleLimit(30721);
  EXPECT_EQ(layer.ClampScale(16), 16);

  EXPECT_EQ(layer.ClampZoom(16, 2), 16);
  layer.SetZoomLimit(17);
  EXPECT_EQ(layer.ClampZoom(16, 2), 17);
  layer.SetZoomLimit(18);
  EXPECT_EQ(layer.ClampZoom(16, 2), 18);
  EXPECT_EQ(layer.ClampZoom(17, 3), 18);
  layer.SetZoomLimit(19);
  EXPECT_EQ(layer.ClampZoom(17, 3), 17);  // not a limit: the extra levels are not applied

  VltCJBK fresh;
  fresh.PushZoomLimit(15);  // no limit in force: nothing is saved
  fresh.PopZoomLimit();
  int limit = 0;
  EXPECT_TRUE(fresh.GetZoomLimit(&limit));
  EXPECT_EQ(limit, 15);
  fresh.SetZoomLimit(12);
  fresh.PushZoomLimit(15);
  fresh.PopZoomLimit();
  fresh.GetZoomLimit(&limit);
  EXPECT_EQ(limit, 12);
}

TEST_F(VltCJBKTest, LocalModeKeepsAFolderWithATrailingSeparator) {
  VltCJBK layer;
  layer.SetLocalMode(u"/data/tiles", 1);
  EXPECT_EQ(layer.IsLocalMode(), 1);
  EXPECT_EQ(layer.GetLocalFolder(), u"/data/tiles/");
  layer.SetLocalMode(u"D:\\tiles", 0x11);
  EXPECT_EQ(layer.GetLocalFolder(), u"D:\\tiles\\");
  layer.SetLocalModeValue(0);
  EXPECT_EQ(layer.IsLocalMode(), 0);
  EXPECT_EQ(layer.GetLocalFolder(), u"D:\\tiles\\");
  layer.SetLocalMode(u"", 1);
  EXPECT_EQ(layer.IsLocalMode(), 0);
  EXPECT_TRUE(layer.GetLocalFolder().empty());

  const std::filesystem::path root = File("offline");
  std::filesystem::create_directories(root / "CJ4" / "std" / "18");
  trh_test::WriteFileBytes(root / "CJ4" / "std" / "18" / "1.png", "x");
  trh_test::WriteFileBytes(root / "keep.txt", "y");
  layer.SetLocalMode(KwUtf8ToUtf16(root.string()), 1);
  EXPECT_TRUE(layer.ClearLocalTileFolder());
  EXPECT_FALSE(std::filesystem::exists(root / "CJ4"));
  EXPECT_TRUE(std::filesystem::exists(root / "keep.txt"));
}

TEST_F(VltCJBKTest, PrintLimitIsA3) {
  EXPECT_TRUE(CJFitsPrintLimit(300, 4960, 3508));   // 419.95 x 297.01 mm
  EXPECT_FALSE(CJFitsPrintLimit(300, 4961, 3508));  // 420.03 mm wide
  EXPECT_TRUE(CJFitsPrintLimit(300, 3508, 4960));
  EXPECT_FALSE(CJFitsPrintLimit(300, 4960, 4960));  // both sides fit, the area does not
  EXPECT_FALSE(CJFitsPrintLimit(0, 10, 10));
}

TEST_F(VltCJBKTest, DupKeepsTheBodyAndResetsWhatTheBodyDoesNotStore) {
  VltCJBK layer;
  layer.SetLocalMode(u"/data/tiles", 0x11);
  layer.SetZoomLimit(12);
  layer.SetScaleLimit(64);
  layer.tileMode = 20;
  layer.whitening = 40;
  layer.SetKey(u"@LastGM", u"20");
  layer.SetModified(1);
  std::unique_ptr<VltCJBK> copy = layer.Dup();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(layer.IsModified());  // the source keeps its state
  EXPECT_EQ(copy->GetLocalFolder(), u"/data/tiles/");
  EXPECT_EQ(copy->IsLocalMode(), 0x11);
  EXPECT_EQ(copy->tileMode, 20);
  EXPECT_EQ(copy->whitening, 40);
  EXPECT_EQ(copy->GetKey(u"@LastGM"), u"20");
  int limit = 0;
  EXPECT_FALSE(copy->GetZoomLimit(&limit));
  EXPECT_EQ(copy->GetScaleLimit(), -1);
  EXPECT_FALSE(copy->IsModified());
}

TEST_F(VltCJBKTest, ProxyCredentialsComeFromTheProtectedKeys) {
  KwWriteProfileString(u"Proxy", u"Name", u"proxy.example:8080");
  KwWriteProfileString(u"Proxy", u"User", u"plain-user");
  KwWriteProfileString(u"Proxy", u"Passwd", u"plain-pass");
  {
    VltCJBK layer;
    EXPECT_EQ(layer.proxyName, u"proxy.example:8080");
    EXPECT_EQ(layer.proxyUser, u"plain-user");  // the plain keys are only defaults
    EXPECT_EQ(layer.proxyPassword, u"plain-pass");
  }
  KwWriteProfileString(u"Proxy", u"UserE", KwProtectForUser(u"利用者").c_str());
  KwWriteProfileString(u"Proxy", u"PasswdE", u"not a protected value");
  VltCJBK layer;
  EXPECT_EQ(layer.proxyUser, u"利用者");
  EXPECT_EQ(layer.proxyPassword, u"plain-pass");
  // The layer writes none of them.
  KwString value;
  EXPECT_EQ(KwGetProfileString(value, u"Proxy", u"User", u"?"), u"plain-user");
}

TEST_F(VltCJBKTest, InvalidCertificatePermissionFollowsEveryConstruction) {
  { VltCJBK layer; }
  EXPECT_FALSE(CJAllowInvalidCert());
  KwWriteProfileInt(u"CJBK", u"EnableInvalidCert", 1);
  { VltCJBK layer; }
  EXPECT_TRUE(CJAllowInvalidCert());
}
