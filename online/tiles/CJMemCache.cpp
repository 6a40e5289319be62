#include "online/tiles/CJMemCache.h"

#include "foundation/KwProfile.h"
#include "online/tiles/CJTileServices.h"

CJTileImage* CJMissingTile() {
  // A constant whose address serves as the marker; nothing ever writes to it.
  static CJTileImage marker;
  return &marker;
}

void CJFreeTileImage(CJTileImage* image) {
  if (image && image != CJMissingTile()) delete image;
}

CJMemCache::~CJMemCache() { Clear(); }

CJTileImage* CJMemCache::Find(KwStringView key, int32_t* tag) {
  auto it = m_entries.find(KwString(key));
  if (it == m_entries.end() || !it->second.image) return nullptr;
  if (tag) *tag = it->second.tag;
  it->second.serial = m_useCounter++;
  return it->second.image;
}

void CJMemCache::Add(KwStringView key, CJTileImage* image, int32_t tag) {
  KwString name(key);
  if (auto it = m_entries.find(name); it != m_entries.end()) {
    Entry& entry = it->second;
    if (entry.image == image) return;
    CJFreeTileImage(entry.image);
    entry.image = image;
    entry.tag = tag;
    entry.serial = m_useCounter++;
    return;
  }
  if (m_entries.size() > size_t(m_capacity)) Trim();
  m_entries.emplace(std::move(name), Entry{image, m_useCounter++, tag});
}

void CJMemCache::Trim() {
  // Serials wrap: the threshold and the comparison are both on unsigned 32-bit numbers.
  const uint32_t excess = static_cast<uint32_t>(m_entries.size() - size_t(m_capacity));
  const uint32_t threshold = m_useCounter - excess;
  for (auto& [key, entry] : m_entries) {
    if (entry.serial < threshold && entry.image) {
      CJFreeTileImage(entry.image);
      entry.image = nullptr;
    }
  }
}

void CJMemCache::Clear() {
  for (auto& [key, entry] : m_entries) CJFreeTileImage(entry.image);
  m_entries.clear();
}

CJMemCache* CJMemCacheGet() {
  CJTileServices* services = CJTileServicesFind();
  return services ? services->memCache.get() : nullptr;
}

bool CJMemCacheCreate() {
  CJTileServices* services = CJTileServicesGet();
  if (!services || services->memCache) return false;
  services->memCache = std::make_unique<CJMemCache>(KwGetProfileInt(u"CJBK", u"MemCache", 4000));
  return true;
}

bool CJMemCacheDestroy() {
  if (CJTileServices* services = CJTileServicesFind()) services->memCache.reset();
  return true;
}

void CJMemCacheClear() {
  if (CJMemCache* cache = CJMemCacheGet()) cache->Clear();
}

CJTileImage* CJMemCacheFind(CJMemCache* cache, KwStringView key, int32_t* tag) {
  return cache ? cache->Find(key, tag) : nullptr;
}

void CJMemCacheAdd(VltCJBK*, KwStringView key, CJTileImage* image, int32_t tag) {
  if (CJMemCache* cache = CJMemCacheGet())
    cache->Add(key, image, tag);
  else
    CJFreeTileImage(image);
}

void CJMemCacheAdd(VltCJBK* layer, KwStringView key, std::unique_ptr<CJTileImage> image, int32_t tag) {
  CJMemCacheAdd(layer, key, image.release(), tag);
}
