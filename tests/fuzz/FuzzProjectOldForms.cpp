// Project files of the older frame (version-5 and version-4 forms) from outside bytes, read
// through the older-form entry with and without a project password.
#include <cstddef>
#include <cstdint>

#include "FuzzModelSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  for (const char16_t* password : {u"", u"key1"}) {
    trh_fuzz::InputFile input(data, size);
    VltMgr project(0);
    project.SetPassword(password, 0);
    int32_t error = 0;
    project.ReadProjectV5(*input.get(), &error, nullptr);
  }
  return 0;
}
