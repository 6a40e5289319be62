// The gradient archive and histogram equalisation: the input is read as a gradient's archive
// (whose colours are then asked for at a few positions), and as a packed DIB equalised in
// place.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "graphics/colour/KwEqualizeDib.h"
#include "ui/colour/CGradient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  {
    CGradient gradient;
    KwBinaryReader reader(std::span<const uint8_t>(data, size));
    KwArchive archive(reader);
    if (gradient.Serialize(archive)) {
      for (float p : {0.0f, 0.001f, 0.25f, 0.5f, 0.999f, 1.0f}) gradient.ColorAt(p);
      for (int i = 0; i < gradient.GetPegCount() && i < 8; ++i) gradient.SegmentAt(gradient.GetPeg(i).position);
      KwBinaryWriter writer;
      KwArchive out(writer);
      gradient.Serialize(out);
    }
  }
  std::vector<uint8_t> dib(data, data + size);
  EqualizeDib(dib.data(), dib.size());
  return 0;
}
