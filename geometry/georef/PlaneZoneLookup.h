#pragma once
// Small lookups shared by the GeoTIFF and projection-file readers: a degree-minute-second
// record, the Japan plane rectangular system whose origin lies at a point, and the system
// number a citation names by its Roman numeral.
#include <cstdint>

#include "platform/KwString.h"

struct DmsRecord {
  int32_t degrees = 0;
  int32_t minutes = 0;
  double seconds = 0;
};

// degrees + minutes/60 + seconds/3600.
double DmsToDegrees(const DmsRecord& record);

// The origin of plane rectangular system 1..19 in degrees (x longitude, y latitude); 0
// and nothing written for another number.
int PlaneZoneOriginDegrees(int zone, double& lon, double& lat);

// The first system 1..19 whose origin lies within 0.1 degree of (lon, lat) in both axes;
// 0 when none does.
int FindPlaneZoneByOrigin(double lon, double lat);

// The plane rectangular system a citation such as "JGD2000 / Japan Plane Rectangular CS
// IX" names: the last word made only of the capitals I, V and X that reads as a proper
// Roman numeral of 1..19. 0 when there is none.
int PlaneZoneFromRomanNumeral(KwStringView citation);
