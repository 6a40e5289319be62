// Drawing-shape icons while the system project's web tiles work offline: plain http
// addresses are not even asked for, https ones still are.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/VltNetConsent.h"
#include "model/shapes/TRShapeIcons.h"
#include "online/OnlineStartup.h"
#include "online/tiles/VltCJBK.h"
#include "platform/Runtime.h"

TEST(TRShapeOfflineIcon, PlainHttpIsRefusedWhileTheTilesWorkFromALocalFolder) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  VltProjectStartup(runtime);
  VltOnlineStartup(runtime);
  int asked = 0;
  runtime.Add(std::make_unique<VltNetConsent>(VltNetConsent{[&](const KwString&, const KwString&) {
    ++asked;
    return false;  // nothing is fetched either way
  }}));
  VltMgr system(0);
  auto tiles = std::make_unique<VltCJBK>();
  VltCJBK& cjbk = *tiles;
  system.Held().webTiles = std::move(tiles);
  VltMgr::SetSystemProject(&system);
  cjbk.SetLocalMode(u"/nonexistent/tiles", 1);
  EXPECT_TRUE(LoadIconDib(u"http://127.0.0.1:9/a.png").empty());
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(LoadIconDib(u"https://127.0.0.1:9/a.png").empty());
  EXPECT_EQ(asked, 1);
  cjbk.SetLocalMode(u"", 0);
  EXPECT_TRUE(LoadIconDib(u"http://127.0.0.1:9/a.png").empty());
  EXPECT_EQ(asked, 2);
  VltMgr::SetSystemProject(nullptr);
}
