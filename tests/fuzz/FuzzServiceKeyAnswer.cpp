// The key-validated tile service's validation answer: any bytes. The key read from it is
// at most the answer's length and never holds a quote.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/background/tiles/CJServiceKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const KwString key = CJServiceKeyFromAnswer(answer);
  if (key.size() > size) __builtin_trap();
  if (key.find(u'"') != KwString::npos) __builtin_trap();
  return 0;
}
