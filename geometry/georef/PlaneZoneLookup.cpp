#include "geometry/georef/PlaneZoneLookup.h"

#include <cmath>

#include "geometry/projection/PlaneRectProjection.h"

namespace {
constexpr double kDegPerRad = 57.29577951308232;

bool IsNumeralLetter(char16_t c) { return c == u'I' || c == u'V' || c == u'X'; }

// The value of a proper numeral of 1..39 written with I, V and X, else 0 ("IIII",
// "VX" and "IXI" are not numerals).
int RomanValue(KwStringView word) {
  static constexpr const char16_t* kOnes[] = {u"", u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX"};
  size_t tens = 0;
  while (tens < word.size() && word[tens] == u'X') ++tens;
  if (tens > 3) return 0;
  const KwStringView rest = word.substr(tens);
  for (int one = 0; one < 10; ++one) {
    if (rest == kOnes[one]) return static_cast<int>(tens) * 10 + one;
  }
  return 0;
}
}  // namespace

double DmsToDegrees(const DmsRecord& record) {
  return record.degrees + record.minutes / 60.0 + record.seconds / 3600.0;
}

int PlaneZoneOriginDegrees(int zone, double& lon, double& lat) {
  _FPOINT origin;
  if (!PlaneZoneOrigin(zone, &origin)) return 0;
  // The origins are whole minutes: rounding to 1e-9 degree gives back the exact table value.
  lon = std::round(origin.x * kDegPerRad * 6e10) / 6e10;
  lat = std::round(origin.y * kDegPerRad * 6e10) / 6e10;
  return zone;
}

int FindPlaneZoneByOrigin(double lon, double lat) {
  for (int zone = 1; zone <= 19; ++zone) {
    double zoneLon = 0, zoneLat = 0;
    PlaneZoneOriginDegrees(zone, zoneLon, zoneLat);
    if (std::fabs(zoneLon - lon) < 0.1 && std::fabs(zoneLat - lat) < 0.1) return zone;
  }
  return 0;
}

int PlaneZoneFromRomanNumeral(KwStringView citation) {
  int found = 0;
  size_t i = 0;
  while (i < citation.size()) {
    if (!IsNumeralLetter(citation[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < citation.size() && IsNumeralLetter(citation[i])) ++i;
    // A numeral stands alone: not inside a longer word such as "XIAN" or "VI1".
    const auto isWordChar = [](char16_t c) {
      return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    if ((start > 0 && isWordChar(citation[start - 1])) || (i < citation.size() && isWordChar(citation[i]))) continue;
    const int value = RomanValue(citation.substr(start, i - start));
    if (value >= 1 && value <= 19) found = value;
  }
  return found;
}
