#include "model/project/VltProjectItems.h"

#include "platform/Runtime.h"

namespace {

// Ids of the wide-area point clouds, which have no registry of their own.
struct VltWClpIdCounter {
  uint32_t last = 0;
};

}  // namespace

KwIdRegistry* VltProjectItem::Registry() const {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  if (!registries) return nullptr;
  switch (m_family) {
    case KwFolderFamily::VltHMeshMgr:
      return &registries->Of(KwIdFamily::VltHMeshMgr);
    case KwFolderFamily::VltTin:
      return &registries->Of(KwIdFamily::VltTin);
    case KwFolderFamily::VltPicture:
      return &registries->Of(KwIdFamily::VltPicture);
    case KwFolderFamily::VltPrintInfo:
      return &registries->Of(KwIdFamily::VltPrintInfo);
    default:
      return nullptr;
  }
}

VltProjectItem::VltProjectItem(KwStringView className, KwFolderFamily family)
    : VltKeptObject(className), m_family(family) {
  if (KwIdRegistry* registry = Registry()) {
    VltBase::SetId(registry->Register(this));
  } else if (Runtime* runtime = Runtime::Current()) {
    VltBase::SetId(++runtime->Get<VltWClpIdCounter>().last);
  }
}

VltProjectItem::~VltProjectItem() {
  if (KwIdRegistry* registry = Registry()) registry->Unregister(this);
}

void VltProjectItem::SetId(uint32_t id) {
  KwIdRegistry* registry = Registry();
  if (registry && !registry->ChangeId(this, id)) return;
  VltBase::SetId(id);
}
