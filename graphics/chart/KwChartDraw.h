#pragma once
// Drawing helpers shared by the pie and bar charts: shaded colours, the shaded gradient
// brush, elliptic arcs flattened for the device and anti-aliased paths, and the wall of a
// squeezed ellipse (pie sides, cylinder bodies) on the vector path.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/gfx/GdiPlusContext.h"

class VltGdiDraw;

// Each of red, green and blue times `shade` in single precision, truncated; the alpha byte stays.
uint32_t ChartShadedColor(uint32_t colour, float shade);
// Each channel times f in double precision, truncated and kept to a byte; the alpha byte stays.
uint32_t ChartScaledColor(uint32_t colour, double f);
// A linear gradient over `box` from the colour times darkFactor to the colour times
// lightFactor (capped at 255), with the blend [colour, dark, light] when `blend` is set.
gfx::GpBrush MakeShadedGradientBrush(uint32_t colour, uint8_t alpha, gfx::RectF box, double angle, double lightFactor,
                                     double darkFactor, bool blend);
gfx::RectF ChartRectF(const RECT& r);
// Bounding box of points (as the anti-aliased brushes want it).
gfx::RectF ChartBounds(const POINT* pts, int count);

// Points of the arc of the ellipse inscribed in `box` from the ray at startDeg over
// sweepDeg (degrees clockwise on a y-down screen from 3 o'clock; true angles of the ray,
// not of the ellipse's parameter), both ends included.
std::vector<gfx::PointF> ChartEllipseArc(const gfx::RectF& box, double startDeg, double sweepDeg);
// The angle (degrees clockwise from 3 o'clock, y down) of the ray from the box's centre to p.
double ChartRayAngle(const gfx::RectF& box, double x, double y);
// The same points rounded, repeats dropped.
void AppendRounded(std::vector<POINT>& out, const std::vector<gfx::PointF>& pts);

// Clockwise angle from 12 o'clock in degrees of the vector (a, b) with b pointing up, in [0, 360).
double ClockAngleDeg(double a, double b);

// The point of the axis-parallel ellipse with centre c and axis ends a (first axis) and
// bp (second axis) that lies in the direction of p.
_FPOINT ProjectOntoEllipse(const _FPOINT& c, const _FPOINT& a, const _FPOINT& bp, const _FPOINT& p);
// The polygon between an arc of ellipse e and the same arc of e moved down (or, for
// `sideways`, left) by `offset`, from the direction of p1 to that of p2 on the near side;
// drawn with the context's current brush and pen.
void DrawPieWallVector(const _FPOINT& p1, const _FPOINT& p2, const _FRECT& e, const _FRECT& b, double offset,
                       VltGdiDraw* draw, double nudge);
void DrawCylinderBodyHVector(const _FPOINT& p1, const _FPOINT& p2, const _FRECT& n, const _FRECT& s, double offset,
                             VltGdiDraw* draw, double nudge);
