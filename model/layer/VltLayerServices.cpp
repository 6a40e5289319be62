#include "model/layer/VltLayerServices.h"

#include "platform/Runtime.h"

VltLayerServices* VltLayerServicesFind() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<VltLayerServices>() : nullptr;
}
