// The user's tile catalogue file beside the settings. Whatever it holds, the catalogue
// keeps every built-in map id (a user line may replace an entry, never remove one), holds
// each id once and admits no id that could leave the tile cache folder.
#include <cstddef>
#include <cstdint>
#include <set>

#include "fuzz/FuzzSupport.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/CJTileServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env().WriteFile("CJBKDef.txt", data, size);
  CJTileServices* services = CJTileServicesGet();
  if (!services) __builtin_trap();
  services->catalog.clear();
  CJLoadTileCatalog();
  std::set<KwString> ids;
  for (const CJTileCatalogEntry& entry : CJTileCatalog()) {
    if (!CJIsSafeMapId(entry.id)) __builtin_trap();
    if (!ids.insert(entry.id).second) __builtin_trap();
  }
  for (const char16_t* id : {u"std-1", u"pale-6", u"ort-4", u"hillshademap", u"slopemap", u"slopezone1map"})
    if (!ids.count(id)) __builtin_trap();
  if (ids.size() < 37) __builtin_trap();
  return 0;
}
