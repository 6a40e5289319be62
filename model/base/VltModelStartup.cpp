#include "model/base/VltModelStartup.h"

#include <memory>

#include "foundation/KwClassRegistry.h"
#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"

void VltModelStartup(Runtime& runtime) {
  if (KwClassRegistry* classes = runtime.Find<KwClassRegistry>()) {
    classes->Register(VltBase::ClassVltBase());
    classes->Register(VltLayer::ClassVltLayer());
    classes->Register(VltDb::ClassVltDb());
  }
  // The project manager installs its owner lookup here when it starts; until then every
  // owner lookup answers none.
  runtime.Add(std::make_unique<VltOwnerLookups>());
}
