// The jump dialog's readers of typed positions and map-site URLs: any text gives a clear
// answer, the pair's longitude is never below its latitude, and every level has a scale.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/view/AddrJump.h"
#include "fuzz/FuzzSupport.h"
#include "platform/KwString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const KwString text = KwUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  _FPOINT p{};
  if (ParseLonLatPair(text, p) && !(p.x >= p.y) && p.x == p.x && p.y == p.y) __builtin_trap();
  int32_t level = 0, zone = 0;
  ParseLatLonLevel(text, p, level);
  ParsePlaneXYZone(text, p, zone);
  ParseAngleText(text);
  const _FPOINT code = PlaceCodeToLonLat(text);
  if (code.x < 0 || code.x > 0xFFFFFF / 36000.0 + 1 || code.y < 0 || code.y > 0x7FFFFFF / 36000.0 + 1) __builtin_trap();
  const MapUrlJump jump = ParseMapUrl(text);
  if (jump.site < -1 || jump.site > 7) __builtin_trap();
  if (MapUrlLevelScale(jump.site, jump.kind, jump.level) < 2500) __builtin_trap();
  return 0;
}
