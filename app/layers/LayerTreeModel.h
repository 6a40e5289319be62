#pragma once
// The layer tree as data: the nodes of the layers panel, each naming its object by an item
// value (node kind and id in the tag, element or item id in SUB, field in FIELD), with the
// building and updating the rest of the program calls, the lookups, the texts and check
// images worked out from the project on demand, clicks, expansion, the draw order taken
// from the tree and the drop of a dragged layer or group. Nothing of the project is
// copied: a node holds a key into the item-value map and nothing else.
//
// The window (LayersTreeCtrl2) mirrors the nodes through LtTreeView and reports the user's
// expansions back; without a view the model works alone (tests, the headless program).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/layers/LayerTreeServices.h"
#include "model/project/VltProjectFolders.h"
#include "platform/KwString.h"

class VltMgr;
class VltLayer;
class VltBase;

// Node tags and their parts.
namespace LtTag {
inline constexpr uint32_t kProject = 0x10000000;
inline constexpr uint32_t kTileLinkGroup = 0x11000000;
inline constexpr uint32_t kTileLink = 0x11002000;
inline constexpr uint32_t kDrawing = 0x20000000;
inline constexpr uint32_t kElement = 0x30000000;
inline constexpr uint32_t kGroup = 0x40000000;
inline constexpr uint32_t kLayer = 0x50000000;
inline constexpr uint32_t kItemKind = 0x60000000;
inline constexpr uint32_t kItem = 0x70000000;
inline constexpr uint32_t kElevation = 0xD0000000;
inline constexpr uint32_t kBackground = 0xF0000000;
// Item kinds in bits 24-27 of item-kind and item tags.
inline constexpr uint32_t kLines = 1, kPolygons = 2, kPoints = 3, kImage = 4;
inline constexpr uint32_t Id(uint32_t tag) { return tag & 0xFFFFFF; }
inline constexpr uint32_t Kind4(uint32_t tag) { return tag & 0xF0000000; }
inline constexpr uint32_t Kind8(uint32_t tag) { return tag & 0xFF000000; }
inline constexpr uint32_t ItemKind(uint32_t tag) { return (tag >> 24) & 0xF; }
inline constexpr uint32_t KindTag(uint32_t kind, uint32_t layerId) { return kItemKind | (kind << 24) | Id(layerId); }
inline constexpr uint32_t ItemTag(uint32_t kind, uint32_t layerId) { return kItem | (kind << 24) | Id(layerId); }
}  // namespace LtTag

inline constexpr uint64_t PackItemValue(uint32_t tag, uint32_t sub, uint32_t field) {
  return uint64_t(tag) | (uint64_t(sub & 0xFFFFFF) << 32) | (uint64_t(field & 0xFF) << 56);
}

// Check images of the strip (indices of bitmap 9215).
namespace LtImage {
inline constexpr int32_t kUnchecked = 0, kChecked = 1, kPartly = 2, kPoint = 7, kLine = 8, kPolygon = 9, kPicture = 10,
                         kText = 13;
}

// The image of a display-state mask (1 all shown, 2 all hidden, 3 mixed, 0 none).
inline int32_t LtMaskImage(int32_t mask) { return mask == 1 ? 1 : mask == 2 ? 0 : 2; }

// One node. The view may keep its own handle in `view`.
struct LtNode {
  enum Children : int8_t { kNoIndicator = 0, kAsk = 1, kNone = 2 };
  int32_t key = 0;
  LtNode* parent = nullptr;
  std::vector<std::unique_ptr<LtNode>> children;
  bool expanded = false;
  bool bold = false;
  Children indicator = kNoIndicator;  // kAsk: worked out from the project; kNone: no button
  int32_t fixedImage = -1;            // field nodes carry image 9 instead of asking
  void* view = nullptr;
  int32_t IndexInParent() const;
};

// What the window does with the model's changes.
class LtTreeView {
 public:
  virtual ~LtTreeView() = default;
  virtual void NodeInserted(LtNode& node) = 0;  // already linked at its place
  virtual void NodeDeleting(LtNode& node) = 0;  // before it and its children go
  virtual void NodeExpanded(LtNode& node, bool expanded) = 0;
  virtual void IndicatorChanged(LtNode& node) = 0;
  virtual void Repaint() = 0;
};

// One popup menu item as data.
struct LtMenuItem {
  KwString text;  // empty for a separator
  int32_t id = 0;
  bool checked = false;
  bool greyed = false;
  bool separator = false;
  std::vector<LtMenuItem> submenu;  // a popup item when not empty
  bool operator==(const LtMenuItem&) const = default;
};

// Effects a drop answers.
enum class LtDropEffect { kNone = 0, kCopy = 1, kMove = 2 };

class LayerTreeModel {
 public:
  explicit LayerTreeModel(LtServices services = {});
  ~LayerTreeModel();

  LtServices& Services() { return m_services; }
  void SetView(LtTreeView* view) { m_view = view; }
  // Repaints the tree window (texts and check images are read again).
  void Repaint() { NotifyRepaint(); }

  // ---- item values ----
  int32_t SetItemValue(int32_t key, uint32_t tag, uint32_t sub, uint32_t field);
  int32_t GetItemValue(int32_t key, uint32_t* tag, uint32_t* sub, uint32_t* field) const;
  uint64_t GetItemValue(int32_t key) const;
  size_t ItemValueCount() const { return m_values.size(); }

  // ---- nodes ----
  LtNode* Root() { return &m_root; }
  LtNode* ProjectNode() { return m_root.children.empty() ? nullptr : m_root.children.front().get(); }
  uint32_t Tag(const LtNode* node) const;
  // Depth first below `parent` (the parent itself excluded; null searches nothing).
  LtNode* FindItemByTag(uint32_t tag, LtNode* parent);
  LtNode* FindItemByValue(uint64_t value, LtNode* parent);
  int32_t DeleteItemByTag(uint32_t tag, bool childrenOnly);
  void DeleteNode(LtNode* node);
  void DeleteChildren(LtNode* node);
  // The window reports the user's expanding and collapsing here (after OnItemExpanding).
  void SetExpanded(LtNode* node, bool expanded);

  // ---- the project ----
  uint32_t GetProjectId() const { return m_projectId; }
  VltMgr* GetProject() const;
  VltFolder<VltLayer>* GetItemFolder(const LtNode* node) const;
  VltLayer* GetItemLayer(const LtNode* node) const;
  VltBase* GetItemShape(const LtNode* node) const;
  static VltLayer* LayerFromTag(uint32_t tag);
  bool IsDrawingRoot(const LtNode* node) const { return Tag(node) == LtTag::kDrawing; }

  // ---- building and updating ----
  void BuildTree(VltMgr* project);
  void InsertShapeItem(VltBase* shape);
  void RefreshShapeItem(VltBase* shape);
  void RemoveShapeItem(VltBase* shape);
  void UpdateGroupItem(VltFolder<VltLayer>* folder);
  void AddGroupItem(VltFolder<VltLayer>* folder);
  void UpdateLayerItem(VltLayer* layer);
  void AddItemNode(VltLayer* layer, int32_t kind, int32_t itemId);
  void RemoveItemNode(VltLayer* layer, int32_t kind, int32_t itemId);
  void AddTileLinkItem(int32_t value);
  void SaveGroupExpansion();
  int32_t RenumberDrawOrder();
  const std::map<uint32_t, bool>& SavedGroupExpansion() const { return m_savedExpansion; }
  bool IsPopulated(uint32_t tag) const { return m_populated.count(tag) != 0; }

  // ---- texts and images ----
  int32_t DescribeItem(const LtNode* node, KwString& text, int32_t& image) const;
  // The children indicator the window shows for a node.
  bool HasChildrenIndicator(const LtNode* node) const;

  // ---- interaction ----
  // A click on the node's check image; true when something changed (the map is redrawn).
  bool ClickCheckImage(LtNode* node);
  // The command a double click sends (0 for none); onImage: the click hit the image.
  int32_t DoubleClickCommand(const LtNode* node, bool onImage) const;
  // Before a node expands: creates children on first expansion; false when refused.
  bool OnItemExpanding(LtNode* node);
  bool ConfirmExpansion(int32_t count, bool quiet);
  int32_t ConfirmUnregister(int32_t selectedOnly, const char16_t* text);
  int32_t ExpansionLimit() const { return m_maxExpanding; }
  int32_t ExpansionWarning() const { return m_warnExpanding; }

  // ---- menus ----
  std::vector<LtMenuItem> BuildMenu(const LtNode* node);

  // ---- drop of a dragged layer or group ("VLT7-Var" record) ----
  // onLayerNode: the drop point lies on a layer node (set by the caller from the hit node).
  LtDropEffect Drop(const uint8_t* data, size_t size, LtNode* target, bool control, bool perform);

  // Drag scrolling: -1 one line up, 1 one line down, 0 nothing, for a pointer `y` pixels
  // from the top of a client area `height` high at `tickMs`.
  int32_t DragScroll(int32_t y, int32_t height, uint32_t tickMs);

 private:
  LtNode* Append(LtNode* parent, uint32_t tag, uint32_t sub, uint32_t field, LtNode* after = nullptr,
                 bool first = false);
  void Expand(LtNode* node);
  void NotifyRepaint();
  void AppendLayersOf(LtNode* groupNode, VltFolder<VltLayer>* folder, bool onlyMissing);
  void AppendElements(LtNode* shapeNode, VltBase& shape);
  void AppendFields(LtNode* itemNode, VltLayer& layer, int32_t layerKind, uint32_t itemTag, uint32_t itemId);
  LtNode* FindShapeNode(uint32_t shapeId);
  VltBase* ShapeFromTag(uint32_t tag) const;

  LtServices m_services;
  LtTreeView* m_view = nullptr;
  LtNode m_root;
  uint32_t m_projectId = 0;
  std::map<int32_t, uint64_t> m_values;
  int32_t m_keyCounter = 0;
  std::set<uint32_t> m_populated;
  std::set<uint32_t> m_populatedShapes;
  std::map<uint32_t, bool> m_savedExpansion;
  int32_t m_maxExpanding = 4000;
  int32_t m_warnExpanding = 1000;
  uint32_t m_lastScrollTick = 0;
};

// ---- read-only queries of the menus ----
bool IsNetworkLinkLayer(const VltLayer* layer);
bool IsPictureLayer(const VltLayer* layer);
bool IsScreenOverlayLayer(const VltLayer* layer);
bool IsHMeshLayer(const VltLayer* layer);
bool IsDmImportLayer(const VltLayer* layer);
bool IsZoomableLayer(const VltLayer* layer);
bool GroupHasNetworkLinkLayer(const VltFolder<VltLayer>* folder);
bool GroupHasPictureLayer(const VltFolder<VltLayer>* folder);
bool GroupHasScreenOverlayLayer(const VltFolder<VltLayer>* folder);
bool GroupHasHMeshLayer(const VltFolder<VltLayer>* folder);
bool GroupHasDmImportLayer(const VltFolder<VltLayer>* folder);
bool GroupHasZoomableLayer(const VltFolder<VltLayer>* folder);
std::vector<LtMenuItem> BuildTransparencyMenu(int32_t alpha);
int32_t GetLayerAlpha(VltMgr& project, VltLayer* layer, LtServices& services);
int32_t GetGroupAlpha(VltMgr& project, VltFolder<VltLayer>* folder, LtServices& services);
int32_t GetTileLinkAlpha(VltMgr& project, LtServices& services);
