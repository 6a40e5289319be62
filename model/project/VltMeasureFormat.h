#pragma once
// Measured values (lengths, areas, heights) as the user reads them: rounded by a rounding
// mode, printed plain or with thousands grouped, with the unit text appended on request.
#include <cstdint>

#include "platform/KwString.h"

// Format flags of the measured-value texts.
inline constexpr int32_t kVltFormatWithUnit = 1;  // append the unit text
inline constexpr int32_t kVltFormatGrouped = 2;   // group the integer digits in thousands with ","

// Coordinate types of VltMgr::FormatCoord.
inline constexpr int32_t kVltCoordPlane = 1;    // plane rectangular: northing first
inline constexpr int32_t kVltCoordDegrees = 2;  // longitude and latitude
inline constexpr int32_t kVltCoordPaper = 3;    // paper millimetres

// Rounding modes: 0 half away from zero, 1 down, 2 up, 3 toward zero, 4 half to even.
// The text is written to out and also returned.
const KwString& FormatLengthValue(KwString& out, double value, int32_t decimals, int32_t mode, int32_t flags,
                                  const char16_t* unit);
