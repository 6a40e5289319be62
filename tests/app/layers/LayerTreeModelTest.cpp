// The layer tree as data: building and updating from fixture projects, texts and check
// images, clicks, expansion limits, draw order, drops and the context menus.
#include "app/layers/LayerTreeTestUtil.h"

namespace {

using namespace layer_tree_test;

// ---- building ---------------------------------------------------------------------------------

TEST_F(LayerTreeTest, BuildListsFixedNodesThenGroupsWithSubfolderLayersUnderTheGroup) {
  auto* a = Group(u"A");
  VltLayer* l1 = Layer(a, u"L1");
  auto* sub = new VltFolder<VltLayer>();
  sub->SetTitle(u"Sub");
  a->AddFolder(sub);
  VltLayer* l2 = Layer(sub, u"L2");
  VltLayer* l3 = Layer(a, u"L3");
  Layer(project->GetLayerRoot(), u"RootLayer");  // held by the root: no node
  Shape(u"S1", 501);
  TileLink(u"T1", 1);
  model->BuildTree(project.get());

  LtNode* top = model->ProjectNode();
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->bold && top->expanded);
  EXPECT_EQ(ChildTexts(top), (std::vector<KwString>{u"作図データ", u"タイル形式画像リンクデータ",
                                                    u"背景地図（地理院地図）", u"標高メッシュデータ", u"A"}));
  LtNode* group = Node(GroupTag(a));
  EXPECT_EQ(ChildTexts(group), (std::vector<KwString>{u"L1", u"L3", u"L2"}));
  EXPECT_TRUE(group->expanded);
  EXPECT_EQ(Text(Node(LtTag::kDrawing + 501)), u"S1");
  EXPECT_EQ(Text(Node(LtTag::kTileLink)), u"T1");
  (void)l1, (void)l2, (void)l3;
}

TEST_F(LayerTreeTest, SavedGroupExpansionSurvivesARebuildAndANewGroupComesUpExpanded) {
  auto* a = Group(u"A");
  auto* b = Group(u"B");
  Layer(a, u"LA");
  Layer(b, u"LB");
  model->BuildTree(project.get());
  Node(GroupTag(b))->expanded = false;  // the user collapsed B
  model->SaveGroupExpansion();
  auto* c = Group(u"C");
  model->BuildTree(project.get());
  EXPECT_TRUE(Node(GroupTag(a))->expanded);
  EXPECT_FALSE(Node(GroupTag(b))->expanded);
  EXPECT_TRUE(Node(GroupTag(c))->expanded);
  EXPECT_TRUE(model->SavedGroupExpansion().empty());
}

TEST_F(LayerTreeTest, ARebuildEmptiesTheItemValueMapWhileKeysStayUnique) {
  Layer(Group(u"A"), u"L");
  model->BuildTree(project.get());
  const size_t first = model->ItemValueCount();
  const int32_t topKey = model->ProjectNode()->key;
  for (int i = 0; i < 5; ++i) model->BuildTree(project.get());
  EXPECT_EQ(model->ItemValueCount(), first);
  EXPECT_GT(model->ProjectNode()->key, topKey);
  EXPECT_EQ(model->GetItemValue(topKey, nullptr, nullptr, nullptr), 0);
}

TEST_F(LayerTreeTest, RefreshShapeItemInsertsAMissingNodeAndLeavesAnUnexpandedOneAlone) {
  model->BuildTree(project.get());
  VltBase* shape = Shape(u"S", 601, {{1, 1, u"p", u""}, {3, 0, u"hidden", u""}, {4, 1, u"g", u""}});
  model->RefreshShapeItem(shape);
  LtNode* node = Node(LtTag::kDrawing + 601);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->children.empty());
  shapes->elements[601].push_back({3, 1, u"l", u""});
  model->RefreshShapeItem(shape);  // never expanded: nothing to do
  EXPECT_TRUE(node->children.empty());
  EXPECT_TRUE(model->OnItemExpanding(node));
  EXPECT_EQ(ChildTexts(node), (std::vector<KwString>{u"【ポイント】 p", u"【ポリゴン】 g", u"【ライン】 l"}));
  shapes->elements[601][0].visible = 0;
  model->RefreshShapeItem(shape);
  EXPECT_EQ(ChildTexts(node), (std::vector<KwString>{u"【ポリゴン】 g", u"【ライン】 l"}));
  EXPECT_TRUE(node->expanded);
}

TEST_F(LayerTreeTest, UpdateLayerItemKeepsKindOrderAndDropsItemNodes) {
  VltLayer* layer = Layer(Group(u"A"), u"L", 2, 0);
  layer->SetKeyInt(u"@Children", 1);
  model->BuildTree(project.get());
  LtNode* node = Node(LayerTag(layer));
  model->UpdateLayerItem(layer);  // never expanded: nothing
  EXPECT_TRUE(node->children.empty());
  model->OnItemExpanding(node);
  EXPECT_EQ(ChildTexts(node), (std::vector<KwString>{u"ポイント"}));
  LtNode* points = node->children[0].get();
  model->OnItemExpanding(points);
  EXPECT_EQ(points->children.size(), 2u);
  layer_test::AddArc(*layer, {{0, 0, 0}, {1, 1, 0}});
  model->UpdateLayerItem(layer);
  EXPECT_EQ(ChildTexts(node), (std::vector<KwString>{u"ポイント", u"ライン"}));
  EXPECT_TRUE(node->children[0]->children.empty());
  EXPECT_FALSE(model->IsPopulated(LtTag::KindTag(LtTag::kPoints, layer->GetId())));
}

TEST_F(LayerTreeTest, AddItemNodeTwiceGivesOneNodeAndListsAtMost255Fields) {
  VltLayer* layer = Layer(Group(u"A"), u"L", 1, 0);
  auto* db = new VltDb();
  layer->SetDb(4, db, 1);
  db->AddFieldNamed(kVltTypeString, u"@hidden", 0, 0);
  db->AddFieldNamed(kVltTypeString, u"_hidden", 0, 0);
  for (int i = 0; i < 300; ++i) db->AddFieldNamed(kVltTypeString, KwFormat(u"f%d", i).c_str(), 0, 0);
  db->SetRecordCount(1);
  model->BuildTree(project.get());
  LtNode* node = Node(LayerTag(layer));
  model->AddItemNode(layer, 4, 1);  // kind node not expanded: nothing
  EXPECT_TRUE(node->children.empty());
  model->OnItemExpanding(node);
  LtNode* points = node->children[0].get();
  model->OnItemExpanding(points);  // lists point 1
  layer_test::AddPnt(*layer, {141, 36, 0});
  db->SetRecordCount(2);
  model->AddItemNode(layer, 4, 2);
  model->AddItemNode(layer, 4, 2);
  ASSERT_EQ(points->children.size(), 2u);
  LtNode* item = points->children[1].get();
  EXPECT_EQ(Text(item), u"Point-2");
  ASSERT_EQ(item->children.size(), 253u);  // indexes 2..254: FIELD cannot name 255 and above
  EXPECT_EQ(Text(item->children.front().get()).substr(0, 5), u"f0 : ");
  EXPECT_EQ(item->children.front()->fixedImage, LtImage::kPolygon);
  model->RemoveItemNode(layer, 4, 2);
  EXPECT_EQ(points->children.size(), 1u);
}

TEST_F(LayerTreeTest, FieldsStopAt255Entries) {
  VltLayer* layer = Layer(Group(u"A"), u"L", 1, 0);
  auto* db = new VltDb();
  layer->SetDb(4, db, 1);
  for (int i = 0; i < 300; ++i) db->AddFieldNamed(kVltTypeString, KwFormat(u"f%d", i).c_str(), 0, 0);
  db->SetRecordCount(1);
  layer->SetKeyInt(u"@Children", 1);
  model->BuildTree(project.get());
  LtNode* node = Node(LayerTag(layer));
  model->OnItemExpanding(node);
  model->OnItemExpanding(node->children[0].get());
  LtNode* item = node->children[0]->children[0].get();
  model->OnItemExpanding(item);  // an item listed by expansion gets its fields when it opens
  EXPECT_EQ(item->children.size(), 255u);
}

TEST_F(LayerTreeTest, RenumberDrawOrderGivesTheFirstLayerTheHighestValue) {
  auto* a = Group(u"A");
  auto* b = Group(u"B");
  std::vector<VltLayer*> layers;
  for (const char16_t* name : {u"A1", u"A2", u"A3"}) layers.push_back(Layer(a, name));
  for (const char16_t* name : {u"B1", u"B2"}) layers.push_back(Layer(b, name));
  auto* other = Group(u"Other");
  for (int i = 0; i < 5; ++i) Layer(other, u"O");
  auto* pictureFolder = new VltFolder<VltPictureItem>();
  pictureFolder->SetTitle(u"a");  // titles compare without case
  project->GetPictureFolder()->AddFolder(pictureFolder);
  auto* picture = new VltPictureItem();
  pictureFolder->AddItem(picture);
  model->BuildTree(project.get());
  EXPECT_EQ(model->RenumberDrawOrder(), 1);
  std::vector<int32_t> orders;
  for (VltLayer* layer : layers) orders.push_back(layer->GetOrder());
  EXPECT_EQ(orders, (std::vector<int32_t>{10, 9, 8, 7, 6}));
  EXPECT_EQ(pictures->orders[picture], 8);
}

TEST_F(LayerTreeTest, RenumberNeedsTwoLayers) {
  Layer(Group(u"A"), u"only");
  model->BuildTree(project.get());
  EXPECT_EQ(model->RenumberDrawOrder(), 0);
  model->BuildTree(nullptr);
  EXPECT_EQ(model->RenumberDrawOrder(), 0);
  EXPECT_EQ(model->ProjectNode(), nullptr);
}

TEST_F(LayerTreeTest, FolderHelpers) {
  VltFolder<VltLayer>* root = project->GetLayerRoot();
  auto* a = Group(u"A");
  auto* b = Group(u"B");
  auto* c = Group(u"C");
  auto* deep = new VltFolder<VltLayer>();
  deep->SetTitle(u"Deep");
  b->AddFolder(deep);
  auto titles = [&] {
    KwString out;
    for (int i = 0; i < root->GetChildCount(); ++i) out += root->GetChild(i)->GetTitle();
    return out;
  };
  EXPECT_EQ(root->IndexOfSubfolder(c->GetId()), 2);
  EXPECT_EQ(root->IndexOfSubfolder(deep->GetId()), -1);
  EXPECT_EQ(root->MoveSubfolder(99, 0), 1);
  EXPECT_EQ(titles(), u"BCA");
  EXPECT_EQ(root->MoveSubfolder(0, -1), 0);
  EXPECT_EQ(root->MoveSubfolder(1, 1), 0);
  EXPECT_EQ(titles(), u"BCA");
  EXPECT_EQ(VltFolder<VltLayer>::FindByPath(root, u"\\b\\deep\\"), deep);
  EXPECT_EQ(VltFolder<VltLayer>::FindByPath(root, u"\\\\"), nullptr);
  EXPECT_EQ(VltFolder<VltLayer>::FindByPath(root, u"B\\none"), nullptr);
  root->SetModified(0);
  b->SetModified(0);
  const uint32_t deepId = deep->GetId();
  EXPECT_EQ(root->RemoveSubfolderById(deepId, true), 1);
  EXPECT_EQ(b->IsModified(), 1);
  EXPECT_EQ(root->IsModified(), 0);
  EXPECT_EQ(root->RemoveSubfolderById(deepId, true), 0);
  (void)a;
}

// ---- texts and check images -------------------------------------------------------------------

TEST_F(LayerTreeTest, CheckImagesFromMasks) {
  auto* a = Group(u"A");
  auto* empty = Group(u"Empty");
  VltLayer* l1 = Layer(a, u"L1");
  VltLayer* root = Layer(a, u"@RootLayer");
  l1->SetStatus(0);
  root->SetStatus(1);
  model->BuildTree(project.get());
  // Only the "@" layer is shown: it counts for its group, not for the project.
  EXPECT_EQ(Image(model->ProjectNode()), LtImage::kUnchecked);
  EXPECT_EQ(Image(Node(GroupTag(a))), LtImage::kPartly);
  EXPECT_EQ(Image(Node(GroupTag(empty))), LtImage::kPartly);
  Shape(u"S", 701, {{1, 1, u"p", u""}});
  model->BuildTree(project.get());
  EXPECT_EQ(Image(model->ProjectNode()), LtImage::kPartly);  // hidden layers, one shown shape
  l1->SetStatus(1);
  EXPECT_EQ(Image(model->ProjectNode()), LtImage::kChecked);
}

TEST_F(LayerTreeTest, EmptyProjectShowsTheGreyBoxAndHasNoMenu) {
  model->BuildTree(project.get());
  EXPECT_EQ(Image(model->ProjectNode()), LtImage::kPartly);
  EXPECT_EQ(Text(model->ProjectNode()), u"P");
  EXPECT_TRUE(model->BuildMenu(model->ProjectNode()).empty());
  EXPECT_TRUE(model->BuildMenu(nullptr).empty());
}

TEST_F(LayerTreeTest, TileLinkTexts) {
  wmts->titles = {u"W0", u"W1", u"W2"};
  TileLink(u"", 1, 255, u"@WMTS", u"2");
  TileLink(u"", 0, 255, u"@WMTS", u"9");
  TileLink(u"", 1, 255, u"http://tiles/", u".png");
  model->BuildTree(project.get());
  EXPECT_EQ(Text(Node(LtTag::kTileLink + 0)), u"W2");
  EXPECT_EQ(Text(Node(LtTag::kTileLink + 1)), u"@WMTS");
  EXPECT_EQ(Text(Node(LtTag::kTileLink + 2)), u"http://tiles/");
  EXPECT_EQ(Image(Node(LtTag::kTileLink + 1)), LtImage::kUnchecked);
  EXPECT_EQ(Image(Node(LtTag::kTileLinkGroup)), LtImage::kPartly);
  Tiles().tileLinks.pop_back();
  Tiles().tileLinks.pop_back();
  Tiles().tileLinks.pop_back();
  EXPECT_EQ(Text(Node(LtTag::kTileLink + 2)), u"");  // entry gone: empty text, no image
  EXPECT_EQ(Image(Node(LtTag::kTileLink + 2)), -1);
}

TEST_F(LayerTreeTest, EditLayerShapesAndAlignmentTexts) {
  auto* a = Group(u"A");
  VltLayer* edit = Layer(a, u"Edit", 1);
  VltLayer* other = Layer(a, u"Other");
  document->editLayer = edit->GetId();
  VltBase* noElements = Shape(u"Empty", 801);
  noElements->SetStatus(1);
  model->BuildTree(project.get());
  EXPECT_EQ(Text(Node(LayerTag(edit))), u"Edit (*)");
  EXPECT_EQ(Text(Node(LayerTag(other))), u"Other");
  EXPECT_EQ(Image(Node(LtTag::kDrawing + 801)), LtImage::kPartly);

  auto* db = new VltDb();
  edit->SetDb(4, db, 1);
  db->AddFieldNamed(kVltTypeTextAlign, u"align", 0, 0);
  db->AddFieldNamed(kVltTypeCircle, u"@Circle", 0, 0);
  db->SetRecordCount(1);
  uint32_t itemTag = LtTag::ItemTag(LtTag::kPoints, edit->GetId());
  LtNode* kindNode = Node(LayerTag(edit));
  model->OnItemExpanding(kindNode);
  LtNode* points = kindNode->children[0].get();
  model->OnItemExpanding(points);
  LtNode* item = model->FindItemByValue(PackItemValue(itemTag, 1, 0), points);
  ASSERT_NE(item, nullptr);
  model->OnItemExpanding(item);
  ASSERT_EQ(item->children.size(), 2u);
  struct Case {
    int32_t stored;
    int32_t shownAs;
  };
  for (Case c : {Case{0, 10}, Case{5, 5}, Case{4, 6}}) {
    db->SetInt(0, 1, c.stored);
    EXPECT_EQ(Text(item->children[0].get()), u"align : " + KwString(VltAlignName(c.shownAs))) << c.stored;
  }
  EXPECT_EQ(Text(item->children[1].get()), u"サークル表示設定");
  EXPECT_EQ(Image(item->children[1].get()), LtImage::kPoint);
}

// ---- clicks and expansion ---------------------------------------------------------------------

TEST_F(LayerTreeTest, IconClickTogglesAndRedraws) {
  auto* a = Group(u"A");
  VltLayer* l1 = Layer(a, u"L1");
  Layer(a, u"L2")->SetStatus(0);
  model->BuildTree(project.get());
  EXPECT_TRUE(model->ClickCheckImage(Node(LayerTag(l1))));
  EXPECT_EQ(l1->GetStatus(), 0);
  EXPECT_EQ(document->redraws, 1);
  EXPECT_FALSE(model->ClickCheckImage(Node(LtTag::kTileLink)));  // no such node
  EXPECT_EQ(document->redraws, 1);
}

TEST_F(LayerTreeTest, LayerClickCarriesToWhatIsTiedByTitle) {
  auto* g = Group(u"G");
  VltLayer* layer = Layer(g, u"L");
  layer->SetKey(u"NetworkLink", u"net");
  for (const char16_t* title : {u"net", u"G", u"other"}) {
    CJNetworkLink link;
    link.title = title;
    link.shown = 1;
    Tiles().networkLinks.push_back(std::move(link));
  }
  auto* overlay = new VltScreenOverlay();
  overlay->SetName(u"G");
  overlay->enabled = 1;
  project->SetPanelItems({overlay});
  model->BuildTree(project.get());
  model->ClickCheckImage(Node(LayerTag(layer)));
  EXPECT_EQ(layer->GetStatus(), 0);
  EXPECT_EQ(Tiles().networkLinks[0].shown, 0);  // the layer's link
  EXPECT_EQ(Tiles().networkLinks[1].shown, 0);  // the group's, as the group holds one layer
  EXPECT_EQ(Tiles().networkLinks[2].shown, 1);
  EXPECT_EQ(overlay->enabled, 0);  // no layer of the group is shown
  model->ClickCheckImage(Node(LayerTag(layer)));
  EXPECT_EQ(Tiles().networkLinks[0].shown, 1);
  EXPECT_EQ(overlay->enabled, 1);
}

TEST_F(LayerTreeTest, ProjectClickShowsEverythingWhenAllIsHidden) {
  auto* a = Group(u"A");
  VltLayer* l1 = Layer(a, u"L1");
  VltLayer* l2 = Layer(Group(u"B"), u"L2");
  l1->SetStatus(0);
  l2->SetStatus(0);
  VltBase* shape = Shape(u"S", 901, {{1, 1, u"", u""}});
  shape->SetStatus(0);
  TileLink(u"T", 0);
  model->BuildTree(project.get());
  model->ClickCheckImage(model->ProjectNode());
  EXPECT_EQ(l1->GetStatus(), 1);
  EXPECT_EQ(l2->GetStatus(), 1);
  EXPECT_EQ(shape->GetStatus(), 1);
  EXPECT_EQ(Tiles().tileLinks[0].shown, 1);
  EXPECT_EQ(Image(model->ProjectNode()), LtImage::kChecked);
}

TEST_F(LayerTreeTest, BackgroundClickRemembersTheLastMap) {
  model->BuildTree(project.get());
  LtNode* node = Node(LtTag::kBackground);
  auto kind = [&] { return project->GetDispMode()->Block()[DispModeBlockAt::AgencyTileMode]; };
  model->ClickCheckImage(node);  // kind 0 and no "@LastGM": 20
  EXPECT_EQ(Tiles().tileMode, 20);
  EXPECT_EQ(kind(), 20);
  EXPECT_EQ(Image(node), LtImage::kChecked);
  Tiles().tileMode = 31;
  model->ClickCheckImage(node);
  EXPECT_EQ(Tiles().tileMode, 0);
  EXPECT_EQ(project->GetKeyInt(u"@LastGM", 0), 31);
  model->ClickCheckImage(node);
  EXPECT_EQ(Tiles().tileMode, 31);
  EXPECT_EQ(kind(), 31);
}

TEST_F(LayerTreeTest, ExpansionLimitsOfLargeShapes) {
  std::vector<LtShapeElement> many(1500, LtShapeElement{1, 1, u"", u""});
  Shape(u"Big", 1001, many);
  Shape(u"Huge", 1002, std::vector<LtShapeElement>(4001, LtShapeElement{1, 1, u"", u""}));
  model->BuildTree(project.get());
  LtNode* big = Node(LtTag::kDrawing + 1001);
  EXPECT_TRUE(model->HasChildrenIndicator(big));
  messages->answer = false;
  EXPECT_FALSE(model->OnItemExpanding(big));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0], u"要素数が多く[1500]、展開に相当な時間がかかります。\r\n実行しますか？");
  EXPECT_FALSE(model->HasChildrenIndicator(big));
  EXPECT_TRUE(big->children.empty());
  LtNode* huge = Node(LtTag::kDrawing + 1002);
  EXPECT_FALSE(model->OnItemExpanding(huge));
  EXPECT_EQ(messages->shown.back(), u"展開要素数が制限値[4000]を超えています");
  EXPECT_FALSE(model->HasChildrenIndicator(huge));
  EXPECT_FALSE(model->ConfirmExpansion(4001, true));
  EXPECT_TRUE(model->ConfirmExpansion(2000, true));  // quiet never asks below the limit
}

TEST_F(LayerTreeTest, ChildrenLayerListsItsKindsAndTheImageWithoutButtons) {
  VltLayer* plain = Layer(Group(u"A"), u"plain", 1);
  VltLayer* layer = Layer(Group(u"B"), u"kids", 2, 1);
  layer->SetKeyInt(u"@Children", 1);
  layer->SetImage(std::make_unique<FakeImage>(), u"back.png", 0);
  VltLayer* imageOnly = Layer(Group(u"C"), u"image only");
  imageOnly->SetKeyInt(u"@Children", 1);
  imageOnly->SetImage(std::make_unique<FakeImage>(), u"back.png", 0);
  model->BuildTree(project.get());
  EXPECT_FALSE(model->HasChildrenIndicator(Node(LayerTag(plain))));
  EXPECT_FALSE(model->HasChildrenIndicator(Node(LayerTag(imageOnly))));
  LtNode* node = Node(LayerTag(layer));
  EXPECT_TRUE(model->HasChildrenIndicator(node));
  model->OnItemExpanding(node);
  EXPECT_EQ(ChildTexts(node), (std::vector<KwString>{u"ポイント", u"ライン", u"画像"}));
  EXPECT_EQ(Image(node->children[0].get()), LtImage::kPoint);
  EXPECT_EQ(Image(node->children[1].get()), LtImage::kLine);
  EXPECT_EQ(Image(node->children[2].get()), LtImage::kPicture);
  EXPECT_TRUE(model->HasChildrenIndicator(node->children[0].get()));  // points list their items
  EXPECT_FALSE(model->HasChildrenIndicator(node->children[2].get()));
  // The image's opacity is the layer's when its alpha flag is set.
  EXPECT_EQ(GetLayerAlpha(*project, layer, services), -1);
  layer->GetLayerBkImage().AlphaFlag = 1;
  layer->GetLayerBkImage().Alpha = 153;
  EXPECT_EQ(GetLayerAlpha(*project, layer, services), 153);
}

TEST_F(LayerTreeTest, DoubleClickCommandsAndUnregisterTexts) {
  auto* a = Group(u"A");
  VltLayer* layer = Layer(a, u"L");
  TileLink(u"T", 1);
  model->BuildTree(project.get());
  EXPECT_EQ(model->DoubleClickCommand(Node(LtTag::kTileLinkGroup), false), 10060);
  EXPECT_EQ(model->DoubleClickCommand(Node(LtTag::kTileLink), true), 0);
  EXPECT_EQ(model->DoubleClickCommand(model->ProjectNode(), false), 10005);
  EXPECT_EQ(model->DoubleClickCommand(Node(LayerTag(layer)), false), 10005);
  EXPECT_EQ(model->DoubleClickCommand(Node(LtTag::kDrawing), false), 0);
  EXPECT_EQ(model->DoubleClickCommand(Node(LtTag::kDrawing), true), 10005);
  messages->answer = true;
  EXPECT_EQ(model->ConfirmUnregister(0, nullptr), 6);
  EXPECT_EQ(model->ConfirmUnregister(1, nullptr), 6);
  EXPECT_EQ(messages->shown[0],
            u"全てのデータの登録を解除します\r\n　よろしいですか？\r\n登録を解除した後は、元に戻すことはできません");
  EXPECT_EQ(messages->shown[1].substr(0, 15), u"指定のデータの登録を解除します");
}

// ---- drop ---------------------------------------------------------------------------------------

std::vector<uint8_t> Record(int32_t magic, int32_t layer, int32_t folder) {
  std::vector<uint8_t> out;
  for (int32_t v : {magic, layer, folder, 0})
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return out;
}

TEST_F(LayerTreeTest, DropMovesGroupsAndLayers) {
  struct Case {
    const char* what;
    char dragged;     // group A, B or C, or layer '1'..'3' of group A
    char target;      // group node, or 'a'..'c' for the first layer node of a group, '1'..'3' layer of A
    bool control;
    LtDropEffect effect;
    const char* groups;
    const char* layers;
  };
  const Case cases[] = {
      {"C on B", 'C', 'B', false, LtDropEffect::kMove, "ACB", "123"},
      {"C on a layer of B", 'C', 'b', false, LtDropEffect::kMove, "CAB", "123"},
      {"A on B", 'A', 'B', false, LtDropEffect::kMove, "BAC", "123"},
      {"C on a layer of A: index clamped", 'C', 'a', false, LtDropEffect::kMove, "CAB", "123"},
      {"L1 on L2", '1', '2', false, LtDropEffect::kMove, "ABC", "213"},
      {"L3 on L1, Ctrl", '3', '1', true, LtDropEffect::kCopy, "ABC", "312"},
      {"layer on itself", '2', '2', false, LtDropEffect::kNone, "ABC", "123"},
      {"layer on a group", '1', 'B', false, LtDropEffect::kNone, "ABC", "123"},
      {"layer onto another folder", '1', 'b', false, LtDropEffect::kNone, "ABC", "123"},
  };
  for (const Case& c : cases) {
    model.reset();
    project.reset(VltMgr::NewPlain());
    project->Held().webTiles = std::make_unique<VltCJBK>();
    model = std::make_unique<LayerTreeModel>(services);
    VltFolder<VltLayer>* groups[3] = {Group(u"A"), Group(u"B"), Group(u"C")};
    VltLayer* layers[3] = {Layer(groups[0], u"1"), Layer(groups[0], u"2"), Layer(groups[0], u"3")};
    VltLayer* firstOf[3] = {layers[0], Layer(groups[1], u"b"), Layer(groups[2], u"c")};
    model->BuildTree(project.get());
    std::vector<uint8_t> record = c.dragged >= 'A' && c.dragged <= 'C'
                                      ? Record(9999, 0, int32_t(groups[c.dragged - 'A']->GetId()))
                                      : Record(9999, int32_t(layers[c.dragged - '1']->GetId()), 0);
    LtNode* target = c.target >= 'A' && c.target <= 'C'   ? Node(GroupTag(groups[c.target - 'A']))
                     : c.target >= 'a' && c.target <= 'c' ? Node(LayerTag(firstOf[c.target - 'a']))
                                                          : Node(LayerTag(layers[c.target - '1']));
    EXPECT_EQ(model->Drop(record.data(), record.size(), target, c.control, false), c.effect) << c.what;
    EXPECT_EQ(model->Drop(record.data(), record.size(), target, c.control, true), c.effect) << c.what;
    std::string groupOrder, layerOrder;
    for (int i = 0; i < 3; ++i) groupOrder += char(project->GetLayerRoot()->GetChild(i)->GetTitle()[0]);
    for (int i = 0; i < 3; ++i) layerOrder += char(groups[0]->GetItemAt(i)->GetName()[0]);
    EXPECT_EQ(groupOrder, c.groups) << c.what;
    EXPECT_EQ(layerOrder, c.layers) << c.what;
    // The tree follows a group move.
    EXPECT_EQ(Text(model->ProjectNode()->children[4].get()), KwString(1, char16_t(c.groups[0]))) << c.what;
  }
}

TEST_F(LayerTreeTest, DropRefusesBadRecords) {
  auto* a = Group(u"A");
  VltLayer* layer = Layer(a, u"L");
  model->BuildTree(project.get());
  LtNode* target = Node(GroupTag(a));
  std::vector<uint8_t> foreign = Record(9999, 777777, 0);
  EXPECT_EQ(model->Drop(foreign.data(), foreign.size(), target, false, true), LtDropEffect::kNone);
  std::vector<uint8_t> magic = Record(9998, int32_t(layer->GetId()), 0);
  EXPECT_EQ(model->Drop(magic.data(), magic.size(), Node(LayerTag(layer)), false, true), LtDropEffect::kNone);
  std::vector<uint8_t> group = Record(9999, 0, int32_t(a->GetId()));
  EXPECT_EQ(model->Drop(group.data(), 15, target, false, false), LtDropEffect::kNone);  // short data
  EXPECT_EQ(model->Drop(group.data(), 16, nullptr, false, false), LtDropEffect::kNone);
  EXPECT_EQ(document->redraws, 0);
}

TEST_F(LayerTreeTest, DragScrollsAtMostOneLinePer150Ms) {
  EXPECT_EQ(model->DragScroll(195, 200, 1050), 1);
  EXPECT_EQ(model->DragScroll(195, 200, 1100), 0);  // same 150 ms tick
  EXPECT_EQ(model->DragScroll(5, 200, 1200), -1);
  EXPECT_EQ(model->DragScroll(100, 200, 1400), 0);  // middle of the tree
  EXPECT_EQ(model->DragScroll(195, 200, 1500), 1);
}

// ---- menus ----------------------------------------------------------------------------------------

// The menu as text: items "text#id", "+" checked, "~" greyed, "-" separators, popups in [].
std::string Flat(const std::vector<LtMenuItem>& items) {
  std::string out;
  for (const LtMenuItem& item : items) {
    if (!out.empty()) out += "|";
    if (item.separator) {
      out += "-";
      continue;
    }
    out += KwUtf16ToUtf8(item.text);
    if (!item.submenu.empty()) {
      out += "[" + Flat(item.submenu) + "]";
      continue;
    }
    out += "#" + std::to_string(item.id);
    if (item.checked) out += "+";
    if (item.greyed) out += "~";
  }
  return out;
}

TEST_F(LayerTreeTest, TransparencySteps) {
  struct Case {
    int32_t alpha;
    int32_t checkedId;
  };
  for (Case c : {Case{255, 10100}, Case{204, 10102}, Case{153, 10104}, Case{102, 10106}, Case{51, 10108},
                 Case{230, 0}, Case{-1, 0}}) {
    int32_t checked = 0;
    for (const LtMenuItem& item : BuildTransparencyMenu(c.alpha))
      if (item.checked) checked = item.id;
    EXPECT_EQ(checked, c.checkedId) << c.alpha;
  }
  EXPECT_EQ(Flat(BuildTransparencyMenu(-1)),
            "透過 なし#10100|透過 20 %#10102|透過 40 %#10104|透過 60 %#10106|透過 80 %#10108");
}

TEST_F(LayerTreeTest, OpacitySources) {
  auto* a = Group(u"A");
  VltLayer* net = Layer(a, u"net");
  net->SetKey(u"NetworkLink", u"link");
  CJNetworkLink first, last;
  first.title = last.title = u"link";
  first.opacity = 10;
  last.opacity = 20;  // searched from the last entry
  Tiles().networkLinks.push_back(std::move(first));
  Tiles().networkLinks.push_back(std::move(last));
  VltLayer* overlay = Layer(a, u"logo");
  overlay->SetKeyInt(u"ScreenOverlay", 1);
  auto* item = new VltScreenOverlay();
  item->SetName(u"logo");
  item->Alpha = 77;
  project->SetPanelItems({item});
  VltLayer* styled = Layer(a, u"styled", 0, 1);
  auto* paramsFolder = new VltFolder<RenderParams>();
  paramsFolder->SetTitle(u"A");
  project->GetRenderParamsFolder()->AddFolder(paramsFolder);
  auto* params = new RenderParams();
  params->SetName(u"roads");
  ArcPen pen;
  pen.Alpha = 51;
  params->AddArcPens(&pen, 1, 0);
  paramsFolder->AddItem(params);
  styled->SetRenderName(1, u"roads");
  VltLayer* plain = Layer(a, u"plain");
  struct Case {
    VltLayer* layer;
    int32_t alpha;
  };
  for (Case c : {Case{net, 20}, Case{overlay, 77}, Case{styled, 51}, Case{plain, -1}})
    EXPECT_EQ(GetLayerAlpha(*project, c.layer, services), c.alpha) << KwUtf16ToUtf8(c.layer->GetName());
  // A group answers with its last layer that has an opacity.
  EXPECT_EQ(GetGroupAlpha(*project, a, services), 51);
  // Tile links: one value for all, or -1 when they differ.
  TileLink(u"x", 1, 204);
  TileLink(u"y", 1, 204);
  EXPECT_EQ(GetTileLinkAlpha(*project, services), 204);
  TileLink(u"z", 1, 255);
  EXPECT_EQ(GetTileLinkAlpha(*project, services), -1);
}

TEST_F(LayerTreeTest, MenusOfProjectGroupAndLayerNodes) {
  auto* a = Group(u"A");
  VltLayer* l1 = Layer(a, u"L1", 2, 1);
  VltLayer* l2 = Layer(a, u"L2");
  l2->SetStatus(0);
  project->SetKey(u"A_Description", u"about A");
  model->BuildTree(project.get());
  const std::string tr = "透過率[透過 なし#10100|透過 20 %#10102|透過 40 %#10104|透過 60 %#10106|透過 80 %#10108]";
  EXPECT_EQ(Flat(model->BuildMenu(model->ProjectNode())),
            "表示#10001|非表示#10002|-|全データの領域表示#10005|-|-|タイトル変更...#10010|-|全登録解除#10009");
  EXPECT_EQ(Flat(model->BuildMenu(Node(GroupTag(a)))),
            "このデータのコメント等...#10019|-|表示#10001|非表示#10002|-|このデータの領域表示#10005|-|" + tr +
                "|-|KML/KMZ への出力...#10020|GeoJSON への出力...#10021|-|タイトル変更...#10010|-|登録解除#10009");
  EXPECT_EQ(Flat(model->BuildMenu(Node(LayerTag(l1)))),
            "表示#10001+|非表示#10002|-|このデータの領域表示#10005|-|" + tr +
                "|-|前面へ#10003+~|背面へ#10004|-|KML/KMZ への出力...#10020|GeoJSON への出力...#10021|-|"
                "タイトル変更...#10010|アイコン 描画設定...#10012|ライン 描画設定...#10013|-|-|"
                "ポイント フィールド設定...#10051|ライン フィールド設定...#10052|-|登録解除#10009");
  l2->SetKey(u"ImportType", u"DM");
  EXPECT_EQ(Flat(model->BuildMenu(Node(LayerTag(l2)))),
            "表示#10001|非表示#10002+|-|-|前面へ#10003|背面へ#10004+~|-|タイトル変更...#10010|-|-|登録解除#10009");
}

TEST_F(LayerTreeTest, GroupOrderItemsWithOneOrdinaryGroupOfThree) {
  auto* a = Group(u"A");
  auto* b = Group(u"B");
  auto* c = Group(u"C");
  Layer(a, u"LA");
  Layer(b, u"LB")->SetKey(u"NetworkLink", u"net");
  Layer(c, u"LC")->SetKeyInt(u"ScreenOverlay", 1);
  model->BuildTree(project.get());
  const std::string menu = Flat(model->BuildMenu(Node(GroupTag(c))));
  EXPECT_NE(menu.find("|-|前面へ#10003|背面へ#10004+~|"), std::string::npos) << menu;
  const std::string first = Flat(model->BuildMenu(Node(GroupTag(a))));
  EXPECT_NE(first.find("|-|前面へ#10003+~|背面へ#10004|"), std::string::npos) << first;
  Group(u"D");
  Group(u"E");
  model->BuildTree(project.get());
  const std::string many = Flat(model->BuildMenu(Node(GroupTag(a))));
  EXPECT_NE(many.find("|-|最前面へ#10003+~|最背面へ#10004|"), std::string::npos) << many;
}

TEST_F(LayerTreeTest, MenusOfDrawingTileAndBackgroundNodes) {
  Shape(u"S", 1101);
  TileLink(u"T0", 1, 204);
  TileLink(u"T1", 0, 204);
  model->BuildTree(project.get());
  EXPECT_EQ(Flat(model->BuildMenu(Node(LtTag::kDrawing))),
            "マーカー(アイコン)追加#10061|ライン追加#10062|長方形追加#10068|ポリゴン追加#10063|サークル追加#10064|"
            "半径を指定してサークル追加#10065|テキスト追加#10071|-|クリップボードから貼り付け#10066~|-|"
            "ファイルからの取り込み...#10023");
  EXPECT_EQ(Flat(model->BuildMenu(Node(LtTag::kDrawing + 1101))),
            "追加[マーカー(アイコン)追加#10061|ライン追加#10062|長方形追加#10068|ポリゴン追加#10063|"
            "サークル追加#10064|半径を指定してサークル追加#10065|テキスト追加#10071|-|"
            "クリップボードから貼り付け#10066~]|-|ファイルからの取り込み...#10023");
  shapes->elements[1101] = {{3, 1, u"l", u""}};
  EXPECT_EQ(Flat(model->BuildMenu(Node(LtTag::kDrawing))).rfind("表示#10001+|非表示#10002|-|全作図データの領域表示#10005|", 0), 0u);
  EXPECT_EQ(Flat(model->BuildMenu(Node(LtTag::kTileLinkGroup))),
            "表示#10001|非表示#10002|透過率[透過 なし#10100|透過 20 %#10102+|透過 40 %#10104|透過 60 %#10106|"
            "透過 80 %#10108]|-|全登録解除#10009");
  EXPECT_EQ(Flat(model->BuildMenu(Node(LtTag::kTileLink + 1))),
            "表示#10001|非表示#10002+|透過率[透過 なし#10100|透過 20 %#10102+|透過 40 %#10104|透過 60 %#10106|"
            "透過 80 %#10108]|-|登録解除#10009|-|上位へ#10003|下位へ#10004~");
  // Fewer than two map definitions: no map items.
  EXPECT_EQ(Flat(model->BuildMenu(Node(LtTag::kBackground))),
            "-|カスタマイズ...#10031|-|非表示#10002+|-|透過率[透過 なし#10100+|透過 20 %#10102|透過 40 %#10104|"
            "透過 60 %#10106|透過 80 %#10108]");
  CJZoomMapTable standard, pale;
  standard.title = u"標準";
  pale.title = u"淡色";
  Tiles().zoomMapTables = {standard, standard, pale};
  project->GetDispMode()->Block()[DispModeBlockAt::AgencyTileMode] = 32;
  EXPECT_EQ(Flat(model->BuildMenu(Node(LtTag::kBackground))).rfind("標準#10040|淡色#10041+|-|カスタマイズ...#10031|", 0), 0u);
  // The fade is the item's transparency.
  Tiles().whitening = 40;
  EXPECT_NE(Flat(model->BuildMenu(Node(LtTag::kBackground))).find("透過 40 %#10104+|"), std::string::npos);
  // The elevation node has no menu without a height-mesh manager.
  EXPECT_TRUE(model->BuildMenu(Node(LtTag::kElevation)).empty());
}

TEST_F(LayerTreeTest, MenusOfAShapeWithElementsAndOfAnElement) {
  Shape(u"S", 1201, {{3, 1, u"l", u""}})->SetStatus(0);
  model->BuildTree(project.get());
  LtNode* node = Node(LtTag::kDrawing + 1201);
  const std::string tr = "透過率[透過 なし#10100|透過 20 %#10102|透過 40 %#10104|透過 60 %#10106|透過 80 %#10108]";
  EXPECT_EQ(Flat(model->BuildMenu(node)),
            "表示#10001|非表示#10002+|-|編集(修正・削除・コピー)#10067|追加[マーカー(アイコン)追加#10061|"
            "ライン追加#10062|長方形追加#10068|ポリゴン追加#10063|サークル追加#10064|"
            "半径を指定してサークル追加#10065|テキスト追加#10071|-|クリップボードから貼り付け#10066~]|-|"
            "このデータの領域表示#10005|-|" + tr +
                "|-|-|KML/KMZ への出力...#10020|GeoJSON への出力...#10021|-|ファイルからの取り込み...#10023|-|"
                "登録解除#10009");
  model->OnItemExpanding(node);
  ASSERT_EQ(node->children.size(), 1u);
  EXPECT_EQ(Flat(model->BuildMenu(node->children[0].get())),
            "このデータの領域表示#10005|-|このデータを編集（削除・コピー）#10067");
  shapes->elements[1201][0].visible = 0;  // a hidden element has no menu
  EXPECT_TRUE(model->BuildMenu(node->children[0].get()).empty());
}

TEST_F(LayerTreeTest, ElevationNodeWithAManager) {
  services.meshes = std::make_shared<FakeMeshes>();
  model = std::make_unique<LayerTreeModel>(services);
  VltLayer* mesh = Layer(Group(u"M"), u"標高メッシュデータ");
  model->BuildTree(project.get());
  LtNode* node = Node(LtTag::kElevation);
  EXPECT_EQ(Image(node), LtImage::kChecked);
  EXPECT_EQ(Flat(model->BuildMenu(node)),
            "表示設定(グラデーション)...#10033|表示設定(ステップ段彩)...#10034|-|非表示#10002|表示#10001+~|-|"
            "登録解除#10009");
  EXPECT_TRUE(model->ClickCheckImage(node));
  EXPECT_EQ(mesh->GetStatus(), 0);
}

TEST_F(LayerTreeTest, MenusOfItemKindItemAndFieldNodes) {
  VltLayer* layer = Layer(Group(u"A"), u"L", 1);
  layer->SetKeyInt(u"@Editable", 1);
  auto* db = new VltDb();
  layer->SetDb(4, db, 1);
  db->AddFieldNamed(kVltTypeString, u"name", 0, 0);
  db->SetRecordCount(1);
  model->BuildTree(project.get());
  LtNode* node = Node(LayerTag(layer));
  model->OnItemExpanding(node);
  LtNode* points = node->children[0].get();
  EXPECT_EQ(Flat(model->BuildMenu(points)), "描画設定...#10012|-|フィールド設定...#10051");
  model->OnItemExpanding(points);
  LtNode* item = points->children[0].get();
  EXPECT_EQ(Flat(model->BuildMenu(item)), "このデータの領域表示#10005|-|このデータを編集（削除・コピー）#10060");
  model->OnItemExpanding(item);
  ASSERT_EQ(item->children.size(), 1u);
  EXPECT_TRUE(model->BuildMenu(item->children[0].get()).empty());
}

}  // namespace
