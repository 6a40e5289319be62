// The drawing-shape set's GeoJSON reader: the input is read as a set's text. Every element
// is measured and copied through its byte buffer (the copy must give the same bytes); the
// set is written, and after one round that settles what the form does not keep, writing
// and reading again must give the same text. The input's bytes are also offered to the
// element buffer reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzModelSupport.h"
#include "model/shapes/TRShape.h"

namespace {

std::string RoundTrip(const std::string& text, int32_t* count) {
  TRShape set;
  if (!set.ReadJsonText(text, nullptr)) std::abort();  // our own text is always JSON
  if (count) *count = set.GetElementCount();
  return set.GeoJsonText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ProjectEnv();
  const std::string input(reinterpret_cast<const char*>(data), size);
  TRShape set;
  if (set.ReadJsonText(input, nullptr)) {
    _FRECT rect;
    set.GetVisibleBounds(rect);
    for (int32_t i = 1; i <= set.GetElementCount(); ++i) {
      TRShape::TRElm* elm = set.GetElement(i);
      elm->GetBounds(rect);
      std::vector<uint8_t> buffer, again;
      elm->SaveToBuffer(buffer);
      auto copy = TRShape::TRElm::CreateFromBuffer(buffer);
      if (!copy) std::abort();
      copy->SaveToBuffer(again);
      if (again != buffer) std::abort();
    }
    int32_t first = 0, second = 0;
    const std::string once = RoundTrip(set.GeoJsonText(), &first);
    if (first != TRShape::CountVisibleElements(&set)) std::abort();
    const std::string twice = RoundTrip(once, &second);
    if (twice != once || second != first) std::abort();
  }
  std::vector<uint8_t> bytes(data, data + size);
  if (auto elm = TRShape::TRElm::CreateFromBuffer(bytes)) {
    _FRECT rect;
    elm->GetBounds(rect);
  }
  return 0;
}
