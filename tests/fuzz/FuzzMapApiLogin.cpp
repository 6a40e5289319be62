// The map API's login answer as the service sends it: any JSON, or none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/KwProfile.h"
#include "fuzz/FuzzSupport.h"
#include "online/tiles/ZenrinMapAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  // A session the answer opens is closed at the end: towards a closed loopback port.
  KwWriteProfileString(kZMapApiSection, u"Domain", u"127.0.0.1:9");
  ZenrinMapAPI api;
  const int result = api.ReadLoginAnswer(std::string(reinterpret_cast<const char*>(data), size));
  if (result != api.IsLoggedIn() && result != 0) __builtin_trap();
  if (result && api.AuthQuery().empty()) __builtin_trap();
  return 0;
}
