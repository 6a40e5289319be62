// A wide-area layer file: the index, the part listing and the first parts loaded (plain
// or inflated layer bodies).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzModelSupport.h"
#include "model/layer/VltLayer.h"
#include "online/widearea/VltWLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  const KwString path = trh_fuzz::Env().WriteFile("input.wnav", data, size);
  VltWLayer layer;
  if (!layer.Open(path, 0)) return 0;
  std::vector<int32_t> parts;
  layer.CollectParts(_FRECT{-1e300, -1e300, 1e300, 1e300}, parts);
  for (size_t i = 0; i < parts.size() && i < 4; ++i)
    if (std::shared_ptr<VltLayer> part = layer.LoadPart(parts[i])) part->GetName();
  layer.LoadPart(layer.GetPartCount());
  return 0;
}
