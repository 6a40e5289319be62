// The href of a KML link file's network link: any text decodes without reading past its end,
// a decoded text is never longer than the limit, and the parameters taken from it are parts
// of it.
#include <cstddef>
#include <cstdint>

#include "app/tiles/RasterTileLinks.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  KwString href;
  for (size_t i = 0; i + 1 < size; i += 2) href.push_back(char16_t(data[i] | (data[i + 1] << 8)));
  const auto decoded = DecodeKmlHref(href);
  if (decoded && decoded->size() > kKmlHrefLimit) __builtin_trap();
  KmlLinkParams params;
  if (PickKmlLink({{u"", href}}, params)) {
    if (!decoded || decoded->find(params.baseUrl) == KwString::npos) __builtin_trap();
    (void)LinkFromKmlFile(u"/x/a.kml", params);
  }
  return 0;
}
