#pragma once
// The map's scale bar: a bar of round ground length in segments, horizontal across the
// middle half of the view's bottom (standard), compact at the lower left (styles 2 and 3)
// or vertical at the left edge, labelled in millimetres, metres, kilometres or nautical
// miles. The look comes from sections "ScaleBar2", "ScaleBar" and "SystemEnvMgr".
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class VltPaint;

// The round bar for a longest length (metres, or nautical miles): its unit (0 mm, 1 m,
// 2 km), the length of one segment and the segment count. 0 when no bar fits.
int32_t ChooseScaleBarStep(int32_t style, double longest, int32_t& unit, double& step, int32_t& count);
// The background mode: "SystemEnvMgr"/"ScaleBarBk" ORed with "ScaleBar"/"FillBk".
int32_t ScaleBarBackgroundMode();
// "ScaleBar2" colours: 0 "LineColor", 1 "TextColor", anything else "FillColor".
COLORREF ScaleBar2Color(int32_t which);

// The painter's scale bar of `style`; nothing unless the display mode asks for it (or
// `force` is set).
void DrawMapScaleBar(VltPaint& paint, int32_t style, int32_t force);

// The two forms in a device rectangle; the style word holds the style in its low byte and
// the display mode's scale-bar byte (2: nautical miles) above it.
void DrawHorizontalScaleBar(VltPaint& paint, int32_t styleWord, const _FRECT& view);
void DrawVerticalScaleBar(VltPaint& paint, int32_t styleWord, const _FRECT& view);

// One pass of a bar in a box, shifted by (dx, dy).
struct ScaleBarPass {
  int32_t styleWord = 0;
  RECT box{};
  int32_t unit = 0;
  double step = 0;
  int32_t count = 0;
  double perPixel = 0;
  int32_t dpi = 96;
  int32_t dx = 0, dy = 0;
  int32_t bk = 0;
};
void DrawHorizontalScaleBarAt(VltPaint& paint, const ScaleBarPass& pass);
void DrawVerticalScaleBarAt(VltPaint& paint, const ScaleBarPass& pass);
