#pragma once
// The memory tile cache: decoded tile images kept between redraws so that panning and
// repainting do not read every tile file again. One cache serves the whole process (all
// web tile layers, both panes, all projects); it lives in the Runtime's tile services,
// created by the first web tile layer and deleted at exit. Main thread only, no lock.
//
// Keys are the full paths of the tiles' cache files. Entries are never removed except by
// clearing the whole cache: past the capacity, storing a new key frees the images of the
// entries least recently used and leaves the entries without image (a lookup then
// misses, and the next store for the key fills the entry again).
#include <cstdint>
#include <map>
#include <memory>

#include "graphics/KwDib.h"
#include "platform/KwString.h"

class VltCJBK;

// The image of one tile: a packed device-independent bitmap (40-byte header, colour table,
// pixels). A tile image is handed around as a pointer: made with new, owned by the cache
// once stored there.
using CJTileImage = PackedDib;

// The marker of a tile the server does not have. It is never freed and never looked into;
// compare pointers against it.
CJTileImage* CJMissingTile();

class CJMemCache {
 public:
  // A negative capacity counts as 0.
  explicit CJMemCache(int32_t capacity) : m_capacity(capacity < 0 ? 0 : capacity) {}
  ~CJMemCache();
  CJMemCache(const CJMemCache&) = delete;
  CJMemCache& operator=(const CJMemCache&) = delete;

  // The image (or the marker) under the key, stamped as just used, with its tag written
  // to `tag` when given; null (and nothing changed) when the key has no image.
  CJTileImage* Find(KwStringView key, int32_t* tag);
  // Stores the image with its tag under the key and takes ownership of it. Storing the
  // image the entry already holds changes nothing; another image replaces (and frees) the
  // entry's old one.
  void Add(KwStringView key, CJTileImage* image, int32_t tag);
  // Frees every image but markers and removes every entry; counter and capacity stay.
  void Clear();

  int32_t Capacity() const { return m_capacity; }
  uint32_t UseCounter() const { return m_useCounter; }
  size_t EntryCount() const { return m_entries.size(); }

 private:
  struct Entry {
    CJTileImage* image = nullptr;
    uint32_t serial = 0;
    int32_t tag = 0;
  };
  // Frees the images of the entries used longest ago: those stamped before u - (n - c).
  void Trim();

  uint32_t m_useCounter = 0;
  int32_t m_capacity;
  std::map<KwString, Entry> m_entries;
};

// Frees an image unless it is null or the marker.
void CJFreeTileImage(CJTileImage* image);

// The process-wide cache (null before CJMemCacheCreate and without a Runtime).
CJMemCache* CJMemCacheGet();
// Creates the process-wide cache with the capacity "CJBK"/"MemCache" (4000); true when it
// made it, false when it already existed (or there is no Runtime).
bool CJMemCacheCreate();
// Clears and deletes the process-wide cache; true.
bool CJMemCacheDestroy();
// Clears the process-wide cache, when there is one.
void CJMemCacheClear();
// CJMemCache::Find on the given cache; null for a null cache.
CJTileImage* CJMemCacheFind(CJMemCache* cache, KwStringView key, int32_t* tag);
// Stores into the process-wide cache (the layer is not used). The cache takes the image;
// without a cache the image is freed at once.
void CJMemCacheAdd(VltCJBK* layer, KwStringView key, CJTileImage* image, int32_t tag);
void CJMemCacheAdd(VltCJBK* layer, KwStringView key, std::unique_ptr<CJTileImage> image, int32_t tag);
