// The stored body of the web tile layer. A body that reads is written again; that writing
// must read back and write the very same bytes (every text, overlay list and map id the
// reader keeps is one the writer writes back unchanged).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "online/tiles/VltCJBK.h"
#include "platform/CFile.h"

namespace {

std::vector<uint8_t> Written(VltCJBK& layer) {
  CMemFile file;
  int32_t error = 0;
  if (!layer.WriteBody(file, &error, nullptr)) __builtin_trap();
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty() && file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::InputFile input(data, size);
  VltCJBK layer;
  int32_t error = 0;
  if (!layer.ReadBody(*input.get(), &error, nullptr)) return 0;
  std::vector<uint8_t> first = Written(layer);
  VltCJBK again;
  CMemFile file(first.data(), first.size(), 0);
  if (!again.ReadBody(file, &error, nullptr)) __builtin_trap();
  if (Written(again) != first) __builtin_trap();
  return 0;
}
