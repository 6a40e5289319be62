#pragma once
// What the web tile code keeps for the whole process: the tile catalogue, the memory tile
// cache, the invalid-certificate permission of the tile fetch and the maker of screen
// overlays. One object of the Runtime holds them all, so a new Runtime (a test's, a
// fuzzer's) starts with none and nothing outlives the runtime.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileCatalog.h"

class VltBlockData;

// Makes the screen overlays of KML network links. The drawing library implements it (the
// overlays are its objects) and installs it at start-up; without one, overlays are kept as
// the bytes they were stored as.
class CJOverlayMaker {
 public:
  virtual ~CJOverlayMaker() = default;
  virtual std::unique_ptr<VltBlockData> NewOverlay() = 0;
};

struct CJTileServices {
  // Built once by the first web tile layer; never emptied.
  std::vector<CJTileCatalogEntry> catalog;
  std::unique_ptr<CJMemCache> memCache;
  // Written by every web tile layer construction, read by the download workers.
  std::atomic<int32_t> allowInvalidCert{0};
  // The proxy texts of CJHttpSettings (CJHttpGet.h), replaced and read under the lock.
  std::mutex httpSettingsLock;
  KwString httpProxyName, httpUserName, httpPassword;
  // A test's stand-in for the free-space query of the disk cache (empty: statvfs).
  std::function<bool(const std::string&, uint64_t&)> freeSpaceProbe;
  CJOverlayMaker* overlayMaker = nullptr;  // not owned
};

// The services of the current Runtime, made on first use; null without a Runtime.
CJTileServices* CJTileServicesGet();
// The services when they exist already; null otherwise.
CJTileServices* CJTileServicesFind();

// Installs (or, with null, removes) the overlay maker of the current Runtime.
void CJSetOverlayMaker(CJOverlayMaker* maker);
// The invalid-certificate permission that the last web tile layer construction read.
bool CJAllowInvalidCert();
