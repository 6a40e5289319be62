#include "online/OnlineStartup.h"

#include "model/base/VltKeptObject.h"
#include "online/tiles/CJTileServices.h"
#include "online/tiles/VltCJBK.h"
#include "platform/Runtime.h"

void VltOnlineStartup(Runtime& runtime) {
  runtime.Get<CJTileServices>();
  VltRegisterHandoff(u"VltCJBK", [] { return std::unique_ptr<VltBase>(new VltCJBK()); });
}
