#pragma once
// Lets a layer's nearest-item search fill a hit list: the list itself stays a plain value
// class, and this adapter lends it to the model for one search.
#include "model/layer/VltHitSink.h"
#include "render/view/VltHitList.h"

class VltHitListSink final : public VltHitSink {
 public:
  explicit VltHitListSink(VltHitList& list) : m_list(list) {}
  double ToleranceX() const override { return m_list.toleranceX; }
  double ToleranceY() const override { return m_list.toleranceY; }
  int32_t GetCount() const override { return m_list.GetCount(); }
  void AddHit(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) override {
    m_list.AddHit(id, distance, point, extra);
  }
  bool AddNearest(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) override {
    return m_list.AddNearest(id, distance, point, extra);
  }

 private:
  VltHitList& m_list;
};
