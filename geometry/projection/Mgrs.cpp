#include "geometry/projection/Mgrs.h"

#include <cmath>

#include "foundation/KwNumFormat.h"
#include "platform/KwFormat.h"
#include "geometry/projection/TmProjection.h"

namespace {
constexpr char kBands[] = "CDEFGHJKLMNPQRSTUVWX";
constexpr char kColumns[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr char kRowsOdd[] = "ABCDEFGHJKLMNPQRSTUV";
constexpr char kRowsEven[] = "FGHJKLMNPQRSTUVABCDE";
constexpr double kBandMinNorthing[20] = {1.1, 2.0, 2.9, 3.8, 4.7, 5.6, 6.5, 7.3, 8.2, 9.1,
                                         0,   0.8, 1.7, 2.6, 3.5, 4.4, 5.3, 6.2, 7.0, 7.9};
constexpr int kBandBaseNorthing[20] = {0, 2, 2, 2, 4, 4, 6, 6, 8, 8, 0, 0, 0, 2, 2, 4, 4, 6, 6, 6};
constexpr int kFirstNorthernBand = 10;  // 'N'
constexpr size_t kMaxCleaned = 255;

int IndexIn(const char* alphabet, char16_t c) {
  for (int i = 0; alphabet[i]; ++i)
    if (alphabet[i] == c) return i;
  return -1;
}

// Wraps negative values into the alphabet as well; the formatters are given southern
// points without a false northing by some callers.
int Mod(long v, int m) { return int(((v % m) + m) % m); }

long ReadInt(const KwString& text, size_t from, size_t count) {
  return from < text.size() ? KwParseFixedIntW(text.c_str() + from, int(count)) : 0;
}

// Zone, band and square letters, then the digits of easting and northing within the
// square cut to the precision, each group joined by the separator. The "tens" form
// writes a trailing 0 after groups of 1000 m and 10000 m.
KwString Compose(unsigned zone, char band, long easting, long northing, int precision, const char16_t* sep,
                 bool tens) {
  int width = 0;
  switch (precision) {
    case 1: width = 5; break;
    case 10: width = 4; break;
    case 100: width = 3; break;
    case 1000: width = 2; break;
    case 10000: width = 1; break;
    case 100000: width = 0; break;
    default: return KwString();
  }
  KwString text = KwFormat(u"%2d%c", zone, band) + sep + MgrsSquareLetters(zone, easting, northing);
  if (width == 0) return text;
  int modulus = 1;
  for (int i = 0; i < width; ++i) modulus *= 10;
  for (long v : {easting, northing}) {
    text += sep;
    text += KwFormat(u"%0*d", width, Mod(v, 100000) / precision % modulus);
    if (tens && precision >= 1000) text += u"0";
  }
  return text;
}

}  // namespace

char UtmLatitudeBand(double lat) {
  if (!(lat >= -80) || lat >= 84) return ' ';
  if (lat >= 72) return 'X';
  return kBands[int(std::floor((lat + 80) / 8))];
}

KwString MgrsSquareLetters(unsigned zone, long easting, long northing) {
  const int set = int(zone % 6);
  const long col = easting / 100000;
  const long row = northing / 100000;
  const char rowLetter = kColumns[set % 2 ? Mod(row, 20) : Mod(row + 5, 20)];
  const int shift = (set == 1 || set == 4) ? 23 : (set == 2 || set == 5) ? 7 : 15;
  const char colLetter = kColumns[Mod(col + shift, 24)];
  return KwFormat(u"%c%c", colLetter, rowLetter);
}

KwString FormatMgrsDashed(unsigned zone, char band, long easting, long northing, int precision) {
  return Compose(zone, band, easting, northing, precision, u"-", false);
}

KwString FormatMgrs(unsigned zone, char band, long easting, long northing, int precision) {
  return Compose(zone, band, easting, northing, precision, u"", false);
}

KwString FormatMgrsShort(unsigned zone, char band, long easting, long northing, int precision) {
  return Compose(zone, band, easting, northing, precision == 100000 || precision == 1 ? precision : 10, u"", false);
}

KwString FormatMgrsTens(unsigned zone, char band, long easting, long northing, int precision) {
  return Compose(zone, band, easting, northing, precision, u"-", true);
}

int ParseMgrs(const char16_t* text, _FPOINT& point) {
  if (!text) return 0;
  KwString clean;
  for (const char16_t* p = text; *p; ++p) {
    if (*p == u'-') continue;
    if (clean.size() == kMaxCleaned) return 0;  // longer than any reference
    clean.push_back(*p);
  }
  if (clean.size() < 5) return 0;
  const int zone = int(ReadInt(clean, 0, 2));
  const int band = IndexIn(kBands, clean[2]);
  if (band < 0) return 0;
  const int column = IndexIn(kColumns, clean[3]);
  if (column < 0) return 0;
  const int eastDigit = column % 8 + 1;
  const int row = IndexIn(zone % 2 ? kRowsOdd : kRowsEven, clean[4]);
  if (row < 0) return 0;
  double millions = kBandBaseNorthing[band] + row / 10.0;
  if (millions < std::trunc(kBandMinNorthing[band])) millions += 2;
  const size_t rest = clean.size() - 5;
  const size_t half = rest / 2;
  long e = 0, n = 0;
  if (half > 0) {
    const long scale = half == 4 ? 10 : half == 3 ? 100 : half == 2 ? 1000 : half == 1 ? 10000 : 1;
    e = ReadInt(clean, 5, half) * scale;
    n = ReadInt(clean, 5 + half, half) * scale;
  }
  const double easting = eastDigit * 100000.0 + double(e);
  const double northing = millions * 1000000 + double(n);
  // Bands C to M lie south of the equator: their northings carry the false northing.
  TmProjection projector;
  projector.SetUtmDatum(zone, 1);
  projector.utmHemisphere = band < kFirstNorthernBand ? 'S' : 'N';
  double lon = 0, lat = 0;
  if (!projector.UtmToLonLatDatum(easting, northing, lon, lat, 1)) return 0;
  point.x = lon;
  point.y = lat;
  return 1;
}
