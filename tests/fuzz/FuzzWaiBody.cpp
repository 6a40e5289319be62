// The wide-area raster set's stored bodies (current and older forms, set and single layer)
// over outside bytes. A set that reads writes a body that reads back to the same layers
// and records.
#include <cstddef>
#include <cstdint>

#include "FuzzRasterSupport.h"
#include "raster/widearea/VltWai.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::Splitter in(data, size);
  const uint8_t mode = in.Byte();
  trh_fuzz::InputFile input(in.data(), in.size());
  VltWai set;
  bool read = false;
  switch (mode % 5) {
    case 0: read = set.ReadBody(*input.get(), nullptr, nullptr); break;
    case 1: read = set.GetLayer(0)->ReadBody(*input.get(), nullptr, nullptr); break;
    case 2: read = set.GetLayer(0)->ReadBodyV6(*input.get()); break;
    case 3: read = set.GetLayer(0)->ReadBodyV5(*input.get()); break;
    default: read = set.ReadBodyV1(*input.get()); break;
  }
  if (!read) return 0;
  for (int i = 0; i < set.GetLayerCount(); ++i)
    for (int k = 0; k < set.GetLayer(i)->GetImageCount(); ++k) set.GetLayer(i)->GetImagePathText(k);
  KwMemFile body;
  if (!set.WriteBody(body, nullptr, nullptr)) return 0;  // a text longer than a section holds
  body.SeekToBegin();
  VltWai back;
  if (!back.ReadBody(body, nullptr, nullptr) || back.GetLayerCount() != set.GetLayerCount()) __builtin_trap();
  for (int i = 0; i < set.GetLayerCount(); ++i) {
    if (back.GetLayer(i)->GetImageCount() != set.GetLayer(i)->GetImageCount()) __builtin_trap();
    for (int k = 0; k < set.GetLayer(i)->GetImageCount(); ++k)
      if (back.GetLayer(i)->GetImagePathText(k) != set.GetLayer(i)->GetImagePathText(k)) __builtin_trap();
  }
  return 0;
}
