#pragma once
// The exact four-corner warp: a point of a source quadrilateral gets its bilinear
// parameters (s, t) and is placed at the same parameters in a target quadrilateral.
// Corners go around the quadrilateral Q0 ... Q3; t runs from Q0 towards Q1, s from Q0
// towards Q3: P(s, t) = (1-s)(1-t) Q0 + (1-s) t Q1 + s t Q2 + s (1-t) Q3.
#include <cstdint>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

struct QuadWarp {
  int32_t failures = 0;  // failed inversions since the last Setup
  double coefficients[10] = {};
  double cornerX[4] = {};
  double cornerY[4] = {};

  void Setup(const _FPOINT corners[4]);
  // 1 when both parameters were found; a parameter whose quadratic has no real root is
  // set to 1000 and counted in failures.
  int ToUnit(const _FPOINT& p, double& s, double& t);
  // The output is written in every case (z from the source); returns ToUnit's result.
  int MapPoint(const _FPOINT& p, const _FPOINT target[4], _FPOINT& out);
  // Replaces a non-rectangular source by a rectangle inside it, aligned with its longest
  // edge, and moves the target corners to that rectangle's images. 0 leaves target alone.
  int FitInnerRect(const _FPOINT source[4], _FPOINT target[4]);
  // The same with the rectangle that bounds the source along its longest edge.
  int MapBoundingBox(const _FPOINT source[4], _FPOINT target[4]);

 private:
  int RebaseOnRect(const _FPOINT source[4], _FPOINT target[4], bool inscribed);
};

// A root of a r^2 + b r + c = 0, preferring one strictly inside (0, 1); 0 without a real root.
int SolveQuadraticUnit(double a, double b, double c, double& root);
// The largest of ten shrinking copies of the rotated bounding box that fits inside the
// polygon, aligned with the direction (dx, dy); corners in the order (x0, y0), (x0, y1),
// (x1, y1), (x1, y0). 0 when the point set has no area.
int InscribedRect(const KwArray<_FPOINT>& points, double dx, double dy, _FPOINT out[4]);
// The bounding box of the points in the frame aligned with (dx, dy), corners as above.
int BoundingRect(const KwArray<_FPOINT>& points, double dx, double dy, _FPOINT out[4]);
// Rotates each point in place about the origin by theta radians; z unchanged.
void RotatePoints(_FPOINT* points, intptr_t count, double theta);
// Scales the rectangle about its centre by f.
void FRectScaleAtCenter(_FRECT& r, double f);
