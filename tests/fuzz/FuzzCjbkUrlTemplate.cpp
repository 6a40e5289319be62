// A URL-template tile layer's template and key as a project or the user gives them: the
// template analysed, a tile URL built and the tile's cache path made. The first byte picks
// the zoom and the key's share of the input. The cache path must stay below its root and
// no URL may pass the length limit.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "render/background/tiles/CJTileUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = rest.size() * (choice & 7) / 8;
  const KwString templ = KwUtf8ToUtf16(rest.substr(split));
  const KwString key = KwUtf8ToUtf16(rest.substr(0, split));
  const CJUrlTemplate t = CJAnalyseUrlTemplate(templ, u".png");
  KwString url;
  if (CJBuildTileUrl(t.url, choice >> 3, 3639, 1612, t.ext, url, !t.web, key) &&
      url.size() > size_t(CJMaxTileUrlLength()))
    __builtin_trap();
  if (t.folder.empty() || t.folder.find(u'/') != KwString::npos || t.folder.find(u"..") != KwString::npos)
    __builtin_trap();
  const KwString root = trh_fuzz::Env().Path("cache") + u"/";
  const KwString path = CJUrlTileCacheFile(root, t, choice >> 3, 3639, 1612);
  if (path.rfind(root, 0) != 0 || path.find(u"/../") != KwString::npos) __builtin_trap();
  return 0;
}
