#include "foundation/KwClassRegistry.h"
#include "model/base/VltKeptObject.h"
#include "platform/Runtime.h"
#include "raster/widearea/VltWai.h"

void VltWideAreaStartup(Runtime& runtime) {
  if (KwClassRegistry* classes = runtime.Find<KwClassRegistry>()) {
    classes->Register(VltWai::ClassVltWai());
    classes->Register(VltWaiLayer::ClassVltWaiLayer());
  }
  // The project's held slot and its binary and XML readers then make a real set (with
  // its cache limit from "WaiCache") in place of a kept body.
  VltRegisterHandoff(u"VltWai", [] { return std::unique_ptr<VltBase>(new VltWai()); });
}
