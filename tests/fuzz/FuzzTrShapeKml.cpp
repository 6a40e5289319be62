// The KML import of drawing-shape sets: the input is imported as a KML file; what was read
// is exported, and the export must import again into the same visible elements, apart from
// text markers, which the export leaves out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzModelSupport.h"
#include "model/shapes/KmlCoordinates.h"
#include "model/shapes/TRShape.h"

namespace {

int32_t Exported(const TRShape& set) {
  int32_t n = 0;
  for (int32_t i = 1; i <= set.GetElementCount(); ++i) {
    const TRShape::TRElm* e = set.GetElement(i);
    if (e->visible == 0 || e->type == TRShape::kCircleMarker) continue;
    if (e->type == TRShape::kPoint && static_cast<const TRShape::TRPoint*>(e)->iconUrl.empty()) continue;
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  const KwString path = trh_fuzz::Env().WriteFile("in.kml", data, size);
  TRShape set;
  if (!set.ImportKml(path)) std::abort();
  std::vector<_FPOINT> points;
  KmlParseCoordinates(KwUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)), points);

  const KwString out = trh_fuzz::Env().Path("out.kml");
  if (set.ExportKml(out) != 1) std::abort();
  TRShape back;
  if (!back.ImportKml(out)) std::abort();
  if (back.GetElementCount() != Exported(set)) std::abort();
  return 0;
}
