#pragma once
// The layer tree's test fixture: a plain project with its web tile layer, fakes of the
// panel's services, and helpers that add groups, layers, shapes and tile links.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/layers/LayerTreeModel.h"
#include "model/VltLayerTestUtil.h"
#include "model/base/DispModeBlock.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayerServices.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "render/view/VltScreenOverlay.h"
#include "platform/KwFormat.h"

namespace layer_tree_test {

class FakeShapes : public LtShapeAccess {
 public:
  std::map<uint32_t, std::vector<LtShapeElement>> elements;
  int32_t GetElementCount(VltBase& shape) override { return int32_t(elements[shape.GetId()].size()); }
  bool GetVisibleElement(VltBase& shape, int32_t index, LtShapeElement& out) override {
    auto& list = elements[shape.GetId()];
    if (index < 1 || index > int32_t(list.size()) || !list[size_t(index - 1)].visible) return false;
    out = list[size_t(index - 1)];
    return true;
  }
  int32_t CountVisibleElements(VltBase& shape) override {
    int32_t n = 0;
    for (auto& e : elements[shape.GetId()]) n += e.visible ? 1 : 0;
    return n;
  }
  // Bounds of the visible elements by shape id (absent: none), and the opacities set.
  std::map<uint32_t, _FRECT> bounds;
  std::map<uint32_t, int32_t> alphas;
  int32_t GetVisibleBounds(VltBase& shape, _FRECT& rect) override {
    auto it = bounds.find(shape.GetId());
    if (it == bounds.end()) return 0;
    rect = it->second;
    return CountVisibleElements(shape);
  }
  bool GetElementExtent(VltBase& shape, int32_t, _FRECT& rect) override { return GetVisibleBounds(shape, rect) > 0; }
  void SetAlpha(VltBase& shape, int32_t alpha) override { alphas[shape.GetId()] = alpha; }
};

class FakeMessages : public LtMessages {
 public:
  std::vector<KwString> shown;
  bool answer = false;
  void Inform(const KwString& text) override { shown.push_back(text); }
  bool AskYesNo(const KwString& text, bool) override {
    shown.push_back(text);
    return answer;
  }
};

class FakeMeshes : public LtHeightMeshAccess {
 public:
  bool HasManager(VltMgr&) override { return true; }
  // The manager's mesh names.
  std::vector<KwString> meshes;
  int32_t drawImage = -1;
  void SetDrawImage(VltMgr&, bool draw) override { drawImage = draw ? 1 : 0; }
  bool RemoveMeshesNamed(VltMgr&, const KwString& name) override {
    std::erase(meshes, name);
    return meshes.empty();
  }
};

class FakePictures : public LtPictureAccess {
 public:
  std::map<VltPictureItem*, int32_t> orders;
  void SetOrder(VltPictureItem& picture, int32_t order) override { orders[&picture] = order; }
};

class FakeDocument : public LtDocumentAccess {
 public:
  uint32_t editLayer = 0;
  int redraws = 0;
  uint32_t GetEditLayerId() override { return editLayer; }
  void RedrawViews(int32_t) override { ++redraws; }
};

class FakeWmts : public LtWmtsAccess {
 public:
  std::vector<KwString> titles;
  int32_t Count(VltMgr&) override { return int32_t(titles.size()); }
  KwString Title(VltMgr&, int32_t i) override { return titles[size_t(i)]; }
  std::map<KwString, int32_t> alphas;  // by title
  void SetAlpha(VltMgr&, int32_t i, int32_t level) override { alphas[titles[size_t(i)]] = level; }
  void Remove(VltMgr&, int32_t i) override { titles.erase(titles.begin() + i); }
};

class FakeImage : public VltLayerImage {
 public:
  bool HasDib() const override { return true; }
  bool LoadFile(const KwString&) override { return true; }
  void SetCoordParam(const CoordInfoData&) override {}
  bool IsTransparent() const override { return false; }
  uint32_t GetTransparentColor() const override { return 0; }
  void SetTransparentColor(uint32_t) override {}
  bool IsModified() const override { return false; }
  void SetModified(bool) override {}
};

class LayerTreeTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    project.reset(VltMgr::NewPlain());
    project->SetName(u"P");
    project->Held().webTiles = std::make_unique<VltCJBK>();
    services.shapes = shapes;
    services.messages = messages;
    services.pictures = pictures;
    services.document = document;
    services.wmts = wmts;
    model = std::make_unique<LayerTreeModel>(services);
  }
  void TearDown() override {
    model.reset();
    project.reset();
    AppRuntimeTest::TearDown();
  }

  VltFolder<VltLayer>* Group(const char16_t* title) {
    auto* folder = new VltFolder<VltLayer>();
    folder->SetTitle(title);
    project->GetLayerRoot()->AddFolder(folder);
    return folder;
  }
  VltLayer* Layer(VltFolder<VltLayer>* folder, const char16_t* name, int points = 0, int arcs = 0) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    for (int i = 0; i < points; ++i) layer_test::AddPnt(*layer, {140.0 + i, 35.0, 0});
    for (int i = 0; i < arcs; ++i) layer_test::AddArc(*layer, {{140.0 + i, 35.0, 0}, {140.5 + i, 35.5, 0}});
    folder->AddItem(layer);
    return layer;
  }
  VltBase* Shape(const char16_t* name, uint32_t id, std::vector<LtShapeElement> elements = {}) {
    auto* shape = new VltKeptObject(u"TRShape");
    shape->SetId(id);
    shape->SetName(name);
    project->AddShape(shape);
    shapes->elements[id] = std::move(elements);
    return shape;
  }
  VltCJBK& Tiles() { return *static_cast<VltCJBK*>(project->GetCJBK()); }
  void TileLink(const char16_t* title, int shown, int opacity = 255, const char16_t* url = u"http://x/",
                const char16_t* third = u".png") {
    CJKmlLink link;
    link.title = title;
    link.shown = shown;
    link.opacity = opacity;
    link.url = url;
    link.third = third;
    Tiles().tileLinks.push_back(link);
  }
  LtNode* Node(uint32_t tag) { return model->FindItemByTag(tag, model->Root()); }
  KwString Text(LtNode* node) {
    KwString text;
    int32_t image = 0;
    model->DescribeItem(node, text, image);
    return text;
  }
  int32_t Image(LtNode* node) {
    KwString text;
    int32_t image = 0;
    model->DescribeItem(node, text, image);
    return image;
  }
  std::vector<KwString> ChildTexts(LtNode* node) {
    std::vector<KwString> out;
    for (auto& child : node->children) out.push_back(Text(child.get()));
    return out;
  }
  static uint32_t LayerTag(VltLayer* layer) { return LtTag::kLayer + layer->GetId(); }
  static uint32_t GroupTag(VltFolder<VltLayer>* folder) { return LtTag::kGroup + folder->GetId(); }

  std::shared_ptr<FakeShapes> shapes = std::make_shared<FakeShapes>();
  std::shared_ptr<FakeMessages> messages = std::make_shared<FakeMessages>();
  std::shared_ptr<FakePictures> pictures = std::make_shared<FakePictures>();
  std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
  std::shared_ptr<FakeWmts> wmts = std::make_shared<FakeWmts>();
  LtServices services;
  std::unique_ptr<VltMgr> project;
  std::unique_ptr<LayerTreeModel> model;
};

}  // namespace layer_tree_test
