// The memory tile cache under any sequence of stores, lookups and clears, with a small
// capacity so that trimming runs often. Under the sanitizers this shows that every image
// the cache takes is freed exactly once (by a replacement, a trim, a clear or the cache's
// end) and the missing-tile marker never; a store is always found by the next lookup.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "online/tiles/CJMemCache.h"
#include "platform/KwFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  if (size < 1) return 0;
  CJMemCache cache(data[0] % 6);
  for (size_t i = 1; i + 1 < size; i += 2) {
    const KwString key = KwFormat(u"tile%d", data[i + 1] % 8);
    int32_t tag = 0;
    switch (data[i] % 6) {
      case 0:
      case 1: {
        auto* image = new CJTileImage(size_t(data[i + 1]) + 40, data[i]);
        cache.Add(key, image, data[i]);
        if (cache.Find(key, &tag) != image || tag != data[i]) __builtin_trap();
        break;
      }
      case 2:
        cache.Add(key, CJMissingTile(), -1);
        if (cache.Find(key, nullptr) != CJMissingTile()) __builtin_trap();
        break;
      case 3:
        // Storing the image the entry holds already changes nothing.
        if (CJTileImage* held = cache.Find(key, &tag)) {
          const uint32_t counter = cache.UseCounter();
          cache.Add(key, held, tag + 1);
          if (cache.UseCounter() != counter || cache.Find(key, nullptr) != held) __builtin_trap();
        }
        break;
      case 4:
        cache.Find(key, nullptr);
        break;
      default:
        cache.Clear();
        if (cache.EntryCount() != 0 || cache.Find(key, nullptr)) __builtin_trap();
        break;
    }
  }
  return 0;
}
