#include "render/background/webmaps/VltVectorTiles.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/KwDirectory.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "model/base/CoordInfo.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/CJVectorTile.h"
#include "online/tiles/VltCJBK.h"
#include "online/widearea/VltWaLine.h"
#include "platform/KwFormat.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/background/tiles/TileHttpRead.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr int32_t kZoom = 16;
constexpr int32_t kMaxSpan = 1000;
constexpr uint32_t kPollMs = 100;

struct Theme {
  uint8_t bit;
  int32_t number;
  const char16_t* path;
  const char16_t* file;
  const char16_t* slot;
};
constexpr Theme kThemes[] = {
    {kVectorTileRoads, 1, u"experimental_rdcl/", u"rdcl.geojson", u"道路中心線"},
    {kVectorTileRailways, 2, u"experimental_railcl/", u"railcl.geojson", u"鉄道中心線"},
    {kVectorTileRivers, 3, u"experimental_rvrcl/", u"rvrcl.geojson", u"河川中心線"},
};

void AddSeparator(KwString& folder) {
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
}

struct TileRun {
  VltPaint& paint;
  VltCJBK& layer;
  VltWaLine& set;
  KwString base;    // with its separator
  KwString project;  // the project file's path, for registered paths stored relative
  bool local = false;
  int32_t workers = 1;
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

struct Pending {
  KwString key, path;
};

VltWvecSlot* SlotOf(VltWaLine& set, const Theme& theme) {
  int32_t index = set.FindSlot(theme.slot);
  if (index < 0) {
    for (int32_t i = 0; i < set.GetSlotCount() && index < 0; ++i)
      if (VltWvecSlot* s = set.GetSlot(i); s && s->GetItemCount() < 1) {
        s->SetName(theme.slot);
        index = i;
      }
  }
  if (index < 0) index = set.AddSlot(theme.slot) - 1;  // AddSlot answers the new count
  VltWvecSlot* slot = set.GetSlot(index);
  if (slot) slot->LayerSlave = 1;
  return slot;
}

bool RegisteredWithFile(const TileRun& run, VltWvecSlot& slot, const KwString& key) {
  _VltLayerInfoSt info;
  if (slot.FindLayerByName(key, &info) < 0) return false;
  const KwString stored = slot.GetLayerInfoPath(&info);
  if (stored.empty()) return false;
  return KwFileExists(stored) || (!run.project.empty() && KwFileExists(KwMakeFullPath(stored, run.project)));
}

void Register(TileRun& run, VltWvecSlot& slot, const Theme& theme, const KwString& path, const KwString& key) {
  std::shared_ptr<VltLayer> tile = VltLoadVectorTileLayer(run.paint, path, theme.number);
  if (!tile) return;
  tile->SetName(key.c_str());
  slot.AddLayer(tile, VltWvecSlot::kAddCache);
}

void ProcessTheme(TileRun& run, const Theme& theme, const KwString& urlBase) {
  VltWvecSlot* slot = SlotOf(run.set, theme);
  if (!slot) return;
  std::map<KwString, Pending> remembered;
  bool cancelled = false;
  for (int32_t y = run.y0; y < run.y1 && !cancelled; ++y) {
    for (int32_t x = run.x0; x < run.x1; ++x) {
      if (run.paint.CheckCancel()) {
        cancelled = true;
        break;
      }
      const KwString key = KwFormat(u"%s_%d_%d_%d", theme.file, kZoom, x, y);
      if (RegisteredWithFile(run, *slot, key)) continue;
      const KwString url = KwFormat(u"%s%d/%d/%d.geojson", urlBase + theme.path, kZoom, x, y);
      if (run.layer.IsMissingVectorTile(url)) continue;
      // The separator after the base folder stays also for a local folder that is itself
      // the tile root: without it the tiles would land beside that folder.
      const KwString folder = KwFormat(u"%s%s/%d/%d", run.base, theme.file, kZoom, x);
      if (!run.local) KwCreateDirectories(folder);
      const KwString path = KwFormat(u"%s/%s_%02d_%d_%d.geojson", folder, theme.file, kZoom, x, y);
      remembered[url] = {key, path};
      if (KwFileExists(path)) {
        Register(run, *slot, theme, path, key);
        continue;
      }
      // Working offline: what the local folder lacks is not fetched.
      if (run.local) continue;
      if (run.workers > 1) {
        // The queue writes beside the file and puts it in place only after a 200 with a
        // body, so no half-written tile is ever read back.
        run.layer.QueueDownloadToFile(url, path, x, y, 0, 2);
        continue;
      }
      uint64_t bytes = 0;
      int32_t status = 0;
      bool stored = false;
      {
        CJReplacingFile file(path);
        if (!file.IsOpen()) continue;
        status = _HttpRead(url, file, &bytes);
        stored = status == 200 && bytes > 0 && file.Commit();
      }
      if (stored) {
        Register(run, *slot, theme, path, key);
      } else if (status == 404) {
        run.layer.AddMissingVectorTile(url);
      } else {
        run.paint.CountHttpFailure(status);
        KwDeleteFile(path, kKwDeleteOutright);
        KwLogPrint(u"_HttpRead [%s][%d] failed.", url, status);
      }
    }
  }
  if (run.workers <= 1) return;
  // The wait is not cut short by Escape: the workers' files would be left behind.
  while (run.layer.GetPendingCount() > 0) {
    CJTileRequest done;
    int32_t left = 0;
    if (!run.layer.GetFinishedDownload(done, left)) {
      if (left < 1) break;
      run.paint.Pause(kPollMs);
      continue;
    }
    const int64_t length = done.target ? int64_t(done.target->GetLength()) : 0;
    done.target.reset();
    const auto it = remembered.find(done.url);
    if (done.result == 200 && length > 0) {
      if (it != remembered.end()) Register(run, *slot, theme, it->second.path, it->second.key);
    } else if (done.result == 404) {
      run.layer.AddMissingVectorTile(done.url);
    } else {
      run.paint.CountHttpFailure(done.result);
      if (it != remembered.end()) KwDeleteFile(it->second.path, kKwDeleteOutright);
      KwLogPrint(u"_HttpRead [%s][%d] %d bytes failed.", done.url, done.result, int32_t(length));
    }
  }
  run.layer.EndDownloads();
}

}  // namespace

std::unique_ptr<VltLayer> VltLoadVectorTileLayer(VltPaint&, const KwString& path, int32_t theme) {
  return CJLoadVectorTile(path, nullptr, theme, 0, nullptr);
}

void VltDrawVectorTiles(VltPaint& paint) {
  VltCJBK* layer = paint.GetCJBK();
  VltPaintProject* project = paint.GetProject();
  auto* set = project ? dynamic_cast<VltWaLine*>(project->GetWideAreaLines()) : nullptr;
  if (!layer || !set || (layer->vectorTiles & (kVectorTileRoads | kVectorTileRailways | kVectorTileRivers)) == 0)
    return;
  if (!CJTileLayerInScale(paint, *layer)) return;

  TileRun run{paint, *layer, *set, {}, {}, layer->IsLocalMode() != 0};
  if (run.local) {
    run.base = layer->GetLocalFolder();
    AddSeparator(run.base);
    if (!(layer->IsLocalMode() & VltCJBK::kLocalRootIsFolder)) run.base += u"CJ4/";
  } else {
    run.base = CJCacheFolder4(nullptr);
    AddSeparator(run.base);
    KwCreateDirectories(run.base);
  }
  if (VltMgr* owner = set->GetOwner()) run.project = owner->GetPathName();

  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  VltCoordConversionScope scope(paint);
  if (scope.Begin(degrees, 1) < 0) return;
  const _FRECT box = CJDeviceExtent(paint);
  const _FRECT& device = paint.GetDeviceRect();
  const int32_t flags = kCJZoomNoLowerFive | (UseWebMercatorForLayer(paint.GetCurrentDrawLayer()) ? kCJZoomNoLowerBound : 0);
  if (ZoomFromSpan(box.maxx - box.minx, int32_t(device.maxx - device.minx), flags) < kZoom) return;

  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  LonLatRectToTileRange(box, kZoom, &minX, &minY, &maxX, &maxY);
  run.x0 = int32_t(std::floor(minX)), run.x1 = int32_t(std::floor(maxX)) + 1;
  run.y0 = int32_t(std::floor(minY)), run.y1 = int32_t(std::floor(maxY)) + 1;
  if (!run.local) KwCreateDirectories(KwFormat(u"%s%d/", run.base, kZoom));
  if (run.x1 - run.x0 < 0 || run.x1 - run.x0 > kMaxSpan || run.y1 - run.y0 < 0 || run.y1 - run.y0 > kMaxSpan) return;

  run.workers = KwGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  // Columns off the world's edge are fetched one at a time.
  if (run.x0 < 0 || run.x1 >= (1 << kZoom)) run.workers = 1;
  set->SetCacheSize(std::max(set->GetCacheSize(), 256));
  const KwString urlBase = CJBKGetUrlBase(kCJUrlBaseXyz, nullptr);
  for (const Theme& theme : kThemes) {
    if (!(layer->vectorTiles & theme.bit)) continue;
    if (run.workers > 1 && !layer->BeginDownloads(run.workers)) run.workers = 1;
    ProcessTheme(run, theme, urlBase);
  }
}
