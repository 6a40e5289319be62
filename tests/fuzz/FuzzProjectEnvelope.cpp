// A project file that may be wrapped in the encrypted envelope, from outside bytes: read with
// and without a project password (the two variants check it differently).
#include <cstddef>
#include <cstdint>

#include "FuzzModelSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  for (const char16_t* password : {u"", u"himitsu"}) {
    trh_fuzz::InputFile input(data, size);
    VltMgr project(0);
    project.SetPassword(password, 0);
    int32_t error = 0;
    project.ReadProjectFront(*input.get(), &error, nullptr);
  }
  return 0;
}
