// The view-state block a project carries: any bytes read as a block; a block that reads is
// written, read back and written again, and the two writings must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/doc/DocViewState.h"
#include "fuzz/FuzzSupport.h"
#include "platform/CFile.h"

namespace {

std::vector<uint8_t> Written(const DocViewState& block) {
  CMemFile file;
  if (!block.Write(file)) __builtin_trap();
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty() && file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::InputFile input(data, size);
  DocViewState block;
  if (!block.Read(*input.get())) return 0;
  const std::vector<uint8_t> first = Written(block);
  CMemFile again(const_cast<uint8_t*>(first.data()), first.size(), 0);
  DocViewState back;
  if (!back.Read(again)) __builtin_trap();
  if (Written(back) != first) __builtin_trap();
  return 0;
}
