#pragma once
// The free conversions and measures beside the coordinate descriptor: plane rectangular
// zones and UTM by longitude/latitude, distances on the sphere and on the ellipsoid
// (Vincenty's inverse formula), destinations, and plain Euclidean polyline lengths.
// Angles in degrees, distances in metres; longitude/latitude points carry x = longitude.
#include <cstdint>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

// Ellipsoid codes of EllipsoidDistance (the low four bits of its flags).
enum : int { kEllipsoidCodeGrs80 = 0, kEllipsoidCodeWgs84 = 2, kEllipsoidCodeBessel = 3 };

// The nearest 64-bit integer, halves away from zero.
int64_t RoundHalfAway(double x);

// Through the process-wide zone table on GRS80 (jgd nonzero) or Bessel; convergence in
// radians when asked. 0 for a zone outside 1..19.
int PlaneRectToLonLat(int zone, const _FPOINT& xy, _FPOINT& ll, int jgd, double* convergence = nullptr);
// A zone outside 1..19 (or none) is replaced by the zone chosen for the point, which is
// written back.
int LonLatToPlaneRect(const _FPOINT& ll, int* zone, _FPOINT& xy, int jgd);
// UTM of the zone holding longitude cm, with the series as fallback and for the
// convergence. Always 1.
int LonLatToTm(const _FPOINT& ll, _FPOINT& u, double cm, int jgd, double* convergence = nullptr);
int TmToLonLat(const _FPOINT& u, _FPOINT& ll, double cm, int jgd);

double GreatCircleDistance(double lat1, double lon1, double lat2, double lon2);
// Vincenty's inverse on the ellipsoid of `code` (low four bits).
double EllipsoidDistance(double lat1, double lon1, double lat2, double lon2, int code);
void SphereDestination(double lat, double lon, double dist, double azimuth, double* lat2, double* lon2);
void EllipsoidDestination(double lat, double lon, double dist, double azimuth, double* lat2, double* lon2, int code);

double PolylineLength2D(const KwArray<_FPOINT>& points);
double PolylineLength3D(const KwArray<_FPOINT>& points);
double PolylineLengthN(const _FPOINT* points, size_t n);
double PointDistance3D(const _FPOINT& p1, const _FPOINT& p2);

class TmProjection;
// UTM in the projector's current zone, on GRS80 (grs80 nonzero) or Bessel; 1, or 0 when
// the projector refuses the point (nothing written then).
int TmForward(TmProjection& tm, double lon, double lat, _FPOINT& u, int grs80);
// The inverse in the projector's zone; signed northings south of the equator. 1, or 0
// when refused (what the projector computed is written all the same).
int TmInverse(TmProjection& tm, const _FPOINT& u, _FPOINT& ll, int grs80);
