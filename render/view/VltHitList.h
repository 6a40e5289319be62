#pragma once
// What a pick at a map position found: items of layers with their distance from the
// picked point and the point where each was hit. Lists are merged, sorted by distance and
// turned into item references; hits within 0.1 % of each other count as equally near.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"

using ItemIdArray = std::vector<_ITEMID>;

struct VltHit {
  int32_t itemId = 0;
  int32_t layerId = 0;
  int32_t kind = 0;
  int32_t extra = 0;
  int32_t sequence = 0;
  int32_t reserved = 0;
  int32_t tag = 0;
  double distance = 0;
  _FPOINT point;
};

// Nearer first; equal distances in arrival order.
bool VltHitLess(const VltHit& a, const VltHit& b);

class VltHitList {
 public:
  static constexpr double kRelativeTolerance = 0.001;
  static constexpr double kStartDistance = 1e30;

  int32_t GetCount() const { return static_cast<int32_t>(m_hits.size()); }
  // False when i is out of range; otherwise fills the item, layer and kind of id (its
  // other fields are left) and each given output.
  bool GetHit(int32_t i, _ITEMID& id, double* distance = nullptr, _FPOINT* point = nullptr,
              int32_t* extra = nullptr) const;
  const VltHit& Hit(int32_t i) const { return m_hits[size_t(i)]; }
  VltHit& Hit(int32_t i) { return m_hits[size_t(i)]; }

  // Keeps every hit; a repeat of the last hit only keeps the smaller distance.
  void AddHit(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra);
  // Keeps only the hits within 0.1 % of the first hit's distance; true when added.
  bool AddNearest(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra);
  // The leading hits within 0.1 % of the first (meant for a sorted list).
  int32_t CountNearest() const;
  // Appends all hits (flags bit 0) or the nearest ones as item references; how many.
  int32_t ToItemIds(ItemIdArray& out, int32_t flags) const;
  void Merge(const VltHitList& other);
  // Lowers the distance of hits that other holds too, appends the others; true when other
  // held any hit.
  bool MergeNearer(const VltHitList& other);
  void SortByDistance();
  void Clear() { m_hits.clear(); }

  double toleranceX = 3.0;
  double toleranceY = 3.0;

 private:
  void Append(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra);

  std::vector<VltHit> m_hits;
};
