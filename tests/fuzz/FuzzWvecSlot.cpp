// A wide-area slot's stored body in every form (current, 600, 500). A body that reads is
// written in the current form; that must read back and write the same bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzBodyRoundTrip.h"
#include "fuzz/FuzzModelSupport.h"
#include "online/widearea/VltWaLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  trh_fuzz::InputFile input(data, size);
  VltWaLine set;  // the slot's owning set, whose cache a read clears
  VltWvecSlot& slot = *set.GetSlot(set.AddSlot(nullptr) - 1);
  int32_t error = 0;
  if (!slot.ReadBody(*input.get(), &error, nullptr)) return 0;
  for (int32_t i = 0; i < slot.GetItemCount(); ++i) {
    slot.GetLayerPath(i);
    slot.IsWnavLayer(i);
    slot.IsLayerVisibleAtScale(i, 25000);
  }
  trh_fuzz::CheckBodyRoundTrip(slot);
  return 0;
}
