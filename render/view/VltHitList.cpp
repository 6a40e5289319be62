#include "render/view/VltHitList.h"

#include <algorithm>

namespace {

bool SameItem(const VltHit& h, const _ITEMID& id, int32_t extra) {
  return h.itemId == id.ItemId && h.layerId == id.LayerId && h.kind == id.Kind && h.extra == extra;
}

}  // namespace

bool VltHitLess(const VltHit& a, const VltHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.sequence < b.sequence;
}

bool VltHitList::GetHit(int32_t i, _ITEMID& id, double* distance, _FPOINT* point, int32_t* extra) const {
  if (i < 0 || i >= GetCount()) return false;
  const VltHit& h = m_hits[size_t(i)];
  id.ItemId = h.itemId;
  id.LayerId = h.layerId;
  id.Kind = static_cast<uint8_t>(h.kind);
  if (distance) *distance = h.distance;
  if (point) *point = h.point;
  if (extra) *extra = h.extra;
  return true;
}

void VltHitList::Append(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) {
  VltHit h;
  h.itemId = id.ItemId;
  h.layerId = id.LayerId;
  h.kind = id.Kind;
  h.extra = extra;
  h.sequence = GetCount();
  h.distance = distance;
  h.point = point;
  m_hits.push_back(h);
}

void VltHitList::AddHit(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) {
  if (!m_hits.empty() && SameItem(m_hits.back(), id, extra)) {
    if (distance <= m_hits.back().distance) {
      m_hits.back().distance = distance;
      m_hits.back().point = point;
    }
    return;
  }
  Append(id, distance, point, extra);
}

bool VltHitList::AddNearest(const _ITEMID& id, double distance, const _FPOINT& point, int32_t extra) {
  const double best = m_hits.empty() ? kStartDistance : m_hits.front().distance;
  if (distance > best + best * kRelativeTolerance) return false;
  if (best > distance + distance * kRelativeTolerance) m_hits.clear();
  if (!m_hits.empty()) {
    const bool allSame = std::all_of(m_hits.begin(), m_hits.end(), [&](const VltHit& h) {
      return SameItem(h, id, extra) && KwPointEquals(h.point, point);
    });
    if (allSame) return false;
  }
  Append(id, distance, point, extra);
  return true;
}

int32_t VltHitList::CountNearest() const {
  if (m_hits.empty()) return 0;
  const double d0 = m_hits.front().distance;
  int32_t n = 1;
  while (n < GetCount() && m_hits[size_t(n)].distance <= d0 + d0 * kRelativeTolerance) ++n;
  return n;
}

int32_t VltHitList::ToItemIds(ItemIdArray& out, int32_t flags) const {
  if (m_hits.empty()) return 0;
  const int32_t n = (flags & 1) ? GetCount() : CountNearest();
  for (int32_t i = 0; i < n; ++i) {
    _ITEMID id;
    const VltHit& h = m_hits[size_t(i)];
    _ITEMID::Init(id, h.layerId, h.kind, h.itemId);
    out.push_back(id);
  }
  return n;
}

void VltHitList::Merge(const VltHitList& other) {
  // Copied first: merging a list into itself must not read what it appends.
  const std::vector<VltHit> hits = other.m_hits;
  for (const VltHit& h : hits) {
    _ITEMID id;
    _ITEMID::Init(id, h.layerId, h.kind, h.itemId);
    AddHit(id, h.distance, h.point, h.extra);
  }
}

bool VltHitList::MergeNearer(const VltHitList& other) {
  const std::vector<VltHit> hits = other.m_hits;
  for (const VltHit& o : hits) {
    bool matched = false;
    for (VltHit& t : m_hits) {
      if (t.itemId != o.itemId || t.layerId != o.layerId || t.kind != o.kind || t.extra != o.extra ||
          t.sequence != o.sequence || t.reserved != o.reserved)
        continue;
      matched = true;
      if (t.distance > o.distance) {
        t.distance = o.distance;
        t.point = o.point;
      }
    }
    if (!matched) m_hits.push_back(o);
  }
  return !hits.empty();
}

void VltHitList::SortByDistance() {
  if (m_hits.size() >= 2) std::stable_sort(m_hits.begin(), m_hits.end(), VltHitLess);
}
