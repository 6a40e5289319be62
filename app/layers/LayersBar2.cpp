#include "app/layers/LayersBar2.h"

#include <wx/aui/framemanager.h>
#include <wx/menu.h>

#include <chrono>

#include "model/project/VltMgr.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/KwPopupMenuWnd.h"

namespace {

constexpr int kTreeId = 1;
constexpr int kFirstCommand = 10000, kLastCommand = 19999;

// Item data of a tree item: the model node it shows.
class NodeData : public wxTreeItemData {
 public:
  explicit NodeData(LtNode* node) : node(node) {}
  LtNode* node;
};

wxMenu* ToWxMenu(const std::vector<LtMenuItem>& items) {
  auto* menu = new wxMenu;
  for (const LtMenuItem& item : items) {
    if (item.separator) {
      menu->AppendSeparator();
    } else if (!item.submenu.empty()) {
      menu->AppendSubMenu(ToWxMenu(item.submenu), KwToWx(item.text));
    } else {
      // Checked items show their mark; the rest are plain so that no check box is drawn.
      wxMenuItem* added = item.checked ? menu->AppendCheckItem(item.id, KwToWx(item.text))
                                       : menu->Append(item.id, KwToWx(item.text));
      if (item.checked) added->Check(true);
      if (item.greyed) added->Enable(false);
    }
  }
  return menu;
}

// Drops of the move record on the tree.
class LayersDropTarget : public wxDropTarget {
 public:
  explicit LayersDropTarget(LayersTreeCtrl2* tree) : m_tree(tree) {
    m_data = new wxCustomDataObject(wxDataFormat(kLtDropFormat));
    SetDataObject(m_data);
  }

  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
    Scroll(y);
    // The record itself can be read only when it is dropped: here the answer is whether a
    // node lies under the pointer.
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(wxPoint(x, y), flags);
    Highlight(item);
    if (!item.IsOk()) return wxDragNone;
    return wxGetKeyState(WXK_CONTROL) ? wxDragCopy : wxDragMove;
  }

  void OnLeave() override { Highlight(wxTreeItemId()); }

  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
    Highlight(wxTreeItemId());
    if (!GetData()) return wxDragNone;
    int flags = 0;
    LtNode* target = m_tree->NodeOf(m_tree->HitTest(wxPoint(x, y), flags));
    const LtDropEffect effect = m_tree->Model().Drop(static_cast<const uint8_t*>(m_data->GetData()),
                                                     m_data->GetSize(), target, wxGetKeyState(WXK_CONTROL), true);
    return effect == LtDropEffect::kCopy ? wxDragCopy : effect == LtDropEffect::kMove ? wxDragMove : wxDragNone;
  }

 private:
  // The node under the pointer is drawn as the drop place while a drag passes over it.
  void Highlight(const wxTreeItemId& item) {
    if (m_highlighted == item) return;
    if (m_highlighted.IsOk()) m_tree->SetItemDropHighlight(m_highlighted, false);
    m_highlighted = item;
    if (item.IsOk()) m_tree->SetItemDropHighlight(item, true);
  }

  void Scroll(int y) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const uint32_t ms = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    const int32_t step = m_tree->Model().DragScroll(y, m_tree->GetClientSize().y, ms);
    if (!step) return;
    int vx = 0, vy = 0;
    m_tree->GetViewStart(&vx, &vy);
    m_tree->Scroll(-1, vy + step);
  }

  LayersTreeCtrl2* m_tree;
  wxCustomDataObject* m_data;
  wxTreeItemId m_highlighted;
};

}  // namespace

// ---- the tree ---------------------------------------------------------------------------------

LayersTreeCtrl2::LayersTreeCtrl2(wxWindow* parent, LtServices services)
    : wxTreeCtrl(parent, kTreeId, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT),
      m_model(std::move(services)) {
  KwImageList strip;
  if (KwLoadImageList(9215, strip, 16, 0xFF00FF, 0)) AssignImageList(KwToWxImageList(strip).release());
  // The system's message font, a quarter larger.
  LOGFONTW message{};
  KwGetMessageFont(message);
  message.lfHeight = message.lfHeight * 5 / 4;
  SetFont(KwFontFromLogFont(message));
  SetBackgroundColour(*wxWHITE);
  SetForegroundColour(*wxBLACK);
  SetDropTarget(new LayersDropTarget(this));
  m_model.SetView(this);
  Bind(wxEVT_PAINT, &LayersTreeCtrl2::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &LayersTreeCtrl2::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &LayersTreeCtrl2::OnLeftDClick, this);
  Bind(wxEVT_RIGHT_DOWN, &LayersTreeCtrl2::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
  Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
  Bind(wxEVT_TREE_ITEM_EXPANDING, &LayersTreeCtrl2::OnExpanding, this);
  Bind(wxEVT_TREE_ITEM_EXPANDED, &LayersTreeCtrl2::OnExpandedOrCollapsed, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSED, &LayersTreeCtrl2::OnExpandedOrCollapsed, this);
  Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &LayersTreeCtrl2::OnToolTip, this);
  Bind(wxEVT_MENU, &LayersTreeCtrl2::OnMenu, this, kFirstCommand, kLastCommand);
  // The tree's id is also a command id of the frame's tables, whose update handlers would
  // disable it (and with it every click on the tree): the tree keeps its own state.
  Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {});
}

LayersTreeCtrl2::~LayersTreeCtrl2() {
  m_model.SetView(nullptr);
  Unbind(wxEVT_TREE_ITEM_EXPANDING, &LayersTreeCtrl2::OnExpanding, this);
  Unbind(wxEVT_TREE_ITEM_EXPANDED, &LayersTreeCtrl2::OnExpandedOrCollapsed, this);
  Unbind(wxEVT_TREE_ITEM_COLLAPSED, &LayersTreeCtrl2::OnExpandedOrCollapsed, this);
}

LtNode* LayersTreeCtrl2::NodeOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  auto* data = static_cast<NodeData*>(GetItemData(item));
  return data ? data->node : nullptr;
}

wxTreeItemId LayersTreeCtrl2::ItemOf(const LtNode* node) const {
  return node && node->view ? wxTreeItemId(node->view) : wxTreeItemId();
}

void LayersTreeCtrl2::NodeInserted(LtNode& node) {
  KwString text;
  int32_t image = -1;
  m_model.DescribeItem(&node, text, image);
  if (node.fixedImage >= 0) image = node.fixedImage;
  wxTreeItemId item;
  if (!node.parent || node.parent == m_model.Root()) {
    item = AddRoot(KwToWx(text), image, image, new NodeData(&node));
  } else {
    const wxTreeItemId parent = ItemOf(node.parent);
    if (!parent.IsOk()) return;
    item = InsertItem(parent, size_t(node.IndexInParent()), KwToWx(text), image, image, new NodeData(&node));
  }
  node.view = item.GetID();
  if (node.bold) SetItemBold(item, true);
  SetItemHasChildren(item, m_model.HasChildrenIndicator(&node));
  if (node.parent && node.parent != m_model.Root()) SetItemHasChildren(ItemOf(node.parent), true);
}

void LayersTreeCtrl2::NodeDeleting(LtNode& node) {
  const wxTreeItemId item = ItemOf(&node);
  if (!item.IsOk()) return;
  m_syncing = true;
  Delete(item);
  m_syncing = false;
}

void LayersTreeCtrl2::NodeExpanded(LtNode& node, bool expanded) {
  const wxTreeItemId item = ItemOf(&node);
  if (!item.IsOk()) return;
  m_syncing = true;
  if (expanded) {
    SetItemHasChildren(item, true);
    Expand(item);
  } else {
    Collapse(item);
  }
  m_syncing = false;
}

void LayersTreeCtrl2::IndicatorChanged(LtNode& node) {
  const wxTreeItemId item = ItemOf(&node);
  if (item.IsOk()) SetItemHasChildren(item, m_model.HasChildrenIndicator(&node));
}

void LayersTreeCtrl2::Repaint() { Refresh(); }

void LayersTreeCtrl2::SyncVisibleItems() {
  for (wxTreeItemId item = GetFirstVisibleItem(); item.IsOk(); item = GetNextVisible(item)) {
    LtNode* node = NodeOf(item);
    if (!node) continue;
    KwString text;
    int32_t image = -1;
    m_model.DescribeItem(node, text, image);
    if (node->fixedImage >= 0) image = node->fixedImage;
    const wxString label = KwToWx(text);
    if (GetItemText(item) != label) SetItemText(item, label);
    if (GetItemImage(item) != image) {
      SetItemImage(item, image, wxTreeItemIcon_Normal);
      SetItemImage(item, image, wxTreeItemIcon_Selected);
    }
    const bool button = m_model.HasChildrenIndicator(node);
    if (ItemHasChildren(item) != button) SetItemHasChildren(item, button);
  }
}

void LayersTreeCtrl2::OnPaint(wxPaintEvent& event) {
  SyncVisibleItems();
  event.Skip();
}

void LayersTreeCtrl2::OnLeftDown(wxMouseEvent& event) {
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEMICON)) m_model.ClickCheckImage(NodeOf(item));
  event.Skip();
}

void LayersTreeCtrl2::OnLeftDClick(wxMouseEvent& event) {
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  if (item.IsOk()) {
    const int32_t command = m_model.DoubleClickCommand(NodeOf(item), (flags & wxTREE_HITTEST_ONITEMICON) != 0);
    if (command) SendCommand(command);
  }
  event.Skip();
}

void LayersTreeCtrl2::OnRightDown(wxMouseEvent& event) {
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  if (!item.IsOk() || !m_model.GetProject()) return;
  const std::vector<LtMenuItem> items = m_model.BuildMenu(NodeOf(item));
  if (!items.empty()) {
    SelectItem(item);
    auto* popup = new KwPopupMenuWnd;
    popup->m_keepItemStates = 1;
    popup->m_keepOwnerUnpainted = 1;
    popup->Show(this, KwCursorPos(), ToWxMenu(items));
  }
  event.Skip();
}

void LayersTreeCtrl2::OnExpanding(wxTreeEvent& event) {
  if (m_syncing) return;
  if (!m_model.OnItemExpanding(NodeOf(event.GetItem()))) event.Veto();
}

void LayersTreeCtrl2::OnExpandedOrCollapsed(wxTreeEvent& event) {
  m_model.SetExpanded(NodeOf(event.GetItem()), event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED);
}

void LayersTreeCtrl2::OnToolTip(wxTreeEvent& event) {
  KwString text;
  int32_t image = -1;
  m_model.DescribeItem(NodeOf(event.GetItem()), text, image);
  event.SetToolTip(KwToWx(text));
}

void LayersTreeCtrl2::OnMenu(wxCommandEvent& event) { SendCommand(event.GetId()); }

void LayersTreeCtrl2::SendCommand(int32_t id) {
  LtNode* node = NodeOf(GetSelection());
  m_model.Services().commands->OnTreeCommand(id, node ? m_model.GetItemValue(node->key) : 0);
}

// ---- the bar ------------------------------------------------------------------------------------

LayersBar2::LayersBar2(wxWindow* parent, LtServices services, const wxSize& size)
    : KwDockingBarWnd(parent, size), m_tree(new LayersTreeCtrl2(this, std::move(services))) {
  SetLabel(KwToWx(u"レイヤーツリー"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tree, 1, wxEXPAND);
  SetSizer(sizer);
}

void LayersBar2::BuildTree(VltMgr* project) {
  Model().BuildTree(project);
  Model().RenumberDrawOrder();
}

void LayersBar2::InsertShapeItem(VltBase* shape) { Model().InsertShapeItem(shape); }

void LayersBar2::RefreshShapeItem(VltBase* shape) {
  Model().RefreshShapeItem(shape);
  Model().RenumberDrawOrder();
}

void LayersBar2::RemoveShapeItem(VltBase* shape) {
  Model().RemoveShapeItem(shape);
  Model().RenumberDrawOrder();
}

void LayersBar2::UpdateLayerItem(VltLayer* layer) {
  Model().UpdateLayerItem(layer);
  Model().RenumberDrawOrder();
}

void LayersBar2::AddItemNode(VltLayer* layer, int32_t kind, int32_t itemId) { Model().AddItemNode(layer, kind, itemId); }

void LayersBar2::RemoveItemNode(VltLayer* layer, int32_t kind, int32_t itemId) {
  Model().RemoveItemNode(layer, kind, itemId);
}

void LayersBar2::UpdateGroupItem(VltFolder<VltLayer>* folder) {
  Model().UpdateGroupItem(folder);
  Model().RenumberDrawOrder();
}

void LayersBar2::AddGroupItem(VltFolder<VltLayer>* folder) {
  Model().AddGroupItem(folder);
  Model().RenumberDrawOrder();
}

void LayersBar2::AddTileLinkItem(int32_t value) {
  Model().AddTileLinkItem(value);
  Model().RenumberDrawOrder();
}

void LayersBar2::RefreshLayers() {
  m_tree->Refresh(true);
  const wxString caption = KwToWx(u"レイヤーリスト");
  SetLabel(caption);
  if (wxAuiManager* manager = wxAuiManager::GetManager(this)) {
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (pane.IsOk() && pane.caption != caption) {
      pane.Caption(caption);
      manager->Update();
    }
  }
}

LayersBar2* CreateLayersBar(wxWindow* parent, LtServices services) {
  return new LayersBar2(parent, std::move(services));
}
