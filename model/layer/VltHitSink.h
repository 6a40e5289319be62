#pragma once
// Where the nearest-item search of a layer puts what it finds. The view's hit list lies in
// the rendering library above the model, so the layer fills it through this interface;
// the hit list's adapter implements it (render/view/VltHitListSink.h).
#include <cstdint>

#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"

class VltHitSink {
 public:
  virtual ~VltHitSink() = default;
  // Half width and half height of the search window the list asks for.
  virtual double ToleranceX() const = 0;
  virtual double ToleranceY() const = 0;
  virtual int32_t GetCount() const = 0;
  // Keeps every hit; a repeat of the last hit only keeps the smaller distance.
  virtual void AddHit(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) = 0;
  // Keeps only the nearest hits; true when this one was added.
  virtual bool AddNearest(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) = 0;
};
