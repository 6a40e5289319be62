#pragma once
// The value types every part of the program shares: points, rectangles, boxes, rotated
// rectangles and running extents, with the small helpers that go with them (rounding,
// colour values, distances, polygon area and bounds, bounded text copies).
// None of them normalises itself: a rectangle whose minimum exceeds its maximum stays so.
#include <cstddef>
#include <cstdint>

#include "foundation/KwArray.h"

// Rounds halves away from zero (2.5 -> 3, -2.5 -> -3). Values beyond the 32-bit range
// saturate at its ends and NaN gives 0, so no input is undefined behaviour. Inline: every
// vertex drawn goes through it.
inline int32_t KwRound(double value) {
  if (value != value) return 0;  // NaN
  if (value >= 2147483646.5) return 2147483647;
  if (value <= -2147483647.5) return -2147483647 - 1;
  // The conversion truncates towards zero, so these are trunc(value +- 0.5).
  return value >= 0 ? static_cast<int32_t>(value + 0.5) : -static_cast<int32_t>(-value + 0.5);
}

struct _LPOINT;

// A point in map units; z is carried along and ignored by every two-dimensional test.
struct _FPOINT {
  double x = 0;
  double y = 0;
  double z = 0;

  _FPOINT() = default;
  _FPOINT(double px, double py) : x(px), y(py) {}
  _FPOINT(double px, double py, double pz) : x(px), y(py), z(pz) {}

  static _FPOINT FromLPoint(const _LPOINT& p);
  static _FPOINT FromLPoint2(const _LPOINT& p) { return FromLPoint(p); }
};

struct _LPOINT {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;

  _LPOINT() = default;
  _LPOINT(int32_t px, int32_t py) : x(px), y(py) {}
  _LPOINT(int32_t px, int32_t py, int32_t pz) : x(px), y(py), z(pz) {}

  static _LPOINT FromDoubles(double px, double py, double pz) { return {KwRound(px), KwRound(py), KwRound(pz)}; }
};

inline _FPOINT _FPOINT::FromLPoint(const _LPOINT& p) { return {double(p.x), double(p.y), double(p.z)}; }

// Default-constructs a point in place.
inline void KwPointInit(_FPOINT* p) { *p = _FPOINT(); }

struct _FRECT {
  double minx = 0;
  double miny = 0;
  double maxx = 0;
  double maxy = 0;

  _FPOINT GetCenter() const { return {(minx + maxx) / 2, (miny + maxy) / 2, 0}; }
  // Per-axis minimum of the minimums and maximum of the maximums; an empty rectangle
  // is not special.
  void Union(const _FRECT& other);
  // Left and right move out by dx, bottom and top by dy.
  void Inflate(double dx, double dy) {
    minx -= dx;
    maxx += dx;
    miny -= dy;
    maxy += dy;
  }
  // (min x, min y), (min x, max y), (max x, max y), (max x, min y); z is left alone.
  void ToCornerPoints(_FPOINT out[4]) const;
};

struct _LRECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Storage order: the x/y rectangle first, then the z range.
struct _FBOX3D {
  double minx = 0;
  double miny = 0;
  double maxx = 0;
  double maxy = 0;
  double minz = 0;
  double maxz = 0;

  // Note the argument order: the z minimum comes third, unlike the storage order.
  void Set(double x0, double y0, double z0, double x1, double y1, double z1) {
    minx = x0, miny = y0, minz = z0, maxx = x1, maxy = y1, maxz = z1;
  }
  void Copy(const _FBOX3D& from) { *this = from; }
  void CopyTo(_FBOX3D& to) const { to = *this; }
  _FRECT GetRect() const { return {minx, miny, maxx, maxy}; }
  // The four corners of the rectangle at minimum z, then the same four at maximum z.
  void ToBoxCorners3D(_FPOINT out[8]) const;
};

// A rectangle turned about its centre; the angle is in radians.
struct _ROTRECT {
  double cx = 0;
  double cy = 0;
  double width = 0;
  double height = 0;
  double angle = 0;

  // Corners for (u, v) = (-w/2,-h/2), (-w/2,+h/2), (+w/2,+h/2), (+w/2,-h/2):
  // x = cx + u cos a + v sin a, y = cy - u sin a + v cos a. z is left alone.
  void GetCorners(_FPOINT out[4]) const;
  // Fits a rotated rectangle to four points in the order of GetCorners. The angle it
  // finds turns the other way than GetCorners does; callers rely on each as it is.
  void FromCorners(const _FPOINT in[4]);
  _FRECT GetBounds() const;
};

// A running extent: the box around every point added, the sum of those points and
// their count. Adding an extent adds its two box corners to the sum.
struct KwExtent3D {
  _FBOX3D box;
  _FPOINT sum;
  int32_t count = 0;

  void Reset() { *this = KwExtent3D(); }
  void AddPoint(const _FPOINT& p);
  void AddLPoint(const _LPOINT& p) { AddPoint(_FPOINT::FromLPoint(p)); }
  void AddPoints(size_t n, const _FPOINT* points);
  void AddExtent(const KwExtent3D& other);
};

// Exact x/y equality; z is ignored and a NaN never equals.
inline bool KwPointEquals(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }
inline bool KwPointDiffers(const _FPOINT& a, const _FPOINT& b) { return !KwPointEquals(a, b); }
double KwDistance2D(const _FPOINT& a, const _FPOINT& b);
// Near within a square of the tolerance; the bounds count as near.
bool KwNearPoint(const _FPOINT& a, const _FPOINT& b, double tolerance);

// Componentwise bounds of x, y and z; an empty array leaves both outputs untouched.
void KwPolylineBounds(const KwArray<_FPOINT>& points, _FPOINT& outMin, _FPOINT& outMax);
// Moves the first point to the end; an empty array is left as it is.
void KwRotatePointsLeft(KwArray<_FPOINT>& points);
// Signed area of the closed ring; positive for a clockwise ring in a y-up system (the
// opposite of the usual shoelace sign); 0 below three points.
double KwPolygonArea(const KwArray<_FPOINT>& points);

// Colour values: COLORREF keeps red in the low byte; ARGB keeps blue there.
// An alpha of 0 means "no alpha given" and draws opaque (255).
uint32_t KwColorRefToArgb(uint32_t colorRef, uint8_t alpha);
uint32_t KwColorRefAToArgb(uint32_t colorRefWithAlpha);

// Three single-precision floats of the 3D view code.
struct KwFloatVec3 {
  float x = 0;
  float y = 0;
  float z = 0;
  KwFloatVec3() = default;
  KwFloatVec3(double px, double py, double pz) : x(float(px)), y(float(py)), z(float(pz)) {}
};
KwFloatVec3 KwCrossProduct(const KwFloatVec3& a, const KwFloatVec3& b);
// The n-th group of four floats (row n of a 4 x 4 matrix).
inline float* KwFloatVec4At(float* floats, size_t n) { return floats + 4 * n; }
inline const float* KwFloatVec4At(const float* floats, size_t n) { return floats + 4 * n; }

// First occurrence of part in text, or null.
const char* KwStrStrA(const char* text, const char* part);
// Bounded copy into a 256-unit buffer and bounded append to a 4096-unit buffer. Text
// that would not fit is cut so the terminator always stays inside the buffer.
char16_t* KwWcsCpy256(char16_t* buffer, const char16_t* text);
char16_t* KwWcsCat4096(char16_t* buffer, const char16_t* text);
// Debug output for developers; goes to standard error only when TRH_DEBUG_OUT is set in
// the environment (the original destination, a debugger's output window, has no
// counterpart here). The level is not used.
void KwDebugOut(int level, const char16_t* text);
