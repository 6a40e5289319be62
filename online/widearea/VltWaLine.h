#pragma once
// The project's set of wide-area vector layers: layer files (or database tables) that are
// not part of the layer tree but registered by path in numbered slots and loaded only when
// a view needs them. The set owns its slots and one cache of the layers any slot loaded
// most recently, so redraws do not read them again; the cache is bounded and evicts the
// least recently used. Each project manager keeps exactly one set.
//
// Cached objects are shared: eviction drops the cache's reference only, so a layer a
// caller still draws stays valid until that caller lets go of it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "model/base/VltBase.h"
#include "online/widearea/VltWvecSlot.h"
#include "platform/KwString.h"

class KwProgress;
class VltLayer;

// Turns a registered layer file into a new layer (null when it cannot): full path,
// password (may be empty), load flags (always 7), error output (may be null), progress
// (may be null).
using VltWaLoadLayerFn = std::unique_ptr<VltLayer> (*)(const KwString& path, const KwString& password,
                                                       int32_t flags, int32_t* error, KwProgress* progress);

// What a slot needs of a spatial database table: a layer read for an area. The database
// library implements it and installs it at start-up.
class VltWvecSpatialSource {
 public:
  struct Request {
    KwString server, database, driver, user, password, table;
    int32_t coordType = 0, datum = 0, zone = 0, utmZone = 0;
    _FRECT area;
  };
  virtual ~VltWvecSpatialSource() = default;
  // A new layer holding the table's items in the area, or null.
  virtual std::unique_ptr<VltLayer> ReadLayer(const Request& request) = 0;
};

// The process-wide state of the wide-area sets, kept by the Runtime.
struct VltWideAreaServices {
  VltWaLoadLayerFn loadLayer = nullptr;
  uint32_t useCounter = 0;  // wraps at 2^32
  std::shared_ptr<VltWvecSpatialSource> spatialSource;
};
// The services of the current Runtime (a process-wide fallback without one).
VltWideAreaServices& VltWideArea();
// Installs (or, with null, removes) the spatial source of database records.
void VltSetWvecSpatialSource(std::shared_ptr<VltWvecSpatialSource> source);

// Settings-backed caps on what a stored body or a ".wnav" file may make the program
// allocate ("Limits" section).
inline constexpr char16_t kVltWaLimitSlotsKey[] = u"WideAreaSlotsMax";
inline constexpr int32_t kVltWaLimitSlotsDefault = 4096;
inline constexpr char16_t kVltWaLimitRecordsKey[] = u"WideAreaRecordsMax";
inline constexpr int32_t kVltWaLimitRecordsDefault = 1 << 20;
inline constexpr char16_t kVltWaLimitPartsKey[] = u"WideAreaPartsMax";
inline constexpr int32_t kVltWaLimitPartsDefault = 1 << 22;
inline constexpr char16_t kVltWaLimitPartKey[] = u"WideAreaPartMaxMB";
inline constexpr int32_t kVltWaLimitPartDefault = 1024;

class VltWaLine : public VltBase {
 public:
  VltWaLine();
  ~VltWaLine() override;

  static const KwRuntimeClass& ClassVltWaLine();
  const KwRuntimeClass& GetRuntimeClass() const override;

  // ---- slots ----
  int32_t GetSlotCount() const { return int32_t(m_slots.size()); }
  VltWvecSlot* GetSlot(int32_t index) const;
  int32_t FindSlot(KwStringView name) const;
  int32_t AddSlot(const char16_t* name);
  int32_t CountRegisteredLayers() const;
  int32_t CollectVisibleSlots(std::vector<int32_t>& out, int32_t nonEmptyOnly) const;

  // ---- cache ----
  void SetCacheSize(int32_t n);
  int32_t GetCacheSize() const { return m_cacheSize; }
  int32_t GetCachedCount() const { return int32_t(m_cache.size()); }
  void ClearCache();
  void AddCachedLayer(std::shared_ptr<VltBase> object, const KwString& path);
  std::shared_ptr<VltBase> FindCachedLayer(const KwString& path);
  // Whether the path is cached, without stamping it.
  bool IsCached(const KwString& path) const { return m_cache.count(path) != 0; }

  // ---- options ----
  void SetLayerOrderFlag(int32_t flag);
  int32_t GetLayerOrderFlag() const { return m_layerOrder; }
  int32_t GetRelativePathFlag() const { return m_relativePaths; }

  // ---- the load-layer callback ----
  static void SetLoadLayerCallback(VltWaLoadLayerFn callback);
  static VltWaLoadLayerFn GetLoadLayerCallback();
  static VltWaLoadLayerFn GetDefaultLoader() { return &LoadLayerFile; }
  static std::unique_ptr<VltLayer> LoadLayerFile(const KwString& path, const KwString& password, int32_t flags,
                                                 int32_t* error, KwProgress* progress);

  // ---- overrides ----
  void SetOwner(const VltBase* owner) override;
  void SetModified(int32_t flag) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  void XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  // ---- the older set forms (VltWvecSlotFile.cpp) ----
  bool ReadBodyV600(CFile& file, int64_t start, int32_t* error, KwProgress* progress);
  static bool ReadBodyOld(VltWaLine& set, CFile& file, int32_t* error, KwProgress* progress);
  static bool ReadSlotOld(VltWaLine& set, CFile& file, int32_t* error, KwProgress* progress);

 private:
  struct Cached {
    std::shared_ptr<VltBase> object;
    uint32_t stamp = 0;
  };
  std::unique_ptr<VltWvecSlot> NewSlot();
  void AppendSlot(std::unique_ptr<VltWvecSlot> slot);
  // Slots read whole from a body take the places of the constructed ones by index (the
  // rest are appended), after the stored cache size is applied.
  void TakeReadSlots(std::vector<std::unique_ptr<VltWvecSlot>>& read, int32_t cacheSize);

  std::vector<std::unique_ptr<VltWvecSlot>> m_slots;
  // Keyed by the exact path text; std::u16string orders by UTF-16 code units.
  std::map<KwString, Cached> m_cache;
  int32_t m_cacheSize = 16;
  int32_t m_relativePaths = 1;
  int32_t m_layerOrder = 0;
};
