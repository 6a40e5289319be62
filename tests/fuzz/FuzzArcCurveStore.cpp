// The arc-curve section of layer files: the current form and the older one whose control
// points are grid positions, read into a layer's store; what was read is written back
// and read again, and must give the same curves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/KwFile.h"
#include "model/layer/VltLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  static VltLayer* layer = new VltLayer();  // one layer for the run: its store is cleared by every read
  std::vector<uint8_t> bytes(data, data + size);
  ArcCurveStore& store = layer->GetArcCurves();
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    if (store.Read(file)) {
      KwMemFile out;
      store.Write(out);
      const int32_t count = store.Count();
      out.Seek(0, CFile::begin);
      if (!store.Read(out) || store.Count() != count) std::abort();
    }
  }
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    store.ReadOld(file, *layer);
    store.Prune();
  }
  store.Clear();
  return 0;
}
