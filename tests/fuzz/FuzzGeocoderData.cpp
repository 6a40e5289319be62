// The geocoding data file: opening, reading every prefecture's body and searching it must
// neither crash nor allocate more than the file holds, whatever its counts and offsets say.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "online/geocode/VltGeocoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const KwString path = trh_fuzz::Env().WriteFile("DavER.pgc", data, size);
  VltGeocoder geocoder;
  if (!geocoder.Open(path)) return 0;
  for (int code = 0; code <= kGcMaxSection + 1; ++code) geocoder.LoadPrefecture(code);
  for (const char16_t* address : {u"東京都千代田区霞が関１丁目２番３号", u"京都市中京区河原町通三条上ル下丸屋町１２３",
                                  u"北海道石狩支庁当別町", u"八丈島八丈町大賀郷"}) {
    GcAddressFields fields;
    geocoder.Geocode(address, fields);
    GcLonLat out;
    geocoder.Locate(fields, out);
  }
  GcReverseResult r;
  geocoder.ReverseLookup(r, {139.7, 35.7}, {1, 1}, 0.01, 0);
  geocoder.ReverseLookup(r, {139.7, 35.7}, {180, 90}, 0.01, 1);
  return 0;
}
