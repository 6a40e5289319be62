#include "app/tools/VltTrackServices.h"

#include "platform/Runtime.h"

namespace {

// What tools see before the shell installs its services: no document, no views.
class DetachedServices : public VltTrackServices {
 public:
  VltMgr* GetActiveProject() override { return nullptr; }
  VltTrackView* GetActiveMapView() override { return nullptr; }
  std::vector<VltTrackView*> GetDocumentViews() override { return {}; }
  void RedrawViews(int32_t) override {}
  void SetStatusPaneText(int32_t, const KwString&) override {}
  void Beep() override {}
  int32_t MessageBox(const KwString&, uint32_t, int32_t) override { return 0; }
  void ShowPopupMessage(const KwString&, uint32_t, int32_t) override {}
  int32_t GetScreenDpi() override { return 96; }
  uint32_t GetTickCount() override { return 0; }
};

struct ServicesSlot {
  std::unique_ptr<VltTrackServices> services;
};

}  // namespace

std::unique_ptr<VltTrackServices> VltSetTrackServices(Runtime& runtime, std::unique_ptr<VltTrackServices> services) {
  ServicesSlot& slot = runtime.Get<ServicesSlot>();
  std::swap(slot.services, services);
  return services;
}

VltTrackServices& VltGetTrackServices() {
  static DetachedServices detached;
  Runtime* runtime = Runtime::Current();
  ServicesSlot* slot = runtime ? runtime->Find<ServicesSlot>() : nullptr;
  return slot && slot->services ? *slot->services : detached;
}
