#pragma once
// Address search and reverse geocoding through two web services: a university's address
// geocoding service (a form POST answering XML-like elements) and the national mapping
// agency's reverse geocoder (a GET answering compact JSON). Both go through
// GeocoderHttpRequest, one blocking request on the program's HTTP transport; they run on
// the calling thread. The services' hosts are settings.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "online/geocode/VltGeocoder.h"
#include "platform/KwString.h"

// Settings section "Geocoder": the two services' addresses up to and without their fixed
// paths ("http://host[:port]").
inline constexpr char16_t kGcGeocodeHostKey[] = u"GeocodeHost";
inline constexpr char16_t kGcGeocodeHostDefault[] = u"http://geocode.csis.u-tokyo.ac.jp";
inline constexpr char16_t kGcReverseHostKey[] = u"ReverseGeocodeHost";
inline constexpr char16_t kGcReverseHostDefault[] = u"http://mreversegeocoder.gsi.go.jp";
inline constexpr char16_t kGcGeocodePath[] = u"/cgi-bin/simple_geocode.cgi";
inline constexpr char16_t kGcReversePath[] = u"/reverse-geocoder/LonLatToAddress";

// The full addresses the two services are asked at.
KwString GcGeocodeServiceUrl();
KwString GcReverseServiceUrl(GcLonLat point);

// One request: a form POST of `post` when it is given and not empty, else a GET. Returns
// the HTTP status (the body is read only for 200), 0 when the URL is empty or cannot be
// parsed or `body` is null (nothing is sent), -1 after a network failure. `contentType`
// receives the answer's Content-Type, or after a network failure the failure's text.
int GeocoderHttpRequest(const KwString& url, const std::string* post, std::vector<uint8_t>* body,
                        KwString& contentType);

// Percent-encoding of a multibyte (Shift_JIS) text up to its first zero byte: a lead byte
// and its trail byte are escaped as a pair, letters, digits and "*-._" are kept, every
// other byte is escaped ("%20" for a space). A lead byte with no trail byte is escaped
// alone.
std::string UrlEncodeBytes(std::string_view bytes);

// The service's match level (the integer of "<iLvl>", 0 without it), or -1 when no answer
// came. `out` receives the coordinates the answer holds; one that is absent stays.
int GeocodeOnline(KwStringView address, GcLonLat& out);

// The address of the point as prefecture, municipality and town joined; the result is its
// length, 0 when no answer came.
int ReverseGeocodeOnline(GcLonLat point, KwString& out);

// The readers of the two answers (GeocodeOnline and ReverseGeocodeOnline without the request).
int GcReadGeocodeAnswer(const std::vector<uint8_t>& body, GcLonLat& out);
KwString GcReadReverseAnswer(const std::vector<uint8_t>& body);

// The value after `key` in a compact JSON answer, up to the next occurrence of the byte
// that follows the key, decoded from UTF-8 and cut to capacity - 1 characters. Returns the
// characters written, 0 when the key is absent.
int ExtractJsonValue(const uint8_t* answer, size_t length, std::string_view key, KwString& out, size_t capacity);

// The administrative-area names of municipality and prefecture codes (13101 -> 千代田区,
// 13 -> 東京都). The code table installs it; without one every code has no name.
using GcCodeNameLookup = std::function<KwString(int32_t code)>;
void GcSetCodeNameLookup(GcCodeNameLookup lookup);

// The match levels of the address geocoding service, as shown to the user ("都道府県まで"
// ... "号・枝番まで"); empty for a level that counts as not converted.
KwString GcOnlineLevelText(int level);
