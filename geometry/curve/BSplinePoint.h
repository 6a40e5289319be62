#pragma once
// The point of a uniform cubic B-spline and exact 3D point equality. They belong to the
// CAD importers, which build on the geometry library and use these definitions; they
// live here because the curve sampler below them needs them too.
#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

// out = sum over i = -2 ... n + 1 of B(t - i) * P[clamp(i, 0, n - 1)] in x, y and z, with B
// the uniform cubic B-spline basis. t = -1 gives the first control point.
void BSplinePoint(double t, const KwArray<_FPOINT>& control, _FPOINT& out);
// 1 when x, y and z are all exactly equal, else 0.
int Point3Equal(const _FPOINT& a, const _FPOINT& b);
