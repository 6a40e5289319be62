// The project: identity and registry, the owner lookups it installs, the layer tree with
// current-layer repair and drawing order.
#include <gtest/gtest.h>

#include "foundation/KwStartup.h"
#include "foundation/KwSystemInfo.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "tests/model/ProjectTestFixture.h"

namespace {

class VltMgrTest : public model_test::ProjectTest {
 protected:
  VltLayer* Layer(const char16_t* name, int32_t order = 0) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    layer->SetOrder(order);
    return layer;
  }
  static std::vector<KwString> OrderNames(VltMgr& of) {
    std::vector<uint32_t> ids;
    of.GetLayerOrder(ids);
    std::vector<KwString> names;
    for (uint32_t id : ids) names.push_back(of.GetLayerById(id)->GetName());
    return names;
  }
  bool OwnFlag() const { return project->VltBase::IsModified(); }
};

}  // namespace

TEST_F(VltMgrTest, ProjectsAreRegisteredNamedByIdAndTheSystemProjectIsTracked) {
  EXPECT_EQ(VltMgr::FromId(project->GetId()), project.get());
  EXPECT_TRUE(VltMgr::IsLive(project.get()));
  const KwString word = KwIsJapanese() ? KwString(u"プロジェクト") : KwString(u"Project");
  EXPECT_EQ(project->GetName(), KwFormat(u"%s-%d", word, int32_t(project->GetId())));
  EXPECT_EQ(project->GetLayerRoot()->GetTitle(), project->GetName());
  EXPECT_EQ(project->GetDbFolder()->GetTitle(), project->GetName());
  EXPECT_FALSE(project->IsModified());

  std::unique_ptr<VltMgr> second(VltMgr::CreateProject());  // no system project: a plain one
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetId(), project->GetId() + 1);
  std::vector<VltMgr*> all;
  EXPECT_EQ(VltMgr::CollectAll(all), 2);
  EXPECT_EQ(all[0], project.get());

  VltMgr::SetSystemProject(project.get());
  EXPECT_TRUE(VltMgr::IsSystemProject(project.get()));
  EXPECT_TRUE(RenderParamsGetProjectHook()->IsSystemProject(project->GetId()));
  EXPECT_EQ(RenderParamsGetProjectHook()->GetSystemDefaultRenderParams(), project->GetSystemPalette());
  const uint32_t id = second->GetId();
  second.reset();
  EXPECT_EQ(VltMgr::FromId(id), nullptr);
  project.reset();
  EXPECT_EQ(VltMgr::GetSystemProject(), nullptr);  // a deleted system project is forgotten
}

TEST_F(VltMgrTest, LayersAndTablesFindTheirProjectThroughTheInstalledLookups) {
  VltLayer* layer = Layer(u"Roads");
  project->AddLayer(layer);
  EXPECT_EQ(layer->GetOwner(), project.get());
  auto* db = new VltDb();
  db->SetName(u"Owners");
  project->GetDbFolder()->AddItem(db);
  EXPECT_EQ(db->GetOwner(), project.get());

  VltDbProjectLink* link = VltDbServicesFind()->projects;
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->FindDbByName(project->GetId(), u"Owners"), db);
  EXPECT_EQ(link->GetDbItemPath(project->GetId(), *db), u"\\Owners");
  EXPECT_EQ(link->GetLayerItemPath(project->GetId(), *layer), u"\\Roads");

  // A table's change of status reaches the project it belongs to.
  project->ClearModified();
  db->SetStatus(db->GetStatus() ? 0 : 1);
  EXPECT_TRUE(OwnFlag());

  VltLayerProjectHooks* hooks = VltLayerServicesFind()->projects;
  ASSERT_NE(hooks, nullptr);
  EXPECT_EQ(hooks->GetProjectBase(project->GetId()), project.get());
  EXPECT_EQ(hooks->GetDispModeBlock(project->GetId()), &project->GetDispMode()->Block());
  EXPECT_TRUE(project->SetCurrentLayer(int32_t(layer->GetId()), false));
  EXPECT_TRUE(hooks->IsCurrentLayer(project->GetId(), layer->GetId()));
  // A plain project's database folder does not own its tables.
  EXPECT_TRUE(project->GetDbFolder()->RemoveItemById(db->GetId(), true));
}

TEST_F(VltMgrTest, StaleCurrentLayerIsRepairedToTheFirstLayer) {
  project->AddLayer(Layer(u"A"));
  VltLayer* b = Layer(u"B");
  project->AddLayer(b);
  project->SetCurrentLayer(1, true);
  EXPECT_EQ(project->GetCurrentLayer(), b);
  // Deleted behind the project's back.
  project->GetLayerRoot()->RemoveItemById(b->GetId(), true);
  project->ClearModified();
  EXPECT_EQ(project->GetLayer(-1)->GetName(), u"A");
  EXPECT_TRUE(OwnFlag());

  VltMgr empty(0);
  EXPECT_EQ(empty.GetLayer(-1), nullptr);
  EXPECT_EQ(empty.GetCurrentLayerId(), 0u);
}

TEST_F(VltMgrTest, LayerTakenOutButAliveStaysCurrentUntilTheIdIsRepaired) {
  VltLayer* a = Layer(u"A");
  project->AddLayer(a);
  VltLayer* b = Layer(u"B");
  project->AddLayer(b);
  project->SetCurrentLayer(int32_t(b->GetId()), false);
  project->GetLayerRoot()->RemoveItemById(b->GetId(), false);
  EXPECT_EQ(project->GetCurrentLayer(), b);
  EXPECT_EQ(project->GetCurrentLayerId(), a->GetId());
  EXPECT_EQ(project->GetCurrentLayer(), a);
  delete b;
}

TEST_F(VltMgrTest, RemovingTheCurrentLayerMovesCurrencyUpTheFolders) {
  project->AddLayer(Layer(u"Top"));
  auto* root = project->GetLayerRoot();
  auto* sub = root->GetFolder(int32_t(root->AddFolder(nullptr)), false);
  sub->SetTitle(u"Sub");
  auto* inner = sub->GetFolder(int32_t(sub->AddFolder(nullptr)), false);
  inner->SetTitle(u"Inner");
  VltLayer* sibling = Layer(u"Sibling");
  sub->AddItem(sibling);
  VltLayer* alone = Layer(u"Alone");
  inner->AddItem(alone);
  project->UpdateLayerOrder();
  ASSERT_TRUE(project->SetCurrentLayer(int32_t(alone->GetId()), false));
  EXPECT_EQ(project->GetCurrentLayerIndex(), 2);
  EXPECT_EQ(project->FindLayer(u"Sub\\Inner\\Alone"), alone);
  EXPECT_EQ(project->FindLayer(u"Alone"), alone);

  ASSERT_TRUE(project->RemoveLayer(int32_t(alone->GetId()), false, true));
  EXPECT_EQ(project->GetCurrentLayer(), sibling);  // the parent's subtree, not the root's first

  VltMgr single(0);
  VltLayer* only = Layer(u"Only");
  single.AddLayer(only);
  const uint32_t onlyId = only->GetId();
  single.SetCurrentLayer(0, true);
  ASSERT_TRUE(single.RemoveLayerRaw(0, true, true));
  EXPECT_EQ(single.GetStoredCurrentLayerId(), onlyId);
  EXPECT_EQ(single.GetCurrentLayerId(), 0u);
}

TEST_F(VltMgrTest, DrawingOrderSortsByOrderKeyStably) {
  project->AddLayer(Layer(u"A"));
  project->AddLayer(Layer(u"B"));
  project->AddLayer(Layer(u"C"));
  EXPECT_EQ(OrderNames(*project), (std::vector<KwString>{u"A", u"B", u"C"}));

  VltMgr keyed(0);
  keyed.AddLayer(Layer(u"A", 5));
  keyed.AddLayer(Layer(u"B", 1));
  VltLayer* c = Layer(u"C", 5);
  keyed.AddLayer(c);
  EXPECT_EQ(OrderNames(keyed), (std::vector<KwString>{u"A", u"C", u"B"}));
  // A changed key alone does not rebuild the order.
  c->SetOrder(0);
  EXPECT_EQ(OrderNames(keyed), (std::vector<KwString>{u"A", u"C", u"B"}));
  keyed.UpdateLayerOrder();
  EXPECT_EQ(OrderNames(keyed), (std::vector<KwString>{u"A", u"B", u"C"}));
}

TEST_F(VltMgrTest, ExchangeKeepsCurrencyAndVisibility) {
  VltLayer* old = Layer(u"Old");
  project->AddLayer(old);
  project->SetCurrentLayer(int32_t(old->GetId()), false);
  old->SetStatus(0);
  VltLayer* fresh = Layer(u"Fresh");
  fresh->SetStatus(1);
  ASSERT_EQ(project->ExchangeLayer(old->GetId(), fresh), 1);
  EXPECT_EQ(project->GetCurrentLayer(), fresh);
  EXPECT_EQ(fresh->GetStatus(), 0);
  EXPECT_EQ(fresh->GetOwner(), project.get());
  // A refused layer stays the caller's.
  std::unique_ptr<VltLayer> refused(Layer(u"x"));
  EXPECT_EQ(project->ExchangeLayer(9999, refused.get()), 0);
  delete old;
}

TEST_F(VltMgrTest, PendingRenderParamsPassToTheProject) {
  VltLayer* layer = Layer(u"Imported");
  layer->SetPendingRenderParams(std::make_unique<RenderParams>());
  project->AttachLayer(layer);
  EXPECT_EQ(project->GetRenderParamsFolder()->GetOwnItemCount(), 1);
  EXPECT_TRUE(OwnFlag());
}

TEST_F(VltMgrTest, PrepareLayersRefusesANestedCall) {
  project->AddLayer(Layer(u"A"));
  EXPECT_EQ(VltMgr::PrepareLayers(project.get()), 1);
  EXPECT_EQ(VltMgr::PrepareLayers(nullptr), 0);
  // A project that holds itself as a background project ends at the nested call.
  VltMgr* raw = project.get();
  auto* backgrounds = project->GetBackgroundFolder();
  backgrounds->SetOwnsItems(0);
  backgrounds->AddItem(raw);
  EXPECT_EQ(VltMgr::PrepareLayers(raw), 1);
  backgrounds->RemoveItemById(raw->GetId(), false);
}
