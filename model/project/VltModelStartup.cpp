#include "model/project/VltModelStartup.h"

#include <memory>

#include "foundation/KwClassRegistry.h"
#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"

void VltModelStartup(Runtime& runtime) {
  if (KwClassRegistry* classes = runtime.Find<KwClassRegistry>()) {
    classes->Register(VltBase::ClassVltBase());
    classes->Register(VltDb::ClassVltDb());
    classes->Register(VltLayer::ClassVltLayer());
    classes->Register(RenderParams::ClassRenderParams());
    classes->Register(VltMgr::ClassVltMgr());
  }
  VltDispModeStartup(runtime);
  // Line styles are looked up by the code search from here on (before any document opens).
  SetFastPenLookup(1);
  // Model objects find their project by id through the project manager from here on.
  runtime.Add(std::make_unique<VltOwnerLookups>());
  VltProjectStartup(runtime);
}
