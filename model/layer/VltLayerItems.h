#pragma once
// The item records of a vector layer and the small helpers shared by the layer, the
// editing tools and the topology code: item kinds and their storage indexes, the record
// of every item kind, the item reference passed between view, hit lists and tools, the
// growth rule of the item arrays and the time stamps of items.
//
// Records are plain data kept in growable blocks indexed by item id (slot 0 is never a
// live item); their lists are separately allocated blocks or lie inside the layer's int
// pool, so the records themselves can be moved and zero-filled freely.
#include <cstdint>

#include "foundation/KwTypes.h"

class CoordInfo;

// ---- item kinds ----------------------------------------------------------------------------

enum : int32_t {
  kVltKindArc = 1,
  kVltKindNode = 2,
  kVltKindPol = 3,
  kVltKindPnt = 4,
  kVltKindMeshCell = 5,
  kVltKindNrmPnt = 8,
  kVltKindArcCurve = 11,
  kVltKindArcUnion = 21,
  kVltKindNodeUnion = 22,
  kVltKindPolUnion = 23,
  kVltKindPntUnion = 24,
};

// Storage indexes: every per-kind array of a layer is kept in the order node, arc,
// polygon, point, mesh cell.
enum : int32_t { kVltIndexNode = 0, kVltIndexArc = 1, kVltIndexPol = 2, kVltIndexPnt = 3, kVltIndexMeshCell = 4 };
inline constexpr int32_t kVltKindCount = 5;

// Kinds 1..5 to their storage index; -1 for every other value.
int32_t VltItemTypeToIndex(int32_t kind);
// Storage indexes 0..4 to their kind; -1 otherwise.
int32_t VltIndexToItemType(int32_t index);

// ---- item flags and states -----------------------------------------------------------------

enum : uint32_t {
  kVltFlagMark = 0x1,       // the item's mark, used as its selection
  kVltFlagExcluded = 0x8,   // on a polygon: left out of counts, lists and Has tests
  kVltFlagCalcTest = 0x10,  // tested by the field calculator's item function
  kVltFlagError = 0x4,      // on an arc: found faulty by a clean-up in its marking form
  kVltFlagCrossNode = 0x20000,  // on a node: made by the running crossing pass
};
inline constexpr uint8_t kVltLive = 1;

// ---- records -------------------------------------------------------------------------------

// The head every record but the mesh cell begins with. TM counts seconds since
// 1970-01-01 UTC in an unsigned 32-bit word, so stamps stay valid until 2106.
struct VltItemHead {
  uint8_t State = 0;  // 1 = live
  // Node: walk mark; normal point: coordinate-type byte; arc: a caller's scratch mark.
  uint8_t Mark = 0;
  uint8_t Spare[2] = {0, 0};
  uint32_t Flags = 0;
  uint32_t TM = 0;

  bool IsLive() const { return State == kVltLive; }
};

struct VltNode : VltItemHead {
  int32_t ArcCount = 0;
  _FPOINT Pos;
  int32_t* Arcs = nullptr;  // signed: +a when arc a starts here, -a when it ends here
};

struct VltArc : VltItemHead {
  int32_t N1 = 0;  // start node
  int32_t N2 = 0;  // end node
  int32_t RA = 0;  // polygon on the right, 0 = none
  int32_t LA = 0;  // polygon on the left, 0 = none
  int32_t PointCount = 0;
  _FRECT Bounds;
  _FPOINT Label;  // z: 0 no label point, > 0 set
  _FPOINT* Points = nullptr;
};

struct VltPol : VltItemHead {
  int32_t PAR = 0;  // parent polygon, 0 = top level
  int32_t PBACount = 0;
  int32_t PCHCount = 0;
  _FRECT Bounds;
  _FPOINT Label;           // z: 0 none, 1 computed automatically, 2 fixed
  int32_t* PBA = nullptr;  // signed boundary arc ids
  int32_t* PCH = nullptr;  // child polygon ids
};

struct VltPnt : VltItemHead {
  _FPOINT Pos;
};

struct VltNrmPnt : VltItemHead {
  _FPOINT P;  // measured position (map coordinates)
  _FPOINT R;  // reference position
  double W = 1.0;
  uint8_t Reserved[8] = {};
};

struct VltUnion : VltItemHead {
  int32_t Pilot = 0;  // 1-based position of the pilot member, 0 = none
  int32_t Words[3] = {0, 0, 0};
  int32_t MemberCount = 0;
  int32_t* Members = nullptr;
};

// A cell of the layer's regular grid; a negative column marks a free cell.
struct VltMeshCell {
  int32_t Column = -1;
  int32_t Row = -1;
};

// ---- item references ---------------------------------------------------------------------------

// One item of one layer, as the view, the hit lists and the tools pass it around.
struct _ITEMID {
  uint8_t Kind = 0;
  uint8_t HitKind = 0;
  uint16_t Word = 0;
  int32_t LayerId = 0;
  int32_t ItemId = 0;
  int32_t Index = 0;  // vertex or segment number

  static void Init(_ITEMID& ref, int32_t layerId, int32_t kind, int32_t itemId);
};

// ---- helpers ---------------------------------------------------------------------------------

// The new capacity of an item array of capacity c that must take n more items: doubles
// while small, then grows by 100000 slots, and always by at least n + 255.
int64_t GrowItemCount(int64_t c, int64_t n);
// Grows a zero-filled block of `capacity` records of `recordSize` bytes for n more items
// (see GrowItemCount; a failed growth is tried once more at c + n + 255). Returns the new
// block with the new slots zeroed and the capacity updated, or null with block and
// capacity unchanged.
void* GrowItemArray(void* array, int32_t& capacity, int32_t n, size_t recordSize);
template <class T>
T* GrowItemArrayOf(T* array, int32_t& capacity, int32_t n) {
  return static_cast<T*>(GrowItemArray(array, capacity, n, sizeof(T)));
}

// Seconds since 1970-01-01 UTC, cut to the unsigned 32-bit stamp of item records.
uint32_t VltItemTimeNow();
// Stores `time` in the record's TM, or the current time when time <= 0.
void SetArcTime(VltItemHead& record, int64_t time);

// |a.x - b.x| <= t and |a.y - b.y| <= t and |a.z - b.z| < t (strictly, so with t = 0 no
// two points are near).
bool KwNearPoint3(const _FPOINT& a, const _FPOINT& b, double t);
// KwNearPoint3 with the descriptor's comparison tolerance.
bool KwIsNear3(const CoordInfo& descriptor, const _FPOINT& a, const _FPOINT& b);
// KwNearPoint with the descriptor's comparison tolerance.
bool KwIsNear(const CoordInfo& descriptor, const _FPOINT& a, const _FPOINT& b);
