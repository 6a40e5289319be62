// The vector tile download over a fake document and the loopback tile server: the tile
// range's edge rule, the tile limit, the 404s remembered across runs, the evacuation sites'
// fields, the fundamental data's class layers, the styles of the application's project and
// the temporary files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/AppTestFixture.h"
#include "app/tiles/VectorTileDownload.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "model/base/VltFolder.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "online/OnlineStartup.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJVectorTile.h"
#include "online/tiles/VltCJBK.h"
#include "support/GeoJsonTileReaderDouble.h"
#include "support/LoopbackTileServer.h"
#include "support/TestSupport.h"

namespace {

using trh_test::Collection;
using trh_test::Feature;
using Fault = trh_test::LoopbackTileServer::Fault;

class FakeVectorTileDoc : public VectorTileDocPort {
 public:
  VltMgr* project = nullptr;
  VltMgr* app = nullptr;
  _FPOINT corners[4];
  bool yes = true;
  int redraws = 0;
  std::vector<KwString> messages, questions, popups;

  VltMgr* Project() override { return project; }
  VltMgr* AppProject() override { return app; }
  bool ViewCornersLonLat(_FPOINT out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = corners[i];
    return true;
  }
  void Message(const KwString& t) override { messages.push_back(t); }
  bool AskYesNo(const KwString& t) override {
    questions.push_back(t);
    return yes;
  }
  void Popup(const KwString& t) override { popups.push_back(t); }
  KwProgress* Progress() override { return nullptr; }
  void Redraw() override { ++redraws; }
};

double Lon(double x, int z) { return x / std::ldexp(1.0, z) * 360 - 180; }
double Lat(double y, int z) { return std::atan(std::sinh(M_PI * (1 - 2 * y / std::ldexp(1.0, z)))) * 180 / M_PI; }

class VectorTileDownloadTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy"})
      env.push_back(std::make_unique<trh_test::ScopedEnv>(name, ""));
    AppRuntimeTest::SetUp();
    UseSettings();
    VltOnlineStartup(*m_runtime);
    CJSetVectorTileReader(reader);
    server = std::make_unique<trh_test::LoopbackTileServer>();
    KwWriteProfileString(u"CJBK", u"UrlBase43", KwUtf8ToUtf16(server->Url("/xyz/")).c_str());
    project.reset(VltMgr::NewPlain());
    project->Held().webTiles = std::make_unique<VltCJBK>();
    doc.project = project.get();
  }
  void TearDown() override {
    project.reset();
    app.reset();
    server.reset();
    AppRuntimeTest::TearDown();
    KwSetProfilePath(u"@None");
    env.clear();
  }
  // The view covers tiles x0..x1 - 1, y0..y1 - 1 of zoom z, a little inside their edges.
  void View(int z, int x0, int y0, int x1, int y1) {
    const double in = 0.1;
    doc.corners[0] = {Lon(x0 + in, z), Lat(y1 - in, z), 0};
    doc.corners[1] = {Lon(x0 + in, z), Lat(y0 + in, z), 0};
    doc.corners[2] = {Lon(x1 - in, z), Lat(y0 + in, z), 0};
    doc.corners[3] = {Lon(x1 - in, z), Lat(y1 - in, z), 0};
  }
  static std::string Target(const std::string& path, int z, int x, int y) {
    return "/xyz/" + path + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".geojson";
  }
  void Serve(const std::string& path, int z, int x, int y, const std::vector<std::string>& features) {
    server->SetAnswer(Target(path, z, x, y), Collection(features), "application/json");
  }
  // The layers of the project's "ベクトルタイル" folder.
  std::vector<VltLayer*> Imported() const {
    std::vector<VltLayer*> out;
    VltFolder<VltLayer>* root = project->GetLayerRoot();
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
      if (VltFolder<VltLayer>* f = root->GetChild(i); f->GetTitle() == u"ベクトルタイル")
        for (int32_t k = 0; k < f->GetOwnItemCount(); ++k) out.push_back(f->GetItemAt(k));
    return out;
  }
  static VltLayer* Named(const std::vector<VltLayer*>& layers, const KwString& name) {
    for (VltLayer* l : layers)
      if (l->GetName() == name) return l;
    return nullptr;
  }
  VltCJBK& Tiles() { return *static_cast<VltCJBK*>(project->GetCJBK()); }
  static std::vector<KwString> FieldNames(VltDb& db) {
    std::vector<KwString> out;
    for (int32_t i = 0; i < db.GetFieldCount(); ++i) out.push_back(db.GetField(i)->Name);
    return out;
  }

  std::vector<std::unique_ptr<trh_test::ScopedEnv>> env;
  std::shared_ptr<trh_test::GeoJsonTileReaderDouble> reader = std::make_shared<trh_test::GeoJsonTileReaderDouble>();
  std::unique_ptr<trh_test::LoopbackTileServer> server;
  std::unique_ptr<VltMgr> project, app;
  FakeVectorTileDoc doc;
};

TEST_F(VectorTileDownloadTest, IndexesWithoutADataSetAnswerZeroWithoutAWord) {
  View(16, 100, 100, 101, 101);
  for (int32_t index : {18, 25, 26, 27, 28, -1, 29}) EXPECT_EQ(OnGetVectorTiles(doc, index), 0) << index;
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_TRUE(doc.questions.empty());
  EXPECT_TRUE(doc.popups.empty());
  EXPECT_TRUE(server->Log().empty());
}

TEST_F(VectorTileDownloadTest, ATileEdgeWithinOneHundredBillionthCountsAsTheEdge) {
  constexpr int z = 8;
  struct Case {
    double left, right;  // tile columns of the view's edges
    int32_t x0, x1;
  } cases[] = {
      {10 - 5e-12, 12 - 5e-12, 10, 13},  // both edges on a tile edge: the left does not take tile 9
      {10 - 1e-9, 12 - 1e-9, 9, 12},     // further below: the tiles before them count
      {10.5, 11.5, 10, 12},
  };
  for (const Case& c : cases) {
    const _FPOINT corners[4] = {{Lon(c.left, z), Lat(c.left, z), 0}, {Lon(c.left, z), Lat(c.right, z), 0},
                                {Lon(c.right, z), Lat(c.right, z), 0}, {Lon(c.right, z), Lat(c.left, z), 0}};
    const VectorTileRange r = VectorTileRangeOf(corners, z);
    EXPECT_EQ(r.x0, c.x0) << c.left;
    EXPECT_EQ(r.x1, c.x1) << c.right;
    // Rows count southward: the same rule on both sides.
    EXPECT_EQ(r.y0, c.x0) << c.left;
    EXPECT_EQ(r.y1, c.x1) << c.right;
  }
}

TEST_F(VectorTileDownloadTest, TooManyTilesAreRefusedWithTheLimitAndADeclinedAskChangesNothing) {
  KwWriteProfileInt(u"GSIVECTILE", u"MAXTILE", 3);
  View(16, 100, 100, 102, 102);
  EXPECT_EQ(OnGetVectorTiles(doc, 0), 1);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_NE(doc.messages[0].find(u"（道路中心線） は 各　4  タイルになります"), KwString::npos);
  EXPECT_NE(doc.messages[0].find(u"一度に 3　タイル以上"), KwString::npos);
  EXPECT_TRUE(doc.questions.empty());
  KwWriteProfileInt(u"GSIVECTILE", u"MAXTILE", 4);
  doc.yes = false;
  EXPECT_EQ(OnGetVectorTiles(doc, 0), 9);
  ASSERT_EQ(doc.questions.size(), 1u);
  EXPECT_NE(doc.questions[0].find(u" 各　4  タイルをダウンロードします"), KwString::npos);
  EXPECT_TRUE(server->Log().empty());
  EXPECT_TRUE(Imported().empty());
}

TEST_F(VectorTileDownloadTest, TilesAreJoinedIntoOneLayerAnd404sAreNotAskedAgain) {
  View(16, 100, 100, 102, 101);
  Serve("experimental_rdcl/", 16, 100, 100, {Feature("LineString", "[[0,0],[1,1]]", {{"rdCtg", "国道"}})});
  server->Script(Target("experimental_rdcl/", 16, 101, 100), {Fault::NotFound});
  EXPECT_EQ(OnGetVectorTiles(doc, 0), 1);
  Serve("experimental_rdcl/", 16, 100, 100, {Feature("LineString", "[[2,2],[3,3]]", {{"rdCtg", "都道府県道"}})});
  EXPECT_EQ(OnGetVectorTiles(doc, 0), 1);
  EXPECT_EQ(server->Count(Target("experimental_rdcl/", 16, 101, 100)), 1u);
  EXPECT_EQ(server->Count(Target("experimental_rdcl/", 16, 100, 100)), 2u);
  EXPECT_TRUE(Tiles().IsMissingVectorTile(KwUtf8ToUtf16(server->Url(Target("experimental_rdcl/", 16, 101, 100)))));
  const std::vector<VltLayer*> layers = Imported();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->GetName(), u"道路中心線");
  EXPECT_TRUE(layers[0]->GetPathName().empty());
  // Without styles in the application's project the loader's name stays.
  EXPECT_EQ(*layers[0]->GetRenderName(kVltKindArc), u"CJVEC");
  // No temporary tile file is left behind.
  size_t left = 0;
  for (const auto& e : std::filesystem::directory_iterator(KwUtf16ToUtf8(KwGetTempFolder())))
    left += e.path().extension() == ".geojson";
  EXPECT_EQ(left, 0u);
}

TEST_F(VectorTileDownloadTest, NoUsableTileGivesThePopupAndLeavesTheProjectAsItWas) {
  View(16, 100, 100, 102, 101);
  Serve("experimental_rdcl/", 16, 101, 100, {"{\"type\":\"Feature\"}"});  // unreadable
  EXPECT_EQ(OnGetVectorTiles(doc, 0), -3);
  EXPECT_EQ(doc.popups, (std::vector<KwString>{u"有効なデータありませんでした"}));
  EXPECT_TRUE(Imported().empty());
  EXPECT_EQ(doc.redraws, 0);
}

TEST_F(VectorTileDownloadTest, EvacuationSitesGetTheirCodeAndFieldsSortedWithNameFirst) {
  View(10, 900, 400, 901, 401);
  Serve("skhb04/", 10, 900, 400,
        {Feature("Point", "[0,0]", {{"remarks", "r"}, {"name", "学校"}, {"address", "a"}, {"Zcode", "1"}})});
  EXPECT_EQ(OnGetVectorTiles(doc, 13), 1);
  const std::vector<VltLayer*> layers = Imported();
  ASSERT_EQ(layers.size(), 1u);
  VltDb& db = *layers[0]->GetDb(kVltKindPnt);
  EXPECT_EQ(FieldNames(db), (std::vector<KwString>{u"name", u"Zcode", u"address", u"remarks", u"@Render"}));
  EXPECT_EQ(db.GetInt(db.FindField(u"@Render"), 1), 514);
  EXPECT_EQ(db.GetField(db.FindField(u"@Render"))->RenderKey, 1);
}

TEST_F(VectorTileDownloadTest, FundamentalDataIsSplitByClassAndBuildingLinesCloseOnlyWithoutAdministrativeAreas) {
  const std::string square = "[[0,0],[0,0.001],[0.001,0.001],[0.001,0],[0,0]]";
  const std::string area = "[[[-1,-1],[-1,2],[2,2],[2,-1],[-1,-1]]]";
  struct Case {
    bool withArea;
    int32_t buildingPolygons;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    project.reset(VltMgr::NewPlain());
    project->Held().webTiles = std::make_unique<VltCJBK>();
    doc.project = project.get();
    View(18, 1000, 1000, 1001, 1001);
    std::vector<std::string> features = {Feature("LineString", square, {{"class", "BldL"}}),
                                         Feature("LineString", "[[5,5],[6,6]]", {{"class", "RdEdg"}}),
                                         Feature("Point", "[3,3]", {{"class", "ElevPt"}}),
                                         Feature("Point", "[4,4]", {{"class", "Unknown"}})};
    if (c.withArea) features.push_back(Feature("Polygon", area, {{"class", "AdmArea"}}));
    Serve("experimental_fgd/", 18, 1000, 1000, features);
    ASSERT_EQ(OnGetVectorTiles(doc, 7), 1) << c.withArea;
    const std::vector<VltLayer*> layers = Imported();
    std::vector<KwString> names;
    for (VltLayer* l : layers) names.push_back(l->GetName());
    std::vector<KwString> expected = {u"BldL", u"RdEdg"};
    if (c.withArea) expected.push_back(u"AdmArea");
    expected.push_back(u"ElevPt");
    EXPECT_EQ(names, expected) << c.withArea;
    VltLayer* roads = Named(layers, u"RdEdg");
    ASSERT_TRUE(roads);
    VltDb& arcs = *roads->GetDb(kVltKindArc);
    EXPECT_EQ(arcs.GetInt(arcs.FindField(u"@Render"), 1), 108);
    EXPECT_EQ(*roads->GetRenderName(kVltKindArc), u"CJVEC");
    VltLayer* heights = Named(layers, u"ElevPt");
    ASSERT_TRUE(heights);
    EXPECT_EQ(heights->GetDb(kVltKindPnt)->GetInt(heights->GetDb(kVltKindPnt)->FindField(u"@Render"), 1), 122);
    VltLayer* buildings = Named(layers, u"BldL");
    ASSERT_TRUE(buildings);
    int32_t live = 0;
    for (int32_t p = 1; p <= buildings->GetItemCount(kVltKindPol, true); ++p)
      live += buildings->IsItemAlive(kVltKindPol, p, 0);
    EXPECT_EQ(live, c.buildingPolygons) << c.withArea;
  }
}

TEST_F(VectorTileDownloadTest, APolygonWithTwoHolesGivesThreeClassPolygonsWithItsRecord) {
  View(18, 1000, 1000, 1001, 1001);
  Serve("experimental_fgd/", 18, 1000, 1000,
        {Feature("Polygon",
                 "[[[0,0],[0,10],[10,10],[10,0],[0,0]],[[1,1],[1,2],[2,2],[2,1],[1,1]],[[5,5],[5,6],[6,6],[6,5],[5,5]]]",
                 {{"class", "BldA"}, {"type", "普通建物"}})});
  ASSERT_EQ(OnGetVectorTiles(doc, 7), 1);
  VltLayer* buildings = Named(Imported(), u"BldA");
  ASSERT_TRUE(buildings);
  VltDb& db = *buildings->GetDb(kVltKindPol);
  int32_t live = 0;
  for (int32_t p = 1; p <= buildings->GetItemCount(kVltKindPol, true); ++p) {
    if (!buildings->IsItemAlive(kVltKindPol, p, 0)) continue;
    ++live;
    KwString type;
    db.GetValueText(db.FindField(u"type"), p, type, 64, false);
    EXPECT_EQ(type, u"普通建物") << p;
  }
  EXPECT_EQ(live, 3);
}

TEST_F(VectorTileDownloadTest, TheApplicationsStylesAndAnnotationTableAreCopiedPerLayer) {
  app.reset(VltMgr::NewPlain());
  auto* styles = new RenderParams();
  styles->SetName(u"CJVEC");
  app->AddRenderParams(styles);
  auto* dictionary = new VltDb();
  dictionary->SetName(u"注記DIC");
  app->AddDb(dictionary);
  doc.app = app.get();
  View(15, 200, 200, 201, 201);
  Serve("experimental_anno/", 15, 200, 200, {Feature("Point", "[0,0]", {{"knj", "東京"}, {"arrng", "1"}})});
  ASSERT_EQ(OnGetVectorTiles(doc, 4), 1);
  const std::vector<VltLayer*> layers = Imported();
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(*layers[0]->GetRenderName(kVltKindPnt), u"注記");
  EXPECT_TRUE(project->FindRenderParamsByName(u"注記"));
  EXPECT_TRUE(project->FindDbByName(u"注記DIC"));
  VltDb& points = *layers[0]->GetDb(kVltKindPnt);
  EXPECT_EQ(points.GetInt(points.FindField(u"@Render"), 1), -1);
}

}  // namespace
