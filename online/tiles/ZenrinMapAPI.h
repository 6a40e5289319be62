#pragma once
// The client of a commercial map company's tile API: it logs in with the user's account,
// receives a session and a key, fetches map tiles through the service's WMTS GetTile
// endpoint in one of five map styles, keeps them in a disk cache (under the WMTS cache
// folder) and a memory cache, and logs out. The painter opens and closes one session per
// drawing pass.
//
// The client exists only while the setting "ZMapAPI"/"Enable" is above 0 (default 0):
// GetInstance gives null otherwise and nothing is ever sent. The account's password,
// key and session travel in request URLs, so no such URL is ever logged.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "online/ogc/WmtsTileCache.h"
#include "online/tiles/CJDownloadQueue.h"
#include "platform/KwString.h"

class VltImage;

inline constexpr char16_t kZMapApiSection[] = u"ZMapAPI";

class ZenrinMapAPI {
 public:
  static constexpr int32_t kQueue = 0x10;

  // The process-wide client (one per Runtime), made on first use; null while the switch is off.
  static ZenrinMapAPI* GetInstance();
  ZenrinMapAPI();
  virtual ~ZenrinMapAPI();  // logs out
  ZenrinMapAPI(const ZenrinMapAPI&) = delete;
  ZenrinMapAPI& operator=(const ZenrinMapAPI&) = delete;

  // Logs in; the logged-in value (1 when the service granted the map function).
  int Login();
  // Takes a login answer's body (UTF-8 JSON, comments allowed); the logged-in value.
  int ReadLoginAnswer(const std::string& text);
  // 1 when the service answered the logout with 200; 0 (nothing sent) without a session.
  int Logout();
  // Styles 1 to 5; anything above 5 is the fifth.
  void SetMapStyle(int32_t number);
  // The tile's image (held by the memory cache) as a pointer value, 0, or with kQueue 1
  // when a download was queued.
  intptr_t GetTile(int32_t x, int32_t y, int32_t zoom, int32_t flags);
  intptr_t QueueTile(int32_t x, int32_t y, int32_t zoom) { return GetTile(x, y, zoom, kQueue); }
  VltImage* LoadFinishedTile(WmtsTileRequest& request);
  void ForgetImage(VltImage* image);

  bool BeginDownloads(int32_t threads) { return m_queue.Begin(threads); }
  bool QueueDownload(const KwString& url, const KwString& path, int32_t x, int32_t y, int32_t z, int32_t kind) {
    return m_queue.QueueToFile(url, path, x, y, z, kind);
  }
  bool GetFinishedDownload(WmtsTileRequest& out, int32_t& pending) { return m_queue.GetFinished(out, pending); }
  int32_t GetPendingCount() const { return m_queue.PendingCount(); }
  void EndDownloads() { m_queue.End(); }

  // The layer identifier of a style row (0 to 4).
  static const char16_t* StyleLayer(int32_t row);
  int32_t StyleIndex() const { return m_style; }
  int32_t IsLoggedIn() const { return m_loggedIn; }
  const KwString& LastError() const { return m_lastError; }
  const KwString& AuthQuery() const { return m_authQuery; }
  // The cache file of a tile of the current style.
  KwString TileCachePath(int32_t x, int32_t y, int32_t zoom) const;

 private:
  VltImage* LoadTileFile(const KwString& path, int32_t x, int32_t y, int32_t zoom);

  int32_t m_style = 0;
  KwString m_lastError;
  int32_t m_loggedIn = 0;
  KwString m_aid, m_kid, m_areaCode, m_funcInfo, m_authQuery;
  WmtsTileCache m_cache;
  std::set<KwString> m_failed;
  int32_t m_cacheMB = 256;
  std::mutex m_lock;  // the memory cache and the failed tiles
  CJDownloadQueue m_queue;
  KwString m_domain, m_domain2, m_user, m_passwd, m_serviceId;
};
