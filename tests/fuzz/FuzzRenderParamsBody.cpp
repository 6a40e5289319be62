// The binary body reader of rendering parameters over outside bytes: the current form and,
// through its hand-over, the version-6, version-5 and 532-byte forms. The first byte picks
// the reading mask; what was read is written back and read again.
#include <cstddef>
#include <cstdint>

#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"
#include "model/render/RenderParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::Splitter split(data, size);
  const int32_t mask = (split.Byte() & 1) ? RenderParams::kMaskSystemPalette : -1;
  trh_fuzz::InputFile input(split.data(), split.size());
  RenderParams set;
  int32_t error = 0;
  if (!set.ReadBinary(*input.get(), &error, nullptr, mask)) return 0;
  KwMemFile out;
  set.WriteBinary(out, &error, nullptr, -1);
  out.SeekToBegin();
  RenderParams again;
  again.ReadBinary(out, &error, nullptr, -1);
  return 0;
}
