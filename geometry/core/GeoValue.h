#pragma once
// Operations on the shared point and rectangle values that the geometry library
// provides: rectangle size and centre, widening by a point or a rectangle, the
// integer/double point conversions and the copies between the two point-list forms.
// Rectangles are used as given: corners set in reverse give negative sizes.
#include <cstdint>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

inline double FRectWidth(const _FRECT& r) { return r.maxx - r.minx; }
inline double FRectHeight(const _FRECT& r) { return r.maxy - r.miny; }
inline double FRectCenterX(const _FRECT& r) { return (r.maxx + r.minx) / 2; }
inline double FRectCenterY(const _FRECT& r) { return (r.maxy + r.miny) / 2; }

// (a.x, a.y) - (b.x, b.y) exactly as given, never reordered; z is ignored.
_FRECT FRectFromPoints(const _FPOINT& a, const _FPOINT& b);
// Centre, full width and height of r, angle 0.
_ROTRECT RotRectFromRect(const _FRECT& r);
// Widens rect in place so that it takes in the point's x and y.
void FPointExtendRect(const _FPOINT& p, _FRECT& rect);
// Widens rect in place so that it takes in r.
void FRectUnionInto(const _FRECT& r, _FRECT& rect);

// Each coordinate rounded halves away from zero.
_LPOINT& FPointToLPoint(_LPOINT& out, const _FPOINT& p);
_FPOINT& LPointToFPoint(_FPOINT& out, const _LPOINT& p);
// 0 when x and y are equal (z is not compared), else 1.
int KwLPointDiffers(const _LPOINT& a, const _LPOINT& b);

void FPointArrayToVector(const KwArray<_FPOINT>& src, std::vector<_FPOINT>& dst);
void FPointVectorToArray(const std::vector<_FPOINT>& src, KwArray<_FPOINT>& dst);
