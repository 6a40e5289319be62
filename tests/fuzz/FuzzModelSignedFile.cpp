// The signed form of model files from outside: the trailer, the sign part under a
// password and the deciphered body, with a body reader that reads a text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltBase.h"
#include "platform/Runtime.h"

namespace {

struct TextObject : VltBase {
  KwString text;
  bool ReadBody(CFile& file, int32_t*, KwProgress*) override { return ReadString(file, text, 0) > 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  std::vector<uint8_t> bytes(data, data + size);
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  TextObject object;
  int32_t error = 0;
  object.ReadSignedFile(&file, u"pw", 0, &error, nullptr);
  return 0;
}
