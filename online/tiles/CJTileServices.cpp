#include "online/tiles/CJTileServices.h"

#include "platform/Runtime.h"

CJTileServices* CJTileServicesGet() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<CJTileServices>() : nullptr;
}

CJTileServices* CJTileServicesFind() {
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Find<CJTileServices>() : nullptr;
}

void CJSetOverlayMaker(CJOverlayMaker* maker) {
  if (CJTileServices* services = CJTileServicesGet()) services->overlayMaker = maker;
}

bool CJAllowInvalidCert() {
  const CJTileServices* services = CJTileServicesFind();
  return services && services->allowInvalidCert.load(std::memory_order_acquire) != 0;
}
