#pragma once
// Drawing bitmaps and packed DIBs on a device context: opaque, with a transparent colour,
// through a mask, stretched, in tiles of at most 2048 pixels; and DIBs with a constant
// opacity, a colour key (with tolerance), multiply mode, an ink colour or CMYK pixels.
#include <cstdint>
#include <memory>

#include "graphics/KwDib.h"
#include "graphics/KwDibBlend.h"

constexpr int kBitmapTile = 2048;
constexpr uint32_t kRopMaskCopy = 0xAACC0020;  // mask 1 copies the source, 0 keeps the destination

using BitmapPtr = std::shared_ptr<gfx::Bitmap>;

int DrawBitmapTransparentTile(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, uint32_t key);
int DrawBitmapTransparent(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, uint32_t key);
int StretchBltTiled(gfx::DC& dc, int x, int y, int w, int h, gfx::DC& src, int sx, int sy, int sw, int sh,
                    uint32_t key);
int DrawBitmapMaskedTile(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, const gfx::Bitmap* mask,
                         int mx, int my);
int DrawBitmapMasked(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, const gfx::Bitmap* mask);

// Rectangles here are inclusive (left, top, right, bottom).
int DrawDibThroughBitmap(gfx::DC* dc, int left, int top, int right, int bottom, std::span<const uint8_t> bits,
                         const PackedDib* dib, int sl, int st, int sr, int sb, uint32_t key);
int DrawDibToRect(gfx::DC* dc, int left, int top, int right, int bottom, const PackedDib* dib, uint32_t key);
int DrawDibRegionToRect(gfx::DC* dc, int left, int top, int right, int bottom, const PackedDib* dib, int sl, int st,
                        int sr, int sb, uint32_t key);
int DrawDibOrFallback(gfx::DC* dc, int x, int y, int w, int h, const PackedDib* dib, int sx, int sy, int sw, int sh,
                      uint32_t key);

int AlphaBlendDC(gfx::DC& target, int x, int y, int w, int h, gfx::DC& src, int sx, int sy, uint8_t alpha,
                 bool perPixel);
// The DIB's colour table may be changed for the length of the call (ink colour) and is
// always put back.
int DrawDibAlpha(gfx::DC* dc, int left, int top, int right, int bottom, PackedDib* dib, double sl, double st,
                 double sr, double sb, int alpha, uint32_t key, COLORREF ink, int flags);
int DrawDibBlend(gfx::DC* dc, int left, int top, int right, int bottom, PackedDib* dib, double sl, double st,
                 double sr, double sb, int alpha, uint32_t key, COLORREF ink, int flags);
int DrawDibCmyk(gfx::DC* dc, int left, int top, int right, int bottom, PackedDib* dib, double sl, double st,
                double sr, double sb, int flags);
