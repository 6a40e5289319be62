// The web tile layer's reads from the tile disk cache and its download queue.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/VltCJBK.h"
#include "raster/image/VltImage.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool HasNaiExtension(const KwString& path) {
  if (path.size() < 4) return false;
  KwString ext = path.substr(path.size() - 4);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext == u".nai";
}

}  // namespace

const PackedDib* VltCJBK::LoadCachedTile(const KwString& path, int flags, int jpeg, uint32_t* transparency) {
  const std::string native = KwUtf16ToUtf8(path);
  const bool cacheFile = (flags & kLoadCacheFile) != 0;
  const bool local = IsLocalMode() != 0;
  if (!local && cacheDays > 0 && cacheFile) {
    struct stat st;
    if (::stat(native.c_str(), &st) == 0 && (referenceTime - int64_t{st.st_mtim.tv_sec}) / kSecondsPerDay > cacheDays)
      return nullptr;
  }
  CJMemCache* cache = CJMemCacheGet();
  if (!cache) return nullptr;
  int32_t tag = 0;
  if (CJTileImage* hit = CJMemCacheFind(cache, path, &tag)) {
    if (transparency) *transparency = static_cast<uint32_t>(tag);
    return hit == CJMissingTile() ? nullptr : hit;
  }
  if ((local || !cacheFile) && HasNaiExtension(path)) {
    VltImage image;
    int32_t error = 0;
    if (!image.LoadFile(path, &error, nullptr) || !image.HasDib()) return nullptr;
    CJStampAccessTime(path);
    const uint32_t word = image.IsTransparent() ? 0x80000000u | (image.GetTransparentColor() & 0xFFFFFF) : 0;
    auto dib = std::make_unique<CJTileImage>(image.DetachDib());
    CJTileImage* result = dib.get();
    CJMemCacheAdd(this, path, std::move(dib), static_cast<int32_t>(word));
    if (transparency) *transparency = word;
    return result;
  }
  std::vector<uint8_t> bytes;
  CJReadTileFile(path, bytes);
  uint32_t word = 0;
  PackedDib dib = bytes.empty() ? PackedDib() : CJDecodeTile(bytes, (jpeg & 1) != 0, &word);
  if (dib.empty()) {
    if (!local && cacheFile) ::unlink(native.c_str());
    return nullptr;
  }
  CJStampAccessTime(path);
  if (transparency) *transparency = word;
  if (!(flags & kLoadNoNormalise)) {
    const bool lowDepthOnly = (flags & kLoadNormaliseBelow24) != 0;
    if (!lowDepthOnly || DibHeader(dib).biBitCount < 24) dib = CJConvertTileDib(std::move(dib), nullptr, nullptr, word);
  }
  auto owned = std::make_unique<CJTileImage>(std::move(dib));
  CJTileImage* result = owned.get();
  CJMemCacheAdd(this, path, std::move(owned), static_cast<int32_t>(word));
  return result;
}

bool VltCJBK::QueueDownload(const KwString& url, std::unique_ptr<CFile> target, int tag1, int tag2, int tag3,
                            int tag4) {
  CJHttpSettingsSetProxy(proxyName, proxyUser, proxyPassword);
  return m_downloads->Queue(url, std::move(target), tag1, tag2, tag3, tag4);
}

bool VltCJBK::QueueDownloadToFile(const KwString& url, const KwString& path, int tag1, int tag2, int tag3, int tag4) {
  CJHttpSettingsSetProxy(proxyName, proxyUser, proxyPassword);
  return m_downloads->QueueToFile(url, path, tag1, tag2, tag3, tag4);
}
