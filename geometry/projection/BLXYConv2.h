#pragma once
// Latitude/longitude to the plane rectangular systems 1..19 and back on GRS80 by the
// Gauss-Krueger series in the third flattening n (order 5), with the meridian
// convergence and the point scale factor. Survey order: x is the northing, y the
// easting, in metres; angles in degrees. The system number is not checked (1..19).
class BLXYConv2 {
 public:
  BLXYConv2();
  virtual ~BLXYConv2() = default;

  // Each output may be null. Returns 1.
  int BLToXY(double latDeg, double lonDeg, int zone, double* x, double* y, double* convergenceDeg,
             double* scale) const;
  int XYToBL(double x, double y, int zone, double* latDeg, double* lonDeg, double* convergenceDeg,
             double* scale) const;

  // Meridian arc of the latitude phi0 (radians), without the scale factor.
  double MeridianArc(double phi0) const;

  double a = 6378137;
  double invF = 298.257222101;
  double m0 = 0.9999;
  double rho = 3.141592653589793 / 648000;
  double n = 0, nOneHalf = 0, halfA = 0, n2 = 0, k = 0, Abar = 0;
  int order = 5;
  int sineCount = 10;
  double cTop = 0;
  double e[20] = {};
  double alpha[10] = {};
  double beta[10] = {};
  double delta[10] = {};
  double originLatDeg[20] = {0, 33, 33, 36, 33, 36, 36, 36, 36, 36, 40, 44, 44, 44, 26, 26, 26, 26, 20, 26};
  double originLonMin[20] = {0,    7770, 7860, 7930, 8010, 8060, 8160, 8230, 8310, 8390,
                             8450, 8415, 8535, 8655, 8520, 7650, 7440, 7860, 8160, 9240};

 private:
  double OriginArc(int zone) const;
  // Meridian arcs of the zone origins, with the latitudes they were worked out for.
  double originArc[20] = {};
  double originArcLatDeg[20] = {};
};
