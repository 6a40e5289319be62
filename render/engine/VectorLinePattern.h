#pragma once
// A vector line pattern: a small drawing (a VSymbol) repeated along every segment of a
// device polyline, turned to the segment's direction, cut at the segment ends by the
// band, cap and join regions so that corners look like those of a wide pen, optionally
// stretched so that a whole number of repetitions fills each segment.
#include <cstdint>
#include <span>

#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class KwGdiContext;

// Bits of the pattern word (the pen's VpatBits).
enum : uint32_t {
  kVpatCapMask = 0x0F,   // 0 round, 1 square, 2 flat
  kVpatJoinMask = 0xF0,  // 0x00 round, 0x10 bevel, other miter
  kVpatJoinBevel = 0x10,
  kVpatFitSegment = 0x100,
};

// Draws the symbol along points[0..count-1]. xScale and yScale multiply the symbol's mm
// size along and across the line; dpi 0 or less: the dc's. phase (in and out) is the
// fraction of a repetition used at the start; on return, at the end. Returns 0 (nothing
// drawn, phase untouched) for missing points, count < 2, a scale of 0 or less, or a
// symbol without a positive width; else 1. The caller's clip, pen and brush are as before
// when the call returns.
int DrawVectorLinePattern(KwGdiContext* context, gfx::DC& dc, std::span<const uint8_t> symbol, const POINT* points,
                          int count, double xScale, double yScale, int dpi, double& phase, uint32_t bits);
