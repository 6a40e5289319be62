#include "model/layer/VltLayerItems.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"

int32_t VltItemTypeToIndex(int32_t kind) {
  switch (kind) {
    case kVltKindNode:
      return kVltIndexNode;
    case kVltKindArc:
      return kVltIndexArc;
    case kVltKindPol:
      return kVltIndexPol;
    case kVltKindPnt:
      return kVltIndexPnt;
    case kVltKindMeshCell:
      return kVltIndexMeshCell;
    default:
      return -1;
  }
}

int32_t VltIndexToItemType(int32_t index) {
  static constexpr int32_t kKinds[kVltKindCount] = {kVltKindNode, kVltKindArc, kVltKindPol, kVltKindPnt,
                                                    kVltKindMeshCell};
  return index >= 0 && index < kVltKindCount ? kKinds[index] : -1;
}

void _ITEMID::Init(_ITEMID& ref, int32_t layerId, int32_t kind, int32_t itemId) {
  ref.Kind = static_cast<uint8_t>(kind);
  ref.HitKind = 0;
  ref.Word = 0;
  ref.LayerId = layerId;
  ref.ItemId = itemId;
  ref.Index = 0;
}

int64_t GrowItemCount(int64_t c, int64_t n) { return c + std::max(std::min<int64_t>(c, 100000), n + 255); }

void* GrowItemArray(void* array, int32_t& capacity, int32_t n, size_t recordSize) {
  if (n < 0 || capacity < 0 || recordSize == 0) return nullptr;
  int64_t m = GrowItemCount(capacity, n);
  void* grown = nullptr;
  // Item ids are int32: an array never grows past what they can number.
  if (m <= INT32_MAX) grown = std::realloc(array, static_cast<size_t>(m) * recordSize);
  if (!grown) {
    m = int64_t(capacity) + n + 255;
    if (m > INT32_MAX) return nullptr;
    grown = std::realloc(array, static_cast<size_t>(m) * recordSize);
    if (!grown) return nullptr;
  }
  std::memset(static_cast<uint8_t*>(grown) + size_t(capacity) * recordSize, 0, size_t(m - capacity) * recordSize);
  capacity = static_cast<int32_t>(m);
  return grown;
}

uint32_t VltItemTimeNow() { return static_cast<uint32_t>(VltNowSeconds()); }

void SetArcTime(VltItemHead& record, int64_t time) {
  record.TM = time <= 0 ? VltItemTimeNow() : static_cast<uint32_t>(time);
}

bool KwNearPoint3(const _FPOINT& a, const _FPOINT& b, double t) {
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) < t;
}

bool KwIsNear3(const CoordInfo& descriptor, const _FPOINT& a, const _FPOINT& b) {
  return KwNearPoint3(a, b, descriptor.Data().Tolerance);
}

bool KwIsNear(const CoordInfo& descriptor, const _FPOINT& a, const _FPOINT& b) {
  return KwNearPoint(a, b, descriptor.Data().Tolerance);
}
