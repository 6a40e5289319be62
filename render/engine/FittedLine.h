#pragma once
// Lines drawn with a line style: user dash patterns fitted so that a whole number of
// repetitions fills the line from end to end, plain lines, thin one-pixel lines, and the
// sample of a line style drawn across a rectangle.
#include <cstdint>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class KwGdiContext;

// Returns 1.
int DrawPolylineFitted(KwGdiContext* context, gfx::DC& dc, const ArcPen& arcPen, const POINT* points, int count,
                       int dpi);
int DrawPolylinePlain(KwGdiContext* context, gfx::DC& dc, const ArcPen& arcPen, const POINT* points, int count,
                      int dpi);

// The m dashes repeated k + 1 times (at most 16 entries) fitted to `length`: writes fitted
// (fittedCount = m x (k + 1) entries) and returns the leftover length, or -1 without
// writing fitted when the line is not longer than the repeated pattern.
int FitDashPattern(double length, const double* dashes, int m, int k, int* fitted, int& fittedCount);

void DrawThinPolyline(KwGdiContext* context, gfx::DC& dc, const POINT* points, int count, COLORREF color);
void DrawArcPenSample(KwGdiContext* context, gfx::DC& dc, const ArcPen& arcPen, const RECT& rect);

// The fitted pattern of a line of length L (device pixels) for the pen's dashes at dpi, as
// DrawPolylineFitted draws it: empty when the line is drawn with the plain pen. `period`
// (may be null) receives the exact float pattern, scaled so that a whole number of
// repetitions fills the line.
std::vector<int> FittedDashes(const ArcPen& arcPen, double length, int dpi, std::vector<double>* period = nullptr);
