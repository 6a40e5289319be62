#pragma once
// A second, independent UTM conversion by the classical meridian-arc series on the
// Bessel and GRS80 ellipsoids (kilometres inside): scale 0.9996, false easting 500 km,
// no false northing. The coordinate descriptor falls back on it and asks it for the
// meridian convergence.

// One ellipsoid of the series, in kilometres.
struct SeriesEllipsoid {
  double a = 0, b = 0;
  double e = 0, ep = 0;
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  double centralMeridian = 0;  // radians; 0 until set
  double e2 = 0, ep2 = 0;

  SeriesEllipsoid() = default;
  SeriesEllipsoid(double a, double b);
  // Meridian arc from the equator, km.
  double Arc(double phi) const;
};

// lon/lat in radians; easting/northing in metres.
void SeriesForward(const SeriesEllipsoid& ell, double lambda0, double lon, double lat, double& easting,
                   double& northing, double* convergence);
void SeriesInverse(const SeriesEllipsoid& ell, double easting, double northing, double& lonDeg, double& latDeg);

class UtmSeries {
 public:
  SeriesEllipsoid bessel{6377.397155, 6356.078963};
  SeriesEllipsoid grs80{6378.137, 6356.75231};

  // Both central meridians from the UTM zone of lon; returns it in radians.
  double SetCentralMeridianFromLon(double lon);
  // Degrees in, metres out; convergence in radians when asked.
  void LonLatToUtm(double lon, double lat, double& easting, double& northing, int zoneFromLon, int grs80,
                   double* convergence = nullptr);
  void UtmToLonLat(double easting, double northing, double& lon, double& lat, int grs80);
};
