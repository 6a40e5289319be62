#include "app/layers/LayerTreeServices.h"

#include "app/shell/AppMessages.h"
#include "model/project/VltMgr.h"
#include "online/ogc/VltWMTSclient.h"

int32_t LtShapeAccess::Count(VltMgr& project) { return static_cast<int32_t>(project.Held().shapes.size()); }
VltBase* LtShapeAccess::ShapeAt(VltMgr& project, int32_t index) { return project.FindShape(index, true); }
VltBase* LtShapeAccess::ShapeById(VltMgr& project, uint32_t id) { return project.FindShape(int32_t(id), false); }
int32_t LtShapeAccess::GetElementCount(VltBase&) { return 0; }
bool LtShapeAccess::GetVisibleElement(VltBase&, int32_t, LtShapeElement&) { return false; }
int32_t LtShapeAccess::CountVisibleElements(VltBase&) { return 0; }
int32_t LtShapeAccess::GetAlpha(VltBase&) { return -1; }
bool LtShapeAccess::CanPaste() { return false; }

bool LtHeightMeshAccess::HasManager(VltMgr&) { return false; }
int32_t LtHeightMeshAccess::GetImageAlpha(VltMgr&) { return -1; }

void LtPictureAccess::SetOrder(VltPictureItem&, int32_t) {}
bool LtPictureAccess::GetEnabledAlpha(VltPictureItem&, int32_t&) { return false; }

int32_t LtWmtsAccess::Count(VltMgr& project) { return static_cast<int32_t>(project.Held().wmtsClients.size()); }
namespace {
VltBase* WmtsAt(VltMgr& project, int32_t index) {
  auto& list = project.Held().wmtsClients;
  return index < 0 || size_t(index) >= list.size() ? nullptr : list[size_t(index)].get();
}
}  // namespace
KwString LtWmtsAccess::Title(VltMgr& project, int32_t index) {
  VltBase* source = WmtsAt(project, index);
  if (auto* client = dynamic_cast<VltWMTSclient*>(source)) return client->title;
  return source ? source->GetName() : KwString();
}
int32_t LtWmtsAccess::AlphaLevel(VltMgr& project, int32_t index) {
  auto* client = dynamic_cast<VltWMTSclient*>(WmtsAt(project, index));
  return client ? int32_t(client->alphaLevel) : -1;
}

// MB_ICONINFORMATION; MB_YESNO | MB_ICONQUESTION (| MB_DEFBUTTON2); IDYES.
void LtMessages::Inform(const KwString& text) { AppMessageBox(text, 0x40, 0); }
bool LtMessages::AskYesNo(const KwString& text, bool defaultNo) {
  return AppMessageBox(text, 0x4 | 0x20 | (defaultNo ? 0x100 : 0), 0) == 6;
}
