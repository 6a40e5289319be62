#pragma once
// The layers panel: a docking pane holding the layer tree. The tree window mirrors the
// nodes of LayerTreeModel; texts, check images and expand buttons of the visible items are
// read from the model (and so from the project) before each repaint, clicks on a node's
// image show or hide what it stands for, a right click opens the node's menu, and a layer
// or group dragged as a "VLT7-Var" record is moved where it is dropped.
//
// How the main frame docks it (once, at start-up):
//   LtServices services;                       // defaults; replace document, commands, ...
//   services.document = myDocumentAccess;      // edit layer id and RedrawViews
//   auto* bar = CreateLayersBar(this, services);
//   m_aui.AddPane(bar, bar->PaneInfo("layers", u8"レイヤーツリー").Left().Right(false)...);
//   bar->BuildTree(project);                   // whenever the document's project changes
#include <wx/dnd.h>
#include <wx/treectrl.h>

#include "app/layers/LayerTreeModel.h"
#include "ui/controls/wx/KwDockingBarWnd.h"

// The clipboard and drag format of the move record.
inline constexpr char kLtDropFormat[] = "VLT7-Var";

class LayersTreeCtrl2 : public wxTreeCtrl, public LtTreeView {
 public:
  LayersTreeCtrl2(wxWindow* parent, LtServices services);
  ~LayersTreeCtrl2() override;

  LayerTreeModel& Model() { return m_model; }
  LtNode* NodeOf(const wxTreeItemId& item) const;
  wxTreeItemId ItemOf(const LtNode* node) const;
  // Reads the visible items' texts, images and buttons from the model.
  void SyncVisibleItems();

  // LtTreeView
  void NodeInserted(LtNode& node) override;
  void NodeDeleting(LtNode& node) override;
  void NodeExpanded(LtNode& node, bool expanded) override;
  void IndicatorChanged(LtNode& node) override;
  void Repaint() override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnExpanding(wxTreeEvent& event);
  void OnExpandedOrCollapsed(wxTreeEvent& event);
  void OnToolTip(wxTreeEvent& event);
  void OnMenu(wxCommandEvent& event);
  void SendCommand(int32_t id);

  LayerTreeModel m_model;
  bool m_syncing = false;
};

class LayersBar2 : public KwDockingBarWnd {
 public:
  LayersBar2(wxWindow* parent, LtServices services, const wxSize& size = wxSize(200, 200));

  LayersTreeCtrl2* GetTree() { return m_tree; }
  LayerTreeModel& Model() { return m_tree->Model(); }

  // The update operations the rest of the program keeps the panel in step with.
  void BuildTree(VltMgr* project);
  void InsertShapeItem(VltBase* shape);
  void RefreshShapeItem(VltBase* shape);
  void RemoveShapeItem(VltBase* shape);
  void UpdateLayerItem(VltLayer* layer);
  void AddItemNode(VltLayer* layer, int32_t kind, int32_t itemId);
  void RemoveItemNode(VltLayer* layer, int32_t kind, int32_t itemId);
  void UpdateGroupItem(VltFolder<VltLayer>* folder);
  void AddGroupItem(VltFolder<VltLayer>* folder);
  void AddTileLinkItem(int32_t value);
  // Repaints the tree and retitles the pane "レイヤーリスト" (the window's Refresh stays
  // the toolkit's own).
  void RefreshLayers();

 private:
  LayersTreeCtrl2* m_tree;
};

// What the main frame calls to make the panel.
LayersBar2* CreateLayersBar(wxWindow* parent, LtServices services);
