#pragma once
// An image shown strongly magnified is cut to its visible pixels and enlarged by whole
// pixel repetition before it is drawn, so it keeps hard pixel edges and enlarging costs
// only what is seen. The cut-out's corners follow from the frame's corners by bilinear
// interpolation, on Web Mercator coordinates when the image rows lie in Web Mercator.
#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "render/background/images/ImageDrawTypes.h"

class CoordInfo;
class WebMercator;

struct MagnifiedCutOut {
  PackedDib dib;
  _FPOINT corners[4]{};  // lower-left, upper-left, upper-right, lower-right
};

// `visible` is the visible part in image pixels (rows from the top) of `dib`, `scale` the
// device pixels per image pixel (the factor is floor(min(scale, 256))), `frame` the
// image's frame corners in `coords`' own system (lower-left, upper-left, upper-right,
// lower-right). `mercator`: interpolate on projected corners. `factor`: the enlargement
// when positive, else floor(min(scale, 256)). False when nothing could be made (empty
// rectangle, over 1 GiB); the caller then draws the image whole.
bool MakeMagnifiedCutOut(const PackedDib& dib, const ImageSourceRect& visible, double scale, const _FPOINT frame[4],
                         CoordInfo& coords, const WebMercator* mercator, MagnifiedCutOut& out, int factor = 0);

// The corners of the part of `frame` between the unit fractions u0..u1 (from the left edge)
// and v0..v1 (from the bottom edge), by bilinear interpolation of the frame's corners;
// with `mercator`, on the corners projected to Web Mercator and back.
void InterpolateFrameCorners(const _FPOINT frame[4], CoordInfo& coords, const WebMercator* mercator, double u0,
                             double v0, double u1, double v1, _FPOINT out[4]);
