#pragma once
// Moving geographic positions between geodetic datums through earth-centred, earth-fixed
// (geocentric) coordinates: the fixed Tokyo datum <-> JGD2000 shift by three parameters,
// and a general three- or seven-parameter Helmert transformation between ellipsoids.
#include "foundation/KwTypes.h"
#include "geometry/projection/TmProjection.h"

// Helmert parameters: translation (m), rotations about X, Y, Z (radians), scale factor
// (1 + ppm * 1e-6).
struct DatumShiftParams {
  double tx = 0, ty = 0, tz = 0;
  double rx = 0, ry = 0, rz = 0;
  double scale = 1;
};

// lat/lon radians, h metres -> (X, Y, Z) metres.
void GeodeticToEcef(double lat, double lon, double h, _FPOINT& out, const EllipsoidParams& ell);
// (X, Y, Z) -> lat/lon radians and height. On the polar axis the longitude is undefined:
// the result is 0, the pole's latitude and height are written and lon is left as it was.
int EcefToGeodetic(const _FPOINT& in, double& lat, double& lon, double& h, const EllipsoidParams& ell);
// Adds (subtracts) the Tokyo -> ITRF shift (-146.414, 507.337, 680.507) m.
void TokyoToItrfShift(const _FPOINT& in, _FPOINT& out);
void ItrfToTokyoShift(const _FPOINT& in, _FPOINT& out);
// Radians on the source ellipsoid -> degrees on the destination ellipsoid, height taken
// as 0. count >= 7 uses all of params, 3..6 the translation, otherwise (or without
// params) the built-in Tokyo -> ITRF shift. Returns 1.
int DatumTransform(double lat, double lon, double& latOutDeg, double& lonOutDeg, const EllipsoidParams& source,
                   const EllipsoidParams& destination, int count, const DatumShiftParams* params);
// Degrees in and out. Return 1.
int TokyoToJgd2000Geodetic(double latDeg, double lonDeg, double& latOutDeg, double& lonOutDeg);
int Jgd2000ToTokyoGeodetic(double latDeg, double lonDeg, double& latOutDeg, double& lonOutDeg);
