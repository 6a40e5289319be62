#pragma once
// The pictures of icons: one cell per icon code, each the point symbol with that code drawn
// into a white cell, for the lists and combo boxes in which a user picks an icon.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/style/StyleRecords.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

class RenderParams;

// Option bits of MakeIconImageList.
inline constexpr int kIconCellFit = 0x1;       // icons larger than the cell are shrunk to 90 % of it
inline constexpr int kIconCellSmooth = 0x8;    // drawn anti-aliased

// Draws the pattern centred on the rectangle's centre (its extent, not its anchor, is
// centred). With kIconCellFit it is shrunk to fit 90 % of the rectangle.
void DrawIconCentred(gfx::DC& dc, const PntPat& pat, const RECT& rect, int option);

// One cell per listed code (a blank cell for a code no pattern has); empty for a set without
// point patterns.
std::vector<gfx::Bitmap> MakeIconImageList(RenderParams& set, int width, int height, int option,
                                           std::span<const int32_t> codes);
