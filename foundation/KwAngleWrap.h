#pragma once
// Keeping angles, longitudes and latitudes in range. They live in the foundation because
// its degree texts need them; geometry uses them from here.
#include <cmath>

// v folded into the open interval (-b, b), sign kept; b = 0 leaves v as it is.
inline double WrapToRange(double v, double b) {
  if (b == 0) return v;
  if (v <= -b) return -std::fmod(std::fabs(v), b);
  if (v >= b) return std::fmod(v, b);
  return v;
}

// The same direction in [-180, 180].
inline double NormalizeAngle180(double degrees) {
  const double w = WrapToRange(degrees, 360);
  if (w > 180) return w - 360;
  if (w < -180) return w + 360;
  return w;
}

// The latitude reflected across the poles into [-90, 90].
inline double NormalizeLatitude90(double degrees) {
  const double w = WrapToRange(degrees, 360);
  if (w > 270) return w - 360;
  if (w > 90) return 180 - w;
  if (w < -270) return w + 360;
  if (w < -90) return -180 - w;
  return w;
}
