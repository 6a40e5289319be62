// Colour texts of the HTML subset: any text is read as a colour with a known previous
// colour; a name absent from the map must give that colour back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "ui/html/KwHtmlColors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  static CPPHtmlColorNames* names = [] {
    auto* n = new CPPHtmlColorNames;
    n->FillColorNames();
    return n;
  }();
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  const COLORREF got = names->ParseColor(text, 0x5A5A5A5A);
  if (!text.empty() && text[0] != u'#' && (text[0] < u'0' || text[0] > u'9') &&
      names->Names().find(text) == names->Names().end() && got != 0x5A5A5A5A)
    abort();
  return 0;
}
