// The project's point-cloud catalogue entry and its saved-by record.
#include "model/base/VltKeptObject.h"
#include "model/project/VltClpCatalog.h"
#include "model/project/VltMgr.h"
#include "platform/Runtime.h"

namespace {

struct VltClpRegistrySlot {
  VltClpRegistryLink* link = nullptr;  // not owned
};

VltClpRegistrySlot* Slot() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<VltClpRegistrySlot>() : nullptr;
}

}  // namespace

void VltSetClpRegistryLink(VltClpRegistryLink* link) {
  if (VltClpRegistrySlot* slot = Slot()) slot->link = link;
}

VltClpRegistryLink* VltGetClpRegistryLink() {
  VltClpRegistrySlot* slot = Slot();
  return slot ? slot->link : nullptr;
}

void VltMgr::ReleaseClpCatalog2() {
  if (m_catalogEntry <= 0) return;
  if (VltClpRegistryLink* registry = VltGetClpRegistryLink())
    if (registry->IsUser(m_catalogEntry, *this)) registry->DropUser(m_catalogEntry, *this);
  m_catalogEntry = -1;
}

int32_t VltMgr::RefreshClpCatalog() {
  bool hasCatalog = false;
  for (VltLayer* layer : CollectLayers())
    if (layer->GetKeyInt(u"@CLPCATALOG", 0) > 0) {
      hasCatalog = true;
      break;
    }
  if (!hasCatalog) {
    ReleaseClpCatalog2();
    return 0;
  }
  VltClpRegistryLink* registry = VltGetClpRegistryLink();
  const int32_t entry = registry ? registry->OpenProjectCatalog(*this) : -1;
  // An unchanged catalogue keeps its entry: it is not given up and opened again.
  if (entry != m_catalogEntry) {
    ReleaseClpCatalog2();
    m_catalogEntry = entry;
  }
  if (!m_held.clpParams) {
    // Display parameters come from the point-cloud library once it is linked in; a kept
    // body with nothing in it would only write an empty section.
    std::unique_ptr<VltBase> params = VltCreateHandoff(u"CLPPrm");
    if (params && !dynamic_cast<VltKeptObject*>(params.get())) m_held.clpParams = std::move(params);
  }
  return 1;
}
