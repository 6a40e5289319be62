// The older drawing-shape set's KML body: the input is read as a stored body; what was read
// is written and read again, which must give back every element that has coordinates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzModelSupport.h"
#include "model/shapes/CJShape.h"

namespace {

std::string Body(const CJShape& set) {
  CMemFile file;
  if (set.WriteKmlDocument(file) != 1) std::abort();
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

int32_t WithCoordinates(const CJShape& set) {
  int32_t n = 0;
  for (int32_t i = 1; i <= set.GetElementCount(); ++i) {
    const CJShape::CJElm* e = set.GetElement(i);
    if (auto* l = dynamic_cast<const CJShape::CJLine*>(e)) n += l->points.empty() ? 0 : 1;
    else if (auto* g = dynamic_cast<const CJShape::CJPolygon*>(e)) n += g->ring.empty() ? 0 : 1;
    else if (auto* c = dynamic_cast<const CJShape::CJCircle*>(e)) n += c->ring.empty() ? 0 : 1;
    else ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  CJShape set;
  {
    trh_fuzz::InputFile input(data, size);
    set.ReadBody(*input.get(), nullptr, nullptr);
  }
  for (int32_t i = 1; i <= set.GetElementCount(); ++i) {
    _FRECT rect{};
    set.GetElement(i)->GetBounds(rect);
  }
  const std::string first = Body(set);
  CJShape again;
  std::string bytes = first;
  CMemFile file(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
  if (!again.ReadBody(file, nullptr, nullptr)) std::abort();
  if (again.GetElementCount() != WithCoordinates(set)) std::abort();
  return 0;
}
