#pragma once
// The tile download, cache and proxy dialogs on wx (logic in app/tiles), and the
// registration of their commands with the document's dispatcher.
#include "app/tiles/TileAreaDownload.h"
#include "app/tiles/TileBulkDownload.h"
#include "app/tiles/TileCacheCommands.h"
#include "ui/base/KwControlTable.h"

#include <vector>

class VltMgr;

KwDialogTable TileToWaiDialogTable();       // 2092
KwDialogTable V4TileDownloadDialogTable();  // 2030
KwDialogTable LocalModeDialogTable();       // 2039
KwDialogTable ProxySetupDialogTable();      // 2050

bool RunTileToWaiDialog(TileToWaiSettings& settings);
bool RunV4TileDownloadDialog(V4TileDownloadSettings& settings);
bool RunLocalModeDialog(LocalModeDlgData& data);
bool RunProxySetupDialog(ProxySetupValues& values);

class CTrHoundDoc;
// The download into the project's wide-area set: the dialog, then the run over the active
// view's bounds in degrees. 9 cancelled at the dialog, 1 done, 0 failed.
int32_t RunTileSetDownload(CTrHoundDoc& doc, VltMgr& project);
// The hidden flags of the wide-area set's layers from index 2 on.
std::vector<bool> DownloadedTileLayersHidden(VltMgr& project);

// Registers the four dialogs' factories so that they open by id.
void RegisterTileDownloadDialogs();
// Registers the cache, proxy, outside-map, elevation and control-point commands.
void RegisterTileDownloadCommandHandlers();
