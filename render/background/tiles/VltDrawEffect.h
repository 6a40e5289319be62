#pragma once
// The zoom transition's geometry: where frame i of 10 puts the snapshot.
#include <cstdint>

#include "platform/KwRecords.h"

// Draw-effect kinds (low byte of the mode) and the bit of a target that is the painter's
// own context.
inline constexpr uint32_t kDrawEffectStretch = 1;
inline constexpr uint32_t kDrawEffectStretchOnWhite = 2;
inline constexpr uint32_t kDrawEffectOwnDC = 0x1000;
inline constexpr int32_t kDrawEffectFrames = 10;
inline constexpr uint32_t kDrawEffectFrameMs = 25;

// Frame `i`'s rectangle: left, top, width and height moved linearly from `start` to `end`
// (t = i / 10), each truncated toward zero; right and bottom are left + width and top +
// height.
RECT DrawEffectFrame(const RECT& start, const RECT& end, int32_t i);
