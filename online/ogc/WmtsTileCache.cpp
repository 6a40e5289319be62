#include "online/ogc/WmtsTileCache.h"

#include "raster/image/VltImage.h"

struct WmtsTileCache::Tile {
  std::unique_ptr<VltImage> image;
  KwString key;
};

WmtsTileCache::WmtsTileCache() = default;
WmtsTileCache::~WmtsTileCache() = default;

VltImage* WmtsTileCache::Find(const KwString& key, uint64_t limitBytes) {
  if (key.empty()) return nullptr;
  for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
    if (KwAsciiEqualNoCase(it->key, key)) {
      m_tiles.splice(m_tiles.end(), m_tiles, it);
      return m_tiles.back().image.get();
    }
  }
  uint64_t total = 0;
  for (const Tile& t : m_tiles) total += t.image->GetDibSize();
  Trim(total, limitBytes);
  return nullptr;
}

VltImage* WmtsTileCache::Add(std::unique_ptr<VltImage> image, const KwString& key) {
  VltImage* raw = image.get();
  m_tiles.push_back({std::move(image), key});
  return raw;
}

uint64_t WmtsTileCache::Trim(uint64_t total, uint64_t limit) {
  while (total > limit && !m_tiles.empty()) {
    const uint64_t size = m_tiles.front().image->GetDibSize();
    m_tiles.pop_front();
    total = total > size ? total - size : 0;
  }
  return total;
}

bool WmtsTileCache::Holds(const VltImage* image) const {
  for (const Tile& t : m_tiles)
    if (t.image.get() == image) return true;
  return false;
}

void WmtsTileCache::Clear() { m_tiles.clear(); }

KwString WmtsTakeFinishedTarget(WmtsTileRequest& request, uint64_t& length) {
  KwString path;
  length = 0;
  if (auto* file = dynamic_cast<CJReplacingFile*>(request.target.get())) {
    path = KwUtf8ToUtf16(file->TargetPath());
    length = file->GetLength();
  }
  request.target.reset();
  return path;
}
