#pragma once
// Angles as degree-minute-second and degree-minute text (with hemisphere letters for
// longitudes and latitudes) and back, and colours as "#RRGGBB" text and back.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

// "35:39:28.8": degrees, two-digit minutes, seconds zero-padded to two integer digits
// with `decimals` places; a minus sign in front of negative values. Seconds that would
// print as 60 carry into the minutes, and 60 minutes into the degrees. A NaN or infinite
// angle gives empty text (and empty parts) in every form below.
KwString KwFormatDms(double degrees, int decimals);
void KwFormatDmsStr(KwString& out, double degrees, int decimals);
// Nine pieces of the absolute value: D, MM, SS.s (zero-padded); D, " M", " S.s"
// (space-padded); D, M, S.s (unpadded).
void KwFormatDmsParts(double degrees, int decimals, std::vector<KwString>& parts);
// "35:39.52": degrees and minutes with `decimals` places of the minute.
KwString KwFormatDegMin(double degrees, int decimals);
// "E"/"W" or "N"/"S" and the text of the normalised absolute value.
KwString KwFormatLonDms(double degrees, int decimals);
KwString KwFormatLatDms(double degrees, int decimals);
// Longitude text, a space, latitude text; decimals = flags & 0x0F; flag 0x100 keeps the
// values as they are instead of normalising them.
KwString KwFormatLatLonDms(const _FPOINT& point, int flags);

// Degrees from "D:M:S", "D.M.S" (a point separates degrees from minutes) and the like;
// a leading "-", "S" or "W" makes the value negative.
double KwParseDegrees(const char16_t* text);
// "E139.45.00 N35.40.00": longitude, a space, latitude; z = 0.
void KwParseLatLon(_FPOINT& point, const char16_t* text);

// Colours are COLORREF values with an alpha byte on top (0 = none given).
uint32_t KwParseHtmlColor(const char16_t* text);
uint32_t KwParseHtmlColorA(const char16_t* text);
void KwColorToHtml(KwString& out, uint32_t color);
