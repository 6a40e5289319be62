// The quick-shape readers: the input is parsed as the set's XML body, and read again as a
// run of binary elements (the form the undo manager keeps).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwIdRegistry.h"
#include "platform/Runtime.h"
#include "render/view/VltQShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  static bool started = false;
  if (!started) {
    runtime.Add(std::make_unique<KwIdRegistries>());
    started = true;
  }
  std::vector<uint8_t> bytes(data, data + size);
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    VltQShape set;
    set.ReadBody(file, nullptr, nullptr);
    _FRECT r;
    for (int32_t i = 1; i <= set.GetCount(); ++i)
      if (QShapeElm* e = set.GetElement(i)) e->GetBounds(r);
    KwMemFile out;
    set.WriteBody(out, nullptr, nullptr);
  }
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  for (int i = 0; i < 64; ++i)
    if (!ReadQShapeElm(file)) break;
  return 0;
}
