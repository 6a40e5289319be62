#pragma once
// The bulk download of the agency's zoom-band tiles of a rectangle into a folder laid out
// like the tile cache ("CJ4/" map id / zoom / column / row), so that the folder can later
// serve as the tile layer's local tile folder. Nothing enters the project; a result log
// "GSITileDownload-<date and time>.txt" is written into the folder and opened for the
// user, also after a cancel.
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class KwProgress;
class VltCJBK;

// The dialog's values, section "V4TileDownloadDlg".
struct V4TileDownloadSettings {
  KwString dir;                 // "Dir": where "CJ4/" is created
  int32_t zoomMask = 0x3fff;    // "Zoom": bit k = zoom k + 2
  int32_t multi = 20;           // "Multi": simultaneous requests
  void Load();
  void Save() const;
};
inline constexpr int kBulkFirstZoom = 2, kBulkLastZoom = 18;

// The download pool's size for "Multi": at most 1000, 1 for 0 or less.
int32_t BulkDownloadThreads(int32_t multi);

// The log lines of one asynchronous result: "[200] path", "<    n> path" for an error -n,
// "[status] path" otherwise, each ended by CR LF.
KwString BulkDownloadLogLine(int32_t status, const KwString& path);
// "GSITileDownload-%d-%02d-%02d-%02d-%02d" of the local time.
KwString BulkDownloadLogName(const SYSTEMTIME& now);

// The run after the dialog: asks for the estimate, downloads every selected zoom's tiles
// of `rect` (longitude/latitude) into settings.dir + "CJ4/", writes the log and opens it
// with the desktop's launcher. `progress` may be null; `now` stamps the log's name (empty:
// the local time). Returns the log's path, empty when the user declined.
KwString RunBulkTileDownload(const _FRECT& rect, const V4TileDownloadSettings& settings, VltCJBK& layer,
                             KwProgress* progress, const std::function<SYSTEMTIME()>& now = {});

// The whole command: the dialog (through `dialog`, which shows the values and answers
// true on OK), then, with a non-empty folder, the run on the layer.
using V4TileDownloadDialogFn = std::function<bool(V4TileDownloadSettings&)>;
void DownloadTilesForExport(const _FRECT& rect, VltCJBK* layer, KwProgress* progress,
                            const V4TileDownloadDialogFn& dialog);

// A point in degrees to Web Mercator metres of the origin record (radius, x0, y0; see
// WebMercatorOrigin), in place. The latitude is not clamped.
void LonLatToWebMercator(const _FPOINT& origin, _FPOINT& point);
