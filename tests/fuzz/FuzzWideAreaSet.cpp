// The wide-area set's stored body in every form (current, 600, 500, 400). A body that
// reads is written in the current form; that must read back and write the same bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzBodyRoundTrip.h"
#include "fuzz/FuzzModelSupport.h"
#include "online/widearea/VltWaLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  trh_fuzz::InputFile input(data, size);
  VltWaLine set;
  int32_t error = 0;
  if (!set.ReadBody(*input.get(), &error, nullptr)) return 0;
  trh_fuzz::CheckBodyRoundTrip(set);
  return 0;
}
