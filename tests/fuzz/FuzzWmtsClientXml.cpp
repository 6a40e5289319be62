// The stored XML of a WMTS client, as a project file holds it. A document that reads is
// written again; that writing must read back and write the very same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "online/ogc/VltWMTSclient.h"
#include "platform/CFile.h"

namespace {

std::vector<uint8_t> Written(VltWMTSclient& client) {
  CMemFile file;
  if (!client.WriteXml(file)) __builtin_trap();
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty() && file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::InputFile input(data, size);
  VltWMTSclient client;
  if (!client.ReadXml(*input.get(), 0)) return 0;
  std::vector<uint8_t> first = Written(client);
  VltWMTSclient again;
  CMemFile file(first.data(), first.size(), 0);
  if (!again.ReadXml(file, 0)) __builtin_trap();
  if (Written(again) != first) __builtin_trap();
  return 0;
}
