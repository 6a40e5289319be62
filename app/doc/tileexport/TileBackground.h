#pragma once
// The web map tile laid under each exported tile when the user asks for it: the tile of the
// project's web tile layer with the same numbers, fetched from the tile server and decoded
// to a 32-bit DIB. A tile that is missing, unreachable or does not decode gives none, and
// the export draws that tile without background.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class VltCJBK;

using TileBackgroundFn = std::function<std::vector<uint8_t>(int z, int x, int y)>;

// The largest side of a picture taken as a background tile.
inline constexpr int kMaxBackgroundSide = 2048;

// PNG or JPEG bytes as a packed 32-bit DIB (opaque unless the picture has alpha); empty
// when they decode as neither or are larger than a tile can be.
std::vector<uint8_t> DecodeBackgroundTile(std::span<const uint8_t> bytes);
// The fetcher of the layer's XYZ map for the display mode's web tile selector; empty when
// there is nothing to fetch.
TileBackgroundFn MakeTileBackground(VltCJBK* layer, int selector);
