// A wide-area slot's stored body in every form (current, 600, 500). A body that reads is
// written in the current form; that must read back and write the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "online/widearea/VltWaLine.h"
#include "platform/CFile.h"

namespace {

std::vector<uint8_t> Written(VltWvecSlot& slot) {
  CMemFile file;
  int32_t error = 0;
  if (!slot.WriteBody(file, &error, nullptr)) __builtin_trap();
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty() && file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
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
  const std::vector<uint8_t> first = Written(slot);
  VltWvecSlot again;
  CMemFile file(const_cast<uint8_t*>(first.data()), first.size(), 0);
  if (!again.ReadBody(file, &error, nullptr)) __builtin_trap();
  if (Written(again) != first) __builtin_trap();
  return 0;
}
