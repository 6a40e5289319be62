#pragma once
// Off-screen composition shared by the polygon fills: a fill drawn into a bitmap of the
// polygon's box reaches the device only where the polygon covers it.
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

namespace polygon_fill {

// The box of the vertices limited for drawing (onto the clip rectangle; when printing,
// sides beyond the outer of the clip and device sides onto that outer side when
// `outerOnPrint`, else onto the device side); false when nothing of it is visible.
bool LimitBox(const POINT* pts, int32_t n, const _FRECT& clip, const _FRECT& device, bool printing, bool outerOnPrint,
              RECT& box);
// The box of the vertices, unlimited; false for no vertices.
bool VertexBox(const POINT* pts, int32_t n, RECT& box);

// Draws `paint` (the fill, on a white bitmap of the box) and `cover` (the same shape in
// white on black) and blends the covered pixels onto `dc` at `alpha` (0: opaque); fill
// pixels of the key colour (0x00BBGGRR, negative: none) are left out. 1 when blended, 0
// when a bitmap failed or nothing could be drawn.
int32_t BlendCovered(gfx::DC& dc, const RECT& box, uint8_t alpha, const std::function<bool(gfx::DC&)>& paint,
                     const std::function<bool(gfx::DC&)>& cover, int64_t key = -1);

}  // namespace polygon_fill
