// The binary body of a display mode in every form the reader accepts (current, the
// 16-byte-directory form, and the two oldest ones). A body that reads is written again and
// read back: the second reading must succeed and give the same mode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"
#include "model/render/VltDispMode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::InputFile input(data, size);
  VltDispMode mode;
  int32_t error = 0;
  if (!mode.ReadBody(*input.get(), &error, nullptr)) return 0;
  KwMemFile body;
  if (!mode.WriteBinary(body, VltDispMode::kWriteAll)) __builtin_trap();
  body.Seek(0, CFile::begin);
  VltDispMode again;
  if (!again.ReadBody(body, &error, nullptr)) __builtin_trap();
  if (again.GetLayerDispModeCount() != mode.GetLayerDispModeCount() || !(again.Block() == mode.Block()) ||
      !(again.DrawOrder() == mode.DrawOrder()))
    __builtin_trap();
  return 0;
}
