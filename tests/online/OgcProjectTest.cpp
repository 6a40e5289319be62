// The project's WMS and WMTS client lists hold live clients that a saved project gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "OnlineTestFixture.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/ogc/VltWMSclient.h"
#include "online/ogc/VltWMTSclient.h"

namespace {

using OgcProjectTest = OnlineTest;

TEST_F(OgcProjectTest, ClientsTravelThroughAProjectFile) {
  auto project = std::make_unique<VltMgr>(0);
  auto* layer = new VltLayer();
  layer->SetName(u"道路");
  project->AddLayer(layer);  // a project is stored only with a layer
  auto wmts = std::make_unique<VltWMTSclient>();
  wmts->title = u"タイル";
  wmts->baseUrl = u"https://h/wmts";
  wmts->password = u"secret";
  WmtsLayer l;
  l.identifier = u"roads";
  l.formats = {u"image/png"};
  wmts->layers = {l};
  auto wms = std::make_unique<VltWMSclient>();
  wms->baseUrl = u"https://h/wms?";
  wms->layerNames = {u"a", u"道路"};
  wms->password = u"secret2";
  project->Held().wmtsClients.push_back(std::move(wmts));
  project->Held().wmsClients.push_back(std::move(wms));

  CMemFile file;
  int32_t error = 0;
  ASSERT_TRUE(project->WriteBody(file, &error, nullptr)) << error;
  const std::vector<uint8_t> saved = FileBytes(file);
  EXPECT_EQ(std::search(saved.begin(), saved.end(), std::begin("secret"), std::end("secret") - 1), saved.end());

  auto opened = std::make_unique<VltMgr>(1);
  CMemFile in(const_cast<uint8_t*>(saved.data()), saved.size(), 0);
  ASSERT_TRUE(opened->ReadBody(in, &error, nullptr)) << error;
  ASSERT_EQ(opened->Held().wmtsClients.size(), 1u);
  ASSERT_EQ(opened->Held().wmsClients.size(), 1u);
  auto* t = dynamic_cast<VltWMTSclient*>(opened->Held().wmtsClients[0].get());
  auto* s = dynamic_cast<VltWMSclient*>(opened->Held().wmsClients[0].get());
  ASSERT_TRUE(t && s) << "the lists hold live clients";
  EXPECT_EQ(t->title, u"タイル");
  EXPECT_EQ(t->password, u"secret");
  ASSERT_EQ(t->layers.size(), 1u);
  EXPECT_EQ(t->layers[0].identifier, u"roads");
  EXPECT_EQ(s->layerNames, (std::vector<KwString>{u"a", u"道路"}));
  EXPECT_EQ(s->password, u"secret2");
}

}  // namespace
