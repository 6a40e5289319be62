#pragma once
// The composition image of a tile grid: one white 24-bit DIB into which the tiles of a
// range are pasted, so that the view draws one image instead of one per tile.
#include <cstdint>
#include <vector>

// A white width x height 24-bit DIB; empty when it cannot be made.
std::vector<uint8_t> CJNewComposition(int32_t width, int32_t height);
// Pastes `tile` with its top-left corner at (left, top) (counted from the image's top),
// cut to the image; any depth, colours as they are (no transparent colour).
void CJPasteTile(std::vector<uint8_t>& image, int32_t left, int32_t top, const std::vector<uint8_t>& tile);
