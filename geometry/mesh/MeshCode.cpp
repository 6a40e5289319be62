#include "geometry/mesh/MeshCode.h"

#include <cmath>

#include "platform/KwFormat.h"

namespace {

bool InMeshRange(double lon, double lat) { return lon >= 100 && lon <= 180 && lat >= 0 && lat <= 70; }

// Floor division and a remainder in 0..m-1, for negative plane coordinates.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t PosMod(int64_t a, int64_t m) { return ((a % m) + m) % m; }

bool IsUpper(char16_t c, char16_t last = u'Z') { return c >= u'A' && c <= last; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }


}  // namespace

int32_t LonLatToMesh2(double lon, double lat) {
  if (!InMeshRange(lon, lat)) return 0;
  const int32_t x = int32_t((lon - 100) * 8 + 1e-10);
  const int32_t y = int32_t(lat * 12 + 1e-9);
  if (x <= 0 || y <= 0) return 0;
  const int32_t code = (y / 8) * 10000 + (x / 8) * 100 + (y % 8) * 10 + (x % 8);
  return (code >= 100000 && code <= 999999) ? code : 0;
}

int32_t LonLatToMesh3(double lon, double lat) {
  if (!InMeshRange(lon, lat)) return 0;
  const int32_t p = int32_t(1.5 * lat);
  const int32_t u = int32_t(lon - 100);
  const int32_t q = int32_t(8 * (1.5 * lat - p));
  const double g = 8 * (lon - (u + 100));
  const int32_t v = int32_t(g);
  const int32_t r = int32_t(10 * (12 * lat - 8 * p - q));
  const int32_t w = int32_t(10 * (g - v));
  return p * 1000000 + u * 10000 + q * 1000 + v * 100 + r * 10 + w;
}

int32_t LonLatToMeshHalf(double lon, double lat) {
  if (!InMeshRange(lon, lat)) return 0;
  const int32_t third = LonLatToMesh3(lon, lat);
  const int64_t east = int64_t(std::fabs(lon) / 0.00625) % 2;
  const int64_t north = int64_t(std::fabs(lat) / 0.004166666666666667) % 2;
  return int32_t(third * 10 + 1 + east + 2 * north);
}

int MeshCodeToLonLat(int32_t code, double& lon, double& lat) {
  int64_t c = code;
  if (c > 1000 && c < 10000) c *= 100;
  int quarter = 0;
  if (c >= 100000000 && c < 1000000000) {
    quarter = int(c % 10);
    c /= 10;
  }
  int r = 0, w = 0;
  bool third = false;
  if (c >= 10000000 && c < 100000000) {
    r = int((c % 100) / 10);
    w = int(c % 10);
    c /= 100;
    third = true;
  }
  if (c < 0 || c >= 1000000) return 0;
  const int64_t lonSec = ((c / 100) % 100 + 100) * 3600 + (c % 10) * 450;
  const int64_t latSec = (c / 10000) * 7200 / 3 + ((c / 10) % 10) * 300;
  lon = double(lonSec) / 3600.0;
  lat = double(latSec) / 3600.0;
  if (third) {
    lon += w * 0.0125;
    lat += r * (1.0 / 120);
  }
  if (quarter == 2 || quarter == 4) lon += 0.00625;
  if (quarter == 3 || quarter == 4) lat += 1.0 / 240;
  return 1;
}

int MeshCodeToRect(int32_t code, _FRECT& out) {
  double w = 0, h = 0;
  if (code >= 1000 && code <= 9999) w = 1, h = 2.0 / 3;
  else if (code >= 100000 && code <= 999999) w = 0.125, h = 1.0 / 12;
  else if (code >= 10000000 && code <= 99999999) w = 0.0125, h = 1.0 / 120;
  else if (code >= 100000000 && code <= 999999999) w = 0.00625, h = 1.0 / 240;
  else return 0;
  double lon = 0, lat = 0;
  if (!MeshCodeToLonLat(code, lon, lat)) return 0;
  out = _FRECT{lon, lat, lon + w, lat + h};
  return 1;
}

bool MapSheetCode2500(int zone, int32_t x, int32_t y, KwString& out) {
  const int64_t e = FloorDiv(x, 2000) * 2000;
  const int64_t n = FloorDiv(y, 1500) * 1500;
  const bool west = e % 4000 == 0, south = n % 3000 == 0;
  const int quarter = west ? (south ? 3 : 1) : (south ? 4 : 2);
  const int colDigit = int(PosMod(e, 40000) / 4000);
  const int rowDigit = 9 - int(PosMod(n, 30000) / 3000);
  // Blocks west of -160 km have no letter: floor division puts them before 'A', and the
  // result reports them as invalid.
  const int64_t colIndex = FloorDiv(KwRound(double(e) / 1000) + 160, 40);
  const char16_t colLetter = char16_t(u'A' + colIndex);
  const int64_t o = KwRound(double(n + 1500) / 1000);
  KwString rows;
  char16_t lastRow = 0;
  bool rowValid = false;
  if (o <= 300) {
    const int64_t k = (300 - o) / 30;
    if (k <= 25) {
      lastRow = char16_t(u'A' + k);
      rows = KwString(1, lastRow);
      rowValid = true;
    } else {
      lastRow = char16_t(u'A' + (k - 26));
      rows = KwString(u"Z") + lastRow;
      rowValid = lastRow <= u'E';
    }
  } else {
    lastRow = char16_t(u'Z' - (o - 301) / 30);
    rows = KwString(u"A") + lastRow;
    rowValid = lastRow >= u'X';
  }
  out = KwFormat(u"%02d", zone) + rows + colLetter + KwFormat(u"%d%d%d", rowDigit, colDigit, quarter);
  out = KwAsciiLower(out);
  // Valid exactly when the name can be read back: columns A..H, rows A..Z, the northern
  // pairs AZ..AX and the southern pairs ZA..ZE.
  return colIndex >= 0 && colIndex <= 7 && rowValid;
}

namespace {
// The 1:2500 name with its quarter digit replaced by two characters for a finer sheet.
bool FinerSheet(int zone, int32_t x, int32_t y, KwString& out, char16_t rowChar, char16_t colChar) {
  const bool valid = MapSheetCode2500(zone, x, y, out);
  out.pop_back();
  out += rowChar;
  out += colChar;
  out = KwAsciiLower(out);
  return valid;
}
int32_t Xm(int32_t x) { return int32_t(PosMod(x, 4000)); }
int32_t Ym(int32_t y) { return int32_t(PosMod(y, 3000)); }
}  // namespace

bool MapSheetCode5000(int zone, int32_t x, int32_t y, KwString& out) {
  const bool valid = MapSheetCode2500(zone, x, y, out);
  out.pop_back();
  return valid;
}

bool MapSheetCode1000(int zone, int32_t x, int32_t y, KwString& out) {
  return FinerSheet(zone, x, y, out, char16_t(u'0' + 4 - Ym(y) / 600), char16_t(u'A' + Xm(x) / 800));
}

bool MapSheetCode500(int zone, int32_t x, int32_t y, KwString& out) {
  return FinerSheet(zone, x, y, out, char16_t(u'0' + 9 - Ym(y) / 300), char16_t(u'0' + Xm(x) / 400));
}

bool MapSheetCode250(int zone, int32_t x, int32_t y, KwString& out) {
  return FinerSheet(zone, x, y, out, char16_t(u'T' - Ym(y) / 150), char16_t(u'A' + Xm(x) / 200));
}

bool MapSheetCode(int zone, int32_t x, int32_t y, int scale, KwString& out) {
  switch (scale) {
    case 250: return MapSheetCode250(zone, x, y, out);
    case 500: return MapSheetCode500(zone, x, y, out);
    case 1000: return MapSheetCode1000(zone, x, y, out);
    case 5000: return MapSheetCode5000(zone, x, y, out);
    default: return MapSheetCode2500(zone, x, y, out);
  }
}

int ParseMapSheetCode(const char16_t* name, _LRECT& out, int* zoneOut, int* scaleOut) {
  if (!name) return 0;
  KwString s(name);
  if (s.size() >= 1024) return 0;
  while (!s.empty() && s.back() == u' ') s.pop_back();
  if (s.size() < 2) return 0;
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  if (!IsDigit(s[0]) || !IsDigit(s[1])) return 0;
  const int zone = (s[0] - u'0') * 10 + (s[1] - u'0');
  if (zone > 19 || s.size() < 6 || !IsUpper(s[2])) return 0;
  int64_t north = 0, west = 0;  // km first, metres below
  if (s[2] == u'A' && (s[3] == u'X' || s[3] == u'Y' || s[3] == u'Z')) {
    if (!IsUpper(s[4], u'H')) return 0;
    north = (91 - int64_t(s[3])) * 30 + 300;
    west = int64_t(s[4] - u'A') * 40 - 160;
    s.erase(4, 1);
  } else if (s[2] == u'Z' && IsUpper(s[3], u'E') && IsUpper(s[4], u'H')) {
    north = -480 - int64_t(s[3] - u'A') * 30;
    west = int64_t(s[4] - u'A') * 40 - 160;
    s.erase(4, 1);
  } else {
    if (!IsUpper(s[3], u'H')) return 0;
    north = 300 - int64_t(s[2] - u'A') * 30;
    west = int64_t(s[3] - u'A') * 40 - 160;
  }
  north *= 1000;
  west *= 1000;
  if (s.size() < 6 || !IsDigit(s[4]) || !IsDigit(s[5])) return 0;
  north -= (s[4] - u'0') * 3000;
  west += (s[5] - u'0') * 4000;
  int scale = 0;
  if (s.size() == 6) {
    scale = 5000;
  } else if (s.size() == 7) {
    if (s[6] < u'1' || s[6] > u'4') return 0;
    if (s[6] == u'2' || s[6] == u'4') west += 2000;
    if (s[6] == u'3' || s[6] == u'4') north -= 1500;
    scale = 2500;
  } else if (s.size() == 8) {
    if (IsUpper(s[6], u'T') && IsUpper(s[7], u'T')) {
      north -= (s[6] - u'A') * 150;
      west += (s[7] - u'A') * 200;
      scale = 250;
    } else if (IsDigit(s[6]) && IsDigit(s[7])) {
      north -= (s[6] - u'0') * 300;
      west += (s[7] - u'0') * 400;
      scale = 500;
    } else if (s[6] >= u'0' && s[6] <= u'4' && IsUpper(s[7], u'E')) {
      north -= (s[6] - u'0') * 600;
      west += (s[7] - u'A') * 800;
      scale = 1000;
    } else {
      return 0;
    }
  } else {
    return 0;
  }
  const int32_t width = scale * 4000 / 5000;
  const int32_t height = width * 3 / 4;
  out.left = int32_t(west);
  out.top = int32_t(north - height);
  out.right = int32_t(west + width);
  out.bottom = int32_t(north);
  if (zoneOut) *zoneOut = zone;
  if (scaleOut) *scaleOut = scale;
  return 1;
}

int ParseMapSheetCodeRect(const char16_t* name, _FRECT* out, int* zone, int* scale) {
  _LRECT r;
  const int ok = ParseMapSheetCode(name, r, zone, scale);
  if (out) *out = ok ? _FRECT{double(r.left), double(r.top), double(r.right), double(r.bottom)} : _FRECT{};
  return ok;
}

double FmodInt(double x, int n) { return x - double(n) * std::trunc(x / double(n)); }
