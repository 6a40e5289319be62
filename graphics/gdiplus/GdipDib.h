#pragma once
// Bitmaps between the device-context and anti-aliased paths: the packed DIB of a bitmap,
// drawing the bitmap selected in a device context, new bitmaps and fonts.
#include <memory>
#include <optional>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class KwGdiContext;

// A packed DIB of the bitmap's pixels: 1 bit for mono bitmaps (with their two-entry
// table), 24 or 32 for colour ones. Null for no bitmap.
PackedDib DibFromHBitmap(const gfx::Bitmap* bitmap);
// The bitmap selected in `dc`, part (sx, sy, w, h) into (x, y, w, h) with constant alpha.
void DrawDCBitmapGdip(KwGdiContext* context, int x, int y, int w, int h, gfx::DC& dc, int sx, int sy, uint8_t alpha);
// The same through the anti-aliased context when there is one, else alpha-blended onto
// `target` (nothing without either).
void BlendImage(KwGdiContext* context, gfx::DC* target, int x, int y, int w, int h, gfx::DC& source, int sx, int sy,
                uint8_t alpha);
// format: 24 or 32 bits per pixel; null when the size is refused.
std::shared_ptr<gfx::Bitmap> CreateGdipBitmap(int width, int height, int bitsPerPixel);
// The font of the description, or of the one selected in `dc` when none is given.
std::optional<LOGFONTW> CreateGdipFont(const gfx::DC& dc, const LOGFONTW* font);
