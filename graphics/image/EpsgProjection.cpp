#include "graphics/image/EpsgProjection.h"

#include <charconv>
#include <string>

namespace {

// The text after the "EPSG" marker and the first colon that follows it, with leading
// characters dropped until the rest reads as a positive integer.
template <class Char>
int32_t CodeInText(std::basic_string_view<Char> text) {
  std::string upper;
  upper.reserve(text.size());
  for (Char c : text) {
    // Non-ASCII characters never form part of a code; they stand as a placeholder byte.
    const unsigned u = static_cast<unsigned>(c);
    upper.push_back(u < 0x80 ? static_cast<char>(u >= 'a' && u <= 'z' ? u - 32 : u) : '\x7F');
  }
  std::string_view rest(upper);
  if (const size_t at = rest.find("EPSG"); at != std::string_view::npos) rest.remove_prefix(at + 4);
  if (const size_t colon = rest.find(':'); colon != std::string_view::npos) rest.remove_prefix(colon + 1);
  while (!rest.empty()) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec == std::errc() && end != rest.data() && value > 0) return value;
    rest.remove_prefix(1);
  }
  return 0;
}

// The zone of a real UTM code (xxx01 to xxx60), else 0.
int32_t UtmZoneOf(int32_t code) {
  const int32_t zone = code % 100;
  return zone >= 1 && zone <= 60 ? zone : 0;
}

}  // namespace

int32_t EpsgProjection::SetCode(int32_t code) {
  Clear();
  Code = code;
  const int32_t series = code / 100;
  if (code >= 30161 && code <= 30179) {
    RectKei = code - 30160, Datum = kDatumTokyo, Valid = kSupported;
  } else if ((series == 326 || series == 327) && UtmZoneOf(code)) {
    // WGS 84 / UTM north (326zz) and south (327zz).
    UtmZone = UtmZoneOf(code), Datum = kDatumJgd2000, IsWgs84 = 1, Valid = kSupported;
  } else if (series >= 322 && series <= 325 && UtmZoneOf(code)) {
    // WGS 72 (322zz, 323zz) and WGS 72BE (324zz, 325zz) / UTM north and south.
    UtmZone = UtmZoneOf(code), Datum = kDatumJgd2000, IsWgs72 = 1, Valid = kSupported;
  } else if (code >= 20000 && code <= 32799) {
    // Other projected codes of this block are recognised but name no zone we can use; a
    // zone is not guessed from their last digits.
    Valid = kUnsupportedProjected;
  } else if (code >= 2443 && code <= 2461) {
    RectKei = code - 2442, Datum = kDatumJgd2000, Valid = kSupported;
  } else if (code >= 6669 && code <= 6687) {
    RectKei = code - 6668, Datum = kDatumJgd2011, Valid = kSupported;
  } else if (code >= 3092 && code <= 3096) {
    UtmZone = code - 3041, Datum = kDatumTokyo, Valid = kSupported;
  } else if (code >= 3097 && code <= 3101) {
    UtmZone = code - 3046, Datum = kDatumJgd2000, Valid = kSupported;
  } else if (code >= 6688 && code <= 6692) {
    UtmZone = code - 6637, Datum = kDatumJgd2011, Valid = kSupported;
  } else if (code == 4301) {
    Datum = kDatumTokyo, Valid = kSupported;
  } else if (code == 4612 || code == 6612) {
    Datum = kDatumJgd2000, Valid = kSupported;
  } else if (code == 6668 || code == 1128) {
    Datum = kDatumJgd2011, Valid = kSupported;
  } else if (code == 4326) {
    Datum = kDatumJgd2000, IsWgs84 = 1, Valid = kSupported;
  } else if (code == 4019) {
    Datum = kDatumJgd2000, IsGrs80Geographic = 1, Valid = kSupported;
  } else if (code == 3857 || code == 900913) {
    Datum = kDatumJgd2000, IsGrs80Geographic = 1, IsWebMercator = 1, Valid = kSupported;
  }
  if (UtmZone > 0 && (series == 323 || series == 325 || series == 327)) South = 1;
  return Valid;
}

int32_t EpsgProjection::SetFromText(KwStringView text) {
  if (text.empty()) {
    Clear();
    return 0;
  }
  return SetCode(CodeInText(text));
}

int32_t EpsgProjection::FromTextA(std::string_view text) {
  if (text.empty()) {
    Clear();
    return 0;
  }
  return SetCode(CodeInText(text));
}
