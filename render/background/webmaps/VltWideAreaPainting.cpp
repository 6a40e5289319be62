#include "render/background/webmaps/VltWideAreaPainting.h"

#include "model/base/CoordInfo.h"
#include "model/layer/VltLayer.h"
#include "online/widearea/VltWaLine.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"

namespace {

class SlotView : public VltPaintWideSlot {
 public:
  explicit SlotView(VltWvecSlot& slot) : m_slot(slot) {
    title = slot.GetName();
    status = slot.GetStatus();
    layerSlave = slot.LayerSlave;
    scale = slot.GetScaleControl();
    noTextAlign = slot.NoTextAlign;
    textInScreen = slot.TextInScreen;
    m_entries.resize(size_t(slot.GetItemCount()));
    for (int32_t i = 0; i < slot.GetItemCount(); ++i) {
      const _VltLayerInfoSt& info = *slot.GetLayerInfo(i);
      VltPaintWideEntry& e = m_entries[size_t(i)];
      e.kind = info.status != 0 ? 1 : 0;
      e.nodes = info.nodes;
      e.arcs = info.arcs;
      e.polygons = info.polygons;
      e.points = info.points;
      for (size_t k = 0; k < 4; ++k) e.disp[k] = VltDispFromBytes(info.disp[k].data());
      CoordInfo frame;
      frame.SetCoordParam(info.coord);
      frame.GetExtent(e.extent);
    }
  }

  int32_t GetEntryCount() const override { return int32_t(m_entries.size()); }
  const VltPaintWideEntry* GetEntry(int32_t i) const override {
    return i >= 0 && i < GetEntryCount() ? &m_entries[size_t(i)] : nullptr;
  }
  bool IsLayerVisibleAtScale(int32_t i, double denominator) const override {
    return m_slot.IsLayerVisibleAtScale(i, denominator) != 0;
  }
  std::vector<std::shared_ptr<VltLayer>> LoadParts(int32_t i, const _FRECT& world) override {
    std::vector<std::shared_ptr<VltLayer>> out;
    if (m_slot.IsWnavLayer(i)) {
      std::vector<int32_t> parts;
      m_slot.OpenWideLayer(i, world, parts);
      for (int32_t n : parts)
        if (std::shared_ptr<VltLayer> part = m_slot.LoadWideLayerPart(i, n)) out.push_back(std::move(part));
    } else if (std::shared_ptr<VltLayer> layer = m_slot.LoadLayer(i, &world)) {
      out.push_back(std::move(layer));
    }
    return out;
  }

 private:
  VltWvecSlot& m_slot;
  std::vector<VltPaintWideEntry> m_entries;
};

}  // namespace

class VltWideAreaPainting::SetView : public VltPaintWideArea {
 public:
  explicit SetView(VltWaLine& set) : m_set(set) {}
  int32_t GetLayerOrderFlag() const override { return m_set.GetLayerOrderFlag(); }
  int32_t CountRegisteredLayers() const override { return m_set.CountRegisteredLayers(); }
  std::vector<VltPaintWideSlot*> CollectVisibleSlots() override {
    std::vector<int32_t> indices;
    m_set.CollectVisibleSlots(indices, 1);
    m_slots.clear();
    std::vector<VltPaintWideSlot*> out;
    for (int32_t i : indices) {
      m_slots.push_back(std::make_unique<SlotView>(*m_set.GetSlot(i)));
      out.push_back(m_slots.back().get());
    }
    return out;
  }

 private:
  VltWaLine& m_set;
  std::vector<std::unique_ptr<SlotView>> m_slots;
};

VltWideAreaPainting::VltWideAreaPainting() = default;
VltWideAreaPainting::~VltWideAreaPainting() = default;

VltPaintWideArea* VltWideAreaPainting::WideAreaSet(VltPaint& paint) {
  VltPaintProject* project = paint.GetProject();
  auto* set = project ? dynamic_cast<VltWaLine*>(project->GetWideAreaLines()) : nullptr;
  if (!set) return nullptr;
  // A set at the address of one that has gone gets a fresh view; the map stays small.
  if (m_views.size() > 16) m_views.clear();
  std::unique_ptr<SetView>& view = m_views[set];
  view = std::make_unique<SetView>(*set);
  return view.get();
}

void InstallWideAreaPainting(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<VltWideAreaPainting>());
}
