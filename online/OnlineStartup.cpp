#include "online/OnlineStartup.h"

#include "model/base/VltKeptObject.h"
#include "model/project/VltMgr.h"
#include "model/shapes/TRShapeIcons.h"
#include "online/ogc/VltWMSclient.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/tiles/CJTileServices.h"
#include "online/tiles/CJVectorTile.h"
#include "online/tiles/VltCJBK.h"
#include "online/widearea/VltWaLine.h"
#include "platform/Runtime.h"

void VltOnlineStartup(Runtime& runtime) {
  runtime.Get<CJTileServices>();
  VltRegisterHandoff(u"VltCJBK", [] { return std::unique_ptr<VltBase>(new VltCJBK()); });
  VltRegisterHandoff(u"VltWMTSclient", [] { return std::unique_ptr<VltBase>(new VltWMTSclient()); });
  VltRegisterHandoff(u"VltWMSclient", [] { return std::unique_ptr<VltBase>(new VltWMSclient()); });
  VltRegisterHandoff(u"VltWaLine", [] { return std::unique_ptr<VltBase>(new VltWaLine()); });
  VltRegisterHandoff(u"VltWvecSlot", [] { return std::unique_ptr<VltBase>(new VltWvecSlot()); });
  // Registered wide-area layers load through the layer readers, and vector tile files
  // through the vector-tile loader (which hands layer files to those readers first).
  VltWaLine::SetLoadLayerCallback(&CJLoadVectorTileForSlot);
  // Drawing-shape icons are not fetched over plain http while the system project's web
  // tiles work offline from a local tile folder.
  TRShapeSetOfflineHook([] {
    VltMgr* system = VltMgr::GetSystemProject();
    const auto* tiles = system ? dynamic_cast<const VltCJBK*>(system->GetCJBK()) : nullptr;
    return tiles && tiles->IsLocalMode() != 0;
  });
}
