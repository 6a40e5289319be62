#pragma once
// Outcodes of points against axis-aligned rectangles: the cheap first test of every
// spatial query. Bits: 1 x < x0, 2 x > x1, 4 y < y0, 8 y > y1, all strict, so a point on
// an edge counts as inside; a coordinate that is not a number sets no bit.
#include <cstdint>

#include "foundation/KwTypes.h"

enum : unsigned {
  kOutLeft = 1,
  kOutRight = 2,
  kOutBelow = 4,
  kOutAbove = 8,
};

// Integer form: the rectangle's top is its smaller y.
unsigned PointRectOutcodeInt(int32_t x, int32_t y, const _LRECT& r);
unsigned RectOutcode(double x, double y, const _FRECT& r);
unsigned PointRectOutcode(const _FPOINT& p, const _FRECT& r);
unsigned RectOutcodeLPoint(const _LPOINT& p, const _FRECT& r);
// Non-zero when both ends lie beyond the same side; 0 does not prove that they meet.
unsigned SegmentOutsideRect(const _FPOINT& a, const _FPOINT& b, const _FRECT& r);
// Non-zero exactly when two well-formed boxes do not overlap; touching boxes overlap.
unsigned RectOutsideRect(const _FRECT& box, const _FRECT& r);
// RectOutsideRect of box against r grown by margin on every side.
unsigned FRectOutsideExpanded(const _FRECT& box, const _FRECT& r, double margin);
// The point q of segment p1-p2 nearest to r's centre; out = (|q.x - c.x|, |q.y - c.y|, 0).
// q itself (with its interpolated z) goes to nearest when given. Returns out.
double* SegmentNearestToRectCenter(double out[3], const _FPOINT& p1, const _FPOINT& p2, const _FRECT& r,
                                   _FPOINT* nearest = nullptr);
