// Project files of the version-6 form from outside bytes: read through the older-form
// entry with and without a project password, as a background project (no background
// section), and as one background-project entry.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzModelSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  for (const char16_t* password : {u"", u"key1"}) {
    trh_fuzz::InputFile input(data, size);
    VltMgr project(0);
    project.SetPassword(password, 0);
    int32_t error = 0;
    project.ReadProjectOld(*input.get(), &error, nullptr);
  }
  {
    trh_fuzz::InputFile input(data, size);
    VltMgr project(1);
    int32_t error = 0;
    project.ReadProjectV6(*input.get(), &error, nullptr, int32_t(0xFF7FFFFF));
  }
  {
    trh_fuzz::InputFile input(data, size);
    VltMgr owner(0);
    delete owner.ReadBkProjectV6(*input.get());
  }
  return 0;
}
