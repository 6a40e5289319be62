// The readers of typed positions and map-site URLs (pure functions, no window or project).
#include "app/view/AddrJump.h"

#include <algorithm>
#include <vector>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwTextUtil.h"

namespace {

constexpr char16_t kPairSeparators[] = u" 、,\t\u3000";

std::vector<KwString> Split(KwStringView text, size_t limit, const char16_t* separators) {
  const KwString head(text.substr(0, std::min(text.size(), limit)));
  std::vector<KwString> parts;
  KwSplitToVector(head.c_str(), separators, parts);
  return parts;
}

double Decimal(const KwString& text) { return KwWtof(text); }

}  // namespace

bool InJumpArea(const _FPOINT& p) { return p.y >= 20 && p.y <= 50 && p.x >= 120 && p.x <= 150; }

double ParseAngleText(KwStringView text) {
  const KwString s(text);
  if (s.find(u':') != KwString::npos) return KwParseDegrees(s.c_str());
  return Decimal(s);
}

int ParseLonLatPair(KwStringView text, _FPOINT& out) {
  const std::vector<KwString> parts = Split(text, 256, kPairSeparators);
  if (parts.size() < 2) return 0;
  const double a = ParseAngleText(parts[0]);
  const double b = ParseAngleText(parts[1]);
  out.x = std::max(a, b);
  out.y = std::min(a, b);
  return 1;
}

int ParseLatLonLevel(KwStringView text, _FPOINT& out, int32_t& level) {
  const std::vector<KwString> parts = Split(text, 256, u"_");
  if (parts.size() < 3) return 0;
  const double a = Decimal(parts[0]);
  const double b = Decimal(parts[1]);
  out.x = std::max(a, b);
  out.y = std::min(a, b);
  level = KwWtol(parts[2]);
  return 1;
}

int ParsePlaneXYZone(KwStringView text, _FPOINT& out, int32_t& zone) {
  const std::vector<KwString> parts = Split(text, 256, kPairSeparators);
  if (parts.size() < 3) return 0;
  out.y = Decimal(parts[0]);
  out.x = Decimal(parts[1]);
  zone = KwWtol(parts[2]);
  return 1;
}

_FPOINT PlaceCodeToLonLat(KwStringView code) {
  const KwString tail(code.size() > 16 ? code.substr(16) : KwStringView());
  const uint64_t v = uint64_t(KwHexToInt64(tail.c_str()));
  return _FPOINT{double((v >> 15) & 0xFFFFFF) / 36000.0, double((v >> 39) & 0x7FFFFFF) / 36000.0, 0};
}

MapUrlJump ParseMapUrl(KwStringView urlText) {
  MapUrlJump r;
  const KwString url(urlText.substr(0, std::min<size_t>(urlText.size(), 2048)));
  static constexpr const char16_t* kSites[] = {u"cyberjapan", u"google", u"yahoo", u"bing",
                                               u"mapion",     u"its-mo", u"mapfan", u"openstreetmap"};
  for (int32_t i = 0; i < 8 && r.site < 0; ++i)
    if (url.find(kSites[i]) != KwString::npos) r.site = i;
  std::vector<KwString> tokens;
  KwSplitToVector(url.c_str(), r.site == 4 ? u"?&=/" : u"?&=", tokens);
  auto setLevel = [&](const KwString& value, const char16_t* kind) {
    const int32_t level = KwWtol(value);
    if (level >= 1) {
      r.level = level;
      r.kind = kind;
    }
  };
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const KwString& key = tokens[i];
    const KwString& value = tokens[i + 1];
    auto is = [&](const char16_t* name) { return KwAsciiEqualNoCase(key, name); };
    if (is(u"ll") || (r.site == 3 && is(u"cp"))) {
      if (ParseLonLatPair(value, r.lonLat)) r.hasLon = r.hasLat = true;
    } else if (r.site == 4 && (is(u"m") || is(u"m2"))) {
      int32_t level = 0;
      if (ParseLatLonLevel(value, r.lonLat, level)) {
        r.hasLon = r.hasLat = true;
        r.level = level;
        r.kind = u"m";
      } else if (ParseLonLatPair(value, r.lonLat)) {
        r.hasLon = r.hasLat = true;
      }
    } else if (is(u"lon")) {
      r.lonLat.x = ParseAngleText(value);
      r.hasLon = true;
    } else if (is(u"lat")) {
      r.lonLat.y = ParseAngleText(value);
      r.hasLat = true;
    } else if (is(u"z") || is(u"sc") || is(u"lvl")) {
      setLevel(value, is(u"z") ? u"z" : is(u"sc") ? u"sc" : u"lvl");
    } else {
      continue;  // any other token stands alone
    }
    ++i;  // past the value
  }
  if (!r.hasLon && !r.hasLat) {
    const size_t at = url.find(u'@');
    const size_t hash = url.find(u'#');
    const bool byAt = at != KwString::npos && at > 0;
    const bool byHash = !byAt && hash != KwString::npos && hash > 0;
    if (byAt || byHash) {
      std::vector<KwString> parts;
      KwSplitToVector(url.substr((byAt ? at : hash) + 1).c_str(), u"/,", parts);
      if (parts.size() >= 3) {
        const size_t lat = byAt ? 0 : 1, lon = byAt ? 1 : 2, level = byAt ? 2 : 0;
        r.lonLat = _FPOINT{Decimal(parts[lon]), Decimal(parts[lat]), 0};
        r.hasLon = r.hasLat = true;
        r.level = KwWtol(parts[level]);
        r.kind = u"z";
      }
    }
  }
  return r;
}

int32_t MapUrlLevelScale(int32_t site, KwStringView kind, int32_t level) {
  // Rows for levels 1 (or less) to 19 (or more).
  static constexpr int32_t kYahooZ[19] = {10000000, 10000000, 10000000, 10000000, 10000000, 10000000, 10000000,
                                          5000000,  2400000,  1200000,  600000,   300000,   150000,   75000,
                                          36000,    18000,    9000,     4500,     2500};
  static constexpr int32_t kYahooOther[19] = {2500,    2500,    4500,     9000,     18000,    18000,   36000,
                                              75000,   150000,  300000,   600000,   600000,   1200000, 2400000,
                                              5000000, 10000000, 10000000, 10000000, 10000000};
  static constexpr int32_t kMapion[19] = {5000000, 2400000, 1200000, 300000, 150000, 75000, 18000,
                                          9000,    4500,    2500,    2500,   2500,   2500,  2500,
                                          2500,    2500,    2500,    2500,   2500};
  static constexpr int32_t kOther[19] = {10000000, 10000000, 10000000, 10000000, 10000000, 10000000, 5000000,
                                         2400000,  1200000,  600000,   300000,   150000,   75000,    36000,
                                         18000,    9000,     4500,     2500,     2500};
  const size_t row = size_t(std::clamp(level, 1, 19) - 1);
  if (site == 2) return kind == u"z" ? kYahooZ[row] : kYahooOther[row];
  if (site == 4) return kMapion[row];
  return kOther[row];
}

