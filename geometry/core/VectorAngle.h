#pragma once
// Directions of vectors (dx, dy) in radians, counter-clockwise from +x with y up, in the
// ranges the callers need, and two small vector helpers.
#include "foundation/KwTypes.h"

// [0, 2pi) from the arc tangent of dy/dx; (0, 0) gives 3pi/2.
double AngleOfVector(double dx, double dy);
// [-pi, pi]; dx = 0 gives pi/2 for dy >= 0 and -pi/2 otherwise.
double Atan2Safe(double dx, double dy);
// Direction of an unoriented line, in [-pi/2, pi/2].
double LineAngle(double dx, double dy);
double DirectionAngle(double dx, double dy);
// [0, 2pi) from Atan2Safe.
double DirectionAngle2Pi(double dx, double dy);
// Length of a - b; the unit vector goes to (ux, uy), (0, 0) for a zero length.
double VectorLengthAndDirection(const _FPOINT& a, const _FPOINT& b, double& ux, double& uy);
// Cosine of the angle between a - b and c - d; 0 when either has no length.
double CosAngleBetween(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d);
