#pragma once
// Japan's nineteen plane rectangular coordinate systems: transverse Mercator planes with
// scale 0.9999 on the central meridian, on the Bessel ellipsoid (Tokyo datum) or GRS80
// (JGD2000, JGD2011). Geographic positions are (x = longitude, y = latitude) in degrees,
// plane positions (x = easting, y = northing) in metres; z is carried through.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "geometry/projection/TmProjection.h"

class PlaneRectProjection {
 public:
  int32_t zone = 9;
  _FPOINT origin;  // x = longitude, y = latitude, radians
  int32_t ellipsoid = 0;
  double m0 = 0.9999;
  EllipsoidParams ell;
  double aMinusE2 = 0;
  double c = 0;
  double ep2 = 0;
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0, I = 0;
  double S0 = 0;
  double e2 = 0, e4 = 0, e6 = 0, e8 = 0, e10 = 0, e12 = 0, e14 = 0, e16 = 0;

  // System 9 on the Bessel ellipsoid.
  PlaneRectProjection() { Setup(9, 0); }
  PlaneRectProjection(int zone, int ellipsoid) { Setup(zone, ellipsoid); }

  // A system number outside 1..19 keeps the previous origin but is stored as given.
  void Setup(int zone, int ellipsoid);
  // An arbitrary origin (degrees) and scale; zone 0.
  void SetupOrigin(const _FPOINT& originDeg, int ellipsoid, double scale);
  int LonLatToXY(const _FPOINT& in, _FPOINT& out) const;
  // convergence (radians) when asked.
  int XYToLonLat(const _FPOINT& in, _FPOINT& out, double* convergence = nullptr) const;

  // Meridian arc from the equator, without the scale factor.
  double Arc(double phi) const;

 private:
  void Derive();
};

// Ready converters for every system and both ellipsoids, built once and then only read.
class PlaneRectZoneTable {
 public:
  PlaneRectZoneTable();
  static const PlaneRectZoneTable& Instance();
  // 0 (nothing written) for a system outside 1..19 or an ellipsoid other than 0 and 1.
  int XYToLonLat(int zone, int ellipsoid, const _FPOINT& in, _FPOINT& out, double* convergence = nullptr) const;
  int LonLatToXY(int zone, int ellipsoid, const _FPOINT& in, _FPOINT& out) const;

 private:
  PlaneRectProjection m_conv[20][2];
};

// Origin of a system in radians (x = longitude, y = latitude; z untouched); returns the
// system, or 0 (nothing written) for a number outside 1..19.
int PlaneZoneOrigin(int zone, _FPOINT* out);

// The system whose area polygon contains (lon, lat), or 0. The zone polygons belong to
// the map data; until a lookup is installed there is none and the nearest origin decides.
using PlaneZoneAreaLookup = int (*)(double lon, double lat);
// Installs the lookup (null removes it); returns the previous one.
PlaneZoneAreaLookup SetPlaneZoneAreaLookup(PlaneZoneAreaLookup lookup);

enum : int { kFindZoneByArea = 0, kFindZoneByOrigin = 999 };

// hint 0: the system whose area contains the point, else the nearest origin (summed
// absolute degrees; lower number on a tie). hint above 19: the system whose origin is
// the point, else 0. hint 1..19 is taken as the answer. On a result the origin (radians)
// goes to out with out.z = point.z.
int FindPlaneZone(const _FPOINT& point, _FPOINT* out, int hint);
