// The layer tree's commands on fixture projects, through fakes of the document, the view and
// the dialogs, and the links of layers and groups they carry changes to.
#include "app/layers/LayerTreeCommands.h"

#include "app/layers/LayerTreeLinks.h"
#include "app/layers/LayerTreeTestUtil.h"
#include "app/tools/drawing/DrawingValues.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShape.h"

namespace {

using namespace layer_tree_test;

class FakeHost : public LtCommandHost {
 public:
  struct Entry {
    KwString entry;
    int32_t value, value2;
    std::vector<KwString> args;
  };
  std::vector<Entry> entries;
  bool hasEntries = true;
  int32_t entryResult = 1;
  uint32_t editLayer = 0;
  int resets = 0, toolsEnded = 0;
  _FRECT view{139, 35, 140, 36};
  std::vector<_FRECT> zooms;
  std::vector<std::pair<KwString, std::vector<KwString>>> tools;
  bool titleOk = true;
  KwString title;
  std::vector<KwString> html;
  int32_t dialogResult = 1;
  std::vector<std::pair<KwString, int32_t>> dialogs;

  bool RunDocEntry(KwStringView entry, int32_t value, int32_t value2, std::vector<KwString> args,
                   int32_t* result) override {
    if (!hasEntries) return false;
    entries.push_back({KwString(entry), value, value2, std::move(args)});
    *result = entryResult;
    return true;
  }
  void SetEditLayerId(uint32_t id) override { editLayer = id; }
  void ResetDocument() override { ++resets; }
  bool GetViewBounds(_FRECT& out) override {
    out = view;
    return true;
  }
  void ZoomToRect(const _FRECT& world) override { zooms.push_back(world); }
  void EndAllTools() override { ++toolsEnded; }
  int32_t SetTrackTool(KwStringView toolClass, const std::vector<KwString>& args, int32_t) override {
    tools.emplace_back(KwString(toolClass), args);
    return 4;
  }
  bool AskTitle(const KwString&, KwString& out) override {
    out = title;
    return titleOk;
  }
  void ShowHtml(const KwString& text) override { html.push_back(text); }
  int32_t EditLayerFields(VltLayer*, int32_t kind) override { return Dialog(u"fields", kind); }
  int32_t RunLayerFont(VltLayer*) override { return Dialog(u"font", 0); }
  int32_t RunColorByCode(VltLayer*, int32_t kind) override { return Dialog(u"colour", kind); }
  int32_t RunIconByCode(VltLayer*, int32_t kind) override { return Dialog(u"icon", kind); }

 private:
  int32_t Dialog(const char16_t* name, int32_t kind) {
    dialogs.emplace_back(name, kind);
    return dialogResult;
  }
};

// The tree window's side: which nodes went, in order, and the repaints.
class RecordingView : public LtTreeView {
 public:
  LayerTreeModel* model = nullptr;
  std::vector<uint32_t> deleted;
  int repaints = 0;
  void NodeInserted(LtNode&) override {}
  void NodeDeleting(LtNode& node) override { deleted.push_back(model->Tag(&node)); }
  void NodeExpanded(LtNode&, bool) override {}
  void IndicatorChanged(LtNode&) override {}
  void Repaint() override { ++repaints; }
};

LtShapeElement Visible() {
  LtShapeElement element;
  element.type = element.visible = 1;
  return element;
}

class LayerTreeCommandsTest : public LayerTreeTest {
 protected:
  void SetUp() override {
    LayerTreeTest::SetUp();
    view.model = model.get();
    model->SetView(&view);
  }
  void TearDown() override {
    model->SetView(nullptr);
    LayerTreeTest::TearDown();
  }
  void Run(int32_t id, uint32_t tag, uint32_t sub = 0) {
    LayerTreeCommands(*model, host).Run(id, PackItemValue(tag, sub, 0));
  }
  void Build() { model->BuildTree(project.get()); }
  CJNetworkLink& NetworkLink(const char16_t* title) {
    CJNetworkLink link;
    link.title = title;
    link.shown = 1;
    Tiles().networkLinks.push_back(std::move(link));
    return Tiles().networkLinks.back();
  }
  VltScreenOverlay* Overlay(const char16_t* title) {
    std::vector<VltBlockData*> items;
    project->GetPanelItems(items);
    auto* overlay = new VltScreenOverlay();
    overlay->SetName(title);
    overlay->enabled = 1;
    items.push_back(overlay);
    project->SetPanelItems(items);
    return overlay;
  }
  RenderParams* RenderSet(VltFolder<RenderParams>* folder, const char16_t* name) {
    auto* params = new RenderParams();
    params->SetName(name);
    ArcPen pen;
    pen.Alpha = 255;
    params->AddArcPens(&pen, 1, 0);
    folder->AddItem(params);
    return params;
  }
  VltFolder<RenderParams>* RenderFolder(const char16_t* title) {
    auto* folder = new VltFolder<RenderParams>();
    folder->SetTitle(title);
    project->GetRenderParamsFolder()->AddFolder(folder);
    return folder;
  }
  std::vector<KwString> GroupTitles() {
    std::vector<KwString> out;
    for (int32_t i = 0; i < project->GetLayerRoot()->GetChildCount(); ++i)
      out.push_back(project->GetLayerRoot()->GetChild(i)->GetTitle());
    return out;
  }
  std::vector<KwString> LinkTitles() {
    std::vector<KwString> out;
    for (const CJKmlLink& link : Tiles().tileLinks) out.push_back(link.title);
    return out;
  }

  FakeHost host;
  RecordingView view;
};

// ---- project and group nodes -------------------------------------------------------------------

TEST_F(LayerTreeCommandsTest, GroupOrderMovesToEitherEndAndEndsStayPut) {
  auto* a = Group(u"A");
  auto* b = Group(u"B");
  auto* c = Group(u"C");
  for (auto* g : {a, b, c}) Layer(g, u"L");
  Build();
  Run(10003, GroupTag(a));  // already first
  Run(10004, GroupTag(c));  // already last
  EXPECT_EQ(GroupTitles(), (std::vector<KwString>{u"A", u"B", u"C"}));
  Run(10004, GroupTag(a));
  EXPECT_EQ(GroupTitles(), (std::vector<KwString>{u"B", u"C", u"A"}));
  Run(10003, GroupTag(c));
  EXPECT_EQ(GroupTitles(), (std::vector<KwString>{u"C", u"B", u"A"}));
  // The tree follows the new order.
  LtNode* top = model->ProjectNode();
  EXPECT_EQ(Text(top->children[top->children.size() - 3].get()), u"C");
}

TEST_F(LayerTreeCommandsTest, UnregisteringTheOnlyLayerRemovesItsGroupAndADeclinedOneNothing) {
  auto* a = Group(u"A");
  VltLayer* only = Layer(a, u"Only", 1);
  auto* b = Group(u"B");
  VltLayer* first = Layer(b, u"First", 1);
  Layer(b, u"Second", 1);
  Build();
  const uint32_t onlyTag = LayerTag(only), groupA = GroupTag(a);

  messages->answer = false;
  Run(10009, onlyTag);
  EXPECT_EQ(project->GetLayerCount(), 3);

  messages->answer = true;
  Run(10009, onlyTag);
  EXPECT_EQ(GroupTitles(), (std::vector<KwString>{u"B"}));
  EXPECT_EQ(Node(groupA), nullptr);
  EXPECT_EQ(view.deleted, (std::vector<uint32_t>{onlyTag, groupA}));
  Run(10009, LayerTag(first));
  EXPECT_EQ(GroupTitles(), (std::vector<KwString>{u"B"}));  // one layer is left
  EXPECT_EQ(project->GetLayerCount(), 1);
}

TEST_F(LayerTreeCommandsTest, ZoomOnASinglePointShowsAMinuteSquareOrTheSmallerViewSpan) {
  auto* a = Group(u"A");
  VltLayer* layer = Layer(a, u"P", 1);  // one point at (140, 35)
  Build();
  Run(10005, LayerTag(layer));
  ASSERT_EQ(host.zooms.size(), 1u);
  EXPECT_NEAR(host.zooms[0].minx, 140 - 1.0 / 120, 1e-12);
  EXPECT_NEAR(host.zooms[0].maxy, 35 + 1.0 / 120, 1e-12);
  host.view = _FRECT{0, 0, 0.004, 0.002};
  Run(10005, GroupTag(a));
  ASSERT_EQ(host.zooms.size(), 2u);
  EXPECT_NEAR(host.zooms[1].maxx - host.zooms[1].minx, 0.004, 1e-12);
  EXPECT_NEAR(host.zooms[1].maxy - host.zooms[1].miny, 0.002, 1e-12);
  EXPECT_NEAR(host.zooms[1].minx + host.zooms[1].maxx, 280, 1e-12);
  EXPECT_EQ(document->redraws, 2);
  // Nothing to show: no zoom.
  Run(10005, LayerTag(Layer(a, u"Empty")));
  EXPECT_EQ(host.zooms.size(), 2u);
}

TEST_F(LayerTreeCommandsTest, HidingTheProjectHidesLayersShapesAndTileLinks) {
  VltLayer* l1 = Layer(Group(u"A"), u"L1", 1);
  VltLayer* l2 = Layer(Group(u"B"), u"L2", 1);
  VltBase* shape = Shape(u"S", 700);
  TileLink(u"T", 1);
  Build();
  Run(10002, LtTag::kProject);
  EXPECT_EQ(l1->GetStatus() | l2->GetStatus() | shape->GetStatus() | Tiles().tileLinks[0].shown, 0);
  Run(10001, LtTag::kProject);
  EXPECT_TRUE(l1->GetStatus() && l2->GetStatus() && shape->GetStatus() && Tiles().tileLinks[0].shown);
  EXPECT_GE(view.repaints, 2);
}

TEST_F(LayerTreeCommandsTest, RenamingTheProjectRenamesTheRootAndTheProjectAndCancelKeepsThem) {
  Layer(Group(u"A"), u"L", 1);
  Build();
  host.title = u"New";
  host.titleOk = false;
  Run(10010, LtTag::kProject);
  EXPECT_EQ(project->GetName(), u"P");
  host.titleOk = true;
  Run(10010, LtTag::kProject);
  EXPECT_EQ(project->GetLayerRoot()->GetTitle(), u"New");
  EXPECT_EQ(project->GetName(), u"New");
}

TEST_F(LayerTreeCommandsTest, TransparencyIdsGiveTheirOpacitiesAndALayerStoresThem) {
  const std::pair<int32_t, int32_t> table[] = {{10100, 255}, {10102, 204}, {10104, 153}, {10106, 102}, {10108, 51}};
  for (const auto& [id, alpha] : table) EXPECT_EQ(LtTransparencyAlpha(id), alpha) << id;
  auto* a = Group(u"A");
  VltLayer* layer = Layer(a, u"L", 0, 1);
  RenderParams* params = RenderSet(RenderFolder(u"A"), u"Pens");
  layer->SetRenderName(1, u"Pens");
  Build();
  Run(10104, LayerTag(layer));
  EXPECT_EQ(params->GetArcPen(0, 0, nullptr)->Alpha, 153);
  Run(10100, LayerTag(layer));
  EXPECT_EQ(params->GetArcPen(0, 0, nullptr)->Alpha, 255);
  EXPECT_EQ(params->GetArcPen(0, 0, nullptr)->Alpha2, 255);
  Run(10110, GroupTag(a));  // fully transparent is kept just visible
  EXPECT_EQ(params->GetArcPen(0, 0, nullptr)->Alpha, 1);
}

TEST_F(LayerTreeCommandsTest, LayerCommandsReachTheirDialogsToolsAndComments) {
  auto* a = Group(u"A");
  VltLayer* layer = Layer(a, u"L", 1);
  layer->SetKey(u"Description", u"<b>about</b>");
  project->SetKey(u"A_Description", u"<i>group</i>");
  Build();
  Run(10019, LayerTag(layer));
  Run(10019, GroupTag(a));
  EXPECT_EQ(host.html, (std::vector<KwString>{u"<b>about</b>", u"<i>group</i>"}));

  Run(10052, LayerTag(layer));
  Run(10014, LayerTag(layer));
  Run(10012, LayerTag(layer));
  Run(10011, LayerTag(layer));
  EXPECT_EQ(host.dialogs, (std::vector<std::pair<KwString, int32_t>>{
                              {u"fields", 1}, {u"colour", 3}, {u"icon", 4}, {u"font", 0}}));
  EXPECT_EQ(document->redraws, 4);
  host.dialogResult = 0;
  Run(10051, LayerTag(layer));
  EXPECT_EQ(document->redraws, 4);

  Run(10063, LayerTag(layer));
  EXPECT_EQ(host.editLayer, layer->GetId());
  ASSERT_EQ(host.entries.size(), 1u);
  EXPECT_EQ(host.entries[0].entry, u"OnDraw2Shape");
  EXPECT_EQ(host.entries[0].value, 4);

  // The edit toggle: on for another layer, off for the edit layer itself.
  layer->SetStatus(0);
  Run(10060, LayerTag(layer));
  EXPECT_EQ(host.editLayer, layer->GetId());
  EXPECT_EQ(layer->GetStatus(), 1);
  document->editLayer = layer->GetId();
  Run(10060, LayerTag(layer));
  EXPECT_EQ(host.editLayer, 0u);

  // Features the program lacks say so.
  host.hasEntries = false;
  Run(10020, LayerTag(layer));
  Run(10061, LayerTag(layer));
  EXPECT_EQ(std::count(messages->shown.begin(), messages->shown.end(), KwString(kLtNotAvailable)), 2);
}

TEST_F(LayerTreeCommandsTest, LayerOrderWithinItsGroup) {
  auto* a = Group(u"A");
  VltLayer* l1 = Layer(a, u"1");
  Layer(a, u"2");
  VltLayer* l3 = Layer(a, u"3");
  Build();
  Run(10003, LayerTag(l3));
  Run(10004, LayerTag(l1));
  EXPECT_EQ(ChildTexts(Node(GroupTag(a))), (std::vector<KwString>{u"3", u"2", u"1"}));
}

// ---- links of layers and groups ------------------------------------------------------------------

TEST_F(LayerTreeCommandsTest, HidingCarriesToTheGroupsLinksOnlyForItsOnlyLayer) {
  struct Case {
    int layers;
    int expectShown;
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}}) {
    auto* g = Group(c.layers == 1 ? u"One" : u"Two");
    VltLayer* first = Layer(g, u"L1");
    if (c.layers == 2) Layer(g, u"L2");
    CJNetworkLink& link = NetworkLink(g->GetTitle().c_str());
    VltScreenOverlay* overlay = Overlay(g->GetTitle().c_str());
    int32_t shown = 0;
    LtSetLayerShown(*project, first, shown, services);
    EXPECT_EQ(link.shown, c.expectShown) << c.layers;
    EXPECT_EQ(overlay->enabled, c.expectShown) << c.layers;
  }
}

TEST_F(LayerTreeCommandsTest, AGroupToggleIsDecidedByItsFirstLayer) {
  auto* g = Group(u"G");
  VltLayer* l1 = Layer(g, u"L1");
  VltLayer* l2 = Layer(g, u"L2");
  l2->SetStatus(0);
  int32_t shown = -1;
  LtSetGroupShown(*project, g, shown, services);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(l1->GetStatus() | l2->GetStatus(), 0);
  l2->SetStatus(1);
  VltScreenOverlay* overlay = Overlay(u"G");
  overlay->enabled = 0;
  EXPECT_EQ(LtSyncGroupOverlays(*project, g), 3);
  EXPECT_EQ(overlay->enabled, 1);
}

TEST_F(LayerTreeCommandsTest, RenamingAGroupRetitlesItsLinksButNotItsRenderFolder) {
  auto* g = Group(u"Old");
  Layer(g, u"L1");
  Layer(g, u"L2");
  CJNetworkLink& link = NetworkLink(u"Old");
  VltScreenOverlay* overlay = Overlay(u"Old");
  auto* render = RenderFolder(u"Old");
  LtRenameGroup(*project, g, u"New");
  EXPECT_EQ(g->GetTitle(), u"New");
  EXPECT_EQ(link.title, u"New");
  EXPECT_EQ(overlay->GetName(), u"New");
  EXPECT_EQ(render->GetTitle(), u"Old");
}

TEST_F(LayerTreeCommandsTest, RemovingMeshLayersDropsTheManagerWithTheLastMesh) {
  auto meshes = std::make_shared<FakeMeshes>();
  meshes->meshes = {u"M1", u"M2"};
  services.meshes = meshes;
  project->SetHMeshMgr(new VltHMeshItem());
  auto* g = Group(u"G");
  VltLayer* m1 = Layer(g, u"Mesh1");
  m1->SetKey(u"HMeshMgr", u"M1");
  VltLayer* m2 = Layer(g, u"Mesh2");
  m2->SetKey(u"HMeshMgr", u"M2");
  Layer(g, u"Plain");
  LtRemoveLayerWithLinks(*project, m1, services);
  EXPECT_NE(project->GetHMeshMgr(), nullptr);
  LtRemoveLayerWithLinks(*project, m2, services);
  EXPECT_EQ(project->GetHMeshMgr(), nullptr);
  EXPECT_EQ(project->GetLayerCount(), 1);
}

TEST_F(LayerTreeCommandsTest, RemovingTheLastGroupLeavesAFilelessUnmodifiedProject) {
  auto* a = Group(u"A");
  auto* b = Group(u"B");
  Layer(a, u"LA");
  Layer(b, u"LB");
  project->SetPathName(u"/tmp/p.trh");
  LtRemoveGroupWithLinks(*project, a, services);
  EXPECT_TRUE(project->IsModified());
  LtRemoveGroupWithLinks(*project, b, services);
  EXPECT_FALSE(project->IsModified());
  EXPECT_EQ(project->GetPathName(), u"");
}

TEST_F(LayerTreeCommandsTest, RenderParametersInTheRootStayAndInAGroupFolderGoWithIt) {
  auto* g = Group(u"G");
  VltLayer* inRoot = Layer(g, u"InRoot", 0, 1);
  VltLayer* inFolder = Layer(g, u"InFolder", 0, 1);
  RenderSet(project->GetRenderParamsFolder(), u"RootPens");
  auto* folder = RenderFolder(u"G");
  RenderSet(folder, u"GroupPens");
  inRoot->SetRenderName(1, u"RootPens");
  inFolder->SetRenderName(1, u"GroupPens");
  LtRemoveLayerWithLinks(*project, inRoot, services);
  EXPECT_NE(project->FindRenderParams(u"RootPens"), nullptr);
  LtRemoveLayerWithLinks(*project, inFolder, services);
  EXPECT_EQ(project->FindRenderParams(u"GroupPens"), nullptr);
  EXPECT_EQ(project->GetRenderParamsFolder()->GetChildCount(), 0);
}

// A circle cell is a circle record only when it holds a whole record that begins with its size.
TEST_F(LayerTreeCommandsTest, CircleAlphaAndModeOnlyTouchWholeCircleRecords) {
  // A circle field holds whole records; a blob field named alike may hold anything.
  auto circleTable = [&](int32_t type, int32_t rows) {
    VltLayer* layer = Layer(Group(u"G"), u"C", rows);
    auto* db = new VltDb();
    layer->SetDb(4, db, 1);
    db->AddFieldNamed(type, u"@Circle", 0, 0);
    db->SetRecordCount(rows);
    return std::pair{layer, db};
  };
  auto [layer, db] = circleTable(kVltTypeCircle, 3);
  auto [blobLayer, blobDb] = circleTable(kVltTypeBlob, 1);
  const int32_t field = db->FindField(u"@Circle");
  CircleRecord whole;
  whole.SetSize();
  CircleRecord marked = whole;
  marked.SetMarker(true);
  CircleRecord wrongSize;  // first word 0
  std::vector<uint8_t> shortCell(whole.bytes.begin(), whole.bytes.begin() + 600);  // says 1540, holds 600
  db->SetValue(field, 1, whole.bytes.data(), 0, CircleRecord::kSize);
  db->SetValue(field, 2, marked.bytes.data(), 0, CircleRecord::kSize);
  db->SetValue(field, 3, wrongSize.bytes.data(), 0, CircleRecord::kSize);
  blobDb->SetBlob(0, 1, shortCell.data(), uint32_t(shortCell.size()), 0);

  EXPECT_EQ(LtCircleMode(*db, field, 1), 1);
  EXPECT_EQ(LtCircleMode(*db, field, 2), 2);
  EXPECT_EQ(LtCircleMode(*db, field, 3), 0);
  EXPECT_EQ(LtCircleMode(*blobDb, 0, 1), 0);

  LtSetCircleAlpha(layer, 102);
  LtSetCircleAlpha(blobLayer, 102);
  auto cell = [](VltDb* table, int32_t row) {
    _DBFIELD_DATA ref;
    table->GetValueRef(0, row, ref, 10);
    const auto* bytes = static_cast<const uint8_t*>(ref.ValuePtr);
    return std::vector<uint8_t>(bytes, bytes + ref.ValueLength);
  };
  CircleRecord read;
  ASSERT_TRUE(read.Assign(cell(db, 1).data(), uint32_t(cell(db, 1).size())));
  EXPECT_EQ(read.LineAlpha(), 102);
  EXPECT_EQ(read.FillAlpha(), 102);
  EXPECT_EQ(cell(db, 3), wrongSize.bytes);
  EXPECT_EQ(cell(blobDb, 1), shortCell);
}

// ---- background map, elevation mesh and tile links ------------------------------------------------

TEST_F(LayerTreeCommandsTest, TileLinkOrderAndTransparency) {
  for (const char16_t* t : {u"1", u"2", u"3", u"4", u"5"}) TileLink(t, 1);
  Build();
  Run(10003, LtTag::kTileLink + 2);
  EXPECT_EQ(LinkTitles(), (std::vector<KwString>{u"3", u"1", u"2", u"4", u"5"}));
  Run(10004, LtTag::kTileLink + 0);
  EXPECT_EQ(LinkTitles(), (std::vector<KwString>{u"1", u"2", u"4", u"5", u"3"}));
  Run(10102, LtTag::kTileLink + 1);
  EXPECT_EQ(Tiles().tileLinks[1].opacity, 204);
  Run(10002, LtTag::kTileLink + 7);  // beyond the list
  EXPECT_TRUE(project->IsModified());
}

TEST_F(LayerTreeCommandsTest, RemovingAWmtsEntryRenumbersTheLaterClientsEntries) {
  wmts->titles = {u"W0", u"W1", u"W2"};
  for (int i = 0; i < 3; ++i) TileLink(KwFormat(u"E%d", i).c_str(), 1, 255, kCJWmtsLinkUrl, KwFormat(u"%d", i).c_str());
  Build();
  messages->answer = true;
  Run(10009, LtTag::kTileLink + 1);
  EXPECT_EQ(wmts->titles, (std::vector<KwString>{u"W0", u"W2"}));
  ASSERT_EQ(LinkTitles(), (std::vector<KwString>{u"E0", u"E2"}));
  EXPECT_EQ(Tiles().tileLinks[0].third, u"0");
  EXPECT_EQ(Tiles().tileLinks[1].third, u"1");
  Run(10106, LtTag::kTileLink + 1);
  EXPECT_EQ(wmts->alphas[u"W2"], 102);
}

TEST_F(LayerTreeCommandsTest, UnregisteringAllTileLinksKeepsOnlyTheGroupNode) {
  wmts->titles = {u"W0", u"W1"};
  TileLink(u"A", 1);
  TileLink(u"B", 1);
  Build();
  ASSERT_NE(Node(LtTag::kTileLink + 1), nullptr);
  messages->answer = true;
  Run(10009, LtTag::kTileLinkGroup);
  EXPECT_TRUE(Tiles().tileLinks.empty());
  EXPECT_TRUE(wmts->titles.empty());
  ASSERT_NE(Node(LtTag::kTileLinkGroup), nullptr);
  EXPECT_TRUE(Node(LtTag::kTileLinkGroup)->children.empty());
}

TEST_F(LayerTreeCommandsTest, BackgroundAndElevationNodesHandTheirWorkToTheDocument) {
  Build();
  Run(10041, LtTag::kBackground);
  Run(10100, LtTag::kBackground);
  Run(10032, LtTag::kBackground);
  ASSERT_EQ(host.entries.size(), 3u);
  EXPECT_EQ(host.entries[0].entry, u"OnBkMapKind");
  EXPECT_EQ(host.entries[0].value, 1);  // the second map definition
  EXPECT_EQ(host.entries[1].value, 0);  // no transparency
  EXPECT_EQ(host.entries[2].entry, u"OnBkMapSettings");
  EXPECT_EQ(host.entries[2].value, 30);

  // The elevation node works only with a manager and its layer.
  Run(10033, LtTag::kElevation);
  EXPECT_EQ(host.entries.size(), 3u);
  project->SetHMeshMgr(new VltHMeshItem());
  VltLayer* mesh = Layer(Group(u"E"), u"標高メッシュデータ");
  Run(10002, LtTag::kElevation);
  EXPECT_EQ(mesh->GetStatus(), 0);
  Run(10034, LtTag::kElevation);
  EXPECT_EQ(host.entries.back().entry, u"OnElevationStepColors");
  messages->answer = true;
  Run(10009, LtTag::kElevation);
  EXPECT_EQ(project->GetHMeshMgr(), nullptr);
  EXPECT_EQ(project->FindLayer(u"標高メッシュデータ"), nullptr);
}

// ---- drawing data, shapes, items -------------------------------------------------------------------

TEST_F(LayerTreeCommandsTest, UnregisteringAllDrawingDataRemovesTheShapesLastFirst) {
  Shape(u"A", 801, {Visible()});
  Shape(u"B", 802, {Visible()});
  Shape(u"C", 803, {Visible()});
  Build();
  view.deleted.clear();
  messages->answer = true;
  Run(10009, LtTag::kDrawing);
  EXPECT_EQ(view.deleted, (std::vector<uint32_t>{LtTag::kDrawing + 803, LtTag::kDrawing + 802, LtTag::kDrawing + 801}));
  EXPECT_EQ(services.shapes->Count(*project), 0);
}

TEST_F(LayerTreeCommandsTest, DrawingDataTransparencyWithoutShapesRedrawsNothing) {
  Build();
  Run(10104, LtTag::kDrawing);
  EXPECT_EQ(document->redraws, 0);
  Shape(u"A", 801);
  Run(10104, LtTag::kDrawing);
  EXPECT_EQ(shapes->alphas[801], 153);
  EXPECT_EQ(document->redraws, 1);
}

TEST_F(LayerTreeCommandsTest, ShapeCommandsUseTheWholeIdAndTheShapesIndex) {
  Shape(u"A", 801);
  VltBase* big = Shape(u"Big", 0x12345, {Visible()});
  shapes->bounds[0x12345] = _FRECT{140, 35, 141, 36};
  Build();
  Run(10002, LtTag::kDrawing + 0x12345);
  EXPECT_EQ(big->GetStatus(), 0);
  Run(10005, LtTag::kDrawing + 0x12345);
  ASSERT_EQ(host.zooms.size(), 1u);
  EXPECT_EQ(host.zooms[0].maxx, 141);
  Run(10021, LtTag::kDrawing + 0x12345);
  Run(10068, LtTag::kDrawing + 0x12345);
  ASSERT_EQ(host.entries.size(), 2u);
  EXPECT_EQ(host.entries[0].entry, u"OnDrawingData");
  EXPECT_EQ(host.entries[0].value, 72);
  EXPECT_EQ(host.entries[0].args, (std::vector<KwString>{u"1"}));
  EXPECT_EQ(host.entries[1].entry, u"OnDrawShape");
  EXPECT_EQ(host.entries[1].value, 41);
  EXPECT_EQ(host.entries[1].value2, 1);
  // An entry that has no work for the code says so.
  host.entryResult = 0;
  Run(10020, LtTag::kDrawing + 0x12345);
  EXPECT_EQ(messages->shown, (std::vector<KwString>{kLtNotAvailable}));
  Run(10067, LtTag::kElement + 0x12345, 1);
  ASSERT_EQ(host.tools.size(), 1u);
  EXPECT_EQ(host.tools[0].first, u"VltTrackTRShape2");
  EXPECT_EQ(host.tools[0].second, (std::vector<KwString>{KwFormat(u"%d", 0x12345), u"1"}));
}

TEST_F(LayerTreeCommandsTest, EditingAPointItemPassesItsCircleModeAndZoomsToAMinuteSquare) {
  VltLayer* layer = Layer(Group(u"G"), u"P", 2);
  auto* db = new VltDb();
  layer->SetDb(4, db, 1);
  db->AddFieldNamed(kVltTypeCircle, u"@Circle", 0, 0);
  db->SetRecordCount(2);
  CircleRecord marked;
  marked.SetSize();
  marked.SetMarker(true);
  db->SetValue(db->FindField(u"@Circle"), 2, marked.bytes.data(), 0, CircleRecord::kSize);
  Build();
  const uint32_t itemTag = LtTag::ItemTag(LtTag::kPoints, layer->GetId());
  Run(10060, itemTag, 2);
  Run(10060, itemTag, 1);
  ASSERT_EQ(host.tools.size(), 2u);
  EXPECT_EQ(host.tools[0].first, u"VltTrackDraw2");
  EXPECT_EQ(host.tools[0].second,
            (std::vector<KwString>{u"4", u"2", u"2", KwFormat(u"%d", int32_t(layer->GetId())), u"One"}));
  EXPECT_EQ(host.tools[1].second[2], u"0");
  EXPECT_EQ(host.editLayer, layer->GetId());
  ASSERT_EQ(host.zooms.size(), 2u);
  EXPECT_NEAR(host.zooms[0].maxx - host.zooms[0].minx, 1.0 / 60, 1e-12);
  EXPECT_NEAR(host.zooms[0].minx, 141 - 1.0 / 120, 1e-12);
  // A missing item does nothing.
  Run(10005, itemTag, 9);
  EXPECT_EQ(host.zooms.size(), 2u);
}

// The panel's own shape access reads the drawing-shape objects of the project.
TEST_F(LayerTreeCommandsTest, DrawingShapesOfTheProjectAreZoomedAndMadeTransparent) {
  auto* shape = new TRShape();
  shape->SetName(u"S");
  TRShape::TRPoint point;
  point.position = _FPOINT{140, 35, 0};
  point.name = u"P";
  shape->AddPoint(point);
  project->AddShape(shape);
  LtServices plain;
  plain.document = document;
  plain.messages = messages;
  LayerTreeModel own(plain);
  own.BuildTree(project.get());
  LtShapeElement element;
  ASSERT_TRUE(plain.shapes->GetVisibleElement(*shape, 1, element));
  EXPECT_EQ(element.type, 1);
  EXPECT_EQ(element.name, u"P");
  LayerTreeCommands commands(own, host);
  commands.Run(10005, PackItemValue(LtTag::kDrawing, 0, 0));
  ASSERT_EQ(host.zooms.size(), 1u);
  EXPECT_NEAR(host.zooms[0].maxx - host.zooms[0].minx, 1.0 / 60, 1e-12);
  commands.Run(10104, PackItemValue(LtTag::kDrawing + shape->GetId(), 0, 0));
  EXPECT_EQ(shape->GetAlpha(), 153);
}

}  // namespace
