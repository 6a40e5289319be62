// Projection files (".prj", well-known text) from outside: the text is recognised into a
// descriptor, its projector converts a point, and the text written for the resulting
// descriptor is read back.
#include <cstddef>
#include <cstdint>

#include "model/base/CoordInfo.h"
#include "model/base/PrjInfo.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  const KwString path = env.WriteFile("in.prj", data, size);
  CoordInfo descriptor;
  PrjInfo prj;
  if (prj.Read(path, &descriptor) == PrjInfo::kNothing) return 0;
  _FPOINT ll;
  prj.ProjToLonLat(_FPOINT{prj.falseEasting, prj.falseNorthing, 0}, ll, 1);
  const KwString out = env.Path("out.prj");
  if (WritePrjFile(out, &descriptor)) {
    CoordInfo back;
    PrjInfo again;
    again.Read(out, &back);
  }
  return 0;
}
