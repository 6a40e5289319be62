// Height profiles along roads: mode 21 on a road layer of the project, mode 22 on road meshes
// of a wide-area slot with elevation tiles from the loopback tile server.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/tools/VltNetRoute.h"
#include "app/tools/VltTrackRangeOp.h"
#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "online/OnlineStartup.h"
#include "support/LoopbackTileServer.h"
#include "support/TestSupport.h"
#include "tests/app/tools/ToolTestSupport.h"

using namespace tool_test;

namespace {

// Heights max(0, y) (mode 21) and a record of the elevation tiles added (mode 22).
class RoadProfilePort : public VltProfilePort {
 public:
  bool HasElevation(VltMgr&) override { return true; }
  bool HeightAt(VltMgr&, const _FPOINT& p, double& h) override {
    h = std::max(0.0, p.y);
    return true;
  }
  bool ShowCrossSection(VltMgr&, const MeasureProfile& profile) override {
    shown.push_back(profile);
    return true;
  }
  bool HasElevationMesh(VltMgr&, const KwString& name) override {
    return std::find(meshes.begin(), meshes.end(), name) != meshes.end();
  }
  void AddElevationTile(VltMgr&, const KwString& name, const _FRECT&, const std::string& text, int32_t,
                        int32_t) override {
    meshes.push_back(name);
    texts.push_back(text);
  }
  std::vector<MeasureProfile> shown;
  std::vector<KwString> meshes;
  std::vector<std::string> texts;
};

// A slot of mesh layers held in memory.
class MemoryMeshes : public VltNetMeshSource {
 public:
  int32_t Count() override { return int32_t(layers.size()); }
  bool Frame(int32_t i, _FRECT& frame) override {
    frame = frames[size_t(i)];
    return true;
  }
  int32_t ItemCount(int32_t i) override { return layers[size_t(i)]->CountArcs(); }
  std::shared_ptr<VltLayer> Load(int32_t i) override { return layers[size_t(i)]; }
  CoordInfoData FirstSystem() override { return layers.empty() ? CoordInfoData{} : layers[0]->Data(); }
  std::vector<std::shared_ptr<VltLayer>> layers;
  std::vector<_FRECT> frames;
};

class CancelledProgress : public KwProgress {
 public:
  int32_t SetPos(int64_t, int64_t) override { return SetCancelFlag(1), 1; }
  int32_t IsCancelled() override { return 1; }
};

class RoadServices : public FakeServices {
 public:
  void AddMeasureShape(int32_t kind, const std::vector<_FPOINT>& points) override {
    shapes.push_back({kind, points});
  }
  VltProfilePort* GetProfilePort() override { return &port; }
  std::unique_ptr<VltNetMeshSource> OpenNetMeshes(VltMgr&, const KwString& slot) override {
    slots.push_back(slot);
    if (!meshes) return nullptr;
    auto copy = std::make_unique<MemoryMeshes>(*meshes);
    return copy;
  }
  std::unique_ptr<KwProgress> BeginProgress(int32_t) override {
    if (cancel) return std::make_unique<CancelledProgress>();
    return nullptr;
  }
  std::vector<std::pair<int32_t, std::vector<_FPOINT>>> shapes;
  RoadProfilePort port;
  MemoryMeshes* meshes = nullptr;
  std::vector<KwString> slots;
  bool cancel = false;
};

void AddArcs(VltLayer& layer, const std::vector<std::vector<_FPOINT>>& arcs) {
  for (const auto& pts : arcs) layer.AddArc(pts.data(), int32_t(pts.size()), 0);
  layer.BuildNodes(0, nullptr);
}

// Everything a profile could change in a layer: its arcs' points and ends, its node count.
std::vector<double> Snapshot(VltLayer& layer) {
  std::vector<double> out{double(layer.CountArcs()), double(layer.CountNodes())};
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id)
    if (const VltArc* a = layer.GetArc(id)) {
      out.push_back(a->N1);
      out.push_back(a->N2);
      for (int32_t i = 0; i < a->PointCount; ++i) {
        out.push_back(a->Points[i].x);
        out.push_back(a->Points[i].y);
      }
    }
  return out;
}

class RoadProfileTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    // Settings of a file of their own: tests running side by side would change each other's.
    savedProfile = KwGetProfilePath(0);
    KwSetProfilePath(KwUtf8ToUtf16((settingsDir.path() / "App.ini").string()).c_str());
    auto owned = std::make_unique<RoadServices>();
    rs = owned.get();
    VltSetTrackServices(runtime, std::move(owned));
    rs->project = project.get();
    rs->views = {&view1};
    services = rs;
  }
  VltTrackRangeOp* Start(int32_t mode) {
    auto* tool = new VltTrackRangeOp();
    tool->mode = mode;
    if (KwTrack::Activate(tool) != 1) {
      delete tool;
      return nullptr;
    }
    tool->Begin();
    return KwTrack::GetActive() == tool ? tool : nullptr;
  }
  void Click(VltTrackRangeOp* tool, _FPOINT p) {
    tool->DispatchMouseMove(view1, 0, p);
    tool->DispatchLButtonDown(view1, MK_LBUTTON, p);
  }
  void TearDown() override {
    ToolTest::TearDown();
    if (!savedProfile.empty()) KwSetProfilePath(savedProfile.c_str());
  }
  RoadServices* rs = nullptr;
  trh_test::TempDir settingsDir;
  KwString savedProfile;
};

}  // namespace

TEST_F(RoadProfileTest, PicksOnOneArcFollowItForwardAndBackward) {
  VltLayer* road = AddLayer(u"道路中心線", PlaneSystem());
  AddArcs(*road, {{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}}, {{300, 0, 0}, {300, 100, 0}}});
  const std::vector<double> before = Snapshot(*road);
  const struct {
    _FPOINT a, b;
  } cases[] = {{{50, 1, 0}, {250, 1, 0}}, {{250, 1, 0}, {50, 1, 0}}, {{150, 1, 0}, {300, 90, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.x);
    rs->shapes.clear();
    VltTrackRangeOp* tool = Start(21);
    ASSERT_NE(tool, nullptr);
    Click(tool, c.a);
    EXPECT_EQ(tool->state, 1);
    Click(tool, c.b);
    EXPECT_EQ(KwTrack::GetActive(), nullptr) << "the tool ends after the profile";
    ASSERT_EQ(rs->shapes.size(), 1u);
    EXPECT_EQ(rs->shapes[0].first, 2) << "an arrowed line";
    const auto& line = rs->shapes[0].second;
    ASSERT_GE(line.size(), 2u);
    EXPECT_NEAR(line.front().x, c.a.x, 1e-9);
    EXPECT_NEAR(line.back().x, c.b.x, 1e-9);
    EXPECT_NEAR(line.back().y, c.b.x == 300 ? 90 : 0, 1e-9);
    EXPECT_EQ(Snapshot(*road), before) << "the splits are taken back";
    KwTrack::DeleteRetired();
  }
  EXPECT_EQ(rs->port.shown.size(), 3u);
}

TEST_F(RoadProfileTest, AnEndVertexSplitsNothing) {
  VltLayer* road = AddLayer(u"道路中心線", PlaneSystem());
  AddArcs(*road, {{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}});
  const VltArc* arc = road->GetArc(1);
  const int32_t n1 = arc->N1, n2 = arc->N2;
  const struct {
    int32_t kind, index;
    _FPOINT point;
    int32_t node;  // -1: a new node
  } cases[] = {{1, 0, {0, 0, 0}, n1},   {1, 2, {200, 0, 0}, n2}, {2, 2, {200, 0, 0}, n2},
               {2, 0, {0, 0, 0}, n1},   {2, 0, {50, 0, 0}, -1}};
  for (const auto& c : cases) {
    VltTrackRangeOp::Pick pick{c.kind, 1, c.index, c.point};
    const int32_t arcs = road->Arcs().Count;
    const int32_t node = VltTrackRangeOp::NodeAtPick(*road, pick);
    if (c.node >= 0) {
      EXPECT_EQ(node, c.node) << c.kind << " " << c.index;
      EXPECT_EQ(road->Arcs().Count, arcs);
    } else {
      EXPECT_GT(node, n2);
      EXPECT_EQ(road->Arcs().Count, arcs + 1);
    }
  }
}

TEST_F(RoadProfileTest, HeightWeightChoosesTheFlatDetourAndZeroReadsNoHeights) {
  VltLayer* road = AddLayer(u"道路中心線", PlaneSystem());
  // Over a hill (shorter), or round it on flat ground (longer, through a node of its own).
  AddArcs(*road, {{{0, 0, 0}, {50, 30, 0}, {100, 0, 0}},
                  {{0, 0, 0}, {0, -60, 0}, {50, -60, 0}},
                  {{50, -60, 0}, {100, -60, 0}, {100, 0, 0}}});
  for (double weight : {0.0, 5.0}) {
    SCOPED_TRACE(weight);
    KwWriteProfileString(kRangeOpSection, u"ArcLenZFactor", weight ? u"5" : u"0");
    rs->shapes.clear();
    VltTrackRangeOp* tool = Start(21);
    Click(tool, {0, 0});
    Click(tool, {100, 0});
    ASSERT_EQ(rs->shapes.size(), 1u);
    const auto& line = rs->shapes[0].second;
    const bool overHill = std::any_of(line.begin(), line.end(), [](const _FPOINT& p) { return p.y > 0; });
    EXPECT_EQ(overHill, weight == 0);
    EXPECT_EQ(road->GetKeyInt(u"@ARC.Z", 0), weight == 0 ? 0 : 3);
    EXPECT_EQ(road->GetArc(1)->Points[1].z, weight == 0 ? 0 : 30);
    KwTrack::DeleteRetired();
  }
}

TEST_F(RoadProfileTest, NoPathKeepsTheStartAndNoRoadLayerEnds) {
  VltLayer* road = AddLayer(u"道路中心線", PlaneSystem());
  AddArcs(*road, {{{0, 0, 0}, {100, 0, 0}}, {{0, 100, 0}, {100, 100, 0}}});
  VltTrackRangeOp* tool = Start(21);
  Click(tool, {50, 0});
  Click(tool, {50, 100});
  ASSERT_EQ(services->boxes.size(), 1u);
  EXPECT_EQ(services->boxes[0], u"指定の2点間は到達不可能です。");
  EXPECT_EQ(KwTrack::GetActive(), tool);
  EXPECT_EQ(tool->startPick.kind, 2) << "the next pick is a new end";
  EXPECT_EQ(tool->state, 0);
  Click(tool, {20, 1});
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  ASSERT_EQ(rs->shapes.size(), 1u);
  road->SetName(u"other");
  tool = Start(21);
  Click(tool, {50, 0});
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
}

// ---- mode 22 -------------------------------------------------------------------------------

namespace {

class RoadNetworkTest : public RoadProfileTest {
 protected:
  void SetUp() override {
    RoadProfileTest::SetUp();
    if (IsSkipped()) return;
    VltOnlineStartup(runtime);
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy"})
      env.push_back(std::make_unique<trh_test::ScopedEnv>(name, ""));
    KwWriteProfileString(u"CJBK", u"UrlBase43", KwUtf8ToUtf16(server.Url("/xyz/")).c_str());
    KwWriteProfileString(u"CJBK", u"CacheFolder", KwUtf8ToUtf16(dir.path().string() + "/").c_str());
    VltLayer* current = AddLayer(u"LL", DegreeSystem(_FPOINT(139.7, 35.6)));
    project->SetCurrentLayer(int32_t(current->GetId()), false);
    view1.Show(_FPOINT(139.705, 35.6), 0.0001);
    // Two meshes side by side; the road runs from one into the other.
    for (int i = 0; i < 2; ++i) {
      auto mesh = std::make_shared<VltLayer>();
      mesh->SetCoordParam(DegreeSystem(_FPOINT(139.7, 35.6)));
      const double x0 = 139.70 + 0.01 * i;
      AddArcs(*mesh, {{{x0, 35.60, 0}, {x0 + 0.005, 35.601, 0}, {x0 + 0.01, 35.60, 0}}});
      meshes.layers.push_back(mesh);
      meshes.frames.push_back(_FRECT{x0, 35.595, x0 + 0.01, 35.605});
    }
    rs->meshes = &meshes;
  }
  void TearDown() override {
    KwWriteProfileString(u"CJBK", u"CacheFolder", nullptr);
    RoadProfileTest::TearDown();
  }
  trh_test::TempDir dir;
  trh_test::LoopbackTileServer server;
  std::vector<std::unique_ptr<trh_test::ScopedEnv>> env;
  MemoryMeshes meshes;
};

}  // namespace

TEST_F(RoadNetworkTest, RouteFetchesOnlyTheMissingElevationTiles) {
  VltTrackRangeOp* tool = Start(22);
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(rs->slots.size(), 1u);
  EXPECT_EQ(rs->slots[0], u"道路中心線");
  Click(tool, {139.7012, 35.6003});
  EXPECT_EQ(tool->state, 1);
  Click(tool, {139.7185, 35.6003});
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  EXPECT_TRUE(services->boxes.empty()) << (services->boxes.empty() ? "" : KwUtf16ToUtf8(services->boxes[0]));
  ASSERT_EQ(rs->shapes.size(), 1u);
  EXPECT_EQ(rs->shapes[0].first, 2);
  const size_t fetched = server.Log().size();
  ASSERT_GE(fetched, 1u);
  ASSERT_EQ(rs->port.meshes.size(), fetched);
  EXPECT_NE(rs->port.meshes[0].find(u"/xyz/dem/14/"), KwString::npos);
  EXPECT_EQ(rs->port.texts[0].substr(0, 3), "14,");
  ASSERT_EQ(rs->port.shown.size(), 1u);
  // The same route again: every tile is loaded already, nothing is fetched.
  KwTrack::DeleteRetired();
  tool = Start(22);
  Click(tool, {139.7012, 35.6003});
  Click(tool, {139.7185, 35.6003});
  EXPECT_EQ(server.Log().size(), fetched);
  EXPECT_EQ(rs->port.meshes.size(), fetched);
  EXPECT_EQ(rs->port.shown.size(), 2u);
}

TEST_F(RoadNetworkTest, FailedSearchesAreReportedAndEndTheTool) {
  const struct {
    const char* name;
    _FPOINT a, b;
    bool cancel;
    int32_t maxArc;
    const char16_t* message;
  } cases[] = {
      {"cancelled", {139.7012, 35.6003}, {139.7185, 35.6003}, true, 100000, u"起終点間をネットワークで接続できません(*)"},
      {"too far", {139.7012, 35.6003}, {139.7185, 35.6003}, false, 0, u"2点間の距離が離れすぎています"},
      {"no start", {139.60, 35.50}, {139.7185, 35.6003}, false, 100000, u"起点側付近にネットワークが見つかりません"},
      {"no goal", {139.7012, 35.6003}, {139.60, 35.50}, false, 100000, u"終点側付近にネットワークが見つかりません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services->boxes.clear();
    rs->cancel = c.cancel;
    KwWriteProfileInt(u"NetRoute", u"MaxArc", c.maxArc);
    KwWriteProfileInt(u"NetRoute", u"MaxMesh", c.maxArc ? 1024 : 0);
    VltTrackRangeOp* tool = Start(22);
    ASSERT_NE(tool, nullptr);
    tool->firstPoint = c.a;
    tool->routeEnd = c.b;
    const _FPOINT size = view1.PixelsToWorldSize(37.795275590551185);
    tool->route->SetTolerance(size.x, size.y, 0);
    tool->ProfileAlongRoadNetwork();
    EXPECT_EQ(KwTrack::GetActive(), nullptr);
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_EQ(services->boxes[0], c.message);
    KwTrack::DeleteRetired();
  }
  // Two roads that never meet: not connectable, after the window stopped growing.
  services->boxes.clear();
  rs->cancel = false;
  KwWriteProfileInt(u"NetRoute", u"MaxArc", 100000);
  KwWriteProfileInt(u"NetRoute", u"MaxMesh", 1024);
  auto apart = std::make_shared<VltLayer>();
  apart->SetCoordParam(DegreeSystem(_FPOINT(139.7, 35.6)));
  AddArcs(*apart, {{{139.70, 35.62, 0}, {139.71, 35.62, 0}}});
  meshes.layers.push_back(apart);
  meshes.frames.push_back(_FRECT{139.70, 35.615, 139.71, 35.625});
  VltTrackRangeOp* tool = Start(22);
  tool->firstPoint = {139.7012, 35.6003, 0};
  tool->routeEnd = {139.705, 35.62, 0};
  const _FPOINT size = view1.PixelsToWorldSize(37.795275590551185);
  tool->route->SetTolerance(size.x, size.y, 0);
  tool->ProfileAlongRoadNetwork();
  ASSERT_EQ(services->boxes.size(), 1u);
  EXPECT_EQ(services->boxes[0], u"起終点間をネットワークで接続できません");
}

TEST_F(RoadNetworkTest, NoNetworkNearAClickKeepsTheStart) {
  VltTrackRangeOp* tool = Start(22);
  Click(tool, {139.69, 35.70});
  ASSERT_EQ(services->boxes.size(), 1u);
  EXPECT_EQ(services->boxes[0], u"付近にネットワークが見つかりません");
  EXPECT_EQ(tool->state, 0);
  EXPECT_EQ(KwTrack::GetActive(), tool);
}

TEST_F(RoadNetworkTest, MoreArcsThanMaxArcInFewMeshesAreStillBuilt) {
  KwWriteProfileInt(u"NetRoute", u"MaxArc", 1);
  KwWriteProfileInt(u"NetRoute", u"MaxMesh", 2);
  VltNetRoute route;
  ASSERT_TRUE(route.InitMeshes(project.get(), std::make_unique<MemoryMeshes>(meshes)));
  EXPECT_EQ(route.MaxArc, 1);
  route.SetTolerance(0.0005, 0.0005, 0);
  double length = 0;
  ASSERT_EQ(route.SearchRoute({139.7012, 35.6003, 0}, {139.7185, 35.6003, 0}, &length, nullptr, nullptr, nullptr),
            VltNetRoute::kFound);
  EXPECT_EQ(route.Ownership(), 0);
  EXPECT_GT(length, 1500);
  EXPECT_LT(length, 2000);
  // Three meshes over two allowed, with more arcs than allowed: too far apart.
  meshes.layers.push_back(meshes.layers[0]);
  meshes.frames.push_back(meshes.frames[0]);
  VltNetRoute wide;
  ASSERT_TRUE(wide.InitMeshes(project.get(), std::make_unique<MemoryMeshes>(meshes)));
  wide.SetTolerance(0.0005, 0.0005, 0);
  EXPECT_EQ(wide.SearchRoute({139.7012, 35.6003, 0}, {139.7185, 35.6003, 0}, nullptr, nullptr, nullptr, nullptr),
            VltNetRoute::kTooFar);
}

TEST_F(RoadNetworkTest, APlaneProjectFetchesTheTilesUnderTheRoute) {
  project->SetCurrentLayer(int32_t(layer->GetId()), false);  // plane rectangular, zone 9
  _FPOINT a, b;
  layer->LonLatToNative(_FPOINT(139.7012, 35.6003), a);
  layer->LonLatToNative(_FPOINT(139.7185, 35.6003), b);
  view1.Show(_FPOINT((a.x + b.x) / 2, (a.y + b.y) / 2), 5);
  VltTrackRangeOp* tool = Start(22);
  ASSERT_NE(tool, nullptr);
  Click(tool, a);
  Click(tool, b);
  ASSERT_EQ(rs->shapes.size(), 1u);
  ASSERT_FALSE(rs->port.meshes.empty());
  for (const KwString& name : rs->port.meshes) {
    // Zoom 14 columns over 139.6925 to 139.7272 degrees east (the route's box doubled).
    const std::string n = KwUtf16ToUtf8(name);
    const size_t at = n.find("/dem/14/");
    ASSERT_NE(at, std::string::npos) << n;
    const int column = std::stoi(n.substr(at + 8));
    EXPECT_GE(column, 14549) << n;
    EXPECT_LE(column, 14551) << n;
  }
}
