// The layer object: construction, identity, database titles, modified state, settings,
// databases, item access and access checks.
#include "VltLayerTestUtil.h"
#include "platform/KwFormat.h"

using namespace layer_test;

namespace {

KwString Word(const char16_t* japanese, const char16_t* english) { return KwIsJapanese() ? japanese : english; }

int g_events = 0;
int64_t CountEvents(int32_t code, int32_t, int32_t, int32_t, int64_t, int64_t) {
  if (code == 2) ++g_events;
  return 0;
}

struct EventCounter {
  EventCounter() {
    g_events = 0;
    previous = VltSetModelEventHook(&CountEvents);
    NotifyLevelPush(1);
  }
  ~EventCounter() {
    NotifyLevelPop();
    VltSetModelEventHook(previous);
  }
  VltModelEventHook previous;
};

}  // namespace

TEST_F(LayerTest, NewLayerIsRegisteredTitledByIdAndNotModified) {
  VltLayer layer;
  EXPECT_EQ(VltLayer::FromId(layer.GetId()), &layer);
  EXPECT_TRUE(VltLayer::IsRegistered(&layer));
  EXPECT_EQ(layer.GetName(), Word(u"レイヤー", u"Layer") + KwString(u"") + KwFormat(u"%d", int32_t(layer.GetId())));
  EXPECT_FALSE(layer.IsModified());
  EXPECT_EQ(layer.PolCPosType, 1);
  EXPECT_EQ(layer.GetPackOnLoad(), 1);
  for (int32_t kind = 1; kind <= 5; ++kind) {
    ASSERT_NE(layer.GetDb(kind), nullptr);
    EXPECT_EQ(layer.GetDb(kind)->GetItemKind(), kind);
    EXPECT_EQ(layer.GetDb(kind)->GetOwnerLayer(), &layer);
  }
  EXPECT_EQ(layer.GetDb(8), nullptr);
  const uint32_t id = layer.GetId();
  {
    VltLayer other;
    EXPECT_EQ(other.GetId(), id + 1);
  }
  EXPECT_EQ(VltLayer::FromId(id + 1), nullptr);
}

TEST_F(LayerTest, DisplayBlocksStartWithTheDefaultsOfEachKindAndSet) {
  VltLayer layer;
  EXPECT_EQ(layer.GetLayerDisp(2, 0)->LDShape[0], 1);
  EXPECT_EQ(layer.GetLayerDisp(2, 0)->LDShape[1], 1);
  EXPECT_EQ(layer.GetLayerDisp(2, 1)->LDShape[0], 0);
  EXPECT_EQ(layer.GetLayerDisp(2, 1)->LDShape[1], 0);
  EXPECT_EQ(layer.GetLayerDisp(1, 0)->LDShape[1], 1);
  EXPECT_EQ(layer.GetLayerDisp(1, 1)->LDShape[1], 0);
  EXPECT_EQ(layer.GetLayerDisp(1, 1)->LDShape[2], 1);
  EXPECT_EQ(layer.GetLayerDisp(4, 1)->LDShape[1], 1);
  EXPECT_EQ(layer.GetLayerDisp(3, 0)->LDShape[1], 0);
  EXPECT_EQ(layer.GetLayerDisp(5, 1)->LDShape[0], 1);
  for (int32_t kind = 1; kind <= 5; ++kind) {
    EXPECT_EQ(layer.GetLayerDisp(kind, 0)->SizeFix, 1);
    EXPECT_EQ(layer.GetLayerDisp(kind, 1)->LDAttrib[6], 1);
    EXPECT_EQ(layer.GetLayerDisp(kind, 0)->Font.lfHeight, -13);
  }
  EXPECT_EQ(layer.GetLayerDisp(3, 5), layer.GetLayerDisp(3, 1));
  EXPECT_EQ(layer.GetLayerDisp(8, 0), nullptr);
}

TEST_F(LayerTest, LayerFontSizeSettingGivesPixelsAt96Dpi) {
  Setting(u"LayerFontSize", -9);
  EXPECT_EQ(VltLayer().GetLayerDisp(1, 0)->Font.lfHeight, -12);
  Setting(u"LayerFontSize", 0);
  Setting(u"LayerFontNew", 0);
  EXPECT_EQ(VltLayer().GetLayerDisp(1, 0)->Font.lfHeight, VltStockGuiLogFont().lfHeight);
}

TEST_F(LayerTest, RenamingRetitlesTheDatabasesThatFollowedTheOldTitle) {
  VltLayer layer;
  const KwString arc = Word(u"アーク", u"Arc");
  const KwString node = Word(u"ノード", u"Node");
  layer.SetName(u"A");
  layer.ClearModified();
  VltDb* arcs = layer.GetDb(kVltKindArc);
  VltDb* nodes = layer.GetDb(kVltKindNode);
  EXPECT_EQ(arcs->GetName(), u"A-" + arc);

  struct Case {
    const char16_t* title;
    uint8_t kept;
    KwString expected;
  } cases[] = {
      {u"A-", 0, u"B-" + arc},  // the old title's own form (completed below)
      {u"", 0, u"B-" + arc},
      {u"Roads", 0, u"B-" + arc},
      {u"Roads", 1, u"Roads"},
  };
  for (const Case& c : cases) {
    layer.SetName(u"A");
    const KwString title = KwString(c.title) == u"A-" ? u"A-" + arc : KwString(c.title);
    arcs->SetName(title.c_str());
    arcs->ClearModified();
    layer.SetDbTitleKept(kVltKindArc, c.kept);
    layer.SetName(u"B");
    EXPECT_EQ(arcs->GetName(), c.expected) << "title " << KwUtf16ToUtf8(title) << " kept " << int(c.kept);
    EXPECT_FALSE(arcs->IsModified());
  }
  EXPECT_EQ(nodes->GetName(), u"B-" + node);
  EXPECT_EQ(layer.GetDb(kVltKindMeshCell)->GetName(), u"");
}

TEST_F(LayerTest, ModifiedChangesSendOneEventEach) {
  VltLayer layer;
  EventCounter events;
  layer.SetModified(1);
  layer.SetModified(1);
  EXPECT_EQ(g_events, 1);
  layer.SetModified(0);
  EXPECT_EQ(g_events, 2);
  layer.SetRenderName(0, u"R");
  EXPECT_EQ(g_events, 3);
  for (int32_t kind = 1; kind <= 5; ++kind) EXPECT_EQ(*layer.GetRenderName(kind), u"R");
  EXPECT_EQ(layer.GetRenderName(8), nullptr);

  layer.ClearModified();
  layer.GetDb(kVltKindPnt)->SetModified(1);
  EXPECT_TRUE(layer.IsModified());
  layer.SetReadOnly(1);
  EXPECT_FALSE(layer.IsModified());
  const int before = g_events;
  layer.SetModified(1);
  EXPECT_EQ(g_events, before);
}

TEST_F(LayerTest, SetDbReleasesOrDeletesTheOldTableAndCanSwapIds) {
  VltLayer layer;
  std::unique_ptr<VltDb> old(layer.GetDb(kVltKindNode));
  auto* fresh = new VltDb();
  EXPECT_EQ(layer.SetDb(kVltKindNode, fresh, 0), 1);
  EXPECT_EQ(layer.GetDb(kVltKindNode), fresh);
  EXPECT_EQ(fresh->GetOwnerLayer(), &layer);
  EXPECT_TRUE(VltDb::IsRegistered(old.get()));  // still alive, owned here

  auto* third = new VltDb();
  const uint32_t freshId = fresh->GetId();
  const uint32_t thirdId = third->GetId();
  EXPECT_EQ(layer.SetDb(kVltKindNode, third, 3), 1);
  EXPECT_EQ(third->GetId(), freshId);
  EXPECT_EQ(VltDb::FromId(thirdId), nullptr);
  EXPECT_EQ(VltDb::FromId(freshId), third);
  // A refused table stays the caller's.
  auto refused = std::make_unique<VltDb>();
  EXPECT_EQ(layer.SetDb(8, refused.get(), 0) == 0, true);
}

TEST_F(LayerTest, ItemAccessFollowsCountCapacityAndState) {
  VltLayer layer;
  const int32_t arc = AddArc(layer, {{0, 0}, {1, 1}});
  AddPol(layer, {});
  EXPECT_EQ(layer.GetArc(0), nullptr);
  EXPECT_NE(layer.GetArc(arc), nullptr);
  EXPECT_EQ(layer.GetArc(-1, true), nullptr);
  EXPECT_NE(layer.GetPol(0, true), nullptr);
  const int32_t capacity = layer.Arcs().Capacity;
  EXPECT_NE(layer.GetArc(arc + 1, true), nullptr);
  EXPECT_EQ(layer.GetArc(arc + 1, false), nullptr);
  EXPECT_EQ(layer.GetArc(capacity, true), nullptr);
  KillArc(layer, arc);
  EXPECT_EQ(layer.GetArc(arc), nullptr);
  EXPECT_NE(layer.GetArc(arc, true), nullptr);
}

TEST_F(LayerTest, ExcludedPolygonsAreLeftOutOfLiveCountsButNotTheHighestId) {
  VltLayer layer;
  AddPol(layer, {});
  const int32_t excluded = AddPol(layer, {});
  layer.Pols().Items[excluded].Flags |= kVltFlagExcluded;
  EXPECT_EQ(layer.GetItemCount(kVltKindPol, false), 1);
  EXPECT_EQ(layer.GetItemCount(kVltKindPol, true), 2);
  EXPECT_TRUE(layer.IsItemAlive(kVltKindPol, excluded, 0));
  EXPECT_FALSE(layer.IsItemAlive(kVltKindPol, excluded, 1));
  KwArray<_FPOINT> circle;
  circle.Add(_FPOINT{0, 0, 0});
  circle.Add(_FPOINT{1, 0, 0});
  layer.GetArcCurves().Put(3, circle, 10, 0);
  EXPECT_EQ(layer.GetItemCount(kVltKindArcCurve, false), 1);
  EXPECT_EQ(layer.GetItemCount(kVltKindArcCurve, true), 1);
}

TEST_F(LayerTest, MeshCellsCountOnlyOnAGridWithColumnsAndRows) {
  VltLayer layer;
  const VltMeshCell cell{-1, 0};
  const int32_t index = layer.AddMeshCell(&cell);
  EXPECT_FALSE(layer.IsItemAlive(kVltKindMeshCell, index, 0));
  const VltMeshCell live{0, 0};
  layer.AddMeshCell(&live);
  EXPECT_FALSE(layer.HasMeshCells());
  layer.SetMeshGrid(2, 2);
  EXPECT_TRUE(layer.HasMeshCells());
}

TEST_F(LayerTest, ChecksAskTheOwnerProjectFirstUnlessTheLayerOptsOut) {
  FakeProjects projects;
  projects.project.SetId(900);
  VltLayerServicesFind()->projects = &projects;
  VltLayer layer;
  layer.SetOwner(&projects.project);
  EXPECT_EQ(layer.GetDb(kVltKindArc)->GetOwnerId(), 900u);
  projects.project.SetRequiredLevels({0, 50, 0, 0}, 0);
  EXPECT_FALSE(layer.CheckLevel1(10));
  EXPECT_TRUE(layer.CheckLevel1(60));
  layer.SetRequiredLevels({0, 0, 0, 0}, 1);
  EXPECT_TRUE(layer.CheckLevel1(10));
  VltLayerServicesFind()->projects = nullptr;
}

TEST_F(LayerTest, StatusChangeMarksTheProjectOnlyWhenItChanges) {
  FakeProjects projects;
  projects.project.SetId(901);
  VltLayerServicesFind()->projects = &projects;
  VltLayer layer;
  layer.SetOwner(&projects.project);
  layer.SetStatus(1);
  EXPECT_FALSE(projects.project.IsModified());
  layer.SetStatus(2);
  EXPECT_TRUE(projects.project.IsModified());
  VltLayerServicesFind()->projects = nullptr;
}

TEST(VltLayerItems, NearPoint3IsStrictInZ) {
  EXPECT_FALSE(KwNearPoint3({1, 1, 1}, {1, 1, 1}, 0));
  EXPECT_TRUE(KwNearPoint3({0, 0, 0}, {1, 1, 0.5}, 1));
  EXPECT_FALSE(KwNearPoint3({0, 0, 0}, {1, 1, 1}, 1));
}

TEST(VltLayerItems, KindsMapToStorageIndexesAndBack) {
  const int32_t kinds[] = {2, 1, 3, 4, 5};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(VltIndexToItemType(i), kinds[i]);
    EXPECT_EQ(VltItemTypeToIndex(kinds[i]), i);
  }
  EXPECT_EQ(VltItemTypeToIndex(8), -1);
  EXPECT_EQ(VltIndexToItemType(5), -1);
}
