#pragma once
// Military grid reference texts: zone, latitude band, the two 100 km square letters and
// digits, from UTM positions and back to longitude/latitude.
#include "foundation/KwTypes.h"
#include "platform/KwString.h"

// ' ' below -80 and from 84 up; 'C'..'X' in 8-degree bands ('X' spans 72..84).
char UtmLatitudeBand(double latitude);
// Column then row letter of the 100 km square; easting and northing whole metres >= 0.
KwString MgrsSquareLetters(unsigned zone, long easting, long northing);
// precision: 1, 10, 100, 1000, 10000 or 100000 metres; any other gives an empty text.
KwString FormatMgrsDashed(unsigned zone, char band, long easting, long northing, int precision);
KwString FormatMgrs(unsigned zone, char band, long easting, long northing, int precision);
KwString FormatMgrsShort(unsigned zone, char band, long easting, long northing, int precision);
KwString FormatMgrsTens(unsigned zone, char band, long easting, long northing, int precision);
// 1 with point = (longitude, latitude) in degrees; 0 (point untouched) for a text that
// is missing, too short or too long, has a letter outside its alphabet, or whose
// position cannot be converted. Bands C to M are southern.
int ParseMgrs(const char16_t* text, _FPOINT& point);
