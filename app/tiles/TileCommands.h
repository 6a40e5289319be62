#pragma once
// The document's web tile commands: which of the agency's tile maps lies under the user's
// data and how it is drawn (map kind, older services, zoom-band choice, monotone, fading,
// zoom effect, on/off), the user's tile-format image links, the automatic vector tiles and
// the downloaded tile sets. The handlers change the web tile layer of the project (or of the
// sub view in two-screen mode) and the display mode, mirror a main-view choice into the
// application's project (new projects start as copies of it), and ask the views to redraw.
// Everything outside the project (views, dialogs, files, messages) goes through
// TileDocPort, so the handlers run the same over a document and over a test double.
//
// Results: 1 done, 9 a dialog was cancelled, -1 argument out of range or failure, -2 no
// project, -3 the operation failed, -4 nothing changed.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "online/tiles/CJKmlLink.h"
#include "online/tiles/CJZoomMapTable.h"
#include "platform/KwString.h"

class VltCJBK;
class VltDispMode;
class VltMgr;

// The values the oldest grid tiles' dialog edits.
struct TileGridChoice {
  int32_t mapWord = 0;
  int32_t cityCode = 0;
  int32_t prefCode = 0;
  int32_t showNames = 0;
};

// A tile source read from a KML link file (see RasterTileLinks.h).
struct KmlLinkPair {
  KwString name;
  KwString href;
};

// The KML reader's collection of a file's network links (names and hrefs, not followed):
// 1 read, 0 the file could not be read. Empty while the program has no KML reader; the
// reader sets it where it starts.
using KmlNetworkLinkReaderFn = std::function<int32_t(const KwString& path, std::vector<KmlLinkPair>& out)>;
KmlNetworkLinkReaderFn& KmlNetworkLinkReader();

class TileDocPort {
 public:
  virtual ~TileDocPort() = default;
  // The document's project (null: none) and the application's project (null: none).
  virtual VltMgr* Project() = 0;
  virtual VltMgr* AppProject() = 0;
  // Whether the active map view is the sub view of the two-screen mode.
  virtual bool ActiveIsSubView() = 0;
  virtual void Redraw() = 0;
  virtual void ResetView() = 0;
  virtual void RefreshZoomBar(int32_t mode) = 0;
  virtual void RefreshIndexMap() = 0;
  // Repaints the layers bar and its children.
  virtual void RefreshLayersBar() = 0;
  // Rebuilds the layer tree (the link list changed).
  virtual void RefreshLayerTree() = 0;
  // The layers panel adds the background item of link `index` (item number 8192 + index).
  virtual void AddBackgroundItem(int32_t index) = 0;
  // The self-closing notice (information icon, 4 seconds) and the message box.
  virtual void Popup(const KwString& text) = 0;
  virtual void Message(const KwString& text) = 0;

  // Dialogs: true on OK with the values edited in place.
  virtual bool RunGridDialog(TileGridChoice& choice) = 0;
  virtual bool RunMapSetDialog(int32_t& word, int32_t& showNames) = 0;
  virtual bool RunBandDialog(int32_t& word, int32_t& showNames) = 0;
  virtual bool RunCatalogDialog(std::vector<CJZoomMapTable>& set) = 0;
  virtual bool RunLinkListDialog(VltMgr& project, std::vector<CJKmlLink>& links) = 0;
  // The single-source dialog: the record built from its fields.
  virtual bool RunRasterUrlDialog(CJKmlLink& link) = 0;
  // The WMTS setup: on OK appends the new client to the project's WMTS client list and
  // answers its index; -1 cancelled.
  virtual int32_t RunWmtsSetup(VltMgr& project) = 0;
  // The tile download into a tile set of the project: 9 cancelled at its dialog, 1 done,
  // 0 failed; -1 when the program has no such download.
  virtual int32_t DownloadTileSet(VltMgr& project) = 0;

  // The hidden flags of the project's downloaded tile sets (the wide-area image set's
  // layers from index 2 on).
  virtual std::vector<bool> DownloadedSetsHidden(VltMgr& project) = 0;
  virtual void SetDownloadedSetsHidden(VltMgr& project, bool hidden) = 0;
  // Empties the automatically downloaded vector data of the slot `name`, when it exists.
  virtual void ClearVectorSlot(VltMgr& project, const KwString& name) = 0;

  // The KML link file: the chosen path (empty: none), and its network links as (name,
  // href) pairs; 1 read, 0 the file could not be read, -1 no KML reader in this program.
  virtual bool HasKmlReader() = 0;
  virtual KwString AskKmlLinkFile() = 0;
  virtual int32_t ReadKmlNetworkLinks(const KwString& path, std::vector<KmlLinkPair>& out) = 0;
};

// The tile layer of the main view and of the sub view.
VltCJBK* MainTileLayer(VltMgr* project);
VltCJBK* SubTileLayer(VltMgr* project);

class TileCommands {
 public:
  explicit TileCommands(TileDocPort& port) : m_port(port) {}

  int32_t OnTileSetup();
  int32_t OnTileMode(int32_t a);
  int32_t OnBkMapSettings(int32_t a);
  int32_t OnBkMapKind(int32_t n);
  int32_t OnBkMapSelect(int32_t v);
  int32_t OnBkMapDisplayMode(int32_t t);
  int32_t OnToggleTileOption();
  int32_t OnTileLinkSettings();
  int32_t OnBkMapDownload();
  int32_t OnBkMapShowDownloaded();
  int32_t OnVectorTileAutoDownload(int32_t id);
  int32_t OnRasterUrl();
  int32_t OnLoadRasterKmlLink();
  int32_t OnWmtsSetup();

  // The popup of the automatic vector tiles shows once per run of the program.
  static void ResetVectorPopupForTest();

 private:
  // The layer and display mode a command that honours the sub view works on.
  struct Target {
    VltCJBK* layer = nullptr;
    VltDispMode* mode = nullptr;
    bool sub = false;
  };
  Target TargetOf(VltMgr& project);
  // The application's layer and display mode, null when there is no application project.
  VltCJBK* AppLayer();
  void SetAppBkMapMode(uint8_t mode);
  void MarkAppModified();
  // The end of a background-map choice: the mode into the display mode, the choice mirrored
  // into the application's layer (main view only), then the redraws.
  void ApplyBkMapChoice(VltMgr& project, const Target& t);
  void AppendLink(VltMgr& project, CJKmlLink link);

  TileDocPort& m_port;
};

// The menu text of kind entry n (41241 + n): the application's kind name when it has one,
// else the title of pattern n + 1; empty when pattern n + 1 does not exist (the entry is
// removed).
KwString TileKindLabel(const VltCJBK* layer, int32_t n);
// The application's names of the preset kinds.
const std::vector<KwString>& TileKindNames();
// The check state of a tile command on a layer (-1: not a command decided here).
int32_t TileCommandCheck(const VltCJBK* layer, uint32_t id);

// The tile handler (entry and value) of a command of the layers panel's web tile item: the
// preset kinds, "カスタマイズ...", "非表示" and the transparency entries; false for others.
bool TileTreeCommandOf(int32_t menuId, KwString& entry, int32_t& value);
