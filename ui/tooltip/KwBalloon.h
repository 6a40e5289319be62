#pragma once
// The geometry of a tooltip balloon: a rounded body with a triangular anchor whose tip touches
// the point the tooltip is shown for. PlaceBalloon picks the edge and end of the anchor so the
// balloon stays on the monitor of the point (the whole virtual screen when it is larger than
// that monitor); BuildBalloonRegion gives the window outline. Integers throughout.
//
// How later code uses it: the tooltip window measures its text, calls PlaceBalloon with the
// body and text rectangles, sizes its window to the result, moves it so the tip lies on the
// point, and sets BuildBalloonRegion's region as its shape (none: it shows nothing).
#include <cstdint>
#include <optional>

#include "platform/KwRecords.h"
#include "platform/gfx/Region.h"

// The balloon metrics (see the defaults below): 0 and 1 corner ellipse, 2 and 3 text margins,
// 4 anchor width, 5 anchor height, 6 anchor offset from the end of its edge, 7 and 8 kept only.
struct BalloonMetrics {
  int32_t values[9] = {};
  int32_t& operator[](int i) { return values[i]; }
  int32_t operator[](int i) const { return values[i]; }
};
// The balloon defaults, or the plain-rectangle ones, at `dpi` dots per inch.
BalloonMetrics BalloonDefaultMetrics(int32_t dpi);
BalloonMetrics RectangleDefaultMetrics(int32_t dpi);

// Direction codes: high nibble the edge carrying the anchor (0x00 top, 0x10 bottom, 0x20 left,
// 0x30 right), low nibble its place (0 near the left/top end, 1 near the right/bottom end, 2 centred).
struct BalloonPlacement {
  uint8_t code = 0x10;
  POINT tip{};      // the anchor tip in window coordinates
  int32_t width = 0;
  int32_t height = 0;
};

// Places a body of `body` (0, 0, bw, bh) for the screen point `point`, starting from `code`;
// moves `body` and `text` to their place in the window.
BalloonPlacement PlaceBalloon(POINT point, uint8_t code, RECT& body, RECT& text, const BalloonMetrics& metrics);
// The outline of a placed balloon; none when it (or its anchor) is too large to be a window shape.
std::optional<gfx::Region> BuildBalloonRegion(const BalloonPlacement& placement, const BalloonMetrics& metrics);
// (largest x - smallest x + 1) x (largest y - smallest y + 1) of the points; 0 without points.
double PointsBoxArea(const POINT* points, int32_t count);
// A rounded rectangle (right and bottom exclusive) with a corner ellipse of w x h: a rectangle
// and four quarter ellipses; a plain rectangle when w or h is 0.
gfx::Region RoundRectRegion(const RECT& rect, int32_t w, int32_t h);
