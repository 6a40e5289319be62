// Label texts naming a point symbol ("@@<set>@@<code>@<letter>") and the cut of
// over-long label texts: any text must parse or be refused without reading past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "render/paint/text/VltLabelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  KwString text;
  text.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
  SymbolTextRef ref;
  if (ParseSymbolText(text, ref)) {
    if (!IsSymbolText(text) || ref.setName.size() + 2 > text.size()) std::abort();
  }
  KwString cut = text;
  CutLabelText(cut);
  if (cut.size() > kLabelTextMax) std::abort();
  return 0;
}
