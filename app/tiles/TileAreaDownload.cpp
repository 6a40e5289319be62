#include "app/tiles/TileAreaDownload.h"

#include <map>
#include <memory>
#include <set>

#include "app/shell/AppMessages.h"
#include "app/tiles/TileCommands.h"
#include "app/tiles/TileDownloadCore.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "model/base/CoordInfo.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJDownloadQueue.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "raster/image/VltImage.h"
#include "raster/tiff/VltWTiff.h"
#include "raster/widearea/VltWai.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40, kYesNoDefaultNo = 0x104;
constexpr int32_t kYes = 6;
constexpr int kFirstZoom = 5, kLastZoom = 18, kFirstTileLayer = 2;

// Where one pass of one zoom takes its tiles from.
struct PassSource {
  bool pattern = false;
  int32_t word = 0;       // zoom-band source: the map word of the pass
  int fetchZoom = 0;      // pattern source: the zoom the "@up"/"@low" chain ends at
  KwString mapId, ext;    // pattern source
  KwString urlBase, urlExt, title;
};

// The first id a pattern lists for zoom z ("" when none).
KwString FirstId(const CJZoomMapTable& table, int z) {
  if (z < 0 || z >= kCJZoomMapZooms || table.zooms[size_t(z)].empty()) return {};
  return table.zooms[size_t(z)].front();
}

// The pattern source of a pass; false when the pass is skipped.
bool PatternSource(const std::vector<CJZoomMapTable>& set, int z, int pass, PassSource& out) {
  const CJZoomMapTable* table = nullptr;
  if (pass == 0) {
    for (size_t i = 1; i < set.size() && !table; ++i)
      if (set[i].title == u"@base") table = &set[i];
  } else {
    table = &set[0];
  }
  if (!table) return false;
  int fz = z;
  KwString id = FirstId(*table, fz);
  for (int step = 0; step < 20 && (id == kCJMapIdUpper || id == kCJMapIdLower); ++step) {
    fz = id == kCJMapIdUpper ? std::min(fz + 1, 18) : std::max(fz - 1, 3);
    id = FirstId(*table, fz);
  }
  if (id.empty() || id == kCJMapIdUpper || id == kCJMapIdLower) return false;
  std::vector<CJTileCatalogEntry> offered;
  CJGetCatalogForZoom(fz, &offered);
  for (auto it = offered.rbegin(); it != offered.rend(); ++it) {
    if (it->id != id) continue;
    out.pattern = true;
    out.fetchZoom = fz;
    out.mapId = id.substr(0, 1023);
    out.urlExt = it->extension.substr(0, 254);
    out.ext = u"." + out.urlExt;
    out.urlBase = it->urlBase;
    out.title = it->title;
    return true;
  }
  return false;
}

class AreaRun {
 public:
  AreaRun(const TileToWaiSettings& s, VltMgr& project, VltCJBK& layer, VltWai& set, KwProgress* progress)
      : m_s(s), m_project(project), m_layer(layer), m_set(set), m_progress(progress) {}

  int32_t Run(const _FRECT& area);

 private:
  bool Cancelled() const { return m_progress && m_progress->GetCancelFlag() != 0; }
  void Cancel() {
    if (m_progress) m_progress->SetCancelFlag(1);
  }
  bool BeginTiff(const _FRECT& area);
  void ProcessZoom(const _FRECT& area, int z);
  bool ProcessTile(const PassSource& src, int z, int pass, int64_t x, int64_t y);
  int TakeLayer(int z, int pass, const KwString& title);
  void Finished(CJTileRequest& request);
  void Register(const KwString& path);
  void PlaceInTiff(const KwString& path, int z, int64_t x, int64_t y, const KwString& mapId);
  void FinishTiff();

  struct TileEntry {
    _FRECT rect;
    int z = 0, pass = 0;
  };

  const TileToWaiSettings& m_s;
  VltMgr& m_project;
  VltCJBK& m_layer;
  VltWai& m_set;
  KwProgress* m_progress;
  int32_t m_threads = 1;
  bool m_tiffMode = false;
  KwString m_tileFolder;
  std::map<KwString, TileEntry> m_tiles;
  std::map<int, int> m_layerOf;
  std::set<int> m_used;
  uint64_t m_estimate = 0, m_done = 0;
  int32_t m_pending = 0;
  int m_zmin = 0, m_zmax = 0, m_zlow = 0;
  TileRange m_top;
  std::unique_ptr<VltWTiff> m_tiff;
  std::map<int, int> m_levelCompression;
  std::map<int, KwString> m_levelNames;
};

int32_t AreaRun::Run(const _FRECT& area) {
  m_tiffMode = m_s.tiff != 0;
  m_threads = TileToWaiThreads(m_s.multi);
  if (m_progress) m_progress->Begin(0x12, 1, -1, -1, -1);
  const int32_t oldRetries = m_layer.Downloads().RetryCount();
  auto end = [&](int32_t result) {
    if (m_progress) m_progress->End();
    if (m_threads > 1) {
      m_layer.EndDownloads();
      m_layer.SetDownloadRetries(oldRetries);
    }
    return result;
  };
  if (m_threads > 1 && !m_tiffMode) {
    m_layer.BeginDownloads(m_threads);
    m_layer.SetDownloadRetries(kCJTileCommandRetries);
  }

  m_zmin = 0, m_zmax = 0;
  for (int z = kFirstZoom; z <= kLastZoom; ++z) {
    TileRange r;
    if (!m_s.Ticked(z) || !TileRangeOf(area, z, r)) continue;
    m_estimate += r.Count();
    if (m_zmin == 0) m_zmin = z;
    m_zmax = z;
    m_top = r;
  }
  // An empty TIFF helps nobody: without a ticked zoom the TIFF mode is refused.
  if (m_tiffMode && m_zmax == 0) {
    AppMessageBox(u"統合するズームレベルが選択されていません", kInfoIcon, 0);
    return end(0);
  }
  if (m_estimate < uint64_t(std::max(m_s.tmax, 0))) {
    if (AppMessageBox(KwFormat(u"ダウンロードするタイル数は　%I64d　と予想されます\r\n 実行しますか？", int64_t(m_estimate)),
                      kYesNoDefaultNo, 0) != kYes)
      return end(0);
  } else {
    AppMessageBox(KwFormat(u"ダウンロードするタイル数(%I64d)が規定許容値(%I64d)を超えました", int64_t(m_estimate),
                           int64_t(m_s.tmax)),
                  kInfoIcon, 0);
    return end(0);
  }

  KwString tempFolder;
  if (m_tiffMode) {
    if (!BeginTiff(area)) return end(0);
    if (m_progress) m_progress->ResetTimer(0);
    KwMakeTempName(tempFolder, nullptr, u"tiles", u"");
    tempFolder = WithTrailingSeparator(tempFolder);
    m_tileFolder = tempFolder;
  } else {
    m_tileFolder = WithTrailingSeparator(m_s.outDir) + u"CJBK/";
  }

  for (int z = kFirstZoom; z <= kLastZoom && !Cancelled(); ++z) {
    // In TIFF mode the pyramid's levels are fetched whether ticked or not; a ticked zoom
    // below the pyramid has no level to go to and is left out.
    const bool process = m_tiffMode ? (z >= m_zlow && z <= m_zmax) : m_s.Ticked(z);
    if (!process) continue;
    if (TileProgressStep(m_done, m_estimate, z, m_progress)) break;
    ProcessZoom(area, z);
  }

  if (Cancelled() && m_progress) m_progress->SetStatusText(u"キャンセル処理中...");
  DrainFinishedTiles(m_layer, m_pending, [this](CJTileRequest& r) { Finished(r); });
  if (m_tiffMode) {
    KwDeleteDirectory(tempFolder);
    if (Cancelled()) {
      m_tiff.reset();
      return end(1);
    }
    FinishTiff();
  }
  return end(1);
}

bool AreaRun::BeginTiff(const _FRECT&) {
  _FRECT nw0, nw1;
  TileToLonLatRect(int(m_top.x0), int(m_top.y0), m_zmax, &nw0);
  TileToLonLatRect(int(m_top.x1), int(m_top.y1), m_zmax, &nw1);
  CoordInfo descriptor;
  descriptor.SetCoordType(CoordInfoData::kTypeDegrees);
  descriptor.SetJGD(CoordInfoData::kDatumJgd2011);
  CoordInfoData data = descriptor.Data();
  data.Projection = 1;
  descriptor.SetCoordParam(data);
  const double west = nw0.minx, north = nw0.maxy, east = nw1.minx, south = nw1.maxy;
  descriptor.SetFrame(_ROTRECT{(west + east) / 2, (north + south) / 2, east - west, north - south, 0});
  const int32_t w = int32_t(m_top.Width() * 256), h = int32_t(m_top.Height() * 256);
  const int32_t levels = TiffPyramidLevels(w, h, m_zmin, m_zmax);
  m_zlow = m_zmax - levels + 1;
  m_tiff = std::make_unique<VltWTiff>();
  m_tiff->SetName(m_project.GetName().c_str());
  if (m_tiff->CreateLarge(m_s.tiffPath, descriptor.Data(), w, h, 24, 0, nullptr, 0, (levels << 4) | 2) != 1) {
    m_tiff.reset();
    return false;
  }
  return true;
}

void AreaRun::ProcessZoom(const _FRECT& area, int z) {
  const int bkMode = m_project.GetDispMode() ? m_project.GetDispMode()->Block()[DispModeBlockAt::AgencyTileMode] : 0;
  const bool patterns = bkMode >= 30 && !m_layer.zoomMapTables.empty();
  for (int pass = 0; pass < 2 && !Cancelled(); ++pass) {
    if (TileProgressStep(m_done, m_estimate, z, m_progress)) break;
    PassSource src;
    if (patterns) {
      if (!PatternSource(m_layer.zoomMapTables, z, pass, src)) continue;
      // The pyramid's level z takes tiles of zoom z only.
      if (m_tiffMode && src.fetchZoom != z) continue;
    } else if (!TilePassWord(m_layer.xyzMapWord, pass, src.word)) {
      continue;
    }
    const int fz = src.pattern ? src.fetchZoom : z;
    TileRange r;
    if (!TileRangeOf(area, fz, r)) continue;
    KwCreateDirectories(m_tileFolder);
    for (int64_t y = r.y0; y < r.y1 && !Cancelled(); ++y) {
      for (int64_t x = r.x0; x < r.x1; ++x)
        if (!ProcessTile(src, z, pass, x, y)) break;
    }
  }
}

// False leaves the row (a cancel or a file that cannot be written).
bool AreaRun::ProcessTile(const PassSource& src, int z, int pass, int64_t x, int64_t y) {
  ++m_done;
  if (m_done % 10 == 0 && TileProgressStep(m_done, m_estimate, z, m_progress)) return false;
  KwString url, mapId, ext, title;
  int fz = z;
  if (src.pattern) {
    fz = src.fetchZoom;
    mapId = src.mapId, ext = src.ext, title = src.title;
    url = KwFormat(u"%s%d/%I64d/%I64d.%s", src.urlBase, fz, x, y, src.urlExt);
  } else {
    if (!ZoomBandTileUrl(m_layer, x, y, z, src.word, m_layer.zoomBandWord, url, mapId, ext)) return true;
    title = m_layer.GetTileTitle();
  }
  const KwString folder = m_s.fnFix != 0 ? KwFormat(u"%s%s/%d", m_tileFolder, mapId, fz)
                                         : KwFormat(u"%s%s/%d/%I64d", m_tileFolder, mapId, fz, x);
  KwCreateDirectories(folder);
  const KwString path = m_s.fnFix != 0 ? KwFormat(u"%s/%s-%d-%I64d-%I64d%s", folder, mapId, fz, x, y, ext)
                                       : KwFormat(u"%s/%I64d%s", folder, y, ext);
  TileEntry entry;
  TileToLonLatRect(int(x), int(y), fz, &entry.rect);
  entry.z = z, entry.pass = pass;
  m_tiles[path] = entry;
  // The tile reaches its path only complete: it is written beside it and moved there.
  auto file = std::make_unique<CJReplacingFile>(path);
  if (!file->IsOpen()) {
    m_tiles.erase(path);
    AppMessageBox(path + u" ：ファイルへ書き込みできません", kInfoIcon, 0);
    Cancel();
    return false;
  }
  if (!m_tiffMode && !m_layerOf.count(z * 10 + pass)) TakeLayer(z, pass, title);
  if (m_threads < 2 || m_tiffMode) {
    const bool ok = TileHttpDownload(url, *file) && file->Commit();
    file.reset();
    if (!ok) {
      m_tiles.erase(path);
      return true;
    }
    if (m_tiffMode) {
      PlaceInTiff(path, z, x, y, mapId);
      m_tiles.erase(path);
    } else {
      Register(path);
    }
    return true;
  }
  CollectFinishedTiles(m_layer, m_threads, m_pending, [this](CJTileRequest& r) { Finished(r); });
  if (m_layer.QueueDownload(url, std::move(file), int32_t(x), int32_t(y), 0, IsJpegPath(path) ? 1 : 0))
    ++m_pending;
  else
    m_tiles.erase(path);
  return true;
}

int AreaRun::TakeLayer(int z, int pass, const KwString& title) {
  const KwString name = KwFormat(pass == 0 ? u"%s_%02d" : u"%s_%02d_2", title, z);
  int index = -1;
  for (int i = kFirstTileLayer; i < m_set.GetLayerCount(); ++i) {
    if (m_used.count(i)) continue;
    VltWaiLayer* l = m_set.GetLayer(i);
    if (l && (l->GetImageCount() == 0 || l->GetName() == name)) {
      index = i;
      break;
    }
  }
  if (index < 0) index = m_set.AddLayer(std::make_unique<VltWaiLayer>());
  VltWaiLayer* l = m_set.GetLayer(index);
  l->SetName(name.c_str());
  l->SetNoGdiplus(1);
  l->SetOption3(1);
  m_layerOf[z * 10 + pass] = index;
  m_used.insert(index);
  return index;
}

void AreaRun::Finished(CJTileRequest& request) {
  auto* file = dynamic_cast<CJReplacingFile*>(request.target.get());
  if (!file) return;
  const KwString path = KwUtf8ToUtf16(file->TargetPath());
  request.target.reset();
  // The queue replaced the file only for a 200 answer with a body; nothing else is left.
  if (request.result == 200 && KwFileExists(path)) Register(path);
  else m_tiles.erase(path);
}

void AreaRun::Register(const KwString& path) {
  auto it = m_tiles.find(path);
  if (it == m_tiles.end()) return;
  const TileEntry entry = it->second;
  m_tiles.erase(it);
  auto layer = m_layerOf.find(entry.z * 10 + entry.pass);
  if (layer == m_layerOf.end()) return;
  if (VltWaiLayer* l = m_set.GetLayer(layer->second)) l->AddTileImage(path, entry.rect);
}

void AreaRun::PlaceInTiff(const KwString& path, int z, int64_t x, int64_t y, const KwString& mapId) {
  VltImage image;
  if (!image.LoadFile(path, nullptr, nullptr) || !image.GetDib()) return;
  const int k = m_zmax - z;
  const int64_t l = int64_t(1) << k;
  const int64_t xOffset = x * 256 - (m_top.x0 * 256) / l;
  const int64_t yOffset = (m_top.y1 * 256) / l - y * 256 - 256;
  if (!m_levelCompression.count(k)) {
    m_levelCompression[k] = IsJpegPath(path) ? 7 : 5;
    m_levelNames[k] = KwFormat(u"%s Zoom%02d", mapId, z);
  }
  if (DibHeader(*image.GetDib()).biBitCount == 24) {
    m_tiff->WriteRows(*image.GetDib(), int(xOffset), int(yOffset), k);
    return;
  }
  std::unique_ptr<VltImage> rgb = image.ToRgb24();
  if (rgb && rgb->GetDib()) m_tiff->WriteRows(*rgb->GetDib(), int(xOffset), int(yOffset), k);
}

void AreaRun::FinishTiff() {
  if (m_progress) m_progress->ResetTimer(0);
  const int written = m_tiff->WriteFixupLevels(&m_levelCompression, &m_levelNames, m_progress);
  m_tiff.reset();
  if (written != 1) return;
  int index = kFirstTileLayer;
  for (int i = kFirstTileLayer; i < m_set.GetLayerCount(); ++i)
    if (m_set.GetLayer(i) && m_set.GetLayer(i)->GetImageCount() == 0) {
      index = i;
      break;
    }
  VltWaiLayer* l = m_set.GetLayer(index);
  if (!l) return;
  VltWTiff reader;
  const int pages = reader.Open(m_s.tiffPath);
  if (pages < 1) return;
  if (pages > 1) {
    // A pyramid: the layer reads the tiled file's own header and placement.
    VltImage placeholder;
    l->AddImage(&placeholder, m_s.tiffPath);
    return;
  }
  BITMAPINFOHEADER header{};
  reader.GetInfoHeader(header);
  CoordInfoData data;
  reader.GetData(data);
  reader.Close();
  l->AddImageFile(m_s.tiffPath, data, header, 0);
}

}  // namespace

int32_t DownloadTilesToWai(const TileToWaiSettings& settings, VltMgr& project, const _FRECT& area,
                           KwProgress* progress) {
  VltCJBK* layer = MainTileLayer(&project);
  if (!layer) return 0;
  VltWai* set = VltWai::FromProject(&project);
  if (!set) {
    project.Held().wideAreaImages = std::make_unique<VltWai>();
    project.Held().wideAreaImages->SetOwner(&project);
    set = VltWai::FromProject(&project);
  }
  // The downloaded tiles live from layer 2 on: the first two layers are the user's.
  if (set->GetLayerCount() < kFirstTileLayer) set->SetLayerCount(kFirstTileLayer);
  AreaRun run(settings, project, *layer, *set, progress);
  return run.Run(area);
}

int32_t IsWaiTileLayerShown(VltMgr& project) {
  VltWai* set = VltWai::FromProject(&project);
  VltWaiLayer* l = set ? set->GetLayer(kFirstTileLayer) : nullptr;
  return l && l->GetHide() == 0 ? 1 : 0;
}

void ShowWaiTileLayers(VltMgr& project, int32_t show) {
  VltWai* set = VltWai::FromProject(&project);
  if (!set || set->GetLayerCount() <= kFirstTileLayer) return;
  for (int i = kFirstTileLayer; i < set->GetLayerCount(); ++i)
    if (VltWaiLayer* l = set->GetLayer(i)) l->SetHide(show ? 0 : 1);
  set->SetModified(1);
}
