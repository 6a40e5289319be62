// The check a user's "ribbon.xml" passes before the window kit builds a ribbon from it.
#include <cstddef>
#include <cstdint>

#include "app/shell/RibbonXmlCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KwString why;
  CheckRibbonXml(data, size, why);
  return 0;
}
