#pragma once
// The general transverse Mercator engine and its UTM layer, with the ellipsoid record
// shared by the projection and datum code. Angles inside TmProjection are radians and
// the engine returns error bits (0 = success); the degree wrappers return 1 for
// success and 0 when any bit was set.
#include <cstdint>

#include "foundation/KwTypes.h"

struct EllipsoidParams {
  double a = 0;   // semi-major axis (m)
  double F = 0;   // inverse flattening
  double f = 0;   // flattening
  double e2 = 0;  // first eccentricity squared
  char name[32] = {};

  // f = 1/F and e2 = (2F - 1)/F^2 from F.
  void Update();
};

enum : int { kEllipsoidBessel = 0, kEllipsoidGrs80 = 1 };

// A copy of built-in entry 0 "Bessel" or 1 "GRS-80" (anything else gives GRS-80),
// already updated.
EllipsoidParams BuiltinEllipsoid(int index);

// Flattenings as the system stores them.
inline constexpr double kWgs84A = 6378137;
inline constexpr double kWgs84F = 0.0033528106647474805;
inline constexpr double kGrs80F = 0.003352810681182319;
inline constexpr double kBesselA = 6377397.155;
inline constexpr double kBesselF = 0.0033427731799399794;

// Error bits of the engine; several may be combined.
enum : unsigned {
  kTmLatRange = 0x1,
  kTmLonRange = 0x2,
  kTmEastingRange = 0x4,
  kTmNorthingRange = 0x8,
  kTmOriginLat = 0x10,       // also: UTM zone not 1..60
  kTmCentralMeridian = 0x20, // also: hemisphere neither 'N' nor 'S'
  kTmAxis = 0x40,            // also: zone override outside 0..60
  kTmFlattening = 0x80,      // also: semi-major axis <= 0 (UTM ellipsoid)
  kTmScale = 0x100,          // also: inverse flattening outside 250..350 (UTM ellipsoid)
  kTmFarFromMeridian = 0x200 // warning only
};

class TmProjection {
 public:
  double a = kWgs84A;
  double f = kWgs84F;
  double es = 0.00669437999014138;
  double ebs = 0.0067394967565869;
  double originLat = 0;
  double centralMeridian = 0;
  double falseNorthing = 0;
  double falseEasting = 0;
  double scale = 1;
  double ap = 6367449.1458008, bp = 16038.508696861, cp = 16.832613334334, dp = 0.021984404273757,
         ep = 3.1148371319283e-05;
  double deltaEasting = 40000000;
  double deltaNorthing = 40000000;
  double utmA = kWgs84A;
  double utmF = kWgs84F;
  int32_t utmZone = 0;
  char utmHemisphere = 0;

  // Radians. Nothing is stored when a bit is set.
  unsigned Setup(double a, double f, double originLat, double centralMeridian, double falseEasting,
                 double falseNorthing, double scale);
  // Outputs written only when no bit but the warning is set.
  unsigned Forward(double lat, double lon, double& easting, double& northing) const;
  // Outputs always written.
  unsigned Inverse(double easting, double northing, double& lat, double& lon) const;

  unsigned SetUtmEllipsoid(double a, double f, int zoneOverride);
  unsigned SetUtmDatum(int zone, int grs80);
  unsigned LonLatToUtmRad(double lat, double lon, int& zone, char& hemisphere, double& easting, double& northing);
  unsigned UtmToLonLatRad(int zone, char hemisphere, double easting, double northing, double& lat, double& lon);

  // Degrees; 1 on success, 0 when any bit was set.
  int LonLatToUtm(double lon, double lat, double& easting, double& northing, int* zone = nullptr);
  int UtmToLonLat(double easting, double northing, double& lon, double& lat, int zone, char hemisphere);
  void SetZoneFromLon(double lon);
  int LonLatToUtmDatum(double lon, double lat, double& easting, double& northing, int zoneFromLon, int grs80);
  int UtmToLonLatDatum(double easting, double northing, double& lon, double& lat, int grs80);

 private:
  double MeridianArc(double phi) const;
  void ForwardSeries(double lat, double dlon, double& easting, double& northing) const;
  void SetUtmAxes(int grs80);
};

// Longitude folded to (-180, 360] as the zone helpers expect; a latitude beyond a pole
// is reflected back over it (100 -> 80), turning the longitude by 180 degrees.
void NormalizeLonLat(double& lon, double& lat);
// Central meridian of the UTM zone of lon, integer degrees on the 0..360 scale.
int UtmCentralMeridianOfLon(double lon);
int UtmZoneOfLon(double lon);
int UtmZoneOfLonAlias(double lon);
// 6 * zone - 183.
int UtmZoneCentralMeridian(int zone);
// Size in UTM metres (GRS80) of a step of d degrees in both axes at (lon, lat). Returns 1.
int UtmSpanOfOffset(TmProjection& projector, double lon, double lat, double d, double* dEasting,
                    double* dNorthing, const _FPOINT* reference);
