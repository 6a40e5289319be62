#include "app/layers/LayerTreeModel.h"

#include <algorithm>

#include "app/layers/LayerTreeLinks.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "platform/KwNumText.h"
#include "ui/controls/KwPropListRules.h"

namespace {

constexpr const char16_t kElevationTitle[] = u"標高メッシュデータ";

// Layer item kinds (arcs 1, polygons 3, points 4) of the tree's kinds (1 lines, 2 polygons,
// 3 points).
int32_t LayerKindOf(uint32_t treeKind) { return treeKind == 1 ? 1 : treeKind == 2 ? 3 : treeKind == 3 ? 4 : 0; }

bool HasKind(VltLayer& layer, uint32_t treeKind) {
  switch (treeKind) {
    case LtTag::kLines:
      return layer.HasArcs();
    case LtTag::kPolygons:
      return layer.HasPols();
    case LtTag::kPoints:
      return layer.HasPnts();
    default:
      return false;
  }
}

bool IsBoldTag(uint32_t tag) {
  return LtTag::Kind8(tag) == LtTag::kProject || tag == LtTag::kBackground || tag == LtTag::kElevation;
}

}  // namespace

int32_t LtNode::IndexInParent() const {
  if (!parent) return -1;
  for (size_t i = 0; i < parent->children.size(); ++i)
    if (parent->children[i].get() == this) return static_cast<int32_t>(i);
  return -1;
}

LayerTreeModel::LayerTreeModel(LtServices services) : m_services(std::move(services)) {
  m_maxExpanding = KwGetProfileInt(u"LayersTree", u"MaxExpanding", 4000);
  m_warnExpanding = KwGetProfileInt(u"LayersTree", u"WarnExpanding", 1000);
}

LayerTreeModel::~LayerTreeModel() = default;

// ---- item values ----------------------------------------------------------------------------

int32_t LayerTreeModel::SetItemValue(int32_t key, uint32_t tag, uint32_t sub, uint32_t field) {
  if (key == 0) key = ++m_keyCounter;
  m_values[key] = PackItemValue(tag, sub, field);
  return key;
}

int32_t LayerTreeModel::GetItemValue(int32_t key, uint32_t* tag, uint32_t* sub, uint32_t* field) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return 0;
  if (tag) *tag = uint32_t(it->second);
  if (sub) *sub = uint32_t(it->second >> 32) & 0xFFFFFF;
  if (field) *field = uint32_t(it->second >> 56);
  return 1;
}

uint64_t LayerTreeModel::GetItemValue(int32_t key) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? 0 : it->second;
}

uint32_t LayerTreeModel::Tag(const LtNode* node) const {
  uint32_t tag = 0;
  if (node) GetItemValue(node->key, &tag, nullptr, nullptr);
  return tag;
}

// ---- nodes ------------------------------------------------------------------------------------

namespace {
template <class Match>
LtNode* FindBelow(LtNode* parent, const Match& match) {
  if (!parent) return nullptr;
  for (auto& child : parent->children) {
    if (match(*child)) return child.get();
    if (LtNode* found = FindBelow(child.get(), match)) return found;
  }
  return nullptr;
}
}  // namespace

LtNode* LayerTreeModel::FindItemByTag(uint32_t tag, LtNode* parent) {
  return FindBelow(parent, [&](const LtNode& node) {
    uint32_t t = 0;
    return GetItemValue(node.key, &t, nullptr, nullptr) && t == tag;
  });
}

LtNode* LayerTreeModel::FindItemByValue(uint64_t value, LtNode* parent) {
  return FindBelow(parent, [&](const LtNode& node) {
    auto it = m_values.find(node.key);
    return it != m_values.end() && it->second == value;
  });
}

LtNode* LayerTreeModel::Append(LtNode* parent, uint32_t tag, uint32_t sub, uint32_t field, LtNode* after,
                               bool first) {
  auto node = std::make_unique<LtNode>();
  node->key = SetItemValue(0, tag, sub, field);
  node->parent = parent;
  node->bold = IsBoldTag(tag);
  const uint32_t kind = LtTag::Kind4(tag);
  if (field > 0) {
    node->indicator = LtNode::kNone;
    node->fixedImage = LtImage::kPolygon;
  } else if ((kind == LtTag::kDrawing && LtTag::Id(tag)) || kind == LtTag::kItem) {
    node->indicator = LtNode::kAsk;
  } else if (kind == LtTag::kLayer) {
    VltLayer* layer = LayerFromTag(tag);
    node->indicator = layer && layer->GetKeyInt(u"@Children", 0) ? LtNode::kAsk : LtNode::kNoIndicator;
  } else if (kind == LtTag::kItemKind) {
    // Lines, polygons and points list their items when expanded; the image has none.
    node->indicator = LtTag::ItemKind(tag) == LtTag::kImage ? LtNode::kNone : LtNode::kAsk;
  }
  LtNode* raw = node.get();
  auto& list = parent->children;
  if (first) {
    list.insert(list.begin(), std::move(node));
  } else if (after && after->parent == parent) {
    list.insert(list.begin() + after->IndexInParent() + 1, std::move(node));
  } else {
    list.push_back(std::move(node));
  }
  if (m_view) m_view->NodeInserted(*raw);
  return raw;
}

void LayerTreeModel::DeleteChildren(LtNode* node) {
  if (!node) return;
  while (!node->children.empty()) DeleteNode(node->children.back().get());
}

void LayerTreeModel::DeleteNode(LtNode* node) {
  if (!node || !node->parent) return;
  if (m_view) m_view->NodeDeleting(*node);
  auto& list = node->parent->children;
  list.erase(list.begin() + node->IndexInParent());
}

int32_t LayerTreeModel::DeleteItemByTag(uint32_t tag, bool childrenOnly) {
  LtNode* node = FindItemByTag(tag, &m_root);
  if (!node) return 0;
  if (childrenOnly)
    DeleteChildren(node);
  else
    DeleteNode(node);
  NotifyRepaint();
  return 1;
}

void LayerTreeModel::Expand(LtNode* node) {
  if (!node || node->expanded) return;
  node->expanded = true;
  if (m_view) m_view->NodeExpanded(*node, true);
}

void LayerTreeModel::SetExpanded(LtNode* node, bool expanded) {
  if (node) node->expanded = expanded;
}

void LayerTreeModel::NotifyRepaint() {
  if (m_view) m_view->Repaint();
}

// ---- project lookups ------------------------------------------------------------------------

VltMgr* LayerTreeModel::GetProject() const { return m_projectId ? VltMgr::FromId(m_projectId) : nullptr; }

VltLayer* LayerTreeModel::LayerFromTag(uint32_t tag) { return VltLayer::FromId(LtTag::Id(tag)); }

VltBase* LayerTreeModel::ShapeFromTag(uint32_t tag) const {
  VltMgr* project = GetProject();
  return project ? m_services.shapes->ShapeById(*project, LtTag::Id(tag)) : nullptr;
}

VltFolder<VltLayer>* LayerTreeModel::GetItemFolder(const LtNode* node) const {
  VltMgr* project = GetProject();
  const uint32_t tag = Tag(node);
  if (!project || !node) return nullptr;
  if (LtTag::Kind8(tag) == LtTag::kProject) return project->GetLayerRoot();
  if (LtTag::Kind4(tag) == LtTag::kGroup) return project->GetLayerRoot()->FindFolderById(LtTag::Id(tag));
  return nullptr;
}

VltLayer* LayerTreeModel::GetItemLayer(const LtNode* node) const {
  const uint32_t tag = Tag(node);
  return node && LtTag::Kind4(tag) == LtTag::kLayer ? LayerFromTag(tag) : nullptr;
}

VltBase* LayerTreeModel::GetItemShape(const LtNode* node) const {
  const uint32_t tag = Tag(node);
  return node && LtTag::Kind4(tag) == LtTag::kDrawing && LtTag::Id(tag) ? ShapeFromTag(tag) : nullptr;
}

// ---- building ---------------------------------------------------------------------------------

void LayerTreeModel::BuildTree(VltMgr* project) {
  m_projectId = project ? project->GetId() : 0;
  DeleteChildren(&m_root);
  // The old keys name nodes that no longer exist; the counter goes on so keys stay unique.
  m_values.clear();
  m_populated.clear();
  m_populatedShapes.clear();
  if (project) {
    LtNode* top = Append(&m_root, LtTag::kProject + LtTag::Id(project->GetId()), 0, 0);
    LtNode* drawing = Append(top, LtTag::kDrawing, 0, 0);
    const int32_t shapes = m_services.shapes->Count(*project);
    for (int32_t i = 0; i < shapes; ++i)
      if (VltBase* shape = m_services.shapes->ShapeAt(*project, i)) Append(drawing, LtTag::kDrawing + LtTag::Id(shape->GetId()), 0, 0);
    Expand(drawing);
    Append(top, LtTag::kTileLinkGroup, 0, 0);
    if (auto* tiles = dynamic_cast<VltCJBK*>(project->GetCJBK()))
      for (size_t i = 0; i < tiles->tileLinks.size(); ++i) AddTileLinkItem(int32_t(i) + 0x2000);
    Append(top, LtTag::kBackground, 0, 0);
    Append(top, LtTag::kElevation, 0, 0);
    VltFolder<VltLayer>* root = project->GetLayerRoot();
    for (int32_t i = 0; i < root->GetFolderCount(0); ++i) {
      VltFolder<VltLayer>* folder = root->GetFolderAt(i);
      LtNode* group = Append(top, LtTag::kGroup + LtTag::Id(folder->GetId()), 0, 0);
      AppendLayersOf(group, folder, false);
      auto saved = m_savedExpansion.find(folder->GetId());
      if (saved == m_savedExpansion.end() || saved->second) Expand(group);
    }
    Expand(top);
  }
  m_savedExpansion.clear();
  NotifyRepaint();
}

void LayerTreeModel::AppendLayersOf(LtNode* groupNode, VltFolder<VltLayer>* folder, bool onlyMissing) {
  const int32_t count = folder->GetItemCount(kVltFolderWholeTree);
  for (int32_t j = 0; j < count; ++j) {
    VltLayer* layer = folder->GetItemAt(j);
    if (!layer) continue;
    const uint32_t tag = LtTag::kLayer + LtTag::Id(layer->GetId());
    if (onlyMissing && FindItemByTag(tag, &m_root)) continue;
    Append(groupNode, tag, 0, 0);
  }
}

void LayerTreeModel::SaveGroupExpansion() {
  m_savedExpansion.clear();
  LtNode* top = ProjectNode();
  if (!top) return;
  for (auto& child : top->children) {
    const uint32_t tag = Tag(child.get());
    if (LtTag::Kind4(tag) == LtTag::kGroup) m_savedExpansion[LtTag::Id(tag)] = child->expanded;
  }
}

// ---- shapes -------------------------------------------------------------------------------------

LtNode* LayerTreeModel::FindShapeNode(uint32_t shapeId) {
  LtNode* drawing = FindItemByTag(LtTag::kDrawing, &m_root);
  return drawing ? FindItemByTag(LtTag::kDrawing + LtTag::Id(shapeId), drawing) : nullptr;
}

void LayerTreeModel::InsertShapeItem(VltBase* shape) {
  if (!shape || !GetProject()) return;
  LtNode* drawing = FindItemByTag(LtTag::kDrawing, &m_root);
  if (!drawing) return;
  Append(drawing, LtTag::kDrawing + LtTag::Id(shape->GetId()), 0, 0);
  Expand(drawing);
  NotifyRepaint();
}

void LayerTreeModel::AppendElements(LtNode* shapeNode, VltBase& shape) {
  const int32_t count = m_services.shapes->GetElementCount(shape);
  LtShapeElement element;
  for (int32_t i = 1; i <= count; ++i)
    if (m_services.shapes->GetVisibleElement(shape, i, element))
      Append(shapeNode, LtTag::kElement + LtTag::Id(shape.GetId()), uint32_t(i), 0);
}

void LayerTreeModel::RefreshShapeItem(VltBase* shape) {
  if (!shape || !GetProject()) return;
  LtNode* node = FindShapeNode(shape->GetId());
  if (!node) {
    InsertShapeItem(shape);
    return;
  }
  if (!m_populatedShapes.count(LtTag::Id(shape->GetId()))) return;
  DeleteChildren(node);
  AppendElements(node, *shape);
  Expand(node);
  NotifyRepaint();
}

void LayerTreeModel::RemoveShapeItem(VltBase* shape) {
  if (!shape || !GetProject()) return;
  if (LtNode* node = FindShapeNode(shape->GetId())) DeleteNode(node);
  NotifyRepaint();
}

// ---- groups and layers --------------------------------------------------------------------------

void LayerTreeModel::UpdateGroupItem(VltFolder<VltLayer>* folder) {
  if (!folder || !GetProject()) return;
  LtNode* group = FindItemByTag(LtTag::kGroup + LtTag::Id(folder->GetId()), &m_root);
  if (!group) return;
  AppendLayersOf(group, folder, true);
  NotifyRepaint();
}

void LayerTreeModel::AddGroupItem(VltFolder<VltLayer>* folder) {
  LtNode* top = ProjectNode();
  if (!folder || !GetProject() || !top) return;
  LtNode* group = Append(top, LtTag::kGroup + LtTag::Id(folder->GetId()), 0, 0);
  AppendLayersOf(group, folder, false);
  Expand(top);
  Expand(group);
  NotifyRepaint();
}

void LayerTreeModel::UpdateLayerItem(VltLayer* layer) {
  if (!layer || !GetProject()) return;
  const uint32_t id = LtTag::Id(layer->GetId());
  LtNode* node = FindItemByTag(LtTag::kLayer + id, &m_root);
  if (!node || !m_populated.count(id)) return;
  const uint32_t lines = LtTag::KindTag(LtTag::kLines, id), polygons = LtTag::KindTag(LtTag::kPolygons, id),
                 points = LtTag::KindTag(LtTag::kPoints, id);
  // Fresh nodes in the old ones' places drop their item nodes and their populated state.
  for (size_t i = 0; i < node->children.size(); ++i) {
    LtNode* child = node->children[i].get();
    const uint32_t tag = Tag(child);
    if (tag != lines && tag != polygons && tag != points) continue;
    m_populated.erase(tag);
    Append(node, tag, 0, 0, child);
    DeleteNode(child);
  }
  LtNode* pointsNode = FindItemByTag(points, node);
  LtNode* linesNode = FindItemByTag(lines, node);
  if (layer->HasPnts() && !pointsNode) pointsNode = Append(node, points, 0, 0, nullptr, true);
  if (layer->HasArcs() && !linesNode)
    linesNode = pointsNode ? Append(node, lines, 0, 0, pointsNode) : Append(node, lines, 0, 0, nullptr, true);
  if (layer->HasPols() && !FindItemByTag(polygons, node)) {
    if (linesNode)
      Append(node, polygons, 0, 0, linesNode);
    else if (pointsNode)
      Append(node, polygons, 0, 0, pointsNode);
    else
      Append(node, polygons, 0, 0, nullptr, true);
  }
  Expand(node);
  NotifyRepaint();
}

void LayerTreeModel::AppendFields(LtNode* itemNode, VltLayer& layer, int32_t layerKind, uint32_t itemTag,
                                  uint32_t itemId) {
  VltDb* db = layer.GetDb(layerKind);
  if (!db) return;
  int32_t listed = 0;
  const int32_t count = std::min(db->GetFieldCount(), 255);
  for (int32_t f = 0; f < count && listed < 255; ++f) {
    VltDbField* field = db->GetField(f);
    if (!field) continue;
    const KwString& name = field->Name;
    const bool circle = name == u"@Circle";
    if (!circle && !name.empty() && (name[0] == u'@' || name[0] == u'_')) continue;
    Append(itemNode, itemTag, itemId, uint32_t(f + 1));
    ++listed;
  }
}

void LayerTreeModel::AddItemNode(VltLayer* layer, int32_t kind, int32_t itemId) {
  if (!layer || !GetProject()) return;
  const uint32_t treeKind = kind == 1 ? LtTag::kLines : kind == 3 ? LtTag::kPolygons : kind == 4 ? LtTag::kPoints : 0;
  if (!treeKind) return;
  const uint32_t id = LtTag::Id(layer->GetId());
  const uint32_t kindTag = LtTag::KindTag(treeKind, id), itemTag = LtTag::ItemTag(treeKind, id);
  if (!m_populated.count(id) || !m_populated.count(kindTag)) return;
  LtNode* kindNode = FindItemByTag(kindTag, &m_root);
  if (!kindNode) return;
  if (!FindItemByValue(PackItemValue(itemTag, uint32_t(itemId), 0), kindNode)) {
    LtNode* item = Append(kindNode, itemTag, uint32_t(itemId), 0);
    AppendFields(item, *layer, kind, itemTag, uint32_t(itemId));
    Expand(kindNode);
  }
  NotifyRepaint();
}

void LayerTreeModel::RemoveItemNode(VltLayer* layer, int32_t kind, int32_t itemId) {
  if (!layer || !GetProject()) return;
  const uint32_t treeKind = kind == 1 ? LtTag::kLines : kind == 3 ? LtTag::kPolygons : kind == 4 ? LtTag::kPoints : 0;
  if (!treeKind) return;
  const uint32_t id = LtTag::Id(layer->GetId());
  LtNode* kindNode = FindItemByTag(LtTag::KindTag(treeKind, id), &m_root);
  if (!kindNode) return;
  if (LtNode* item = FindItemByValue(PackItemValue(LtTag::ItemTag(treeKind, id), uint32_t(itemId), 0), kindNode)) {
    DeleteNode(item);
    NotifyRepaint();
  }
}

void LayerTreeModel::AddTileLinkItem(int32_t value) {
  if (!GetProject()) return;
  LtNode* group = FindItemByTag(LtTag::kTileLinkGroup, &m_root);
  if (!group) return;
  Append(group, LtTag::kTileLinkGroup + uint32_t(value), 0, 0);
  Expand(group);
  NotifyRepaint();
}

// ---- draw order ---------------------------------------------------------------------------------

int32_t LayerTreeModel::RenumberDrawOrder() {
  VltMgr* project = GetProject();
  if (!project) return 0;
  VltFolder<VltLayer>* root = project->GetLayerRoot();
  int32_t n = root->GetItemCount(kVltFolderWholeTree);
  if (n < 2) return 0;
  for (int32_t g = 0; g < root->GetChildCount(); ++g) {
    VltFolder<VltLayer>* group = root->GetChild(g);
    VltFolder<VltPictureItem>* pictures = VltFolder<VltPictureItem>::FindByPath(
        project->GetPictureFolder(), group->GetTitle().c_str());
    if (pictures && pictures->GetParent() != project->GetPictureFolder()) pictures = nullptr;
    const int32_t count = group->GetItemCount(kVltFolderWholeTree);
    for (int32_t j = 0; j < count; ++j) {
      VltLayer* layer = group->GetItemAt(j);
      if (!layer) continue;
      layer->SetOrder(n);
      if (pictures) {
        std::vector<VltPictureItem*> items;
        pictures->CollectItems(items);
        for (VltPictureItem* picture : items)
          if (picture) m_services.pictures->SetOrder(*picture, n);
      }
      --n;
    }
  }
  // Network links and screen overlays keep no draw order of their own here: their lists
  // stay in the order they have.
  project->UpdateLayerOrder();
  return 1;
}

// ---- texts and images ---------------------------------------------------------------------------

int32_t LayerTreeModel::DescribeItem(const LtNode* node, KwString& text, int32_t& image) const {
  text.clear();
  image = -1;
  uint32_t tag = 0, sub = 0, field = 0;
  if (!node || !GetItemValue(node->key, &tag, &sub, &field)) return 1;
  VltMgr* project = GetProject();
  if (!project) return 1;
  auto* tiles = dynamic_cast<VltCJBK*>(project->GetCJBK());
  LtShapeAccess& shapes = *m_services.shapes;
  const uint32_t kind4 = LtTag::Kind4(tag), kind8 = LtTag::Kind8(tag);

  if (kind8 == LtTag::kProject) {
    text = project->GetName();
    int32_t mask = 0;
    for (VltLayer* layer : project->CollectLayers()) {
      const KwString name = layer->GetName();
      if (!name.empty() && name[0] == u'@') continue;
      mask |= layer->GetStatus() ? 1 : 2;
    }
    if (tiles)
      for (const CJKmlLink& link : tiles->tileLinks) mask |= link.shown ? 1 : 2;
    for (int32_t i = 0, count = shapes.Count(*project); i < count; ++i)
      if (VltBase* shape = shapes.ShapeAt(*project, i)) mask |= shape->GetStatus() ? 1 : 2;
    image = LtMaskImage(mask);
  } else if (kind8 == LtTag::kTileLinkGroup && !(tag & 0x2000)) {
    text = u"タイル形式画像リンクデータ";
    int32_t mask = 0;
    if (tiles)
      for (const CJKmlLink& link : tiles->tileLinks) mask |= link.shown ? 1 : 2;
    image = LtMaskImage(mask);
  } else if (kind8 == LtTag::kTileLinkGroup) {
    const size_t index = tag & 0xFFF;
    if (!tiles || index >= tiles->tileLinks.size()) return 1;
    const CJKmlLink& link = tiles->tileLinks[index];
    text = link.title;
    if (text.empty()) {
      text = link.url;
      if (text == kCJWmtsLinkUrl) {
        const std::optional<int64_t> wmts = KwTextToInt(KwStringView(link.third));
        if (wmts && *wmts >= 0 && *wmts < m_services.wmts->Count(*project))
          text = m_services.wmts->Title(*project, int32_t(*wmts));
      }
    }
    image = link.shown ? 1 : 0;
  } else if (tag == LtTag::kBackground) {
    text = u"背景地図（地理院地図）";
    VltDispMode* mode = project->GetDispMode();
    image = mode && mode->Block()[DispModeBlockAt::AgencyTileMode] ? 1 : 0;
  } else if (tag == LtTag::kElevation) {
    text = kElevationTitle;
    VltLayer* layer = m_services.meshes->HasManager(*project) ? project->FindLayer(kElevationTitle) : nullptr;
    image = layer && layer->GetStatus() ? 1 : 0;
  } else if (kind4 == LtTag::kGroup) {
    VltFolder<VltLayer>* folder = project->GetLayerRoot()->FindFolderById(LtTag::Id(tag));
    if (!folder) return 1;
    text = folder->GetTitle();
    int32_t mask = 0;
    for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
      if (VltLayer* layer = folder->GetItemAt(j)) mask |= layer->GetStatus() ? 1 : 2;
    image = LtMaskImage(mask);
  } else if (kind4 == LtTag::kLayer) {
    VltLayer* layer = LayerFromTag(tag);
    if (!layer) return 1;
    text = layer->GetName();
    if (m_services.document->GetEditLayerId() == layer->GetId()) text = KwFormat(u"%s (*)", text);
    image = layer->GetStatus() ? 1 : 0;
  } else if (tag == LtTag::kDrawing) {
    text = u"作図データ";
    int32_t mask = 0;
    for (int32_t i = 0, count = shapes.Count(*project); i < count; ++i)
      if (VltBase* shape = shapes.ShapeAt(*project, i)) mask |= shape->GetStatus() ? 1 : 2;
    image = LtMaskImage(mask);
  } else if (kind4 == LtTag::kDrawing) {
    VltBase* shape = shapes.ShapeById(*project, LtTag::Id(tag));
    if (!shape) {
      text = u"作図データ";
      image = LtImage::kPartly;
      return 1;
    }
    text = shape->GetName();
    image = shapes.GetElementCount(*shape) == 0 ? LtImage::kPartly : shape->GetStatus() ? 1 : 0;
  } else if (kind4 == LtTag::kElement) {
    VltBase* shape = shapes.ShapeById(*project, LtTag::Id(tag));
    LtShapeElement element;
    if (!shape || !shapes.GetVisibleElement(*shape, int32_t(sub), element)) return 1;
    const char16_t* label = u"";
    switch (element.type) {
      case 1:
        label = element.text.empty() ? u"【ポイント】" : u"【テキスト】";
        image = element.text.empty() ? LtImage::kPoint : LtImage::kText;
        break;
      case 3: label = u"【ライン】", image = LtImage::kLine; break;
      case 4: label = u"【ポリゴン】", image = LtImage::kPolygon; break;
      case 5: label = u"【サークル】", image = LtImage::kPolygon; break;
      case 6: label = u"【サークルマーカー】", image = LtImage::kPoint; break;
      default: break;
    }
    text = KwFormat(u"%s %s", KwString(label), element.name);
  } else if (kind4 == LtTag::kItemKind) {
    if (!LayerFromTag(tag)) return 1;
    switch (LtTag::ItemKind(tag)) {
      case LtTag::kLines: text = u"ライン", image = LtImage::kLine; break;
      case LtTag::kPolygons: text = u"ポリゴン", image = LtImage::kPolygon; break;
      case LtTag::kPoints: text = u"ポイント", image = LtImage::kPoint; break;
      case LtTag::kImage: text = u"画像", image = LtImage::kPicture; break;
      default: break;
    }
  } else if (kind4 == LtTag::kItem) {
    VltLayer* layer = LayerFromTag(tag);
    const uint32_t kind = LtTag::ItemKind(tag);
    if (!layer) return 1;
    if (field == 0) {
      switch (kind) {
        case LtTag::kLines: text = KwFormat(u"Line-%d", int32_t(sub)), image = LtImage::kLine; break;
        case LtTag::kPolygons: text = KwFormat(u"Polygon-%d", int32_t(sub)), image = LtImage::kPolygon; break;
        case LtTag::kPoints: text = KwFormat(u"Point-%d", int32_t(sub)), image = LtImage::kPoint; break;
        default: break;
      }
      return 1;
    }
    VltDb* db = layer->GetDb(LayerKindOf(kind));
    VltDbField* def = db ? db->GetField(int32_t(field) - 1) : nullptr;
    if (!def) return 1;
    KwString value;
    if (kind == LtTag::kPoints && def->Type == kVltTypeTextAlign) {
      value = KwString(VltAlignName(KwTextAlign::FlipAlign(unsigned(db->GetInt(int32_t(field) - 1, int32_t(sub), 10)))));
    } else if (kind == LtTag::kPoints && def->Type == kVltTypeCircle) {
      text = u"サークル表示設定";
      image = LtImage::kPoint;
      return 1;
    } else {
      db->GetValueTextEx(int32_t(field) - 1, int32_t(sub), value, 256, true);
    }
    text = KwFormat(u"%s : %s", def->Name, value);
  }
  return 1;
}

bool LayerTreeModel::HasChildrenIndicator(const LtNode* node) const {
  if (!node) return false;
  if (node->indicator == LtNode::kNone) return false;
  if (node->indicator == LtNode::kNoIndicator || !node->children.empty()) return !node->children.empty();
  VltMgr* project = GetProject();
  const uint32_t tag = Tag(node);
  if (!project) return false;
  switch (LtTag::Kind4(tag)) {
    case LtTag::kDrawing: {
      VltBase* shape = ShapeFromTag(tag);
      return shape && m_services.shapes->CountVisibleElements(*shape) > 0;
    }
    case LtTag::kLayer: {
      VltLayer* layer = LayerFromTag(tag);
      return layer && (layer->HasArcs() || layer->HasPnts());
    }
    case LtTag::kItemKind: {
      VltLayer* layer = LayerFromTag(tag);
      return layer && HasKind(*layer, LtTag::ItemKind(tag));
    }
    case LtTag::kItem:
      return LayerFromTag(tag) != nullptr;
    default:
      return false;
  }
}

// ---- interaction ------------------------------------------------------------------------------

bool LayerTreeModel::ConfirmExpansion(int32_t count, bool quiet) {
  if (count > m_maxExpanding) {
    if (!quiet) m_services.messages->Inform(KwFormat(u"展開要素数が制限値[%d]を超えています", m_maxExpanding));
    return false;
  }
  if (count > m_warnExpanding && !quiet)
    return m_services.messages->AskYesNo(
        KwFormat(u"要素数が多く[%d]、展開に相当な時間がかかります。", count) + u"\r\n" + u"実行しますか？", false);
  return true;
}

int32_t LayerTreeModel::ConfirmUnregister(int32_t selectedOnly, const char16_t* text) {
  const KwString what = text ? KwString(text) : KwString(selectedOnly ? u"指定のデータ" : u"全てのデータ");
  const KwString message = KwFormat(u"%sの登録を解除します", what) + u"\r\n" + u"　よろしいですか？" + u"\r\n" +
                           u"登録を解除した後は、元に戻すことはできません";
  return m_services.messages->AskYesNo(message, true) ? 6 : 7;
}

bool LayerTreeModel::OnItemExpanding(LtNode* node) {
  const uint32_t tag = Tag(node);
  VltMgr* project = GetProject();
  if (!node || !project) return true;
  switch (LtTag::Kind4(tag)) {
    case LtTag::kDrawing: {
      VltBase* shape = LtTag::Id(tag) ? ShapeFromTag(tag) : nullptr;
      if (!shape || m_populatedShapes.count(LtTag::Id(tag))) return true;
      m_populatedShapes.insert(LtTag::Id(tag));
      if (!ConfirmExpansion(m_services.shapes->GetElementCount(*shape), false)) {
        node->indicator = LtNode::kNone;
        if (m_view) m_view->IndicatorChanged(*node);
        return false;
      }
      AppendElements(node, *shape);
      return true;
    }
    case LtTag::kLayer: {
      VltLayer* layer = LayerFromTag(tag);
      const uint32_t id = LtTag::Id(tag);
      if (!layer || m_populated.count(id)) return true;
      m_populated.insert(id);
      if (layer->HasPnts()) Append(node, LtTag::KindTag(LtTag::kPoints, id), 0, 0);
      if (layer->HasArcs()) Append(node, LtTag::KindTag(LtTag::kLines, id), 0, 0);
      if (layer->HasPols()) Append(node, LtTag::KindTag(LtTag::kPolygons, id), 0, 0);
      if (layer->GetImage(1)) Append(node, LtTag::KindTag(LtTag::kImage, id), 0, 0);
      return true;
    }
    case LtTag::kItemKind: {
      VltLayer* layer = LayerFromTag(tag);
      const uint32_t kind = LtTag::ItemKind(tag);
      if (!layer || m_populated.count(tag)) return true;
      m_populated.insert(tag);
      if (kind < LtTag::kLines || kind > LtTag::kPoints) return true;
      const int32_t layerKind = LayerKindOf(kind);
      const int32_t count = kind == LtTag::kLines ? layer->CountArcs()
                            : kind == LtTag::kPolygons ? layer->CountPols()
                                                       : layer->CountPnts();
      if (!ConfirmExpansion(count, false)) {
        node->indicator = LtNode::kNone;
        if (m_view) m_view->IndicatorChanged(*node);
        return false;
      }
      // The live items, each with its fields listed when it is first expanded.
      std::vector<int32_t> ids;
      layer->ListLiveIdsVec(layerKind, ids);
      const uint32_t itemTag = LtTag::ItemTag(kind, LtTag::Id(tag));
      for (int32_t itemId : ids)
        if (!FindItemByValue(PackItemValue(itemTag, uint32_t(itemId), 0), node)) Append(node, itemTag, uint32_t(itemId), 0);
      return true;
    }
    case LtTag::kItem: {
      uint32_t sub = 0, field = 0;
      GetItemValue(node->key, nullptr, &sub, &field);
      VltLayer* layer = LayerFromTag(tag);
      if (!layer || field || !node->children.empty()) return true;
      AppendFields(node, *layer, LayerKindOf(LtTag::ItemKind(tag)), tag, sub);
      return true;
    }
    default:
      return true;
  }
}

bool LayerTreeModel::ClickCheckImage(LtNode* node) {
  VltMgr* project = GetProject();
  const uint32_t tag = Tag(node);
  if (!node || !project) return false;
  auto* tiles = dynamic_cast<VltCJBK*>(project->GetCJBK());
  LtShapeAccess& shapes = *m_services.shapes;
  bool changed = false;
  const uint32_t kind4 = LtTag::Kind4(tag), kind8 = LtTag::Kind8(tag);
  if (kind8 == LtTag::kProject) {
    int32_t v = -1;
    LtSetGroupShown(*project, project->GetLayerRoot(), v, m_services);
    for (int32_t i = 0, count = shapes.Count(*project); i < count; ++i)
      if (VltBase* shape = shapes.ShapeAt(*project, i)) shape->SetStatus(v);
    if (tiles)
      for (CJKmlLink& link : tiles->tileLinks) link.shown = v;
    changed = true;
  } else if (tag == LtTag::kTileLinkGroup) {
    if (tiles && !tiles->tileLinks.empty()) {
      const int32_t shown = tiles->tileLinks.front().shown ? 0 : 1;
      for (CJKmlLink& link : tiles->tileLinks) link.shown = shown;
    }
    changed = true;
  } else if (kind8 == LtTag::kTileLinkGroup) {
    const size_t index = tag & 0xFFF;
    if (tiles && index < tiles->tileLinks.size()) tiles->tileLinks[index].shown = tiles->tileLinks[index].shown ? 0 : 1;
    changed = true;
  } else if (tag == LtTag::kBackground) {
    const int32_t last = project->GetKeyInt(u"@LastGM", 20);
    const int32_t current = tiles ? tiles->tileMode : 0;
    const int32_t next = current == 0 ? last : 0;
    if (current != 0) project->SetKeyInt(u"@LastGM", current);
    if (tiles) tiles->tileMode = uint8_t(next);
    if (VltDispMode* mode = project->GetDispMode()) mode->Block()[DispModeBlockAt::AgencyTileMode] = uint8_t(next);
    project->SetModified(1);
    changed = true;
  } else if (tag == LtTag::kElevation) {
    VltLayer* layer = m_services.meshes->HasManager(*project) ? project->FindLayer(kElevationTitle) : nullptr;
    if (layer) {
      layer->SetStatus(layer->GetStatus() ? 0 : 1);
      changed = true;
    }
  } else if (kind4 == LtTag::kGroup) {
    if (VltFolder<VltLayer>* folder = project->GetLayerRoot()->FindFolderById(LtTag::Id(tag))) {
      int32_t v = -1;
      LtSetGroupShown(*project, folder, v, m_services);
      changed = true;
    }
  } else if (kind4 == LtTag::kLayer) {
    if (VltLayer* layer = LayerFromTag(tag)) {
      int32_t v = -1;
      LtSetLayerShown(*project, layer, v, m_services);
      auto* folder = const_cast<VltFolder<VltLayer>*>(project->GetLayerRoot()->FindFolderOfItem(layer->GetId()));
      LtSyncGroupOverlays(*project, folder);
      changed = true;
    }
  } else if (tag == LtTag::kDrawing) {
    const int32_t count = shapes.Count(*project);
    VltBase* first = count > 0 ? shapes.ShapeAt(*project, 0) : nullptr;
    if (first) {
      const int32_t status = first->GetStatus() ? 0 : 1;
      for (int32_t i = count - 1; i >= 0; --i)
        if (VltBase* shape = shapes.ShapeAt(*project, i)) shape->SetStatus(status);
      changed = true;
    }
  } else if (kind4 == LtTag::kDrawing) {
    if (VltBase* shape = ShapeFromTag(tag)) {
      shape->SetStatus(shape->GetStatus() ? 0 : 1);
      changed = true;
    }
  }
  if (changed) {
    NotifyRepaint();
    m_services.document->RedrawViews(0);
  }
  return changed;
}

int32_t LayerTreeModel::DoubleClickCommand(const LtNode* node, bool onImage) const {
  const uint32_t tag = Tag(node);
  if (!node || !GetProject()) return 0;
  if (LtTag::Kind8(tag) == LtTag::kProject) return 10005;
  if (tag == LtTag::kTileLinkGroup) return 10060;
  if (LtTag::Kind4(tag) == LtTag::kGroup) return GetItemFolder(node) ? 10005 : 0;
  if (LtTag::Kind4(tag) == LtTag::kLayer) return LayerFromTag(tag) ? 10005 : 0;
  if (LtTag::Kind4(tag) == LtTag::kDrawing) return onImage ? 10005 : 0;
  return 0;
}

// ---- drop ---------------------------------------------------------------------------------------

LtDropEffect LayerTreeModel::Drop(const uint8_t* data, size_t size, LtNode* target, bool control, bool perform) {
  // The record comes from another window, possibly another process: nothing is read from a
  // block shorter than the record.
  if (!data || size < 16) return LtDropEffect::kNone;
  auto readInt = [data](size_t at) {
    return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                   uint32_t(data[at + 3]) << 24);
  };
  if (readInt(0) != 9999) return LtDropEffect::kNone;
  VltMgr* project = GetProject();
  if (!target || !project) return LtDropEffect::kNone;
  const LtDropEffect effect = control ? LtDropEffect::kCopy : LtDropEffect::kMove;
  VltFolder<VltLayer>* root = project->GetLayerRoot();
  VltLayer* dragged = project->GetLayerById(uint32_t(readInt(4)));
  VltFolder<VltLayer>* draggedFolder = readInt(8) ? root->FindFolderById(uint32_t(readInt(8))) : nullptr;
  VltLayer* targetLayer = GetItemLayer(target);
  VltFolder<VltLayer>* targetFolder = GetItemFolder(target);
  if (dragged) draggedFolder = const_cast<VltFolder<VltLayer>*>(root->FindFolderOfItem(dragged->GetId()));
  if (targetLayer) targetFolder = const_cast<VltFolder<VltLayer>*>(root->FindFolderOfItem(targetLayer->GetId()));
  bool groupMoved = false;
  if (dragged) {
    if (!targetLayer || targetLayer == dragged || !draggedFolder || draggedFolder != targetFolder)
      return LtDropEffect::kNone;
    if (!perform) return effect;
    draggedFolder->MoveItem(draggedFolder->IndexOf(targetLayer->GetId()), draggedFolder->IndexOf(dragged->GetId()));
  } else {
    if (!draggedFolder || !targetFolder || root->IndexOfSubfolder(targetFolder->GetId()) == -1)
      return LtDropEffect::kNone;
    if (!perform) return effect;
    SaveGroupExpansion();
    int32_t index = root->IndexOfSubfolder(targetFolder->GetId());
    if (targetLayer) --index;
    root->MoveSubfolder(index, root->IndexOfSubfolder(draggedFolder->GetId()));
    groupMoved = true;
  }
  RenumberDrawOrder();
  if (groupMoved)
    BuildTree(project);
  else
    NotifyRepaint();
  m_services.document->RedrawViews(0);
  return effect;
}

int32_t LayerTreeModel::DragScroll(int32_t y, int32_t height, uint32_t tickMs) {
  const uint32_t tick = tickMs / 150;
  if (tick <= m_lastScrollTick) return 0;
  m_lastScrollTick = tick;
  if (y > height - 16) return 1;
  if (y < 16) return -1;
  return 0;
}
