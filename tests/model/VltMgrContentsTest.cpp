// What a project holds besides its layers: palette, rendering parameters, pictures and
// their cache, height meshes, drawings, path aliases, network files, the environment,
// the catalogue link and the saved-by record; creation from the system project; the
// project's measured-value formatting and its full extent.
#include <gtest/gtest.h>

#include <set>

#include "foundation/KwStartup.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwTypes.h"
#include "model/base/GLLinkBase.h"
#include "model/project/VltClpCatalog.h"
#include "model/project/VltMeasureFormat.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "tests/model/ProjectTestFixture.h"

namespace {

class VltMgrContentsTest : public model_test::ProjectTest {};

// A picture whose image load and release are seen by the test.
class TestPicture : public VltPictureItem {
 public:
  explicit TestPicture(std::vector<KwString>* freed, const char16_t* name) : m_freed(freed) { SetName(name); }
  bool IsCacheMode() const override { return true; }
  int32_t LoadContent() override { return m_loaded = true, 1; }
  void FreeCachedImage() override {
    m_loaded = false;
    m_freed->push_back(GetName());
  }
  bool HasImage() const override { return m_loaded; }

 private:
  std::vector<KwString>* m_freed;
  bool m_loaded = false;
};

// A height mesh that tells when it is deleted.
class TestMesh : public VltHMeshItem {
 public:
  explicit TestMesh(bool* deleted) : m_deleted(deleted) {}
  ~TestMesh() override { *m_deleted = true; }

 private:
  bool* m_deleted;
};

std::vector<KwString> CacheNames(const VltMgr& project) {
  std::vector<KwString> names;
  for (uint32_t id : project.GetPictureCache())
    names.push_back(project.GetPictureFolder()->FindItemById(id)->GetName());
  return names;
}

}  // namespace

TEST_F(VltMgrContentsTest, SystemPaletteIsKeyMinusOneAndCannotBeRemoved) {
  RenderParams* palette = project->GetRenderParams(-1);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette, project->GetSystemPalette());
  EXPECT_EQ(project->GetRenderParamsBy(-1, false), palette);
  EXPECT_EQ(project->RemoveRenderParams(-1, true, true), 0);
  EXPECT_EQ(project->GetRenderParams(-1), palette);

  VltMgr::SetSystemProject(project.get());
  std::unique_ptr<VltMgr> other(VltMgr::NewPlain());
  EXPECT_NE(other->GetRenderParams(-1), palette);  // a copy of the system palette
  ASSERT_TRUE(other->GetRenderParams(-1));
  VltMgr::SetSystemProject(nullptr);
}

TEST_F(VltMgrContentsTest, PictureCacheDropsTheOldestBeyondItsLimit) {
  project->GetSysEnv()->PictureCacheSize = 1;  // below 2 counts as 2
  EXPECT_EQ(project->GetPictureCacheLimit(), 2);
  std::vector<KwString> freed;
  auto* a = new TestPicture(&freed, u"A");
  auto* b = new TestPicture(&freed, u"B");
  auto* c = new TestPicture(&freed, u"C");
  for (auto* picture : {a, b, c}) project->AddPicture(picture);
  EXPECT_FALSE(project->VltBase::IsModified());  // adding a picture marks its folder only
  EXPECT_TRUE(project->IsModified());

  for (auto* picture : {a, b, c}) EXPECT_EQ(project->CachePicture(picture), 1);
  EXPECT_EQ(CacheNames(*project), (std::vector<KwString>{u"B", u"C"}));
  EXPECT_EQ(freed, (std::vector<KwString>{u"A"}));
  EXPECT_EQ(project->CachePicture(b), 1);
  EXPECT_EQ(CacheNames(*project), (std::vector<KwString>{u"C", u"B"}));
  EXPECT_EQ(freed.size(), 1u);

  project->UncachePicture(c);
  EXPECT_EQ(CacheNames(*project), (std::vector<KwString>{u"B"}));
  project->ReleasePictureCaches();
  EXPECT_TRUE(project->GetPictureCache().empty());
  EXPECT_EQ(freed, (std::vector<KwString>{u"A", u"C", u"B"}));
  EXPECT_EQ(project->CachePicture(nullptr), 0);
}

TEST_F(VltMgrContentsTest, SetKeepsTheOldHeightMeshAliveAndReplaceDeletesIt) {
  bool firstDeleted = false, secondDeleted = false;
  auto* first = new TestMesh(&firstDeleted);
  first->SetScaleDispControl({1, 100, 10});
  EXPECT_EQ(project->GetHMeshSettings(), ScaleDispControl{});
  project->SetHMeshMgr(first);
  EXPECT_EQ(project->GetHMeshMgr(), first);
  EXPECT_EQ(project->GetHMeshSettings(), (ScaleDispControl{1, 100, 10}));
  EXPECT_EQ(first->GetOwner(), project.get());

  project->SetHMeshMgr(nullptr);
  EXPECT_EQ(project->GetHMeshMgrCount(), 0);
  EXPECT_FALSE(firstDeleted);  // the caller owns it now

  project->SetHMeshMgr(first);
  auto* second = new TestMesh(&secondDeleted);
  project->ReplaceHMeshMgr(second);
  EXPECT_TRUE(firstDeleted);
  EXPECT_EQ(project->GetHMeshMgr(), second);
  project->ReplaceHMeshMgr(nullptr);
  EXPECT_TRUE(secondDeleted);
  EXPECT_EQ(project->GetHMeshMgrCount(), 0);
}

TEST_F(VltMgrContentsTest, ShapesAreFoundByIndexOrByTheLaterOfEqualIds) {
  auto* first = new VltKeptObject(u"TRShape");
  auto* second = new VltKeptObject(u"TRShape");
  first->SetName(u"first");
  second->SetName(u"second");
  project->Held().shapes.emplace_back(first);
  project->Held().shapes.emplace_back(second);
  first->SetId(5);
  second->SetId(5);
  EXPECT_EQ(project->FindShape(-1, true), nullptr);
  EXPECT_EQ(project->FindShape(2, true), nullptr);
  EXPECT_EQ(project->FindShape(0, true), first);
  EXPECT_EQ(project->FindShape(int32_t(first->GetId()), false), second);
  auto* third = new VltKeptObject(u"TRShape");
  third->SetId(6);
  EXPECT_EQ(project->AddShape(third), 6u);
  auto duplicate = std::make_unique<VltKeptObject>(u"TRShape");
  duplicate->SetId(6);
  EXPECT_EQ(project->AddShape(duplicate.get()), 0u);
  EXPECT_EQ(project->RemoveShape(int32_t(first->GetId()), false, true), 1);
  EXPECT_EQ(project->FindShape(int32_t(first->GetId()), false), first);
  EXPECT_EQ(project->RemoveShape(99999, false, true), 0);
}

TEST_F(VltMgrContentsTest, PathAliasesAndNetworkFiles) {
  project->PathAliases() = {u"C:\\data\\a.vlt", u"/home/u/A.vlt"};
  KwString out;
  EXPECT_EQ(project->UnaliasPath(out, u"/home/u/a.VLT"), u"C:\\data\\a.vlt");
  EXPECT_EQ(project->UnaliasPath(out, u"/elsewhere.vlt"), u"/elsewhere.vlt");
  EXPECT_EQ(project->UnaliasPath(out, u""), u"");

  out = u"unchanged";
  EXPECT_EQ(project->FetchNetFile(u"x/y.vlt", out, 0, nullptr), 0);
  EXPECT_EQ(out, u"unchanged");
  EXPECT_FALSE(project->IsNetProject());
  EXPECT_EQ(project->GetNetParams(false), nullptr);
  EXPECT_NE(project->GetNetParams(true), nullptr);
  EXPECT_FALSE(project->IsNetProject());  // parameters without a connection
}

TEST_F(VltMgrContentsTest, EnvironmentIsCopiedThroughItsBlockAndSavedByIsReplaced) {
  VltSysEnv env;
  env.LengthUnitText = u"(km)";
  env.StatusBar3_Zone = 4;  // carried by neither form: not copied
  project->ClearModified();
  project->SetSysEnv(env);
  EXPECT_TRUE(project->IsModified());
  EXPECT_DOUBLE_EQ(project->GetSysEnv()->LengthUnit, 0.001);
  EXPECT_EQ(project->GetSysEnv()->StatusBar3_Zone, 0);

  project->SetSavedBy(new GLLinkBase());
  GLLinkBase* second = new GLLinkBase();
  project->SetSavedBy(second);  // the first is deleted (checked by the sanitizers)
  EXPECT_EQ(project->GetSavedBy(), second);
}

TEST_F(VltMgrContentsTest, CreateProjectCopiesTheSystemProjectThroughDuplication) {
  std::unique_ptr<VltMgr> plain(VltMgr::CreateProject());
  const KwString word = KwIsJapanese() ? KwString(u"プロジェクト") : KwString(u"Project");
  EXPECT_EQ(plain->GetName(), KwFormat(u"%s-%d", word, int32_t(plain->GetId())));

  static int calls = 0;
  VltMgr::SetSystemProject(project.get());
  project->GetDispMode()->Block()[DispModeBlockAt::BkColor] = 0x5A;
  project->GetDispMode()->AddLayerDispMode(LayerDispMode());
  VltMgr::SetDupTemplateHook([](VltMgr*, int32_t flags) -> VltMgr* {
    ++calls;
    EXPECT_EQ(flags, 0x30);
    return VltMgr::NewPlain();
  });
  std::unique_ptr<VltMgr> copy(VltMgr::CreateProject());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(copy->GetName(), KwFormat(u"%s-%d", word, int32_t(copy->GetId())));
  EXPECT_EQ(copy->GetLayerRoot()->GetTitle(), copy->GetName());
  EXPECT_EQ(copy->GetDispMode()->Block()[DispModeBlockAt::BkColor], 0x5A);
  EXPECT_EQ(copy->GetDispMode()->GetLayerDispModeCount(), 0);  // settings travel, per-layer entries not

  VltMgr::SetDupTemplateHook([](VltMgr*, int32_t) -> VltMgr* { return nullptr; });
  std::unique_ptr<VltMgr> fallback(VltMgr::CreateProject());
  EXPECT_TRUE(fallback);  // a failed copy still gives the user a project
  VltMgr::SetSystemProject(nullptr);
}

TEST_F(VltMgrContentsTest, RenamingKeepsFolderStatesAndModifiedSendsOneEvent) {
  project->ClearModified();
  project->SetName(u"renamed");
  EXPECT_EQ(project->GetDbFolder()->GetTitle(), u"renamed");
  EXPECT_EQ(project->GetPictureFolder()->GetTitle(), u"renamed");
  EXPECT_FALSE(project->GetLayerRoot()->IsModifiedTree(kVltFolderWholeTree));

  static int events = 0;
  VltSetModelEventHook([](int32_t code, int32_t, int32_t, int32_t, int64_t, int64_t) -> int64_t {
    if (code == 1) ++events;
    return 0;
  });
  NotifyLevelPush(5);
  project->ClearModified();
  events = 0;
  project->SetModified(1);
  project->SetModified(1);
  EXPECT_EQ(events, 1);
  NotifyLevelPop();
  VltSetModelEventHook(nullptr);
}

TEST_F(VltMgrContentsTest, FormattingUsesTheEnvironmentUnits) {
  KwString out;
  EXPECT_EQ(project->FormatLength(out, 1234.5, kVltFormatWithUnit | kVltFormatGrouped), u"1,234.50(m)");
  EXPECT_EQ(project->FormatLength(out, 1234.5, kVltFormatWithUnit), u"1234.50(m)");
  project->GetSysEnv()->AreaUnit = 0.0001;
  project->GetSysEnv()->AreaUnitText = u"(ha)";
  EXPECT_EQ(project->FormatArea(out, 25000, kVltFormatWithUnit), u"2.50(ha)");
  EXPECT_EQ(project->FormatHeight(out, 12.34567, 0), u"12.346");
  for (int32_t mode = 0; mode <= 4; ++mode) {
    project->GetSysEnv()->LengthRound = mode;
    const char16_t* expected = mode == 0 || mode == 2 ? u"0.13" : u"0.12";
    EXPECT_EQ(project->FormatLength(out, 0.125, 0), expected) << mode;
  }
  project->GetSysEnv()->LengthRound = 0;

  const _FPOINT p(1234.5, 6789.25);
  EXPECT_EQ(project->FormatCoord(out, p, kVltCoordPlane, 2, false, false), u"6789.25 1234.50");
  EXPECT_EQ(project->FormatCoord(out, p, 0, 2, false, false), u"1234.50 6789.25");
  EXPECT_EQ(project->FormatCoord(out, p, 0, 2, true, true), u"1,234.50(m) 6,789.25(m)");
  EXPECT_EQ(project->FormatCoord(out, p, 0, 2, true, false), u"1234.50(m) 6789.25(m)");
  EXPECT_EQ(project->FormatCoord(out, p, kVltCoordPaper, 1, true, false), u"1234.5(mm) 6789.3(mm)");
  // Decimals printed come from the length group; the argument only rounds.
  EXPECT_EQ(project->FormatCoord(out, p, 0, 0, false, false), u"1235.00 6789.00");
}

TEST_F(VltMgrContentsTest, FullExtentTakesTheCurrentAndShownLayers) {
  auto paperLayer = [](const char16_t* name, double x0, double y0, double x1, double y1) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    layer->SetCoordType(CoordInfoData::kTypePaper);
    const _FPOINT corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    layer->SetCorners(corners);
    return layer;
  };
  _ROTRECT rect;
  EXPECT_EQ(VltMgr::GetFullExtent(project.get(), rect), 0);
  EXPECT_EQ(VltMgr::GetFullExtent(nullptr, rect), 0);
  VltLayer* current = paperLayer(u"current", 0, 0, 10, 10);
  VltLayer* shown = paperLayer(u"shown", 20, 0, 30, 5);
  VltLayer* nofit = paperLayer(u"nofit", -100, -100, -90, -90);
  VltLayer* hidden = paperLayer(u"hidden", 0, 50, 5, 60);
  for (VltLayer* layer : {current, shown, nofit, hidden}) project->AddLayer(layer);
  current->SetStatus(0);
  current->SetKeyInt(u"@NoViewFit", 1);  // the current layer counts all the same
  shown->SetStatus(1);
  nofit->SetStatus(1);
  nofit->SetKeyInt(u"@NoViewFit", 1);
  hidden->SetStatus(0);
  project->SetCurrentLayer(int32_t(current->GetId()), false);
  ASSERT_EQ(VltMgr::GetFullExtent(project.get(), rect), 1);
  EXPECT_DOUBLE_EQ(rect.cx, 15);
  EXPECT_DOUBLE_EQ(rect.cy, 5);
  EXPECT_DOUBLE_EQ(rect.width, 30);
  EXPECT_DOUBLE_EQ(rect.height, 10);
  EXPECT_EQ(rect.angle, 0);
}

namespace {

// A registry that hands out one entry per distinct catalogue and records its users.
class TestClpRegistry : public VltClpRegistryLink {
 public:
  int32_t OpenProjectCatalog(VltMgr& project) override {
    ++opened;
    users.insert(&project);
    return 7;
  }
  bool IsUser(int32_t entry, const VltMgr& project) override { return entry == 7 && users.count(&project); }
  void DropUser(int32_t, VltMgr& project) override {
    ++dropped;
    users.erase(&project);
  }
  std::set<const VltMgr*> users;
  int opened = 0, dropped = 0;
};

}  // namespace

TEST_F(VltMgrContentsTest, CatalogueEntryFollowsTheCatalogueLayers) {
  TestClpRegistry registry;
  VltSetClpRegistryLink(&registry);
  auto* plain = new VltLayer();
  project->AddLayer(plain);
  EXPECT_EQ(project->GetClpCatalogId(), -1);
  auto* catalogue = new VltLayer();
  catalogue->SetKeyInt(u"@CLPCATALOG", 1);
  project->AddLayer(catalogue);
  EXPECT_EQ(project->GetClpCatalogId(), 7);
  project->UpdateLayerOrder();
  EXPECT_EQ(project->GetClpCatalogId(), 7);
  EXPECT_EQ(registry.dropped, 0);  // kept, not given up and opened again

  project->RemoveLayer(int32_t(catalogue->GetId()), false, true);
  EXPECT_EQ(project->GetClpCatalogId(), -1);
  EXPECT_EQ(registry.dropped, 1);

  registry.users.clear();
  auto* again = new VltLayer();
  again->SetKeyInt(u"@CLPCATALOG", 1);
  project->AddLayer(again);
  registry.users.clear();  // the project is not among the users any more
  project->ReleaseClpCatalog2();
  EXPECT_EQ(project->GetClpCatalogId(), -1);
  EXPECT_EQ(registry.dropped, 1);
  project.reset();
  VltSetClpRegistryLink(nullptr);
}

TEST_F(VltMgrContentsTest, LevelBelowTheProjectRequirementChangesNoLayer) {
  auto* layer = new VltLayer();
  project->AddLayer(layer);
  project->SetRequiredLevels({0, 0, 0, 5}, 0);
  project->SetDenyFlags(4, 0x7);
  EXPECT_EQ(layer->GetDenyFlags(), 0);
  EXPECT_EQ(project->GetDenyFlags(), 0);
  project->SetDenyFlags(5, 0x7);
  EXPECT_EQ(layer->GetDenyFlags(), 0x7);
}

TEST_F(VltMgrContentsTest, BackgroundChangesAreTheirsButClearingReachesThem) {
  auto* background = new VltMgr(0);
  auto* layer = new VltLayer();
  background->AddLayer(layer);
  project->AddBkProject(background);
  project->ClearModified();
  EXPECT_FALSE(background->IsModified());
  layer->SetModified(1);
  EXPECT_TRUE(background->IsModified());
  EXPECT_FALSE(project->IsModified());
  project->ClearModified();
  EXPECT_FALSE(background->IsModified());

  project->SetReadOnly(1);
  project->SetModified(1);
  EXPECT_FALSE(project->IsModified());
}

TEST_F(VltMgrContentsTest, FullExtentConvertsDegreeLayersIntoThePlaneZone) {
  auto* current = new VltLayer();
  CoordInfoData d = current->Data();
  d.Type = CoordInfoData::kTypePlane;
  d.RectKei = 9;
  d.JGD = CoordInfoData::kDatumJgd2000;
  current->SetCoordParam(d);
  const _FPOINT planeCorners[4] = {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}};
  current->SetCorners(planeCorners);
  auto* degrees = new VltLayer();
  CoordInfoData g = degrees->Data();
  g.Type = CoordInfoData::kTypeDegrees;
  g.JGD = CoordInfoData::kDatumJgd2000;
  degrees->SetCoordParam(g);
  const _FPOINT degreeCorners[4] = {{139.80, 36.0}, {139.85, 36.0}, {139.85, 36.05}, {139.80, 36.05}};
  degrees->SetCorners(degreeCorners);
  degrees->SetStatus(1);
  project->AddLayer(current);
  project->AddLayer(degrees);
  project->SetCurrentLayer(int32_t(current->GetId()), false);

  _ROTRECT rect;
  ASSERT_EQ(VltMgr::GetFullExtent(project.get(), rect), 1);
  // The degree layer's frame, each corner taken into zone 9.
  _FPOINT frame[4];
  degrees->GetCorners(frame);
  double minX = -1000, maxX = 1000, minY = -1000, maxY = 1000;
  for (const _FPOINT& ll : frame) {
    _FPOINT xy;
    ASSERT_TRUE(current->LonLatToNative(ll, xy));
    minX = std::min(minX, xy.x), maxX = std::max(maxX, xy.x);
    minY = std::min(minY, xy.y), maxY = std::max(maxY, xy.y);
  }
  EXPECT_LT(minX, -2900);  // 139.80 E lies some 3 km west of the zone's origin
  EXPECT_GT(maxY, 5500);
  EXPECT_NEAR(rect.cx, (minX + maxX) / 2, 1e-6);
  EXPECT_NEAR(rect.cy, (minY + maxY) / 2, 1e-6);
  EXPECT_NEAR(rect.width, maxX - minX, 1e-6);
  EXPECT_NEAR(rect.height, maxY - minY, 1e-6);
}

TEST_F(VltMgrContentsTest, AProjectNeverHoldsItselfAsBackgroundOrAreaMap) {
  EXPECT_EQ(project->AddBkProject(project.get()), 0);
  auto* inner = new VltMgr(0);
  ASSERT_EQ(project->AddBkProject(inner), 1);
  EXPECT_EQ(inner->AddBkProject(project.get()), 0);  // would close a cycle
  EXPECT_EQ(project->GetBkProjectCount(), 1);
  EXPECT_EQ(inner->GetBkProjectCount(), 0);

  // The same through area maps: each refusal leaves both projects as they were, so
  // deleting the outer one deletes every project once.
  project->SetAreaMap(project.get());
  EXPECT_EQ(project->GetAreaMap(), nullptr);
  inner->SetAreaMap(project.get());
  EXPECT_EQ(inner->GetAreaMap(), nullptr);
  auto* area = new VltMgr(0);
  project->SetAreaMap(area);
  ASSERT_EQ(project->GetAreaMap(), area);
  area->SetAreaMap(project.get());
  EXPECT_EQ(area->GetAreaMap(), nullptr);
  EXPECT_EQ(area->AddBkProject(project.get()), 0);
  EXPECT_EQ(inner->AddBkProject(project.get()), 0);
  EXPECT_EQ(area->GetBkProjectCount(), 0);
}

TEST_F(VltMgrContentsTest, PartsOfLaterSubsystemsAreMadeOnlyWhenTheirClassIsRegistered) {
  EXPECT_EQ(project->GetQShape(), nullptr);
  VltRegisterHandoff(u"VltQShape", []() -> std::unique_ptr<VltBase> { return std::make_unique<VltDispMode>(); });
  std::unique_ptr<VltMgr> second(VltMgr::NewPlain());
  ASSERT_NE(second->GetQShape(), nullptr);
  EXPECT_EQ(second->GetQShape()->GetOwner(), second.get());
  VltRegisterHandoff(u"VltQShape", nullptr);
}
