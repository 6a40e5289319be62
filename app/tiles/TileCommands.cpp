#include "app/tiles/TileCommands.h"

#include <atomic>

#include "app/tiles/RasterTileLinks.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"

namespace {

constexpr char16_t kSubViewMode[] = u"@SubView";
constexpr char16_t kLastModeKey[] = u"@LastGM";
constexpr int32_t kDefaultOnMode = VltCJBK::kModeXyz;
// Set the first time a vector tile switch is turned on in this run of the program.
std::atomic<bool> g_vectorPopupShown{false};

void SetBkMapMode(VltDispMode* mode, uint8_t value) {
  if (mode) mode->Block()[DispModeBlockAt::AgencyTileMode] = value;
}

void MarkModified(VltMgr* project) {
  if (project) project->SetModified(1);
}

}  // namespace

KmlNetworkLinkReaderFn& KmlNetworkLinkReader() {
  static KmlNetworkLinkReaderFn reader;
  return reader;
}

VltCJBK* MainTileLayer(VltMgr* project) {
  return project ? dynamic_cast<VltCJBK*>(project->Held().webTiles.get()) : nullptr;
}

VltCJBK* SubTileLayer(VltMgr* project) {
  return project ? dynamic_cast<VltCJBK*>(project->Held().webTiles2.get()) : nullptr;
}

void TileCommands::ResetVectorPopupForTest() { g_vectorPopupShown = false; }

TileCommands::Target TileCommands::TargetOf(VltMgr& project) {
  Target t;
  if (m_port.ActiveIsSubView()) {
    t.sub = true;
    t.layer = SubTileLayer(&project);
    t.mode = project.FindDispModeByName(kSubViewMode);
  } else {
    t.layer = MainTileLayer(&project);
    t.mode = project.GetDispMode();
  }
  return t;
}

VltCJBK* TileCommands::AppLayer() { return MainTileLayer(m_port.AppProject()); }

void TileCommands::SetAppBkMapMode(uint8_t mode) {
  if (VltMgr* app = m_port.AppProject()) {
    app->SetModified(1);
    SetBkMapMode(app->GetDispMode(), mode);
  }
}

void TileCommands::MarkAppModified() {
  if (VltMgr* app = m_port.AppProject()) app->SetModified(1);
}

void TileCommands::ApplyBkMapChoice(VltMgr& project, const Target& t) {
  const VltCJBK& layer = *t.layer;
  SetBkMapMode(t.mode, layer.tileMode);
  if (!t.sub)
    if (VltCJBK* app = AppLayer()) {
      app->xyzMapWord = layer.xyzMapWord;
      app->zoomBandWord = layer.zoomBandWord;
      app->tileMode = layer.tileMode;
      SetAppBkMapMode(layer.tileMode);
    }
  MarkModified(&project);
  m_port.Redraw();
  m_port.RefreshIndexMap();
  m_port.RefreshLayersBar();
}

int32_t TileCommands::OnTileSetup() {
  VltMgr* project = m_port.Project();
  VltCJBK* layer = MainTileLayer(project);
  if (!layer) return -2;
  TileGridChoice choice{layer->gridMapWord, layer->substituteMap, layer->saboMap, layer->showGridTileNames};
  if (!m_port.RunGridDialog(choice)) return 9;
  auto store = [&](VltCJBK& l) {
    l.gridMapWord = choice.mapWord;
    l.substituteMap = choice.cityCode;
    l.saboMap = choice.prefCode;
    l.showGridTileNames = choice.showNames;
    l.tileMode = 1;
  };
  store(*layer);
  SetBkMapMode(project->GetDispMode(), 1);
  MarkModified(project);
  if (VltCJBK* app = AppLayer()) {
    store(*app);
    SetAppBkMapMode(1);
  }
  m_port.ResetView();
  m_port.RefreshZoomBar(0);
  m_port.Redraw();
  m_port.RefreshIndexMap();
  return 1;
}

int32_t TileCommands::OnTileMode(int32_t a) {
  VltMgr* project = m_port.Project();
  VltCJBK* layer = MainTileLayer(project);
  if (!layer) return -2;
  if (a < 0 || a > 6) return -1;
  VltCJBK* app = AppLayer();
  if (a == 0) {
    int32_t word = layer->mapSetWord, names = layer->showXyzTileNames;
    if (!m_port.RunMapSetDialog(word, names)) return 9;
    for (VltCJBK* l : {layer, app}) {
      if (!l) continue;
      l->mapSetWord = word;
      l->mapSetNumber = 0;
      l->tileMode = VltCJBK::kModeMapSet;
      l->showXyzTileNames = names;
    }
  } else {
    // A map set needs a band word; the older service's default when there is none.
    if (layer->mapSetWord == 0) layer->mapSetWord = 1040;
    layer->mapSetNumber = a;
    layer->tileMode = VltCJBK::kModeMapSet;
    if (app) {
      app->mapSetWord = layer->mapSetWord;
      app->mapSetNumber = a;
      app->tileMode = VltCJBK::kModeMapSet;
    }
  }
  SetBkMapMode(project->GetDispMode(), VltCJBK::kModeMapSet);
  MarkModified(project);
  if (app) SetAppBkMapMode(VltCJBK::kModeMapSet);
  if (a == 0) {
    m_port.ResetView();
    m_port.RefreshZoomBar(1);
  }
  m_port.Redraw();
  m_port.RefreshIndexMap();
  return 1;
}

int32_t TileCommands::OnBkMapSettings(int32_t a) {
  VltMgr* project = m_port.Project();
  if (!project) return -2;
  Target t = TargetOf(*project);
  if (!t.layer) return -2;
  VltCJBK& layer = *t.layer;
  switch (a) {
    case 29:
      if (layer.tileMode != 0) {
        project->SetKeyInt(kLastModeKey, layer.tileMode);
        KwWriteProfileInt(u"TRDOC", u"LastGM", layer.tileMode);
        layer.tileMode = 0;
      } else {
        const int32_t last = KwGetProfileInt(u"TRDOC", u"LastGM", kDefaultOnMode);
        layer.tileMode = uint8_t(last > 0 && last <= 255 ? last : kDefaultOnMode);
      }
      break;
    case 30: {
      std::vector<CJZoomMapTable> set = layer.zoomMapTables;
      if (!m_port.RunCatalogDialog(set)) return 9;
      layer.zoomMapTables = set;
      layer.tileMode = VltCJBK::kModeCustomTable;
      if (!t.sub)
        if (VltCJBK* app = AppLayer()) {
          app->zoomMapTables = set;
          app->tileMode = VltCJBK::kModeCustomTable;
        }
      break;
    }
    case 20: {
      int32_t word = layer.zoomBandWord, names = layer.showXyzTileNames;
      if (!m_port.RunBandDialog(word, names)) return 9;
      layer.zoomBandWord = word;
      layer.xyzMapWord = VltCJBK::kXyzByBand;
      layer.tileMode = VltCJBK::kModeXyz;
      break;
    }
    case 19:
      layer.xyzMapWord = 0;
      layer.zoomBandWord = 0;
      layer.tileMode = 0;
      break;
    default:
      return -1;
  }
  ApplyBkMapChoice(*project, t);
  return 1;
}

int32_t TileCommands::OnBkMapKind(int32_t n) {
  VltMgr* project = m_port.Project();
  if (!project) return -2;
  Target t = TargetOf(*project);
  if (!t.layer) return -2;
  VltCJBK& layer = *t.layer;
  if (n < 0 || n >= int32_t(layer.zoomMapTables.size()) - 1) return -1;
  layer.zoomMapTables[0] = layer.zoomMapTables[size_t(n) + 1];
  layer.tileMode = uint8_t(VltCJBK::kModeCustomTable + 1 + n);
  // The painter copies the kind's pattern itself, so the mode is all the copy needs.
  ApplyBkMapChoice(*project, t);
  return 1;
}

int32_t TileCommands::OnBkMapSelect(int32_t v) {
  VltMgr* project = m_port.Project();
  if (!project) return -2;
  if (v < 0 || v > 10) return -1;
  Target t = TargetOf(*project);
  if (!t.layer) return -2;
  t.layer->whitening = 10 * v;
  // Only the application's project remembers the fade: it is a viewing choice, not a change
  // of the document.
  if (!t.sub)
    if (VltCJBK* app = AppLayer()) {
      app->whitening = 10 * v;
      MarkAppModified();
    }
  m_port.Redraw();
  return 1;
}

int32_t TileCommands::OnBkMapDisplayMode(int32_t t) {
  VltMgr* project = m_port.Project();
  if (!project) return -2;
  Target target = TargetOf(*project);
  if (!target.layer) return -2;
  VltCJBK& layer = *target.layer;
  if (t == 10) {
    layer.zoomEffect = layer.zoomEffect == 0 ? 1 : 0;
    MarkModified(project);
    return 1;
  }
  if (t < 0 || t > 4) return -1;
  layer.monotone = t == 0 ? 0 : 1;
  layer.contrastReduction = t == 0 ? 0 : (t - 1) * 20;
  MarkModified(project);
  if (!target.sub)
    if (VltCJBK* app = AppLayer()) {
      app->monotone = layer.monotone;
      app->contrastReduction = layer.contrastReduction;
      MarkAppModified();
    }
  m_port.ResetView();
  m_port.Redraw();
  m_port.RefreshIndexMap();
  return 1;
}

int32_t TileCommands::OnToggleTileOption() {
  VltMgr* project = m_port.Project();
  VltCJBK* layer = MainTileLayer(project);
  if (!layer) return -2;
  layer->elevationOption = layer->elevationOption == 0 ? 1 : 0;
  MarkModified(project);
  if (VltCJBK* app = AppLayer()) {
    app->elevationOption = layer->elevationOption;
    MarkAppModified();
  }
  return 1;
}

int32_t TileCommands::OnTileLinkSettings() {
  VltMgr* project = m_port.Project();
  VltCJBK* layer = MainTileLayer(project);
  if (!layer) return -2;
  std::vector<CJKmlLink> links = layer->tileLinks;
  if (!m_port.RunLinkListDialog(*project, links)) return 9;
  if (links == layer->tileLinks) return -4;
  layer->tileLinks = std::move(links);
  MarkModified(project);
  m_port.RefreshLayerTree();
  m_port.Redraw();
  return 1;
}

int32_t TileCommands::OnBkMapDownload() {
  VltMgr* project = m_port.Project();
  if (!project) return -2;
  const int32_t r = m_port.DownloadTileSet(*project);
  if (r == 9) return 9;
  if (r == 1) {
    m_port.Redraw();
    return 1;
  }
  return -3;
}

int32_t TileCommands::OnBkMapShowDownloaded() {
  VltMgr* project = m_port.Project();
  if (!project) return -2;
  const std::vector<bool> hidden = m_port.DownloadedSetsHidden(*project);
  // Without a downloaded set there is nothing to show or hide.
  if (hidden.empty()) return 1;
  m_port.SetDownloadedSetsHidden(*project, !hidden[0]);
  m_port.Redraw();
  return 1;
}

int32_t TileCommands::OnVectorTileAutoDownload(int32_t id) {
  VltMgr* project = m_port.Project();
  VltCJBK* layer = MainTileLayer(project);
  if (!layer) return -2;
  if (id == 41150) {
    for (const char16_t* name : {u"道路中心線", u"鉄道中心線", u"河川中心線"}) m_port.ClearVectorSlot(*project, name);
    layer->vectorTiles = 0;
    m_port.Redraw();
    return 1;
  }
  if (id < 41151 || id > 41153) return -1;
  layer->vectorTiles = uint8_t(layer->vectorTiles ^ (1u << (id - 41151)));
  if (layer->vectorTiles == 0) return 1;
  if (!g_vectorPopupShown.exchange(true))
    m_port.Popup(
        u"ベクトルタイルデータ(道路中心線、鉄道中心線、河川中心線)は\r\nズームレベル16相当以上の縮尺で、自動ダウンロードされます");
  m_port.Redraw();
  return 1;
}

void TileCommands::AppendLink(VltMgr& project, CJKmlLink link) {
  VltCJBK* layer = MainTileLayer(&project);
  layer->tileLinks.push_back(std::move(link));
  m_port.AddBackgroundItem(int32_t(layer->tileLinks.size()) - 1);
  m_port.Redraw();
}

int32_t TileCommands::OnRasterUrl() {
  VltMgr* project = m_port.Project();
  if (!MainTileLayer(project)) return -2;
  CJKmlLink link;
  if (!m_port.RunRasterUrlDialog(link)) return 1;
  AppendLink(*project, std::move(link));
  return 1;
}

int32_t TileCommands::OnLoadRasterKmlLink() {
  VltMgr* project = m_port.Project();
  if (!MainTileLayer(project)) return -2;
  if (!m_port.HasKmlReader()) {
    m_port.Message(u"KML reading is not available");
    return -1;
  }
  const KwString path = m_port.AskKmlLinkFile();
  if (path.empty()) return -1;
  std::vector<KmlLinkPair> pairs;
  if (m_port.ReadKmlNetworkLinks(path, pairs) != 1) {
    m_port.Message(path + u" を読み込めませんでした");
    return -1;
  }
  KmlLinkParams params;
  if (!PickKmlLink(pairs, params)) {
    m_port.Message(path + u"\r\n 有効なKMLリンクを解析できませんでした");
    return -1;
  }
  AppendLink(*project, LinkFromKmlFile(path, params));
  return 1;
}

int32_t TileCommands::OnWmtsSetup() {
  VltMgr* project = m_port.Project();
  if (!MainTileLayer(project)) return -2;
  const int32_t index = m_port.RunWmtsSetup(*project);
  if (index < 0) return 1;
  CJKmlLink link;
  link.url = kCJWmtsLinkUrl;
  link.third = KwFormat(u"%d", index);
  AppendLink(*project, std::move(link));
  return 1;
}

const std::vector<KwString>& TileKindNames() {
  static const std::vector<KwString> names = {u"標準", u"淡色", u"白地図", u"写真"};
  return names;
}

KwString TileKindLabel(const VltCJBK* layer, int32_t n) {
  if (!layer || n < 0 || n >= int32_t(layer->zoomMapTables.size()) - 1) return {};
  if (size_t(n) < TileKindNames().size()) return TileKindNames()[size_t(n)];
  return layer->zoomMapTables[size_t(n) + 1].title;
}

int32_t TileCommandCheck(const VltCJBK* layer, uint32_t id) {
  const int32_t mode = layer ? layer->tileMode : 0;
  if (id == 41220) return mode == 0 ? 1 : 0;
  if (id == 41228) return 0;
  if (id >= 41230 && id <= 41240) {
    int32_t v = layer ? layer->whitening / 10 : 0;
    v = v < 0 ? 0 : v > 10 ? 10 : v;
    return id == uint32_t(41230 + v) ? 1 : 0;
  }
  if (id >= 41241 && id <= 41249) {
    const int32_t n = int32_t(id - 41241);
    return mode == VltCJBK::kModeCustomTable + 1 + n || (n == 0 && mode == VltCJBK::kModeCustomTable) ? 1 : 0;
  }
  return -1;
}

bool TileTreeCommandOf(int32_t id, KwString& entry, int32_t& value) {
  if (id >= 10040 && id <= 10049) {
    entry = u"OnBkMapKind", value = id - 10040;
  } else if (id == 10031) {
    entry = u"OnBkMapSettings", value = 20;
  } else if (id == 10002) {
    entry = u"OnBkMapSettings", value = 19;
  } else if (id >= 10100 && id <= 10110) {
    entry = u"OnBkMapSelect", value = id - 10100;
  } else {
    return false;
  }
  return true;
}
