// The binary layer body from outside bytes: read with every option, then written back,
// read again for information only, and read as an older project's layer body.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "foundation/KwFile.h"
#include "model/layer/VltLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::InputFile input(data, size);
  VltLayer layer;
  int32_t error = 0;
  if (layer.ReadNav(*input.get(), &error, nullptr, -1)) {
    KwMemFile out;
    layer.WriteNav(out, &error, nullptr, 255);
  }
  trh_fuzz::InputFile again(data, size);
  VltLayer info;
  info.ReadInfoOnly(*again.get(), 0, &error);
  // The same bytes as a layer body of an older project file.
  trh_fuzz::InputFile older(data, size);
  VltLayer body;
  body.ReadOldBody(*older.get(), &error, nullptr, -1);
  return 0;
}
