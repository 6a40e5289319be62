// The answers of the online services: the address geocoder's elements, the reverse
// geocoder's JSON and the elevation service's JSON, read from any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "online/geocode/GcOnline.h"
#include "online/tiles/CJElevation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const std::vector<uint8_t> body(data, data + size);
  GcLonLat out;
  GcReadGeocodeAnswer(body, out);
  GcSetCodeNameLookup([](int32_t code) { return code % 7 ? KwString(u"名") : KwString(); });
  const KwString address = GcReadReverseAnswer(body);
  if (address.size() > 256 + 2 * 255) __builtin_trap();
  KwString value;
  if (ExtractJsonValue(data, size, "\"a\":", value, 8) > 7) __builtin_trap();
  const std::string text(data, data + size);
  double elevation = 0;
  std::string source;
  CJElevationReadAnswer(text, &elevation, &source);
  if (source.size() > 63) __builtin_trap();
  return 0;
}
