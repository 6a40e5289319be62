#pragma once
// What the painter needs of a project's wide-area vector set (kept by the online
// subsystem): numbered slots of registered layer files that cover large areas, drawn like
// background layers. The set loads and caches the parts; the painter never owns them.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/LayerDisp.h"
#include "platform/KwString.h"

class VltLayer;

// One registered layer file of a slot.
struct VltPaintWideEntry {
  int32_t kind = 0;  // 0: an empty entry
  int32_t nodes = 0, arcs = 0, polygons = 0, points = 0;
  std::array<LayerDisp, 4> disp;  // node, arc, polygon, point
  _FRECT extent;                  // world extent of the file
};

class VltPaintWideSlot {
 public:
  virtual ~VltPaintWideSlot() = default;
  KwString title;
  int32_t status = 1;
  // Non-zero: slaved to the project layer of the same title; bit value 2: the layer's
  // scale range replaces the slot's and the entries' own ranges are not tested.
  int32_t layerSlave = 0;
  ScaleDispControl scale;
  int32_t noTextAlign = 0, textInScreen = 0;
  virtual int32_t GetEntryCount() const = 0;
  virtual const VltPaintWideEntry* GetEntry(int32_t i) const = 0;
  virtual bool IsLayerVisibleAtScale(int32_t i, double denominator) const = 0;
  // The loaded parts of entry i that cover the world rectangle (parts that fail to load
  // are left out). The painter holds them while it draws them, so a part the set's cache
  // drops meanwhile stays valid.
  virtual std::vector<std::shared_ptr<VltLayer>> LoadParts(int32_t i, const _FRECT& world) = 0;
};

class VltPaintWideArea {
 public:
  virtual ~VltPaintWideArea() = default;
  // Each wide-area layer drawn whole at step 821, in the paint's order.
  virtual int32_t GetLayerOrderFlag() const = 0;
  virtual int32_t CountRegisteredLayers() const = 0;
  // The slots with registered layers, in drawing order.
  virtual std::vector<VltPaintWideSlot*> CollectVisibleSlots() = 0;
};
