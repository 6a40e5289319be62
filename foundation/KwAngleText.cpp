#include "foundation/KwAngleText.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwNumFormat.h"
#include "foundation/KwAngleWrap.h"
#include "platform/KwFormat.h"

namespace {

constexpr double kTiny = 1e-30;

struct Dms {
  bool negative = false;
  double degrees = 0;  // whole degrees, kept as a double: angles read from files can be huge
  int minutes = 0;
  double seconds = 0;
  int width = 0;  // field width of the zero-padded seconds
};

KwString Seconds(const char16_t* flag, int width, int decimals, double s) {
  const KwString format = KwFormat(u"%%%s%d.%df", flag, width, decimals);
  return KwFormat(format, s + kTiny);
}

// The formatter prints no more places than its width cap, so larger counts (read from
// files, up to INT_MAX) are that cap; the field widths derived from them stay in range.
int BoundDecimals(int decimals) { return std::min(decimals, kKwFormatMaxWidth); }

// Seconds field width for zero-padded seconds with two integer digits.
int SecondsWidth(int decimals) { return decimals > 0 ? decimals + 3 : decimals + 2; }

// x is finite. Minutes and seconds come from the fraction, which is always in [0, 1).
Dms SplitDms(double x, int decimals) {
  Dms d;
  d.negative = x < 0;
  x = std::fabs(x);
  d.degrees = std::floor(x + kTiny);
  const double r = (x - d.degrees) * 60;
  d.minutes = static_cast<int>(r + kTiny);
  d.seconds = (r - d.minutes) * 60;
  d.width = SecondsWidth(decimals);
  if (d.seconds < 0) d.seconds = 0;
  if (d.seconds > 59 && Seconds(u"0", d.width, decimals, d.seconds).rfind(u"60", 0) == 0) {
    d.seconds = 0;
    if (++d.minutes == 60) {
      d.minutes = 0;
      ++d.degrees;
    }
  }
  return d;
}

// wcstok over a private copy: the next token between any of the separators.
struct Tokens {
  KwString text;
  size_t pos = 0;
  bool Next(KwStringView separators, KwString& token) {
    while (pos < text.size() && separators.find(text[pos]) != KwStringView::npos) ++pos;
    if (pos >= text.size()) return false;
    const size_t start = pos;
    while (pos < text.size() && separators.find(text[pos]) == KwStringView::npos) ++pos;
    token = text.substr(start, pos - start);
    if (pos < text.size()) ++pos;  // the separator that ended the token
    return true;
  }
};

// A leading hemisphere letter or sign: dropped; true when it makes the value negative.
bool TakeSign(KwStringView& s, KwStringView negative, KwStringView positive) {
  if (s.empty()) return false;
  if (negative.find(s[0]) != KwStringView::npos) {
    s.remove_prefix(1);
    return true;
  }
  if (positive.find(s[0]) != KwStringView::npos) s.remove_prefix(1);
  return false;
}

KwString Hemisphere(double value, const char16_t* positive, const char16_t* negative, int decimals) {
  if (!std::isfinite(value)) return {};
  return (value >= 0 ? positive : negative) + KwFormatDms(std::fabs(value), decimals);
}

}  // namespace

KwString KwFormatDms(double degrees, int decimals) {
  if (!std::isfinite(degrees)) return {};
  decimals = BoundDecimals(decimals);
  const Dms d = SplitDms(degrees, decimals);
  return KwFormat(u"%s%.0f:%02d:", d.negative ? u"-" : u"", d.degrees, d.minutes) +
         Seconds(u"0", d.width, decimals, d.seconds);
}

void KwFormatDmsStr(KwString& out, double degrees, int decimals) { out = KwFormatDms(degrees, decimals); }

void KwFormatDmsParts(double degrees, int decimals, std::vector<KwString>& parts) {
  parts.assign(9, KwString());
  if (!std::isfinite(degrees)) return;
  decimals = BoundDecimals(decimals);
  const Dms d = SplitDms(std::fabs(degrees), decimals);
  parts[0] = KwFormat(u"%.0f", d.degrees);
  parts[1] = KwFormat(u"%02d", d.minutes);
  parts[2] = Seconds(u"0", d.width, decimals, d.seconds);
  parts[3] = parts[0];
  parts[4] = KwFormat(u"%2d", d.minutes);
  parts[5] = Seconds(u"", d.width, decimals, d.seconds);
  parts[6] = parts[0];
  parts[7] = KwFormat(u"%d", d.minutes);
  parts[8] = Seconds(u"", SecondsWidth(decimals) - 1, decimals, d.seconds);
}

KwString KwFormatDegMin(double degrees, int decimals) {
  if (!std::isfinite(degrees)) return {};
  decimals = BoundDecimals(decimals);
  const bool negative = degrees < 0;
  const double x = std::fabs(degrees);
  double d = std::floor(x + kTiny);
  const double m = (x - d) * 60;
  int minutes = 0;
  double fraction = 0;
  if (m >= 60) {
    ++d;
  } else if (m >= 0) {
    minutes = static_cast<int>(m + kTiny);
    fraction = m - minutes + kTiny;
    if (KwFormat(KwFormat(u"%%.%df", decimals), fraction).rfind(u"0", 0) != 0) {
      fraction = 0;
      if (++minutes == 60) {
        minutes = 0;
        ++d;
      }
    }
  }
  KwString f = KwFormat(KwFormat(u"%%.%df", decimals), fraction);
  if (!f.empty() && f[0] == u'0') f.erase(0, 1);
  return KwFormat(u"%s%.0f:%02d%s", negative ? u"-" : u"", d, minutes, f);
}

KwString KwFormatLonDms(double degrees, int decimals) {
  return Hemisphere(NormalizeAngle180(degrees), u"E", u"W", decimals);
}

KwString KwFormatLatDms(double degrees, int decimals) {
  return Hemisphere(NormalizeLatitude90(degrees), u"N", u"S", decimals);
}

KwString KwFormatLatLonDms(const _FPOINT& point, int flags) {
  const int decimals = flags & 0x0F;
  double lon = point.x, lat = point.y;
  if (!(flags & 0x100)) {
    lon = NormalizeAngle180(lon);
    lat = NormalizeLatitude90(lat);
  }
  return Hemisphere(lon, u"E", u"W", decimals) + u" " + Hemisphere(lat, u"N", u"S", decimals);
}

double KwParseDegrees(const char16_t* text) {
  if (!text) return 0;
  KwStringView s(text);
  const bool negative = TakeSign(s, u"-SW", u"+NE");
  Tokens tokens{KwString(s)};
  const KwStringView separators = u".;:,*/ \uFF1A\uFF1B\u30FB";
  KwString token;
  double d = 0, m = 0, sec = 0;
  if (tokens.Next(separators, token)) {
    d = KwWtol(token);
    if (tokens.Next(separators, token)) {
      m = KwWtol(KwStringView(token).substr(0, 2));
      if (tokens.Next(u" ", token)) sec = KwWtof(token);
    }
  }
  const double v = (sec + 60 * m + 3600 * d) / 3600;
  return negative ? -v : v;
}

void KwParseLatLon(_FPOINT& point, const char16_t* text) {
  point = _FPOINT();
  if (!text) return;
  Tokens tokens{KwString(text)};
  KwString token;
  if (tokens.Next(u" ", token)) {
    KwStringView s(token);
    const bool negative = TakeSign(s, u"W-", u"E");
    point.x = KwParseDegrees(KwString(s).c_str()) * (negative ? -1 : 1);
    if (tokens.Next(u" ", token)) {
      s = token;
      const bool south = TakeSign(s, u"S-", u"N");
      point.y = KwParseDegrees(KwString(s).c_str()) * (south ? -1 : 1);
    }
  }
}

uint32_t KwParseHtmlColor(const char16_t* text) {
  if (!text || !*text) return 0;
  const uint32_t v = KwHexToInt(text);
  if (text[0] != u'#') return v;
  return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
}

uint32_t KwParseHtmlColorA(const char16_t* text) {
  if (!text || !*text) return 0;
  const uint32_t v = KwParseHtmlColor(text);
  const size_t length = KwStringView(text).size();
  const bool noAlpha = text[0] == u'#' ? length - 1 < 7 : length <= 6;
  return noAlpha ? (v & 0x00FFFFFFu) | 0xFF000000u : v;
}

void KwColorToHtml(KwString& out, uint32_t color) {
  const unsigned r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF, a = color >> 24;
  out = a == 0 ? KwFormat(u"#%02x%02x%02x", r, g, b) : KwFormat(u"#%02x%02x%02x%02x", a, r, g, b);
}
