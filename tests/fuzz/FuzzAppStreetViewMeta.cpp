// The street-view metadata service's answer: any bytes give a panorama id or none, never a
// crash, and an id always comes from the answer's own text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/tiles/OuterWebMaps.h"
#include "fuzz/FuzzSupport.h"
#include "platform/KwString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const KwString pano = StreetViewPanoId(answer);
  if (!pano.empty() && StreetViewByPanoramaUrl(pano).empty()) __builtin_trap();
  return 0;
}
