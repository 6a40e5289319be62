// The Group 4 (bi-level) decoder: the self-describing file form, and bare coded rows of a
// size picked by the first input bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/KwBiLevelCodec.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  {
    trh_fuzz::InputFile file(data, size);
    uint8_t* dib = nullptr;
    int32_t result = 0;
    if (KwBiLevelDecodeFile(file.get(), &dib, nullptr, &result) && !dib) __builtin_trap();
    std::free(dib);
  }
  trh_fuzz::Splitter in(data, size);
  const int32_t width = in.U16() % 2048 + 1, height = in.Byte() % 128 + 1;
  std::vector<uint8_t> rows(KwBiLevelStride(width) * height);
  trh_fuzz::InputFile file(in.data(), in.size());
  int32_t result = 0;
  KwBiLevelDecodeFileToBits(file.get(), rows.data(), width, height, nullptr, &result);
  return 0;
}
