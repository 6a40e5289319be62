#include "app/layers/LayerTreeServices.h"

#include <algorithm>

#include "app/shell/AppMessages.h"
#include "model/project/VltMgr.h"
#include "model/shapes/TRShape.h"
#include "online/ogc/VltWMTSclient.h"
#include "render/layout/picture/VltPicture.h"

int32_t LtShapeAccess::Count(VltMgr& project) { return static_cast<int32_t>(project.Held().shapes.size()); }
VltBase* LtShapeAccess::ShapeAt(VltMgr& project, int32_t index) { return project.FindShape(index, true); }
VltBase* LtShapeAccess::ShapeById(VltMgr& project, uint32_t id) { return project.FindShape(int32_t(id), false); }
// Shapes of the drawing-shape class answer from their elements; a shape kept unread has none.
int32_t LtShapeAccess::GetElementCount(VltBase& shape) {
  auto* set = dynamic_cast<TRShape*>(&shape);
  return set ? set->GetElementCount() : 0;
}
bool LtShapeAccess::GetVisibleElement(VltBase& shape, int32_t index, LtShapeElement& out) {
  auto* set = dynamic_cast<TRShape*>(&shape);
  const TRShape::TRElm* element = set ? set->GetVisibleElement(index) : nullptr;
  if (!element) return false;
  out.type = element->type;
  out.visible = element->visible;
  out.name = element->name;
  out.text.clear();
  return true;
}
int32_t LtShapeAccess::CountVisibleElements(VltBase& shape) {
  auto* set = dynamic_cast<TRShape*>(&shape);
  return set ? TRShape::CountVisibleElements(set) : 0;
}
int32_t LtShapeAccess::GetAlpha(VltBase& shape) {
  auto* set = dynamic_cast<TRShape*>(&shape);
  return set ? set->GetAlpha() : -1;
}
bool LtShapeAccess::CanPaste() { return false; }
int32_t LtShapeAccess::GetVisibleBounds(VltBase& shape, _FRECT& rect) {
  auto* set = dynamic_cast<TRShape*>(&shape);
  return set ? set->GetVisibleBounds(rect) : 0;
}
bool LtShapeAccess::GetElementExtent(VltBase& shape, int32_t index, _FRECT& rect) {
  auto* set = dynamic_cast<TRShape*>(&shape);
  return set && set->GetElementBounds(index, rect) > 0;
}
void LtShapeAccess::SetAlpha(VltBase& shape, int32_t alpha) {
  if (auto* set = dynamic_cast<TRShape*>(&shape)) set->SetAlpha(alpha);
}

bool LtHeightMeshAccess::HasManager(VltMgr&) { return false; }
int32_t LtHeightMeshAccess::GetImageAlpha(VltMgr&) { return -1; }
void LtHeightMeshAccess::SetDrawImage(VltMgr&, bool) {}
bool LtHeightMeshAccess::RemoveMeshesNamed(VltMgr&, const KwString&) { return false; }

void LtPictureAccess::SetOrder(VltPictureItem&, int32_t) {}
bool LtPictureAccess::GetEnabledAlpha(VltPictureItem& picture, int32_t& alpha) {
  auto* p = dynamic_cast<VltPicture*>(&picture);
  if (!p || !p->IsAlphaEnabled()) return false;
  alpha = p->GetAlpha();
  return true;
}
void LtPictureAccess::SetAlpha(VltPictureItem& picture, int32_t alpha) {
  if (auto* p = dynamic_cast<VltPicture*>(&picture)) p->SetAlpha(1, alpha);
}
bool LtPictureAccess::GetLonLatExtent(VltPictureItem& picture, _FRECT& rect) {
  auto* p = dynamic_cast<VltPicture*>(&picture);
  _FRECT frame;
  if (!p || !p->GetExtent(frame)) return false;
  _FPOINT a, b;
  p->NativeToLonLat(_FPOINT{frame.minx, frame.miny, 0}, a);
  p->NativeToLonLat(_FPOINT{frame.maxx, frame.maxy, 0}, b);
  rect = _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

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
void LtWmtsAccess::SetAlpha(VltMgr& project, int32_t index, int32_t level) {
  if (auto* client = dynamic_cast<VltWMTSclient*>(WmtsAt(project, index))) {
    client->alpha = 1;
    client->alphaLevel = uint8_t(level);
  }
}
void LtWmtsAccess::Remove(VltMgr& project, int32_t index) {
  auto& list = project.Held().wmtsClients;
  if (index >= 0 && size_t(index) < list.size()) list.erase(list.begin() + index);
}

// MB_ICONINFORMATION; MB_YESNO | MB_ICONQUESTION (| MB_DEFBUTTON2); IDYES.
void LtMessages::Inform(const KwString& text) { AppMessageBox(text, 0x40, 0); }
bool LtMessages::AskYesNo(const KwString& text, bool defaultNo) {
  return AppMessageBox(text, 0x4 | 0x20 | (defaultNo ? 0x100 : 0), 0) == 6;
}
