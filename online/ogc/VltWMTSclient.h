#pragma once
// One OGC Web Map Tile Service the user has configured: where it is, what its capabilities
// offered (layers, tile matrix sets), which layer, set and image type are chosen, how its
// tiles are drawn, the credentials to reach it, and its tile supply (disk cache, memory
// cache, failed tiles, download queue). The project keeps a list of clients and stores
// each as a small XML document (WriteXml / ReadXml, also its body in binary projects).
//
// The stored password is scrambled so that it is not readable at a glance; that is no
// protection against anyone who has the file and this program. It never reaches a log.
//
// Main thread only; queued downloads run on pool threads and touch only their request.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"
#include "online/ogc/WmtsRecords.h"
#include "online/ogc/WmtsTileCache.h"
#include "online/tiles/CJDownloadQueue.h"
#include "platform/KwString.h"

class CFile;
class VltImage;
class KwWIC;

// Fills a REST resource template: "{TileMatrixSet}" and "{Style}" when present, then
// "{TileMatrix}", "{TileRow}" and "{TileCol}" (each required), first occurrences only,
// values inserted as they are. 0 (address untouched) when a required one is missing.
int BuildWmtsResourceUrl(const KwString& templ, const KwString& style, const KwString& tileMatrixSet,
                         const KwString& tileMatrix, const KwString& row, const KwString& col, KwString& address);
// Replaces the first occurrence (case-sensitive); 0 and no change when there is none.
int ReplaceFirstPlaceholder(KwString& text, KwStringView placeholder, KwStringView value);
// Appends "?" or "&" to a service address as the requests need: nothing when it ends in
// "?" or "&", "&" when it holds a "?" after its first character, else "?".
KwString WmtsJoinQuery(const KwString& base);

// Settings of the section "WMTS".
inline constexpr char16_t kWmtsSection[] = u"WMTS";
// Key text of the stored password's scrambling, and its default (13 characters).
inline constexpr char16_t kWmtsPassKeyKey[] = u"PassKey";
inline constexpr char16_t kWmtsPassKeyDefault[] = u"TrHound2Wmts!";
// Hosts of the outside image service that wants a validation key (empty: none).
inline constexpr char16_t kWmtsKeyedHost1Key[] = u"KeyedHost1";
inline constexpr char16_t kWmtsKeyedHost2Key[] = u"KeyedHost2";

class VltWMTSclient : public VltBase {
 public:
  VltWMTSclient();
  ~VltWMTSclient() override;
  VltWMTSclient(const VltWMTSclient&) = delete;
  VltWMTSclient& operator=(const VltWMTSclient&) = delete;

  // ---- the object (its records are public: the setup dialog fills them) ----
  int32_t acceptInvalidCert = 0;
  std::vector<WmtsLayer> layers;
  std::vector<WmtsTileMatrixSet> tileSets;
  int32_t curLayer = 0;
  int32_t curTileSet = 0;
  KwString curImageType = u"image/png";
  CoordInfo coord;
  _FRECT tileSetArea;
  int32_t webMercator = 0;
  KwString version = u"1.0.0";
  KwString baseUrl;
  KwString getTileUrl;
  KwString title;
  int32_t display = 1;
  int32_t scaleCtrl = 0;
  float scaleMin = 0, scaleMax = 0;
  int32_t alpha = 0;
  uint8_t alphaLevel = 255;
  int32_t transparent = 0;
  uint32_t tpColor = 0xFFFFFF;
  int32_t useGdiP = 0;
  KwString lastError;
  KwString user;
  KwString password;
  KwString accessKey;
  int32_t cacheMB = 256;
  // Asked while a download made at once runs: false stops it (the painter's Escape).
  std::function<bool()> keepGoing;

  // Null without layers; otherwise the current one, the index clamped into the list.
  WmtsLayer* GetCurrentLayer();
  WmtsTileMatrixSet* GetCurrentTileSet();

  // ---- cache folder ----
  // "WMTS"/"CacheFoler" when it names an existing folder, else the program's cache root;
  // then "VltWmts/", made when missing.
  static KwString GetCacheFolder();
  static KwString GetTileCachePath(const KwString& url, const KwString& extension);
  // Deletes the files (not the folders) in the cache folder.
  static void ClearCacheFolder();

  // ---- stored form ----
  int WriteXml(CFile& file);
  // `length` bytes from the file's position (0: to its end); non-zero on success.
  int ReadXml(CFile& file, uint64_t length);
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;

  // ---- capabilities ----
  // Downloads and reads the service's capabilities; non-zero on success (see the .cpp).
  int GetCapabilities(std::vector<WmtsLayer>& layersOut, std::vector<WmtsTileMatrixSet>& setsOut,
                      KwString& titleOut);
  // GET into a file with this client's credentials and certificate switch: 1 or 0 with
  // the error text.
  int HttpGet(const KwString& url, CFile& file, KwString& error, bool withCredentials = true, bool noCache = false);

  // ---- tile matrices and addresses ----
  int PrepareTileSet();
  int SelectTileMatrix(double span, double pixels);
  int TileToLonLatRect(int32_t col, int32_t row, int32_t matrix, _FRECT& out, int32_t flags);
  int LonLatToTile(double x, double y, int32_t matrix, double& col, double& row);
  int GetTileSetBoundsInView(const _FRECT& rect);
  // The key-value GetTile request of a tile (or the template's address when it fills).
  KwString BuildTileUrl(const WmtsLayer& layer, const WmtsTileMatrixSet& set, const WmtsTileMatrix& matrix,
                        const KwString& mimeType, int32_t row, int32_t col) const;

  // ---- tile supply ----
  VltImage* GetTileImage(int32_t col, int32_t row, int32_t matrix, KwWIC* decoder);
  // 0 nothing, 1 queued, else a ready image held by the memory cache.
  intptr_t QueueTiles(int32_t col, int32_t row, int32_t matrix);
  VltImage* LoadFinishedTile(WmtsTileRequest& request);
  void ForgetImage(VltImage* image);
  void ClearMemoryCache();
  VltImage* FindCachedImage(const KwString& key);
  void AddCachedImage(std::unique_ptr<VltImage> image, const KwString& key);
  uint64_t TrimMemoryCache(uint64_t total, uint64_t limit);
  size_t CachedCount() const { return m_cache.Count(); }
  bool IsFailed(const KwString& path) const { return m_failed.count(path) != 0; }

  bool BeginDownloads(int32_t threads) { return m_queue.Begin(threads); }
  bool GetFinishedDownload(WmtsTileRequest& out, int32_t& pending) { return m_queue.GetFinished(out, pending); }
  int32_t GetPendingCount() const { return m_queue.PendingCount(); }
  void EndDownloads() { m_queue.End(); }

 private:
  struct TileAddress;
  bool TileAddressFor(int32_t col, int32_t row, int32_t matrix, bool alwaysBoundsTest, bool queued,
                      TileAddress& out);
  bool ValidateKeyedService(const KwString& host);
  void Georeference(VltImage& image, const _FRECT& rect);

  WmtsTileCache m_cache;
  std::set<KwString> m_failed;
  CJDownloadQueue m_queue;
};

// The process-wide proxy name the WMTS clients' downloads use ("Proxy"/"Name" as the last
// client read it, at most 256 characters).
KwString WmtsProxyName();
