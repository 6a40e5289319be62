#pragma once
// The memory cache of recent tile images that the WMTS clients and the map API client
// keep: images by their cache file path, oldest first, limited in DIB bytes. A lookup that
// misses trims the oldest images down to the limit; adding never trims, so the cache may
// exceed its limit by the tiles added since the last miss. Not locked: an owner that shares
// it between threads holds its own lock around every call.
#include <cstdint>
#include <list>
#include <memory>

#include "online/tiles/CJDownloadQueue.h"
#include "platform/KwString.h"

class VltImage;

class WmtsTileCache {
 public:
  WmtsTileCache();
  ~WmtsTileCache();
  // The image under the key (compared without regard to ASCII case), made the newest;
  // null for an empty key or a miss, which trims the cache to `limitBytes`.
  VltImage* Find(const KwString& key, uint64_t limitBytes);
  VltImage* Add(std::unique_ptr<VltImage> image, const KwString& key);
  // Deletes the oldest images while `total` exceeds `limit`; the new total.
  uint64_t Trim(uint64_t total, uint64_t limit);
  bool Holds(const VltImage* image) const;
  void Clear();
  size_t Count() const { return m_tiles.size(); }

 private:
  struct Tile;
  std::list<Tile> m_tiles;
};

// The cache file a finished queued tile went to and its length; the request's target is
// closed and released. Empty when the target was no cache file.
KwString WmtsTakeFinishedTarget(WmtsTileRequest& request, uint64_t& length);
