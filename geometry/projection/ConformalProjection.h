#pragma once
// Lambert conformal conic (two standard parallels, reduced to the equivalent one-parallel
// form), ellipsoidal Mercator with a latitude of true scale, and the spherical Web
// Mercator of web maps. Degrees at every interface unless stated.
#include <cstdint>

#include "foundation/KwTypes.h"

class LambertConicProjection {
 public:
  double a = 0, f = 0, e = 0, halfE = 0;
  double phiC = 0, k0 = 0, falseNorthingC = 0;
  double stdParallel1 = 0, stdParallel2 = 0;
  double originLat = 0, originLon = 0;
  double falseNorthing = 0, falseEasting = 0;
  uint64_t reserved[2] = {0, 0};
  double eqA = 0, eqF = 0;
  double n = 0;
  double radiusFactor = 0;
  double rhoC = 0;
  double tC = 0;
  double eqPhiC = 0, eqOriginLon = 0, eqFalseNorthingC = 0, eqFalseEasting = 0, eqK0 = 0;
  double unit = 1;

  // origin: x = longitude, y = latitude. fOrB below 1 is the flattening, otherwise the
  // semi-minor axis.
  LambertConicProjection& Setup(double stdParallel1Deg, double stdParallel2Deg, const _FPOINT& origin, double unit,
                                double a, double fOrB, double falseNorthing, double falseEasting);
  // Longitude/latitude to (x, y) relative to (origin longitude, the equivalent parallel),
  // in metres / unit * 1000. Returns 0.
  int Forward(const _FPOINT& in, _FPOINT& out) const;
  int ForwardInPlace(_FPOINT& p) const { return Forward(p, p); }
  // The same in metres. Returns 0.
  int ForwardMetres(const _FPOINT& in, _FPOINT& out) const;
  // Projected metres (with the false origin) to longitude/latitude. Returns 1.
  int Inverse(const _FPOINT& in, _FPOINT& out) const;

  double ESin(double x) const { return e * x; }

 private:
  void Project(const _FPOINT& in, double& x, double& y) const;
  double T(double phi) const;
  double M(double phi) const;
};

double LambertM(double cosPhi, double s);

class MercatorProjection {
 public:
  double a = 6378137;
  double f = 0.0033528106647474805;
  double e = 0.08181919084262188;
  double es = 0.00669437999014138;
  double originLat = 0;
  double centralMeridian = 0;
  double falseNorthing = 0;
  double falseEasting = 0;
  double scale = 1;
  double ab = 0.003356551468879694, bb = 6.57187271079536e-06, cb = 1.764564338702e-08, db = 5.328478445e-11;
  double unused1 = 20237883, unused2 = 23421740;

  // Radians. Error bits 0x10 origin latitude beyond 89.99 degrees, 0x20 central meridian
  // outside -pi..2pi, 0x40 a <= 0; nothing stored then.
  unsigned Setup(double a, double b, double originLat, double centralMeridian, double falseEasting,
                 double falseNorthing, double* scaleOut = nullptr);
  // {longitude, latitude} to {x, y}; bits 0x1 latitude, 0x2 longitude (output untouched).
  unsigned Forward(const _FPOINT& in, _FPOINT& out) const;
  unsigned Inverse(const _FPOINT& in, _FPOINT& out) const;
};

// Web Mercator origin record: x = radius, y = x0, z = y0.
_FPOINT& WebMercatorOrigin(_FPOINT& record, const _FPOINT& originLonLat);
double WebMercatorX(const _FPOINT& record, double lon);
double WebMercatorY(const _FPOINT& record, double lat);
double WebMercatorYToLat(double y);
double WebMercatorXToLon(double x);
