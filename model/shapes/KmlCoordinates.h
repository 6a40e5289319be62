#pragma once
// The one reader of KML "coordinates" texts: tuples of longitude, latitude and an optional
// altitude, used by every KML reading of the program.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

// Appends the points of the text (x longitude, y latitude, z altitude or 0) to the list and
// returns its new size. Tuples are split at blanks, CR and LF (runs count as one), their
// parts at commas (empty parts skipped); a tuple without a second part is skipped and a
// number that cannot be read counts 0.
int32_t KmlParseCoordinates(KwStringView text, std::vector<_FPOINT>& points);
