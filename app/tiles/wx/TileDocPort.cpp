// The web tile commands over the document and its windows, and their registration with the
// document's dispatcher.
#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppMessages.h"
#include "app/tiles/TileCommands.h"
#include "app/tiles/wx/TileDialogs.h"
#include "app/tiles/wx/TileDownloadDialogs.h"
#include "app/tiles/wx/WmtsSetupDialog.h"
#include "app/view/CTrHoundView.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "online/widearea/VltWaLine.h"
#include "online/widearea/VltWvecSlot.h"
#include "ui/dialogs/KwFileDialog2.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40;

class DocTilePort : public TileDocPort {
 public:
  explicit DocTilePort(CTrHoundDoc& doc) : m_doc(doc) {}

  VltMgr* Project() override { return m_doc.GetMgr(); }
  VltMgr* AppProject() override {
    VltMgr* system = VltMgr::GetSystemProject();
    return system != m_doc.GetMgr() ? system : nullptr;
  }
  bool ActiveIsSubView() override {
    CTrHoundView* active = m_doc.GetActiveView();
    return active && active != m_doc.GetMainView();
  }
  void Redraw() override { m_doc.RedrawViews(0); }
  void ResetView() override {
    if (CTrHoundView* view = m_doc.GetActiveView()) view->SetupView(true);
  }
  void RefreshZoomBar(int32_t mode) override {
    if (CTrHoundView* view = m_doc.GetActiveView()) view->RefreshZoomBar(mode);
  }
  // The index map draws from the views' redraw.
  void RefreshIndexMap() override {}
  void RefreshLayersBar() override {
    if (CTrHoundDocFrame* frame = m_doc.GetFrame()) frame->RefreshLayers();
  }
  void RefreshLayerTree() override {
    if (CTrHoundDocFrame* frame = m_doc.GetFrame()) frame->RebuildLayerTree();
  }
  void AddBackgroundItem(int32_t index) override {
    if (CTrHoundDocFrame* frame = m_doc.GetFrame()) frame->AddTileLinkItem(8192 + index);
  }
  void Popup(const KwString& text) override { ShowPopupMessage(text, kInfoIcon, 4); }
  void Message(const KwString& text) override { AppMessageBox(text, kInfoIcon, 0); }

  bool RunGridDialog(TileGridChoice& choice) override {
    return RunTileGridDialog(TileGridKind::Grid3, choice.mapWord, choice.showNames, &choice);
  }
  bool RunMapSetDialog(int32_t& word, int32_t& showNames) override {
    return RunTileGridDialog(TileGridKind::MapSet4, word, showNames);
  }
  bool RunBandDialog(int32_t& word, int32_t& showNames) override {
    return RunTileGridDialog(TileGridKind::Band43, word, showNames);
  }
  bool RunCatalogDialog(std::vector<CJZoomMapTable>& set) override { return RunTileCatalogDialog(set); }
  bool RunLinkListDialog(VltMgr& project, std::vector<CJKmlLink>& links) override {
    return ::RunLinkListDialog(project, links);
  }
  bool RunRasterUrlDialog(CJKmlLink& link) override { return ::RunRasterUrlDialog(link); }
  int32_t RunWmtsSetup(VltMgr& project) override { return RunWmtsSetupDialog(project); }
  int32_t DownloadTileSet(VltMgr& project) override { return RunTileSetDownload(m_doc, project); }
  std::vector<bool> DownloadedSetsHidden(VltMgr& project) override { return DownloadedTileLayersHidden(project); }
  void SetDownloadedSetsHidden(VltMgr& project, bool hidden) override { ShowWaiTileLayers(project, hidden ? 0 : 1); }
  void ClearVectorSlot(VltMgr& project, const KwString& name) override {
    auto* lines = dynamic_cast<VltWaLine*>(project.Held().wideAreaLines.get());
    if (!lines) return;
    const int32_t slot = lines->FindSlot(name);
    if (VltWvecSlot* s = slot >= 0 ? lines->GetSlot(slot) : nullptr) s->Clear();
  }
  bool HasKmlReader() override { return bool(KmlNetworkLinkReader()); }
  KwString AskKmlLinkFile() override {
    return KwGetOpenFileName2(u".kml", nullptr, u"KMLリンクファイル(kml)|*.kml||", nullptr, nullptr, u"OPENFILEUI",
                              u"RasterKml", 4, nullptr);
  }
  int32_t ReadKmlNetworkLinks(const KwString& path, std::vector<KmlLinkPair>& out) override {
    if (!KmlNetworkLinkReader()) return -1;
    return KmlNetworkLinkReader()(path, out);
  }

 private:
  CTrHoundDoc& m_doc;
};

template <class F>
DocCommandHandler Handler(F f) {
  return [f](CTrHoundDoc& doc, DocCommandCall& call) {
    DocTilePort port(doc);
    TileCommands commands(port);
    return f(commands, call.value);
  };
}

}  // namespace

void RegisterTileCommandHandlers() {
  RegisterTileDialogs();
  RegisterWmtsSetupDialog();
  RegisterTileDownloadCommandHandlers();
  RegisterDocCommandHandler(u"OnTileSetup", Handler([](TileCommands& c, int32_t) { return c.OnTileSetup(); }));
  RegisterDocCommandHandler(u"OnTileMode", Handler([](TileCommands& c, int32_t v) { return c.OnTileMode(v); }));
  RegisterDocCommandHandler(u"OnBkMapSettings", Handler([](TileCommands& c, int32_t v) { return c.OnBkMapSettings(v); }));
  RegisterDocCommandHandler(u"OnBkMapKind", Handler([](TileCommands& c, int32_t v) { return c.OnBkMapKind(v); }));
  RegisterDocCommandHandler(u"OnBkMapSelect", Handler([](TileCommands& c, int32_t v) { return c.OnBkMapSelect(v); }));
  RegisterDocCommandHandler(u"OnBkMapDisplayMode",
                            Handler([](TileCommands& c, int32_t v) { return c.OnBkMapDisplayMode(v); }));
  RegisterDocCommandHandler(u"OnToggleTileOption", Handler([](TileCommands& c, int32_t) { return c.OnToggleTileOption(); }));
  RegisterDocCommandHandler(u"OnTileLinkSettings", Handler([](TileCommands& c, int32_t) { return c.OnTileLinkSettings(); }));
  RegisterDocCommandHandler(u"OnVectorTileAutoDownload",
                            Handler([](TileCommands& c, int32_t v) { return c.OnVectorTileAutoDownload(v); }));
  RegisterDocCommandHandler(u"OnRasterUrl", Handler([](TileCommands& c, int32_t) { return c.OnRasterUrl(); }));
  RegisterDocCommandHandler(u"OnWmtsSetup", Handler([](TileCommands& c, int32_t) { return c.OnWmtsSetup(); }));
  // Without the KML reader this command says so and changes nothing.
  RegisterDocCommandHandler(u"OnLoadRasterKmlLink",
                            Handler([](TileCommands& c, int32_t) { return c.OnLoadRasterKmlLink(); }));
  RegisterDocCommandHandler(u"OnBkMapDownload", Handler([](TileCommands& c, int32_t) { return c.OnBkMapDownload(); }));
  RegisterDocCommandHandler(u"OnBkMapShowDownloaded",
                            Handler([](TileCommands& c, int32_t) { return c.OnBkMapShowDownloaded(); }));
}
