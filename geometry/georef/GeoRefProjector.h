#pragma once
// The transverse Mercator projector and datum parameters that a file's own coordinate
// system asks for (GeoTIFF keys or a projection text): built only when the engine accepts
// the parameters, with the shift read the way both formats give it.
#include <memory>

#include "geometry/projection/DatumTransform.h"
#include "geometry/projection/TmProjection.h"

// A projector for (a, flattening, origin in degrees, false easting and northing, scale);
// null when the engine refuses the parameters (a projector that turns every point into
// nonsense is worse than none).
std::unique_ptr<TmProjection> MakeTmProjector(double a, double f, double originLatDeg, double centralMeridianDeg,
                                              double falseEasting, double falseNorthing, double scale);

// An ellipsoid record from its semi-major axis and inverse flattening, completed.
EllipsoidParams EllipsoidFromAxis(double a, double inverseFlattening);

// Helmert parameters from TOWGS84 values: dx, dy, dz in metres, rx, ry, rz in arc
// seconds, scale in parts per million.
DatumShiftParams ShiftFromTowgs84(const double values[7]);
