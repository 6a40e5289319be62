#pragma once
// One tile of the agency's XYZ tile service fetched into a caller's file (the elevation
// commands and the map view's measuring tool use it for "dem", "dem5a", "dem5b" and their
// "_png" forms), and the colour-effect arithmetic of the tile drawing
// (VltCJBK::ApplyTileEffects).
#include <cstdint>

#include "platform/KwString.h"

class CFile;

// Copies the tile (map id, z, x, y) into `out` from its current position: from the cache
// file CJCacheFolder4 + id "/" z "/" x "/" y e when it exists (any age; e is ".png" when
// the id contains "png", else ".txt"), else from setting "CJBK"/"UrlBase43" + id/z/x/y e,
// storing a downloaded tile in the cache. 1 when the tile's bytes were written to `out`
// (which is then positioned after them, or at its start after a download), 0 otherwise
// (nothing written; a 200 answer without a body counts as no tile and is not cached).
int CJFetchXyzTile(const KwString& mapId, int z, int x, int y, CFile* out);

// ((100 - percent) x c + percent x 255) / 100, clamped to 0..255.
uint8_t CJFadeChannel(uint8_t c, int percent);

// Bits of the effects ApplyTileEffects reports.
inline constexpr int kCJEffectMonotone = 1;
inline constexpr int kCJEffectContrast = 2;
inline constexpr int kCJEffectWhitening = 4;
