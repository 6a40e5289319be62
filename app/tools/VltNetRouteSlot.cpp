// The meshes of a wide-area vector slot as the route search reads them.
#include <algorithm>

#include "app/tools/VltNetRoute.h"
#include "model/project/VltMgr.h"
#include "online/widearea/VltWaLine.h"
#include "online/widearea/VltWvecSlot.h"

namespace {

class SlotMeshes : public VltNetMeshSource {
 public:
  explicit SlotMeshes(VltWvecSlot& slot) : m_slot(slot) {}
  int32_t Count() override { return m_slot.GetItemCount(); }
  bool Frame(int32_t i, _FRECT& frame) override {
    const _VltLayerInfoSt* info = m_slot.GetLayerInfo(i);
    if (!info) return false;
    // The registered frame's lower-left and upper-right corners, in the network's kind.
    const _FPOINT* c = FirstSystem().Type == CoordInfoData::kTypeDegrees ? info->coord.DegCorners
                                                                          : info->coord.RectCorners;
    frame = _FRECT{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                   std::max(c[0].y, c[2].y)};
    return true;
  }
  int32_t ItemCount(int32_t i) override {
    const _VltLayerInfoSt* info = m_slot.GetLayerInfo(i);
    return info ? std::max(info->arcs, info->polygons) : 0;
  }
  std::shared_ptr<VltLayer> Load(int32_t i) override { return m_slot.LoadLayer(i, nullptr); }
  CoordInfoData FirstSystem() override {
    const _VltLayerInfoSt* info = m_slot.GetLayerInfo(0);
    return info ? info->coord : CoordInfoData{};
  }

 private:
  VltWvecSlot& m_slot;
};

}  // namespace

std::unique_ptr<VltNetMeshSource> VltOpenSlotMeshes(VltMgr& project, const KwString& name) {
  auto* set = dynamic_cast<VltWaLine*>(project.Held().wideAreaLines.get());
  if (!set) return nullptr;
  for (int32_t i = 0; i < set->GetSlotCount(); ++i) {
    VltWvecSlot* slot = set->GetSlot(i);
    if (slot && slot->GetName() == name && slot->GetItemCount() > 0) return std::make_unique<SlotMeshes>(*slot);
  }
  return nullptr;
}
