// The NMEA sentence reader: the input is split into lines, each taken in with and without
// the checksum check, as a log import does; the state must stay usable throughout.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "import/shapes/GpsNMEA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const std::string text(reinterpret_cast<const char*>(data), size);
  GpsNMEA checked, lenient;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const int32_t a = checked.Parse(line.c_str(), true);
    const int32_t b = lenient.Parse(line.c_str(), false);
    if (a < -2 || b < -2 || b == GpsNMEA::kChecksumFailed) std::abort();  // no checksum check without verify
    if (a > 0 && a != GpsNMEA::kGsvComplete && !(checked.flags & a)) std::abort();
    if (checked.HasPosition()) {
      (void)checked.GetUtcTime();
      (void)checked.GetLocalTime();
      checked.Reset();
    }
    if (lenient.satellites.size() > 1000000) std::abort();
    at = end + 1;
  }
  return 0;
}
