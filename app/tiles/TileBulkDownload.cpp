#include "app/tiles/TileBulkDownload.h"

#include <algorithm>

#include "app/shell/AppMessages.h"
#include "app/tiles/TileDownloadCore.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "geometry/projection/ConformalProjection.h"
#include "online/tiles/CJDownloadQueue.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr char16_t kSection[] = u"V4TileDownloadDlg";
constexpr uint32_t kInfoIcon = 0x40, kYesNoDefaultNo = 0x104;
constexpr int32_t kYes = 6;

}  // namespace

void V4TileDownloadSettings::Load() {
  KwGetProfileString(dir, kSection, u"Dir", u"");
  zoomMask = KwGetProfileInt(kSection, u"Zoom", 0x3fff);
  multi = KwGetProfileInt(kSection, u"Multi", 20);
}

void V4TileDownloadSettings::Save() const {
  KwWriteProfileString(kSection, u"Dir", dir.c_str());
  KwWriteProfileInt(kSection, u"Zoom", zoomMask);
  KwWriteProfileInt(kSection, u"Multi", multi);
}

int32_t BulkDownloadThreads(int32_t multi) { return multi <= 0 ? 1 : std::min(multi, 1000); }

KwString BulkDownloadLogLine(int32_t status, const KwString& path) {
  if (status < 0) return KwFormat(u"<%5d> %s\r\n", -status, path);
  return KwFormat(u"[%3d] %s\r\n", status, path);
}

KwString BulkDownloadLogName(const SYSTEMTIME& t) {
  return KwFormat(u"GSITileDownload-%d-%02d-%02d-%02d-%02d", int(t.wYear), int(t.wMonth), int(t.wDay), int(t.wHour),
                  int(t.wMinute));
}

KwString RunBulkTileDownload(const _FRECT& rect, const V4TileDownloadSettings& settings, VltCJBK& layer,
                             KwProgress* progress, const std::function<SYSTEMTIME()>& now) {
  const int32_t threads = BulkDownloadThreads(settings.multi);
  const int32_t oldRetries = layer.Downloads().RetryCount();
  if (threads > 1) {
    layer.BeginDownloads(threads);
    layer.SetDownloadRetries(kCJTileCommandRetries);
  }
  const KwString root = WithTrailingSeparator(settings.dir);
  const KwString tileFolder = root + u"CJ4/";
  if (progress) progress->Begin(0x12, 1, -1, -1, -1);
  const int32_t mapWord = layer.xyzMapWord, bandWord = layer.zoomBandWord;
  auto selected = [&](int z) { return (settings.zoomMask >> (z - kBulkFirstZoom) & 1) != 0; };

  uint64_t total = 0;
  for (int z = kBulkFirstZoom; z <= kBulkLastZoom; ++z) {
    TileRange r;
    if (selected(z) && TileRangeOf(rect, z, r)) total += r.Count();
  }
  if (AppMessageBox(KwFormat(u"ダウンロードするタイル数は　%I64d　と予想されます\r\n 実行しますか？", int64_t(total)),
                    kYesNoDefaultNo, 0) != kYes) {
    if (progress) progress->End();
    return {};
  }

  KwLogHelper log(0, 0);
  int32_t pending = 0;
  uint64_t done = 0;
  auto cancelled = [&] { return progress && progress->GetCancelFlag() != 0; };
  auto finished = [&](CJTileRequest& request) {
    // The queue replaced the file only for a 200 answer with a body; nothing else is left.
    auto* file = dynamic_cast<CJReplacingFile*>(request.target.get());
    log.Append(BulkDownloadLogLine(request.result, file ? KwUtf8ToUtf16(file->TargetPath()) : request.path));
  };

  for (int z = kBulkFirstZoom; z <= kBulkLastZoom && !cancelled(); ++z) {
    if (!selected(z)) continue;
    if (TileProgressStep(done, total, z, progress)) break;
    TileRange r;
    if (!TileRangeOf(rect, z, r)) continue;
    KwCreateDirectories(tileFolder);
    for (int pass = 0; pass < 2 && !cancelled(); ++pass) {
      int32_t word = 0;
      if (!TilePassWord(mapWord, pass, word)) continue;
      if (TileProgressStep(done, total, z, progress)) break;
      for (int64_t y = r.y0; y < r.y1 && !cancelled(); ++y) {
        for (int64_t x = r.x0; x < r.x1; ++x) {
          ++done;
          if (done % 10 == 0 && TileProgressStep(done, total, z, progress)) break;
          KwString url, mapId, ext;
          if (!ZoomBandTileUrl(layer, x, y, z, word, bandWord, url, mapId, ext)) continue;
          const KwString folder = KwFormat(u"%s%s/%d/%I64d", tileFolder, mapId, z, x);
          KwCreateDirectories(folder);
          const KwString path = KwFormat(u"%s/%I64d%s", folder, y, ext);
          // The tile reaches its path only complete: it is written beside it and moved there.
          auto file = std::make_unique<CJReplacingFile>(path);
          if (!file->IsOpen()) {
            AppMessageBox(path + u" ：ファイルへ書き込みできません", kInfoIcon, 0);
            if (progress) progress->SetCancelFlag(1);
            break;
          }
          if (threads < 2) {
            if (TileHttpDownload(url, *file)) file->Commit();
            continue;
          }
          CollectFinishedTiles(layer, threads, pending, finished);
          if (layer.QueueDownload(url, std::move(file), int32_t(x), int32_t(y), 0, IsJpegPath(path) ? 1 : 0)) ++pending;
        }
      }
    }
  }
  if (cancelled() && progress) progress->SetStatusText(u"キャンセル処理中...");
  DrainFinishedTiles(layer, pending, finished);
  if (threads > 1) {
    layer.EndDownloads();
    layer.SetDownloadRetries(oldRetries);
  }
  if (progress) progress->End();

  const KwString logPath = root + BulkDownloadLogName(now ? now() : KwLocalNow()) + u".txt";
  KwString text;
  log.GetText(text);
  const std::string bytes = KwWideToStdString(KwStringView(text), kCpOem);
  KwWriteFileReplacing(logPath, [&](KwFile& f) {
    if (!bytes.empty()) f.Write(bytes.data(), uint32_t(bytes.size()));
    return true;
  });
  KwGetUiServices().Launcher().Open(logPath);
  return logPath;
}

void DownloadTilesForExport(const _FRECT& rect, VltCJBK* layer, KwProgress* progress,
                            const V4TileDownloadDialogFn& dialog) {
  V4TileDownloadSettings settings;
  settings.Load();
  if (!dialog || !dialog(settings)) return;
  settings.Save();
  if (settings.dir.empty() || !layer) return;
  RunBulkTileDownload(rect, settings, *layer, progress);
}

void LonLatToWebMercator(const _FPOINT& origin, _FPOINT& point) {
  const double x = WebMercatorX(origin, point.x);
  const double y = WebMercatorY(origin, point.y);
  point.x = x;
  point.y = y;
}
