#pragma once
// How the web tiles are fetched: the tile cache (clearing it, its folder, statistics and
// lifetime), the local (offline) mode in which the web tile layer reads only its local tile
// folder and downloads nothing, and the proxy server. The local mode and the cache settings
// are kept equal in the document's tile layer and the application's; the proxy goes to the
// settings that the tile layer reads when it is made (the next start). User names and
// passwords are stored only in their protected form.
//
// Results: 1 done, 9 declined or cancelled, -2 no project.
#include <cstdint>

#include "platform/KwString.h"

class VltMgr;

// The cache dialog's values.
struct LocalModeDlgData {
  int32_t localMode = 0;  // carried unchanged (the dialog cannot switch it)
  KwString folder;        // the tile root: tiles lie in its "CJ4/"
  int32_t maxSizeMb = 0;  // not used
  int32_t cacheDays = 30;
};

// What the dialog shows of the folder's "CJ4/".
struct TileCacheStats {
  int32_t files = 0;
  uint32_t kilobytes = 0;
  KwString filesText, usedText, freeText;
};
// Counts every file below folder + "CJ4/" (names beginning with "." left out), each file
// its size in kilobytes rounded up; the used space in MB (" MB" after it when there are
// files) and the free space of the folder's disk in MB (0 when it cannot be asked).
TileCacheStats CountTileCacheFolder(const KwString& folder);

// The cache dialog's logic over its values.
class LocalModeDlgLogic {
 public:
  explicit LocalModeDlgLogic(LocalModeDlgData values) : data(std::move(values)) { Refresh(); }
  void Refresh() { stats = CountTileCacheFolder(data.folder); }
  // "キャッシュフォルダの変更...": the desktop's folder chooser at the current folder; the
  // same folder gives the popup. True when the folder changed.
  bool ChangeFolder();
  // "キャッシュフォルダのクリア": asks, then deletes folder + "CJ4/" and empties the memory
  // tile cache. True when deleted.
  bool ClearFolder();
  // The lifetime edit and the clear button are disabled in local mode.
  bool CanEdit() const { return data.localMode == 0; }

  LocalModeDlgData data;
  TileCacheStats stats;
};

// The proxy dialog's values ("ProxySetupDlg").
struct ProxySetupValues {
  int32_t useProxy = 0;
  KwString server, port, user, password;
  void Load();
  void Save() const;
};
// The settings the tile layer reads: "Proxy"/"Name" = "server:port", "UserE", "PasswdE"
// when a proxy is used; otherwise only the name is emptied.
void CommitProxySettings(const ProxySetupValues& values);

// The tile root the cache dialog shows when the layer has no local tile folder: the cache
// root, whose "CJ4/" is the tile cache folder.
KwString DefaultTileRoot();

class TileCachePort {
 public:
  virtual ~TileCachePort() = default;
  virtual VltMgr* Project() = 0;
  virtual VltMgr* AppProject() = 0;
  virtual void Redraw() = 0;
  virtual void RefreshIndexMap() = 0;
  // The dialogs: true on OK with the values edited in place.
  virtual bool RunLocalModeDialog(LocalModeDlgData& data) = 0;
  virtual bool RunProxyDialog(ProxySetupValues& values) = 0;
  // The connection test (the update check, synchronous): false when nothing answered.
  virtual bool ConnectionAnswers() = 0;
};

class TileCacheCommands {
 public:
  explicit TileCacheCommands(TileCachePort& port) : m_port(port) {}
  int32_t OnTileCacheClear();
  int32_t OnToggleLocalMode();
  int32_t OnCacheSettings();
  int32_t OnProxySettings();

 private:
  void MarkModified();
  TileCachePort& m_port;
};
