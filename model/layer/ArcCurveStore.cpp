#include "model/layer/ArcCurveStore.h"

#include "model/layer/VltLayerItems.h"

ArcCurve* ArcCurveStore::Find(int32_t arcId) {
  auto it = m_curves.find(arcId);
  return it == m_curves.end() ? nullptr : &it->second;
}

const ArcCurve* ArcCurveStore::Find(int32_t arcId) const {
  auto it = m_curves.find(arcId);
  return it == m_curves.end() ? nullptr : &it->second;
}

ArcCurve& ArcCurveStore::Put(ArcCurve curve) {
  const int32_t id = curve.ArcId;
  return m_curves[id] = std::move(curve);
}

bool ArcCurveStore::Remove(int32_t arcId) { return m_curves.erase(arcId) > 0; }

void ArcCurveStore::SetAllTimes(int64_t time) {
  const uint32_t t = time <= 0 ? VltItemTimeNow() : static_cast<uint32_t>(time);
  for (auto& [id, curve] : m_curves) curve.Time = t;
}
