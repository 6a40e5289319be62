#pragma once
// The project's free-drawing layer on the map: polylines (with or without end decorations),
// polygons, ellipses, texts and point symbols, each styled by its own packs or by its
// sub-layer's, with millimetre sizes scaled from the sub-layer's reference scale, and the
// element labels made of its label keys.
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltPaint;
class VltEShape;
class VltEShapeElm;
class EShapeLayer;
class KwGdiContext;
namespace gfx {
class DC;
}

// The free-drawing draw step: nothing unless the display mode shows free drawings.
void DrawFreeDrawingStep(VltPaint& paint);
// Every visible element of the layer in id order.
void DrawFreeDrawing(VltPaint& paint, VltEShape& layer);

// The label of an element: its label keys' values (keys with flag 2) joined by line feeds.
KwString FreeDrawingLabelText(const VltEShapeElm& elm);

// End decorations at B of the segment A-B, filled in the colour; nothing when A and B
// coincide. `size` is in pixels.
void DrawEndArrow(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color);
void DrawEndSquare(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color);
void DrawEndCircle(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color);
void DrawEndDiamond(KwGdiContext* gp, gfx::DC& dc, POINT a, POINT b, double size, COLORREF color);

// Ranges (first index, count) that cover `count` points in pieces of at most `limit`
// points, each piece starting at the last point of the one before, so that drawn one after
// another they join without a gap.
std::vector<std::pair<int32_t, int32_t>> JoinedBatches(int32_t count, int32_t limit);

// The middle of the longest visible piece of a polyline (world points) inside the clip
// rectangle, distances measured with the grid scales; 1 when found.
int32_t FindPolylineLabelPoint(const _FPOINT* points, int32_t count, const _FRECT& clip, double gx, double gy,
                               _FPOINT& out);
