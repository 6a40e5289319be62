// The stored cover-quad image inside TIN files: loading it, then the queries and a save
// of whatever tree was accepted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/index/KwCoverQuad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::InputFile file(data, size);
  KwCoverQuad quad;
  if (quad.Load(file.get()) <= 0 || !quad.IsCreated()) return 0;
  const _FRECT& box = quad.Root()->box;
  std::vector<uint8_t> flags(64);
  std::vector<int32_t> ids;
  const _FPOINT middle{(box.minx + box.maxx) / 2, (box.miny + box.maxy) / 2};
  quad.HitPoint(middle, &flags);
  quad.HitRect(box, &flags);
  quad.CollectAtPoint(middle, ids);
  KwMemFile out(true);
  quad.Save(&out);
  return 0;
}
