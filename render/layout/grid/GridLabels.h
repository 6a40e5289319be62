#pragma once
// Coordinate labels of grid lines: every line drawer records where the visible part of each
// line starts and ends on the device and hands the records here. Labels go at the line ends
// that touch an edge of the view (avoiding labels already placed), or as two-line labels at
// the crossings.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/GfxTypes.h"

class VltPaint;
namespace gfx {
class DC;
}

// One drawn grid line: the device ends of its visible part and its coordinate.
struct GridTick {
  POINT start{0, 0};
  POINT end{0, 0};
  double value = 0;
};

// The corners of a written label box: top-left, top-right, bottom-right, bottom-left of
// the (possibly turned) text box.
struct GridLabelCorners {
  POINT pt[4]{};
};

// Label units.
enum GridLabelUnit : int32_t { kGridUnitPlane = 1, kGridUnitDegree = 2, kGridUnitPaper = 3, kGridUnitUtm = 4 };

// Label flags.
inline constexpr int32_t kGridLabelOdd = 0x0001, kGridLabelLinesX = 0x0010, kGridLabelLinesY = 0x0020,
                         kGridLabelLong = 0x1000, kGridLabelDegMin = 0x2000;

// The axis-label options of the settings file ("SystemEnvMgr"). "AY" serves the lines of
// constant x, "AX" those of constant y.
struct AxisLabelSettings {
  COLORREF axColor = 0, ayColor = 0;
  bool colorsInUse = false;  // either differs from the grid's line colour
  int32_t axItalic = 0, ayItalic = 0, axRot = 0, ayRot = 0;
  int32_t axHeight = 0, ayHeight = 0;  // pixels at 96 dpi; 0 none
  int32_t crossCheck = 1, relocate = 0;
};
AxisLabelSettings LoadAxisLabelSettings(const LOGFONTW& font, COLORREF lineColor, int32_t dpi);

// The anchor and alignment flags of a label at a line end `p` inside `clip`, margin `m`
// pixels, escapement `e` in tenths of a degree; -1 when the end is near no edge.
int32_t GridLabelAnchor(POINT p, const _FRECT& clip, int32_t m, int32_t e, POINT& anchor);
// The alternative alignment at the same anchor (-1 none).
int32_t GridLabelAltAlign(int32_t flags);
// The box of a text of size `size` written at `anchor` with the alignment of `flags`.
GridLabelCorners GridLabelBox(POINT anchor, SIZE size, int32_t flags, int32_t e);
// Whether an edge of `box` meets (crosses or touches) an edge of a placed box.
bool GridLabelBoxOverlaps(const GridLabelCorners& box, const std::vector<GridLabelCorners>& placed);
// The thinning stride of a set of line records (1 keeps every line).
int32_t GridLabelStride(const GridTick* ticks, int32_t count, int32_t unit, double interval);
// The edge label text of a line value (empty for an unknown unit); `linesX` picks the
// longitude side for degrees, `crossesZero` the hemisphere form.
KwString AxisLabelText(double v, int32_t unit, double interval, int32_t flags, bool linesX, bool crossesZero);
// The crossing label text of a line value.
KwString FormatGridLabel(double v, int32_t unit, double interval, int32_t flags, bool linesX);
// A bold label font that fits `text` into `width` pixels, shrunk when needed; false when it
// would fall below 7 pixels.
bool FitGridLabelFont(gfx::DC& dc, int32_t width, KwStringView text, const LOGFONTW& font, gfx::Font& out);

// Edge labels of one set of lines; `placed` is shared by all calls of one grid.
void DrawAxisLabels(VltPaint& paint, const AxisLabelSettings& opts, const GridTick* ticks, int32_t count,
                    std::vector<GridLabelCorners>& placed, int32_t unit, double interval, int32_t flags,
                    const LOGFONTW& font);
// Two-line labels at the crossings of the x and the y lines.
void DrawAxisLabelsXY(VltPaint& paint, const AxisLabelSettings& opts, const GridTick* xs, int32_t xCount,
                      const GridTick* ys, int32_t yCount, int32_t unit, double interval, const LOGFONTW& font,
                      int32_t flags);
