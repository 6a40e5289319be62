#include "online/tiles/CJCocoTiles.h"

#include <cmath>
#include <string>

#include "foundation/KwCodePage.h"
#include "foundation/KwFile.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJTileNames.h"
#include "platform/KwFormat.h"

KwString CJCollapseDotDot(const KwString& path) {
  KwString t = path;
  for (;;) {
    const size_t i = t.find(u"/..");
    if (i == KwString::npos || i == 0) return t;
    KwString head = t.substr(0, i);
    const size_t slash = head.rfind(u'/');
    head = slash == KwString::npos ? KwString() : head.substr(0, slash);
    t = head + t.substr(i + 3);
  }
}

int CJFetchCocoTiles(const _FPOINT& lonLat, int firstZoom, int lastZoom, int /*ignored*/,
                     std::map<int, std::vector<KwString>>& out) {
  KwString base;
  CJBKGetUrlBase(kCJUrlBaseXyz, &base);
  // The information is served over plain HTTP only.
  if (base.compare(0, 8, u"https://") == 0) base = u"http://" + base.substr(8);
  for (int z = firstZoom; z <= lastZoom; ++z) {
    double tx = 0, ty = 0;
    if (!LonLatToTile(lonLat.x, lonLat.y, z, &tx, &ty)) continue;
    const int x = int(std::floor(tx + 1e-10)), y = int(std::floor(ty + 1e-10));
    KwMemFile answer;
    const KwString url = base + KwFormat(u"cocotile/%d/%d/%d.csv", z, x, y);
    if (CJHttpGet(url, &answer) != 200) continue;
    const std::string bytes(reinterpret_cast<const char*>(answer.GetBuffer()), size_t(answer.GetLength()));
    // Split at commas only: a line break stays inside its field.
    std::vector<KwString> fields;
    size_t start = 0;
    while (start <= bytes.size() && !bytes.empty()) {
      size_t comma = bytes.find(',', start);
      if (comma == std::string::npos) comma = bytes.size();
      const std::string_view field = std::string_view(bytes).substr(start, comma - start);
      fields.push_back(KwIsUtf8(field.data(), ptrdiff_t(field.size())) ? KwUtf8ToUtf16(field)
                                                                         : KwMultiByteToStdWString(field, int(kCpOem)));
      start = comma + 1;
    }
    if (!fields.empty()) out.emplace(z, std::move(fields));
  }
  return int(out.size());
}
