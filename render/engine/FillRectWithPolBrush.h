#pragma once
// Filling a device rectangle with a fill style: solid, hatched, bitmap, gradient,
// transparent-background hatch, the ring style AURORA and the vector-symbol pattern SYMBOL
// (optionally translucent); and laying a memory bitmap over a device context with a
// constant alpha.
#include <cstdint>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class KwGdiContext;

// rect is (left, top, right, bottom) in device pixels. The caller's clip is as before
// when the call returns.
void FillRectWithPolBrush(KwGdiContext* context, gfx::DC& dc, const PolBrush& polBrush, const RECT& rect);

// The w x h part at (sourceX, sourceY) of the bitmap selected in memoryDc onto dc at (x, y)
// with constant alpha.
void BlendMemoryBitmap(KwGdiContext* context, gfx::DC& dc, int x, int y, int w, int h, gfx::DC& memoryDc, int sourceX,
                       int sourceY, uint8_t alpha);
