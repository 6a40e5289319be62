#pragma once
// The user's drawing sets on the map: the web-map drawings (points with an icon or an HTML
// text, lines, double lines, polygons, ground circles and screen circle markers, placed in
// longitude and latitude) and the older drawings (icons, texts, lines, polygons and circles
// in the current layer's coordinates), drawn by the user-shapes draw step.
#include <cstdint>

class VltPaint;
class TRShape;
class CJShape;
struct ArcPen;
struct PolBrush;

// Flag of DrawTRShape: the names of points without an HTML text are written beside them.
inline constexpr int32_t kTRShapeDrawNames = 0x02;

void DrawTRShape(VltPaint& paint, TRShape* set, int32_t flags);
void DrawCJShape(VltPaint& paint, CJShape* set);

// Vertices of a ground circle whose extent spans `diagonalPixels` on the device: one per
// ten pixels, never fewer than 64 nor more than 360.
int32_t TRCircleVertexCount(double diagonalPixels);

// The older drawings' line and fill style codes as pen styles and brush patterns (unknown
// codes: solid).
void CJSetPenStyle(int32_t lineStyle, ArcPen& pen);
void CJSetBrushStyle(int32_t fillStyle, PolBrush& brush);
