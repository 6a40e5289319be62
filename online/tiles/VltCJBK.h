#pragma once
// The web tile layer of a project: which of the agency's web maps lies under the
// project's own layers, how it is shown, where its tiles come from (the web or a local tile
// folder), the links and zoom-map tables the user added, and the state of its downloads.
// Every project holds one (a second serves the second map pane); the project file stores
// its binary body. The drawing reads it on every redraw; the web-map commands change its
// fields directly and mark the project modified.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "model/base/VltBase.h"
#include "graphics/KwDib.h"
#include "graphics/style/StyleRecords.h"
#include "online/tiles/CJDownloadQueue.h"
#include "online/tiles/CJKmlLink.h"
#include "online/tiles/CJNetworkLink.h"
#include "online/tiles/CJZoomMapTable.h"
#include "platform/KwString.h"

class VltPaint;

class VltCJBK : public VltBase {
 public:
  // Tile modes.
  static constexpr uint8_t kModeNone = 0;
  static constexpr uint8_t kModeMapSet = 10;
  static constexpr uint8_t kModeXyz = 20;
  static constexpr uint8_t kModeCustomTable = 30;
  // XYZ map word 20: the zoom-band word chooses the map of each band.
  static constexpr int32_t kXyzByBand = 20;
  static constexpr int32_t kXyz2012 = 0x10000000;
  // Local mode bit: the local folder is itself the tile root.
  static constexpr int32_t kLocalRootIsFolder = 0x10;
  // Widest old-grid scale step the printing limit honours.
  static constexpr int32_t kMaxScaleLimit = 30720;

  VltCJBK();
  ~VltCJBK() override;

  static const KwRuntimeClass& ClassVltCJBK();
  const KwRuntimeClass& GetRuntimeClass() const override;

  // ---- mode predicates ----
  bool IsOldGridMode() const { return tileMode >= 1 && tileMode <= 9; }
  bool IsMapSetMode() const { return tileMode == kModeMapSet; }
  bool IsMapSet(int set) const { return IsMapSetMode() && mapSetNumber == set; }
  bool IsUniformXyzMode() const { return tileMode == kModeXyz && xyzMapWord == kXyzByBand; }
  // Numbered as the web-map commands number the maps: codes up to 9 the 2012 maps, codes
  // above 9 the current maps (low byte + 10).
  bool IsZoomBandMap(int code) const;
  bool IsWebTileMode() const { return tileMode == kModeMapSet || tileMode == kModeXyz || tileMode >= kModeCustomTable; }
  bool HasMapSelected() const;

  // ---- local mode ----
  int32_t IsLocalMode() const { return m_localMode; }
  const KwString& GetLocalFolder() const { return m_localFolder; }
  // An empty folder switches local mode off and empties the folder; otherwise the mode
  // becomes `value` and the folder the text with a trailing separator.
  void SetLocalMode(KwStringView folder, int32_t value);
  // Only the mode value changes; the folder stays.
  void SetLocalModeValue(int32_t value) { m_localMode = value; }
  // Deletes the folder "CJ4" under the local folder with everything in it.
  bool ClearLocalTileFolder();

  // ---- zoom and scale limits (printing and exports) ----
  void SetZoomLimit(int z) { m_zoomLimit = z; }
  // True when the limit is 1 to 18; the limit is written to `out` when given.
  bool GetZoomLimit(int* out) const;
  void PushZoomLimit(int z);
  void PopZoomLimit();
  int ClampZoom(int z, int extra) const;
  void SetScaleLimit(int step) { m_scaleLimit = step; }
  int GetScaleLimit() const { return m_scaleLimit; }
  int ClampScale(int step) const;
  // The old-grid scale step for a view `pixels` wide spanning `degrees` of longitude.
  int SelectTileScale(int pixels, double degrees) const;

  // ---- tile names (the XYZ and map-set families) ----
  // XYZ tile (x, y, z) of the map chosen by the map word and the band word: returns 3 with
  // path "id/z/x/y.ext", or 0 with all three outputs empty (or, for the shaded 2012 maps
  // outside their zooms, untouched) when no map exists at z.
  int GetXyzTileName(int x, int y, int z, KwString* path, KwString* id, KwString* ext, int mapWord, int bandWord);
  // Tile (x, y) at level z of the older tile service; returns the URL-base type, 1 or 2.
  int GetMapSetTileName(int x, int y, int z, KwString* path, KwString* name, KwString* code, int mapSetWord,
                        int setNumber);

  // ---- the tile disk cache (CJTileDiskCache.h) ----
  // Flags of LoadCachedTile.
  static constexpr int kLoadCacheFile = 1;         // a cache file: age test, deleted when broken
  static constexpr int kLoadNoNormalise = 0x10;    // never CJConvertTileDib
  static constexpr int kLoadNormaliseBelow24 = 0x20;  // CJConvertTileDib only below 24 bits
  // Tiles older than this many days are fetched again; 0 or less: any age will do.
  void SetCacheDays(int days) { cacheDays = days; }
  // The tile at `path` as a DIB owned by the memory tile cache (the caller must not free
  // it), or null. With kLoadCacheFile (and not in local mode, with cache days above 0) a
  // file older than the cache days gives null and stays for the caller to replace; a file
  // that does not decode is deleted. `jpeg` bit 0 decodes JPEG, else PNG, whose
  // transparency word (bit 31 | table index or 0x00BBGGRR colour) goes to `transparency`
  // and is kept with the tile in the memory cache. The file's access time is stamped.
  const PackedDib* LoadCachedTile(const KwString& path, int flags, int jpeg, uint32_t* transparency);

  // ---- colour effects (CJXyzTile.h) ----
  // A copy of the tile with the layer's monotone, contrast reduction and whitening, the
  // effects applied OR-ed into `applied` (kCJEffect...); nullopt (draw the tile as it is,
  // `applied` untouched) when all three are 0 or the DIB is null or malformed.
  std::optional<PackedDib> ApplyTileEffects(const PackedDib* dib, int* applied) const;

  // ---- elevation under a point (CJElevation.h) ----
  // Starts the background query of the elevation at point[0] = longitude, point[1] =
  // latitude (point[2] is the third value: 0 lets a repeated point answer from memory).
  // 1 started; 0 outside the service's area or while an earlier result is unhandled.
  int StartElevationQuery(void* window, int message, const double point[3]) const;

  // ---- the layer's download queue (CJDownloadQueue.h for the loop) ----
  bool BeginDownloads(int n) { return m_downloads->Begin(n); }
  // Both first copy the layer's proxy name, user and password into CJHttpSettings.
  bool QueueDownload(const KwString& url, std::unique_ptr<CFile> target, int tag1, int tag2, int tag3, int tag4);
  bool QueueDownloadToFile(const KwString& url, const KwString& path, int tag1, int tag2, int tag3, int tag4);
  bool GetFinishedDownload(CJTileRequest& out, int32_t& pending) { return m_downloads->GetFinished(out, pending); }
  // True for a URL answered 404 while this layer lives.
  bool IsMissingTile(const KwString& url) const { return m_downloads->IsMissing(url); }
  int32_t GetPendingCount() const { return m_downloads->PendingCount(); }
  void EndDownloads() { m_downloads->End(); }
  // The tile download commands set kCJTileCommandRetries after BeginDownloads.
  void SetDownloadRetries(int n) { m_downloads->SetRetryCount(n); }
  // Vector tile URLs the server answered 404, compared exactly; kept for the layer's life
  // and never stored.
  bool IsMissingVectorTile(const KwString& url) const { return missingVectorTiles.count(url) != 0; }
  void AddMissingVectorTile(const KwString& url) { missingVectorTiles.insert(url); }
  // The queue itself (tests give it a virtual clock through ReplaceDownloadQueue).
  CJDownloadQueue& Downloads() { return *m_downloads; }
  void ReplaceDownloadQueue(std::unique_ptr<CJDownloadQueue> queue) { m_downloads = std::move(queue); }

  // ---- plain accessors the background drawers use ----
  int GetMapSetBands() const { return mapSetWord; }
  int GetMapSetNumber() const { return mapSetNumber; }
  const KwString& GetTileTitle() const { return attributionTitle; }
  void SetTileTitle(const KwString& title) { attributionTitle = title; }
  int GetShowTileNamesV4() const { return showXyzTileNames; }
  int HasKmlLinks() const { return tileLinks.empty() ? 0 : 1; }
  // Whether the layer holds KML network links or bounding-box links to draw over the tiles.
  int HasNetworkLinks() const { return networkLinks.empty() ? 0 : 1; }

  // ---- KML network links and bounding-box links (drawn by the painter's tile step) ----
  // Draws every shown link over the tiles; `view` is the view's box in degrees. The
  // attribution title becomes the titles of the links that drew, joined by two blanks.
  // true when a link drew something.
  bool DrawKmlLinks(VltPaint& paint, const _FRECT& view, int passOn);
  // The number of ground overlays of the service's answer for the view's box.
  int DrawBboxLink(VltPaint& paint, const KwString& url, const _FRECT& view, int opacity);
  // The number of ground overlays drawn, or the sum over the nested links that drew; 0 on
  // failure or when the painter was cancelled.
  int DrawKmlLink(VltPaint& paint, const KwString& url, const _FRECT& view, int opacity, int passOn);

  // ---- copies and the stored body ----
  // A new layer equal in everything the body stores; the rest has construction values.
  std::unique_ptr<VltCJBK> Dup();
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;

  // ---- fields (stored ones are marked) ----
  uint8_t tileMode = kModeNone;        // stored
  uint8_t vectorTiles = 0;             // stored: 1 roads, 2 railways, 4 rivers
  int32_t gridMapWord = 0x4430;        // stored
  int32_t substituteMap = 0;           // stored
  int32_t saboMap = 0;                 // stored
  int32_t mapSetWord = 0x410;          // stored
  int32_t mapSetNumber = 0;            // stored
  int32_t xyzMapWord = 0x410;          // stored
  int32_t zoomBandWord = 0;            // stored
  int32_t optionWord = 1;              // stored
  int32_t monotone = 0;                // stored
  int32_t contrastReduction = 0;       // stored
  int32_t whitening = 0;               // stored
  int32_t elevationOption = 0;         // stored
  int32_t drawMode = 0;                // stored
  int32_t drawModeValue = 0;           // stored
  int32_t zoomEffect = 0;              // stored
  std::array<uint8_t, 12> reserved{};  // stored
  KwString proxyName;
  KwString proxyUser;
  KwString proxyPassword;  // never logged, never stored with the layer
  KwString attributionTitle;
  int32_t currentLevel = 0;
  int32_t showGridTileNames = 1;  // stored
  int32_t showXyzTileNames = 1;   // stored
  int64_t referenceTime = 0;
  int32_t cacheDays = 30;
  int32_t downloadThreads = 16;
  std::vector<CJNetworkLink> networkLinks;    // stored, body list 0
  std::vector<CJZoomMapTable> zoomMapTables;  // stored, body list 1
  std::vector<CJKmlLink> tileLinks;           // stored, body list 2
  ScaleDispControl scaleControl;              // the scales at which tiles and links are drawn
  KwString linkTitle;
  std::set<KwString> missingVectorTiles;

 private:
  int32_t m_localMode = 0;  // stored
  KwString m_localFolder;   // stored when not empty
  int32_t m_zoomLimit = -1;
  int32_t m_scaleLimit = -1;
  std::vector<int32_t> m_zoomLimitStack;
  std::unique_ptr<CJDownloadQueue> m_downloads;
};

// Whether a printed image of width x height pixels at `dpi` is small enough (at most A3)
// to be filled with web tiles.
bool CJFitsPrintLimit(int dpi, double width, double height);
