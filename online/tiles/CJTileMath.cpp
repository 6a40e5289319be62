#include "online/tiles/CJTileMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// 2^26: the largest tile count per axis a zoom may need.
constexpr double kMaxTileScale = 67108864.0;

// 2^z as the integer shift the tile code has always used (the count taken modulo 32).
double WorldTiles(int z) { return static_cast<double>(static_cast<int32_t>(uint32_t(1) << (uint32_t(z) & 31u))); }

bool ZoomInRange(int z) { return z >= 0 && z <= kCJMaxTileZoom; }

// Latitude of a (fractional) row r in a world of n rows.
double RowLatitude(double r, double n) {
  return (2.0 * std::atan(std::exp(kPi * (1.0 - 2.0 * r / n))) - kHalfPi) * 180.0 / kPi;
}

// A row clamped into [0, n]: first raised to 0, then lowered to n.
double ClampRow(double r, double n) {
  if (r < 0) r = 0;
  if (r > n) r = n;
  return r;
}

// v of the zoom choice, or a negative value when the view is too small to show tiles.
double ZoomScale(double span, int pixels) {
  const double v = 180.0 / std::fabs(span) * (std::fabs(static_cast<double>(pixels)) / 256.0) * 1.5 + 0.5;
  // NaN (a span that is no number) counts as too small as well.
  return v <= kMaxTileScale ? v : -1.0;
}

// The smallest zoom from 0 to highest + 1 whose tile count reaches m; highest + 2 when none.
int SmallestZoomFor(int32_t m, int highest) {
  for (int z = 0; z <= highest + 1; ++z)
    if (z < 62 && (int64_t(1) << z) >= m) return z;
  return highest + 2;
}

}  // namespace

double TileXFromLon(double lon, int z) { return (lon + 180.0) / 360.0 * WorldTiles(z); }

double TileYFromLat(double lat, int z) {
  lat = std::clamp(lat, -kCJMaxLatitude, kCJMaxLatitude);
  const double s = std::sin(kPi * lat / 180.0);
  const double v = 0.5 * std::log((1.0 + s) / (1.0 - s));
  return (1.0 - v / kPi) / 2.0 * WorldTiles(z);
}

bool LonLatToTile(double lon, double lat, int z, double* tx, double* ty) {
  if (!ZoomInRange(z)) return false;
  if (tx) *tx = TileXFromLon(lon, z);
  if (ty) *ty = TileYFromLat(lat, z);
  return true;
}

bool LonLatRectToTileRange(const _FRECT& rect, int z, double* minX, double* minY, double* maxX, double* maxY) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  LonLatToTile(rect.minx, rect.miny, z, &x1, &y1);
  const bool ok = LonLatToTile(rect.maxx, rect.maxy, z, &x2, &y2);
  if (minX) *minX = std::min(x1, x2);
  if (maxX) *maxX = std::max(x1, x2);
  if (minY) *minY = std::min(y1, y2);
  if (maxY) *maxY = std::max(y1, y2);
  return ok;
}

bool TileToLonLatRect(int x, int y, int z, _FRECT* out) {
  if (!ZoomInRange(z) || !out) return false;
  const double n = WorldTiles(z);
  out->minx = x / n * 360.0 - 180.0;
  out->maxx = (x + 1.0) / n * 360.0 - 180.0;
  out->miny = RowLatitude(ClampRow(y + 1.0, n), n);
  out->maxy = RowLatitude(ClampRow(double(y), n), n);
  return true;
}

int TileRowLatitudes(int y, int z, int count, std::vector<double>* out) {
  if (!ZoomInRange(z) || count < 1 || !out) return 0;
  const double n = WorldTiles(z);
  const double top = ClampRow(double(y), n);
  const double bottom = ClampRow(y + 1.0, n);
  out->reserve(out->size() + size_t(count));
  for (int i = count - 1; i >= 0; --i) {
    const double g = (i + 0.5) / count;
    out->push_back(RowLatitude((1.0 - g) * top + g * bottom, n));
  }
  return count;
}

int ZoomFromSpan(double span, int pixels, int flags) {
  const double v = ZoomScale(span, pixels);
  if (v < 0) return -1;
  const int highest = (flags & kCJZoomOwnHighest) ? (flags >> 8) & 0xFF : 18;
  int z = SmallestZoomFor(KwRound(v), highest);
  if (!(flags & kCJZoomNoLowerFive))
    z = std::max(z, 5);
  else if (!(flags & kCJZoomNoLowerBound))
    z = std::max(z, 3);
  const bool oneAbove = (flags & kCJZoomOneAbove) && !(flags & kCJZoomOwnHighest);
  return std::min(z, oneAbove ? highest + 1 : highest);
}

int ZoomFromSpanClamped(double span, int pixels, int lowest, int highest) {
  const double v = ZoomScale(span, pixels);
  if (v < 0) return -1;
  const int z = SmallestZoomFor(KwRound(v), highest);
  return std::max(lowest, std::min(z, highest));
}
