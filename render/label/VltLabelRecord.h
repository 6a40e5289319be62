#pragma once
// One label that was queued for the deferred placement pass or kept after drawing: every
// argument needed to draw it again, with the box it covers and how far the placement
// passes moved it.
#include <cstdint>

#include "platform/KwRecords.h"

class RenderParams;

struct VltLabelRecord {
  int32_t orderKey = 0;  // numbered by the deferred pass before it sorts
  int32_t bkMode = 0;    // the device context's background mode at recording
  int32_t align = 0;
  int32_t perGlyph = 0;
  int32_t fixedAdvance = 0;
  COLORREF textColor = 0;
  uint32_t effects = 0;
  int32_t textAlpha = 0;
  LOGFONTW font;
  double angle = 0;     // degrees
  double boxAngle = 0;  // degrees
  double advance = 0;
  double advanceB = 0;
  double boxScale = 0;
  double lineWidthScale = 0;
  POINT anchor;
  RECT bounds;             // device pixels, around the measured quad
  int64_t textOffset = 0;  // in the painter's text heap
  int32_t boxIndex = 0;    // 1-based position in the painter's label box list; 0 none
  const RenderParams* params = nullptr;
  uint8_t noMove = 0;
  uint8_t clipCheck = 0;
  uint8_t ignoreAntiAliasSetting = 0;
  uint8_t htmlMode = 0;
  double lineSpacing = 0;
  int32_t moveX = 0;  // total displacement applied by the placement passes
  int32_t moveY = 0;
  double heightOverride = 0;  // 0 when none
  int32_t calloutFlag = 0;
  POINT calloutAnchor;
  double fontOffsetX = 0;  // line heights
  double fontOffsetY = 0;
  int32_t tateFontMode = 0;
};
