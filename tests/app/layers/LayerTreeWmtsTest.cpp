// The layers panel reads the title and opacity of the project's live WMTS clients.
#include <gtest/gtest.h>

#include "app/layers/LayerTreeServices.h"
#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "online/OnlineTestFixture.h"
#include "online/ogc/VltWMTSclient.h"

namespace {

using LayerTreeWmts = OnlineTest;

TEST_F(LayerTreeWmts, TitleAndOpacityComeFromTheClient) {
  VltMgr project(0);
  auto client = std::make_unique<VltWMTSclient>();
  client->title = u"航空写真";
  client->alphaLevel = 128;
  project.Held().wmtsClients.push_back(std::move(client));
  project.Held().wmtsClients.push_back(std::make_unique<VltKeptObject>(u"VltWMTSclient"));
  LtWmtsAccess access;
  EXPECT_EQ(access.Count(project), 2);
  EXPECT_EQ(access.Title(project, 0), u"航空写真");
  EXPECT_EQ(access.AlphaLevel(project, 0), 128);
  EXPECT_EQ(access.AlphaLevel(project, 1), -1);  // a body kept unread: not known
  EXPECT_EQ(access.Title(project, 2), u"");
}

}  // namespace
