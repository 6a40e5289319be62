#pragma once
// The commands of the layer tree's context menus and double clicks (ids 10000-19999) on
// the selected node: showing and hiding, order, zoom, unregistering, titles, transparency,
// comments, exports, field setup, symbology and the drawing tools, for every node kind.
// The commands change the project through the tree model and the layer links, and reach
// the document, the map view and the dialogs through LtCommandHost, so they run the same
// in the program and over a test double.
//
//   LayerTreeCommands commands(bar->Model(), host);
//   commands.Run(10002, bar->Model().GetItemValue(node->key));
#include <cstdint>
#include <memory>
#include <vector>

#include "app/layers/LayerTreeServices.h"
#include "foundation/KwTypes.h"
#include "model/project/VltProjectFolders.h"
#include "platform/KwString.h"

class LayerTreeModel;
class VltLayer;
class VltMgr;

// What the tree commands need of the document, the map view, the mouse tools and the
// dialogs. Every operation may answer "not there" (the defaults).
class LtCommandHost {
 public:
  virtual ~LtCommandHost() = default;
  // Runs a document command entry with its values and arguments; false when the program has
  // no handler for it (its result otherwise in `result`).
  virtual bool RunDocEntry(KwStringView /*entry*/, int32_t /*value*/, int32_t /*value2*/,
                           std::vector<KwString> /*args*/, int32_t* /*result*/) {
    return false;
  }
  // KML or GeoJSON export of layers by their project index; false when the program has none.
  virtual bool ExportLayers(bool /*geoJson*/, const std::vector<int32_t>& /*indexes*/) { return false; }
  virtual void SetEditLayerId(uint32_t /*id*/) {}
  // Replaces the document's project by an empty one (unregistering everything).
  virtual void ResetDocument() {}
  // The active map view's visible world rectangle; false without a view.
  virtual bool GetViewBounds(_FRECT& /*out*/) { return false; }
  virtual void ZoomToRect(const _FRECT& /*world*/) {}
  virtual void EndAllTools() {}
  // Starts a mouse tool of a registered class with its arguments and mode.
  virtual int32_t SetTrackTool(KwStringView /*toolClass*/, const std::vector<KwString>& /*args*/, int32_t /*mode*/) {
    return -2;
  }
  // The title dialog: true on OK with the edited text in `out`.
  virtual bool AskTitle(const KwString& /*initial*/, KwString& /*out*/) { return false; }
  virtual void ShowHtml(const KwString& /*html*/) {}
  // Dialogs on a layer: non-zero when they changed something.
  virtual int32_t EditLayerFields(VltLayer* /*layer*/, int32_t /*kind*/) { return 0; }
  virtual int32_t RunLayerFont(VltLayer* /*layer*/) { return 0; }
  virtual int32_t RunColorByCode(VltLayer* /*layer*/, int32_t /*kind*/) { return 0; }
  virtual int32_t RunIconByCode(VltLayer* /*layer*/, int32_t /*kind*/) { return 0; }
};

// The notice of a command whose feature this program does not have.
inline constexpr char16_t kLtNotAvailable[] = u"この機能は現在利用できません。";

// Opacity of transparency command 10100-10110 (255, 204, 153, 102, 51 for the even ids).
int32_t LtTransparencyAlpha(int32_t id);

class LayerTreeCommands {
 public:
  LayerTreeCommands(LayerTreeModel& model, LtCommandHost& host);

  // Carries out command `id` on the node of item value `value`.
  void Run(int32_t id, uint64_t value);

  // Shows a world rectangle in the active view, widening a side below a minute of arc to a
  // minute (or to the view's own span when that is smaller), and redraws.
  void ZoomViewToExtent(_FRECT rect);
  void ZoomViewToPoint(const _FPOINT& p);
  // Merges the extent of the layer's items (and its background image's frame) into `rect`;
  // the updated count of merged extents.
  static int32_t GetLayerZoomExtent(VltLayer& layer, int32_t count, _FRECT& rect);
  // Starts the drawing tool on one item of a layer (1 arc, 3 polygon, 4 point).
  int32_t StartItemEdit(VltLayer& layer, int32_t kind, int32_t itemId);

 private:
  void OnFolder(int32_t id, uint32_t tag, VltMgr& project);
  void OnLayer(int32_t id, uint32_t tag, VltMgr& project);
  void OnBackground(int32_t id);
  void OnElevation(int32_t id, VltMgr& project);
  void OnTileLinkGroup(int32_t id, VltMgr& project);
  void OnTileLink(int32_t id, uint32_t tag, VltMgr& project);
  void OnDrawingData(int32_t id, VltMgr& project);
  void OnShape(int32_t id, uint32_t tag, VltMgr& project);
  void OnElement(int32_t id, uint32_t tag, uint32_t sub, VltMgr& project);
  void OnItemKind(int32_t id, uint32_t tag);
  void OnItem(int32_t id, uint32_t tag, uint32_t sub);
  void ZoomFolder(VltFolder<VltLayer>& folder, bool project, VltMgr& mgr);
  // A document entry, or the notice when the program has none.
  void RunEntryOrTell(KwStringView entry, int32_t value, std::vector<KwString> args = {});
  void RunDrawingData(int32_t code, std::vector<KwString> args = {});
  void Export(bool geoJson, const std::vector<int32_t>& indexes);
  void Redraw();
  void Tell(const KwString& text);

  LayerTreeModel& m_model;
  LtCommandHost& m_host;
};

// The tree's command handler: runs the commands on the model it is attached to.
class LtTreeCommandHandler : public LtCommandHandler {
 public:
  explicit LtTreeCommandHandler(std::shared_ptr<LtCommandHost> host) : m_host(std::move(host)) {}
  void Attach(LayerTreeModel* model) { m_model = model; }
  LtCommandHost& Host() { return *m_host; }
  void OnTreeCommand(int32_t id, uint64_t itemValue) override;

 private:
  std::shared_ptr<LtCommandHost> m_host;
  LayerTreeModel* m_model = nullptr;
};
