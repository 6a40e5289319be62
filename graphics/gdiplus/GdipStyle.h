#pragma once
// Anti-aliased pens and brushes: the small factories the painters use directly, and the
// builders of pens and brushes from line and fill style records (declared with the
// records, built here).
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/gfx/GdiPlusContext.h"

// Dash style, caps and join from a device pen style word: dash kind in bits 0-3 (5 makes
// the pen transparent and changes nothing else), caps in 0x0F00 (0x300 triangle), join in
// 0xF000 (0x3000 miter clipped). Returns 1.
int SetGdipPenStyle(gfx::GpPen* pen, uint32_t gdiStyle);
// A solid pen of width max(width, 1), styled.
std::unique_ptr<gfx::GpPen> CreateGdipPen(uint32_t argb, float width, uint32_t gdiStyle);
// The same stroking with a brush (copied; the caller keeps its own).
std::unique_ptr<gfx::GpPen> CreateGdipPenFromBrush(const gfx::GpBrush* brush, float width, uint32_t gdiStyle);
// Dash lengths in pen widths; false (pen unchanged) for none or entries of 0 or less.
bool SetGdipPenDashPattern(gfx::GpPen* pen, const float* dashes, int count);

std::unique_ptr<gfx::GpBrush> CreateGdipSolidBrush(uint32_t argb);
std::unique_ptr<gfx::GpBrush> CreateGdipHatchBrush(int hatchStyle, uint32_t foreArgb, uint32_t backArgb);
// A repeated DIB, resampled by `scale` when it is not about 1; with a transparent colour
// (top byte set) or an alpha of 1-254 the pixels are recoloured first. Null without a DIB.
std::unique_ptr<gfx::GpBrush> CreateGdipPatternBrush(const PackedDib* dib, uint32_t transparent, uint8_t alpha,
                                                     double scale);
// Pixels equal to `match` become `replacement`; with alpha 1-254 every other pixel gets
// that alpha (replaced, not multiplied).
void ImageReplaceColor(gfx::Bitmap* bitmap, uint32_t match, uint32_t replacement, uint8_t alpha);
std::unique_ptr<gfx::GpBrush> CreateGdipLinearGradientBrush(int x, int y, int w, int h, uint32_t startArgb,
                                                            uint32_t endArgb, float angle, bool scalable, int gamma);
std::unique_ptr<gfx::GpBrush> CreateGdipPathGradientBrush(const POINT* pts, int count, uint32_t centreArgb,
                                                          uint32_t surroundArgb, const POINT* centre, int gamma);
std::unique_ptr<gfx::GpBrush> CreateGdipEllipseGradientBrush(int x, int y, int w, int h, uint32_t centreArgb,
                                                             uint32_t surroundArgb, const POINT* centre, int gamma);
bool SetGdipBrushBlend(gfx::GpBrush* brush, const uint32_t* argb, const float* positions, int count);

// The GDI+ hatch style of the style hatch codes 2-7 (-1 for other codes).
int GdipHatchOfPattern(int pattern);
// An 8 x 8 24-bit ordered-dither tile of the colour's pure channels.
PackedDib MakeDitherPatternDib(COLORREF color);
