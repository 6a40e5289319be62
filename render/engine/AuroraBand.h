#pragma once
// Aurora bands: soft bands of narrow strips along a line, inside (or outside) an outline or
// an ellipse, whose colour and alpha run from a start colour at the line to an end colour
// at the band's full width; and the wrappers that take them from line and fill styles.
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class KwGdiContext;

// widthPx 0: the style's width at the dc's resolution.
void DrawArcPenAurora(KwGdiContext* context, gfx::DC& dc, const ArcPen& arcPen, const POINT* points, int count,
                      int widthPx);
void DrawPolBrushAurora(KwGdiContext* context, gfx::DC& dc, const PolBrush& polBrush, const POINT* points, int count,
                        int widthPx);
void DrawPolBrushAuroraEllipse(KwGdiContext* context, gfx::DC& dc, const PolBrush& polBrush, int left, int top, int w,
                               int h, int widthPx);

// width in pixels, its sign choosing the side.
void DrawAuroraPolyline(KwGdiContext* context, gfx::DC& dc, const POINT* points, int count, int width,
                        COLORREF startColor, COLORREF endColor, int startAlpha, int endAlpha, int gamma);
void DrawAuroraEllipse(KwGdiContext* context, gfx::DC& dc, int left, int top, int w, int h, int width,
                       COLORREF startColor, COLORREF endColor, int startAlpha, int endAlpha, int gamma);

// 361 cosines then 361 sines of whole degrees; entry 360 repeats entry 0.
using CosSinTable = std::array<double, 722>;
void BuildCosSinTable(CosSinTable& table);
// The ellipse in the box as a polygon of whole degrees, repeated points dropped; returns the
// index of the last point written, 0 when none.
int EllipsePolygon(const CosSinTable& table, int left, int top, int w, int h, std::vector<POINT>& out);

// The strip step of a band along a line of width m pixels.
int AuroraLineStep(int m);
