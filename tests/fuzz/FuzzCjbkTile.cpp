// A downloaded tile as the layer reads it from the disk cache: PNG (with whatever
// transparency chunk it carries) or JPEG bytes, decoded, normalised and given the colour
// effects. The first byte chooses the decoder, the load flags and the effects. A tile
// that loads must be a well-formed DIB, come back from the memory cache the second time,
// and take the effects without its pixels changing underneath.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/VltCJBK.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  const KwString path = trh_fuzz::Env().WriteFile("tile", data + 1, size - 1);
  VltCJBK layer;
  layer.SetCacheDays(0);
  static const int kFlags[] = {0, VltCJBK::kLoadCacheFile, VltCJBK::kLoadCacheFile | VltCJBK::kLoadNormaliseBelow24,
                               VltCJBK::kLoadNoNormalise};
  const int flags = kFlags[choice & 3];
  const int jpeg = (choice >> 2) & 1;
  uint32_t word = 0;
  const PackedDib* tile = layer.LoadCachedTile(path, flags, jpeg, &word);
  if (tile) {
    if (!ViewDib(tile)) __builtin_trap();
    uint32_t again = 0;
    if (layer.LoadCachedTile(path, flags, jpeg, &again) != tile || again != word) __builtin_trap();
    layer.monotone = (choice >> 3) & 1;
    layer.contrastReduction = (choice >> 4) & 1 ? 40 : 0;
    layer.whitening = (choice >> 5) & 1 ? 60 : 0;
    const PackedDib before = *tile;
    int applied = 0;
    std::optional<PackedDib> shown = layer.ApplyTileEffects(tile, &applied);
    if (*tile != before || (shown && shown->size() != tile->size())) __builtin_trap();
  }
  CJMemCacheClear();
  return 0;
}
