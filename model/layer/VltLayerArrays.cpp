// Item arrays of the layer: access by id, counts, growth, the int pool, freeing, flags,
// id lists and time stamps.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/layer/VltLayer.h"

// ---- access and counts ---------------------------------------------------------------------

VltItemStore<VltUnion>* VltLayer::Unions(int32_t memberKind) {
  const int32_t index = memberKind >= 1 && memberKind <= 4 ? VltItemTypeToIndex(memberKind) : -1;
  return index < 0 ? nullptr : &m_unions[size_t(index)];
}

VltUnion* VltLayer::GetUnion(int32_t memberKind, int32_t id, bool any) const {
  const int32_t index = memberKind >= 1 && memberKind <= 4 ? VltItemTypeToIndex(memberKind) : -1;
  return index < 0 ? nullptr : Slot(m_unions[size_t(index)], id, any);
}

bool VltLayer::IsPolCounted(int32_t id) const {
  const VltPol* pol = GetPol(id);
  return pol && !(pol->Flags & kVltFlagExcluded);
}

bool VltLayer::IsUnionAlive(int32_t memberKind, int32_t id) const { return id >= 1 && GetUnion(memberKind, id); }

bool VltLayer::IsItemAlive(int32_t kind, int32_t id, int32_t options) const {
  if (id < 1) return false;
  switch (kind) {
    case kVltKindArc:
      return GetArc(id) != nullptr;
    case kVltKindNode:
      return GetNode(id) != nullptr;
    case kVltKindPol:
      return (options & 0x1) ? IsPolCounted(id) : GetPol(id) != nullptr;
    case kVltKindPnt:
      return GetPnt(id) != nullptr;
    case kVltKindNrmPnt:
      return GetNrmPnt(id) != nullptr;
    case kVltKindMeshCell: {
      const VltMeshCell* cell = GetMeshCell(id);
      return cell && cell->Column >= 0;
    }
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      return IsUnionAlive(kind - 20, id);
    default:
      return false;
  }
}

namespace {

template <class T>
int32_t CountLive(const VltItemStore<T>& s) {
  int32_t n = 0;
  if (s.Items)
    for (int32_t i = 1; i <= s.Count && i < s.Capacity; ++i) n += s.Items[i].IsLive() ? 1 : 0;
  return n;
}

template <class T>
bool AnyLive(const VltItemStore<T>& s) {
  if (s.Items)
    for (int32_t i = 1; i <= s.Count && i < s.Capacity; ++i)
      if (s.Items[i].IsLive()) return true;
  return false;
}

}  // namespace

int32_t VltLayer::GetItemCount(int32_t kind, bool highest) const {
  switch (kind) {
    case kVltKindArc:
      return highest ? m_arcs.Count : CountLive(m_arcs);
    case kVltKindNode:
      return highest ? m_nodes.Count : CountLive(m_nodes);
    case kVltKindPol: {
      if (highest) return m_pols.Count;
      int32_t n = 0;
      for (int32_t i = 1; i <= m_pols.Count; ++i) n += IsPolCounted(i) ? 1 : 0;
      return n;
    }
    case kVltKindPnt:
      return highest ? m_pnts.Count : CountLive(m_pnts);
    case kVltKindMeshCell:
      return highest ? m_meshCells.Count : CountMeshCells();
    case kVltKindNrmPnt:
      return highest ? m_nrmPnts.Count : CountLive(m_nrmPnts);
    case kVltKindArcCurve:
      return m_arcCurves->GetCount();
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      return CountUnions(kind - 20);
    default:
      return 0;
  }
}

int32_t VltLayer::CountNodes() const { return GetLinkMode() == kLinkNotLoaded ? MaxNodeId() : CountLive(m_nodes); }
int32_t VltLayer::CountArcs() const { return GetLinkMode() == kLinkNotLoaded ? MaxArcId() : CountLive(m_arcs); }
int32_t VltLayer::CountPols() const {
  return GetLinkMode() == kLinkNotLoaded ? MaxPolId() : GetItemCount(kVltKindPol, false);
}
int32_t VltLayer::CountPnts() const { return GetLinkMode() == kLinkNotLoaded ? MaxPntId() : CountLive(m_pnts); }
int32_t VltLayer::CountNrmPnts() const { return CountLive(m_nrmPnts); }

int32_t VltLayer::CountMeshCells() const {
  int32_t n = 0;
  for (int32_t i = 1; i <= m_meshCells.Count; ++i) n += m_meshCells.Items[i].Column >= 0 ? 1 : 0;
  return n;
}

int32_t VltLayer::CountUnions(int32_t memberKind) const {
  const int32_t index = memberKind >= 1 && memberKind <= 4 ? VltItemTypeToIndex(memberKind) : -1;
  return index < 0 ? 0 : CountLive(m_unions[size_t(index)]);
}

bool VltLayer::HasNodes() const { return GetLinkMode() == kLinkNotLoaded ? MaxNodeId() > 0 : AnyLive(m_nodes); }
bool VltLayer::HasArcs() const { return GetLinkMode() == kLinkNotLoaded ? MaxArcId() > 0 : AnyLive(m_arcs); }
bool VltLayer::HasPnts() const { return GetLinkMode() == kLinkNotLoaded ? MaxPntId() > 0 : AnyLive(m_pnts); }
bool VltLayer::HasPols() const {
  if (GetLinkMode() == kLinkNotLoaded) return MaxPolId() > 0;
  for (int32_t i = 1; i <= m_pols.Count; ++i)
    if (IsPolCounted(i)) return true;
  return false;
}

bool VltLayer::HasMeshCells() const {
  if (m_meshCols <= 0 || m_meshRows <= 0) return false;
  for (int32_t i = 1; i <= m_meshCells.Count; ++i)
    if (m_meshCells.Items[i].Column >= 0) return true;
  return false;
}

bool VltLayer::HasUnions(int32_t memberKind) const {
  if (memberKind > 20) memberKind %= 10;
  if (memberKind == 0) {
    for (int32_t k = 1; k <= 4; ++k)
      if (CountUnions(k) > 0) return true;
    return false;
  }
  return CountUnions(memberKind) > 0;
}

bool VltLayer::HasItems(int32_t kind) const {
  switch (kind) {
    case kVltKindArc:
      return HasArcs();
    case kVltKindNode:
      return HasNodes();
    case kVltKindPol:
      return HasPols();
    case kVltKindPnt:
      return HasPnts();
    case kVltKindMeshCell:
      return HasMeshCells();
    default:
      return GetItemCount(kind, false) > 0;
  }
}

// ---- growth --------------------------------------------------------------------------------

template <class T>
int VltLayer::ReserveStore(VltItemStore<T>& s, int32_t n, int32_t dbKind) {
  if (n < 0) return 0;
  if (int64_t(n) + s.Count + 1 >= s.Capacity) {
    int32_t capacity = s.Capacity;
    T* grown = GrowItemArrayOf(s.Items, capacity, n);
    if (!grown) return 0;
    s.Items = grown;
    s.Capacity = capacity;
  }
  if (VltDb* db = dbKind ? GetDb(dbKind) : nullptr) return db->Reserve(n) ? 1 : 0;
  return 1;
}

int VltLayer::ReserveNodes(int32_t n) { return ReserveStore(m_nodes, n, kVltKindNode); }
int VltLayer::ReserveArcs(int32_t n) { return ReserveStore(m_arcs, n, kVltKindArc); }
int VltLayer::ReservePols(int32_t n) { return ReserveStore(m_pols, n, kVltKindPol); }
int VltLayer::ReservePnts(int32_t n) { return ReserveStore(m_pnts, n, kVltKindPnt); }

int VltLayer::ReserveMeshCells(int32_t n) {
  if (n < 0) return 0;
  if (int64_t(n) + m_meshCells.Count + 1 >= m_meshCells.Capacity) {
    int32_t capacity = m_meshCells.Capacity;
    const int32_t old = capacity;
    VltMeshCell* grown = GrowItemArrayOf(m_meshCells.Items, capacity, n);
    if (!grown) return 0;
    // A fresh cell slot is unset (-1, -1), not column 0 of row 0.
    for (int32_t i = old; i < capacity; ++i) grown[i] = VltMeshCell();
    m_meshCells.Items = grown;
    m_meshCells.Capacity = capacity;
  }
  VltDb* db = GetDb(kVltKindMeshCell);
  return db && db->Reserve(n) ? 1 : 0;
}

int VltLayer::ReserveUnions(int32_t memberKind, int32_t n) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  return s ? ReserveStore(*s, n, 0) : 0;
}

int VltLayer::ReserveNrmPnts(int32_t n) {
  if (n < 0) return 0;
  VltItemStore<VltNrmPnt>& s = m_nrmPnts;
  if (int64_t(n) + s.Count + 1 < s.Capacity) return 1;
  const int64_t m = int64_t(n) + 2 * int64_t(s.Capacity) + 256;
  if (m > INT32_MAX) return 0;
  auto* grown = static_cast<VltNrmPnt*>(std::realloc(s.Items, size_t(m) * sizeof(VltNrmPnt)));
  if (!grown) return 0;
  std::memset(static_cast<void*>(grown + s.Capacity), 0, size_t(m - s.Capacity) * sizeof(VltNrmPnt));
  s.Items = grown;
  s.Capacity = static_cast<int32_t>(m);
  return 1;
}

// ---- lists and the int pool ----------------------------------------------------------------

bool VltLayer::InPool(const void* block) const {
  if (!m_intPool || !block) return false;
  auto* p = static_cast<const uint8_t*>(block);
  auto* pool = static_cast<const uint8_t*>(m_intPool);
  return p >= pool && p < pool + m_intPoolSize;
}

void* VltLayer::AllocBlock(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void VltLayer::FreeBlock(void* block) {
  if (!InPool(block)) std::free(block);
}

void* VltLayer::ReallocBlock(void* block, size_t oldSize, size_t newSize) {
  if (!InPool(block)) return std::realloc(block, newSize ? newSize : 1);
  void* copy = std::malloc(newSize ? newSize : 1);
  if (!copy) return nullptr;
  std::memcpy(copy, block, std::min(oldSize, newSize));
  return copy;
}

void VltLayer::SetIntPool(void* pool, size_t bytes) {
  std::free(m_intPool);
  m_intPool = pool;
  m_intPoolSize = pool ? bytes : 0;
}

// ---- freeing -------------------------------------------------------------------------------

template <class T>
bool VltLayer::FreeStoreArray(VltItemStore<T>& s) {
  std::free(s.Items);
  s.Items = nullptr;
  s.Count = 0;
  s.Capacity = 0;
  return true;
}

void VltLayer::FreeArcs() {
  for (int32_t i = 1; i <= m_arcs.Count; ++i)
    if (VltArc* a = GetArc(i); a && a->PointCount > 0) FreeBlock(a->Points);
  FreeStoreArray(m_arcs);
  if (VltDb* db = GetDb(kVltKindArc)) db->SetRecordCount(0);
  m_arcCurves->Clear();
  if (HasCoverQuad(kVltKindArc)) DropCoverQuad(kVltKindArc);
}

void VltLayer::FreeNodes() {
  for (int32_t i = 1; i <= m_nodes.Count; ++i)
    if (VltNode* node = GetNode(i); node && node->ArcCount > 0) FreeBlock(node->Arcs);
  FreeStoreArray(m_nodes);
  if (VltDb* db = GetDb(kVltKindNode)) db->SetRecordCount(0);
  if (HasCoverQuad(kVltKindNode)) DropCoverQuad(kVltKindNode);
}

void VltLayer::FreePnts() {
  FreeStoreArray(m_pnts);
  if (VltDb* db = GetDb(kVltKindPnt)) db->SetRecordCount(0);
  if (HasCoverQuad(kVltKindPnt)) DropCoverQuad(kVltKindPnt);
}

void VltLayer::FreePols() {
  if (m_pols.Items) {
    if (m_pols.Count > 0) FreeBlock(m_pols.Items[0].PCH);
    for (int32_t i = 1; i <= m_pols.Count; ++i)
      if (VltPol* p = GetPol(i)) {
        FreeBlock(p->PBA);
        FreeBlock(p->PCH);
      }
  }
  FreeStoreArray(m_pols);
  if (VltDb* db = GetDb(kVltKindPol)) db->SetRecordCount(0);
  if (HasCoverQuad(kVltKindPol)) DropCoverQuad(kVltKindPol);
}

void VltLayer::FreeUnions(int32_t memberKind) {
  if (memberKind == 0) {
    for (int32_t k = 1; k <= 4; ++k) FreeUnions(k);
    return;
  }
  VltItemStore<VltUnion>* s = Unions(memberKind);
  if (!s) return;
  for (int32_t i = 1; i <= s->Count; ++i)
    if (VltUnion* u = GetUnion(memberKind, i)) FreeBlock(u->Members);
  FreeStoreArray(*s);
  s->FileCount = 0;
}

void VltLayer::FreeItems() {
  FreeArcs();
  FreeNodes();
  FreePnts();
  FreePols();
  FreeStoreArray(m_nrmPnts);
  FreeUnions(0);
  DropCoverQuad(0);
}

// ---- cover quads ---------------------------------------------------------------------------

bool VltLayer::HasCoverQuad(int32_t kind) const {
  if (kind < 1 || kind > 4) return false;
  const auto& quad = m_coverQuads[size_t(VltItemTypeToIndex(kind))];
  return quad && quad->GetItemKind() == kind;
}

VltLayerCoverQuad* VltLayer::GetCoverQuad(int32_t kind) const {
  return HasCoverQuad(kind) ? m_coverQuads[size_t(VltItemTypeToIndex(kind))].get() : nullptr;
}

void VltLayer::SetCoverQuad(std::unique_ptr<VltLayerCoverQuad> quad) {
  if (!quad) return;
  const int32_t kind = quad->GetItemKind();
  if (kind < 1 || kind > 4) return;
  m_coverQuads[size_t(VltItemTypeToIndex(kind))] = std::move(quad);
}

void VltLayer::DropCoverQuad(int32_t kind) {
  if (kind == 0) {
    for (auto& quad : m_coverQuads) quad.reset();
    return;
  }
  if (kind >= 1 && kind <= 4) m_coverQuads[size_t(VltItemTypeToIndex(kind))].reset();
}

// ---- flags ---------------------------------------------------------------------------------

namespace {

template <class T>
int SetFlagsIn(VltItemStore<T>& s, int32_t id, uint32_t clear, uint32_t set) {
  if (!s.Items || id < 1 || id > s.Count || id >= s.Capacity) return 0;
  s.Items[id].Flags = (s.Items[id].Flags & ~clear) | set;
  return 1;
}

template <class T>
int SetAllFlagsIn(VltItemStore<T>& s, uint32_t clear, uint32_t set) {
  if (s.Items)
    for (int32_t i = 1; i <= s.Count && i < s.Capacity; ++i) s.Items[i].Flags = (s.Items[i].Flags & ~clear) | set;
  return 1;
}

// The live item of a store whose flags meet the mask.
template <class T>
bool LiveFlagged(const VltItemStore<T>& s, int32_t id, uint32_t mask) {
  return s.Items && id >= 1 && id <= s.Count && id < s.Capacity && s.Items[id].IsLive() &&
         (s.Items[id].Flags & mask) != 0;
}

}  // namespace

int VltLayer::SetItemFlags(int32_t kind, int32_t id, uint32_t clear, uint32_t set) {
  switch (kind) {
    case kVltKindArc:
      return SetFlagsIn(m_arcs, id, clear, set);
    case kVltKindNode:
      return SetFlagsIn(m_nodes, id, clear, set);
    case kVltKindPol:
      return SetFlagsIn(m_pols, id, clear, set);
    case kVltKindPnt:
      return SetFlagsIn(m_pnts, id, clear, set);
    case kVltKindNrmPnt:
      return SetFlagsIn(m_nrmPnts, id, clear, set);
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      return SetUnionFlags(kind - 20, id, clear, set);
    default:
      return 0;
  }
}

int VltLayer::SetUnionFlags(int32_t memberKind, int32_t id, uint32_t clear, uint32_t set) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  return s ? SetFlagsIn(*s, id, clear, set) : 0;
}

int VltLayer::SetItemRefFlags(const _ITEMID& ref, uint32_t clear, uint32_t set) {
  if (uint32_t(ref.LayerId) != GetId()) return 0;
  return SetItemFlags(ref.Kind, ref.ItemId, clear, set);
}

int VltLayer::SetAllItemFlags(int32_t kind, uint32_t clear, uint32_t set) {
  switch (kind) {
    case 0:
      return SetAllFlags(clear, set);
    case kVltKindArc:
      return SetAllFlagsIn(m_arcs, clear, set);
    case kVltKindNode:
      return SetAllFlagsIn(m_nodes, clear, set);
    case kVltKindPol:
      return SetAllFlagsIn(m_pols, clear, set);
    case kVltKindPnt:
      return SetAllFlagsIn(m_pnts, clear, set);
    case kVltKindNrmPnt:
      return SetAllFlagsIn(m_nrmPnts, clear, set);
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      return SetAllUnionFlags(kind - 20, clear, set);
    default:
      return 0;
  }
}

int VltLayer::SetAllFlags(uint32_t clear, uint32_t set) {
  int r = SetAllItemFlags(kVltKindNode, clear, set);
  r |= SetAllItemFlags(kVltKindArc, clear, set);
  r |= SetAllItemFlags(kVltKindPol, clear, set);
  r |= SetAllItemFlags(kVltKindPnt, clear, set);
  return r;
}

int VltLayer::SetAllUnionFlags(int32_t memberKind, uint32_t clear, uint32_t set) {
  if (memberKind == 0) {
    for (int32_t k = 1; k <= 4; ++k) SetAllUnionFlags(k, clear, set);
    return 1;
  }
  VltItemStore<VltUnion>* s = Unions(memberKind);
  return s ? SetAllFlagsIn(*s, clear, set) : 0;
}

bool VltLayer::ItemHasFlags(int32_t kind, int32_t id, uint32_t mask) const {
  switch (kind) {
    case kVltKindArc:
      return LiveFlagged(m_arcs, id, mask);
    case kVltKindNode:
      return LiveFlagged(m_nodes, id, mask);
    case kVltKindPol:
      return LiveFlagged(m_pols, id, mask);
    case kVltKindPnt:
      return LiveFlagged(m_pnts, id, mask);
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion: {
      const int32_t index = VltItemTypeToIndex(kind - 20);
      return LiveFlagged(m_unions[size_t(index)], id, mask);
    }
    default:
      return false;
  }
}

namespace {
template <class T>
bool AnyFlagged(const VltItemStore<T>& s, uint32_t mask) {
  for (int32_t i = 1; i <= s.Count; ++i)
    if (LiveFlagged(s, i, mask)) return true;
  return false;
}
}  // namespace

bool VltLayer::AnyNodeFlagged(uint32_t mask) const { return AnyFlagged(m_nodes, mask); }
bool VltLayer::AnyArcFlagged(uint32_t mask) const { return AnyFlagged(m_arcs, mask); }
bool VltLayer::AnyPntFlagged(uint32_t mask) const { return AnyFlagged(m_pnts, mask); }

bool VltLayer::AnyPolFlagged(uint32_t mask) const {
  for (int32_t i = 1; i <= m_pols.Count; ++i) {
    const VltPol* p = GetPol(i);
    if (!p) continue;
    if (mask == kVltFlagExcluded) {
      if (p->Flags & kVltFlagExcluded) return true;
    } else if ((p->Flags & mask) && !(p->Flags & kVltFlagExcluded)) {
      return true;
    }
  }
  return false;
}

int32_t VltLayer::CountFlagged(int32_t kind, uint32_t mask) const {
  if (!((kind >= 1 && kind <= 4) || (kind >= 21 && kind <= 24))) return 0;
  const int32_t highest = kind > 20 ? m_unions[size_t(VltItemTypeToIndex(kind - 20))].Count : GetItemCount(kind, true);
  int32_t n = 0;
  for (int32_t i = 1; i <= highest; ++i) n += ItemHasFlags(kind, i, mask) ? 1 : 0;
  return n;
}

bool VltLayer::CollectFlagged(int32_t kind, uint32_t mask, KwIntArray& out) const {
  int32_t highest = 0;
  if (kind == kVltKindNrmPnt) {
    bool any = false;
    for (int32_t i = 1; i <= m_nrmPnts.Count; ++i)
      if (LiveFlagged(m_nrmPnts, i, mask)) {
        out.Add(i);
        any = true;
      }
    return any;
  }
  if (kind >= 1 && kind <= 4)
    highest = GetItemCount(kind, true);
  else if (kind >= 21 && kind <= 24)
    highest = m_unions[size_t(VltItemTypeToIndex(kind - 20))].Count;
  else
    return false;
  bool any = false;
  for (int32_t i = 1; i <= highest; ++i)
    if (ItemHasFlags(kind, i, mask)) {
      out.Add(i);
      any = true;
    }
  return any;
}

bool VltLayer::FlagItemsByIds(int32_t kind, uint32_t mask, const int32_t* ids, int32_t n, int32_t options) {
  if (kind >= 21 && kind <= 24) return FlagUnionsByIds(kind - 20, mask, ids, n, options);
  if (!((kind >= 1 && kind <= 4) || kind == kVltKindNrmPnt)) return false;
  if (!(options & 0x1)) SetAllItemFlags(kind, mask, 0);
  for (int32_t i = 0; i < n && ids; ++i) SetItemFlags(kind, ids[i], 0, mask);
  return n > 0;
}

bool VltLayer::FlagUnionsByIds(int32_t memberKind, uint32_t mask, const int32_t* ids, int32_t n, int32_t options) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  if (!s) return false;
  if (!(options & 0x1)) {
    SetAllUnionFlags(memberKind, mask, 0);
    if (options & 0x2) SetAllItemFlags(memberKind, mask, 0);
  }
  for (int32_t i = 0; i < n && ids; ++i) {
    const int32_t id = ids[i];
    if (id < 1 || id > s->Count || id >= s->Capacity) continue;
    VltUnion& u = s->Items[id];
    u.Flags |= mask;
    if (options & 0x2) FlagItemsByIds(memberKind, mask, u.Members, u.MemberCount, 0x1);
  }
  return n > 0;
}

int VltLayer::FlagPolArcs(uint32_t mask) {
  LinkArcsToPols(true);
  int count = 0;
  for (int32_t p = 1; p <= m_pols.Count; ++p) {
    const VltPol* pol = GetPol(p);
    if (!pol || !(pol->Flags & mask) || (pol->Flags & kVltFlagExcluded)) continue;
    for (int32_t i = 0; i < pol->PBACount; ++i) {
      const int32_t a = std::abs(pol->PBA[i]);
      if (a < 1 || a > m_arcs.Count) continue;
      m_arcs.Items[a].Flags |= mask;
      ++count;
    }
    for (int32_t i = 0; i < pol->PCHCount; ++i) {
      const VltPol* child = pol->PCH[i] >= 1 ? GetPol(pol->PCH[i]) : nullptr;
      if (!child) continue;
      for (int32_t j = 0; j < child->PBACount; ++j) {
        const int32_t b = child->PBA[j];
        const int32_t a = std::abs(b);
        if (a < 1 || a > m_arcs.Count) continue;
        VltArc& arc = m_arcs.Items[a];
        if ((b > 0 && arc.LA == p) || (b < 0 && arc.RA == p)) {
          arc.Flags |= mask;
          ++count;
        }
      }
    }
  }
  return count;
}

int VltLayer::FlagPolsByArcs(uint32_t mask, bool any) {
  int count = 0;
  for (int32_t p = 1; p <= m_pols.Count; ++p) {
    VltPol* pol = GetPol(p);
    if (!pol) continue;
    bool all = true;
    bool one = false;
    for (int32_t i = 0; i < pol->PBACount; ++i) {
      const int32_t a = std::abs(pol->PBA[i]);
      if (a < 1 || a > m_arcs.Count) continue;
      if (m_arcs.Items[a].Flags & mask)
        one = true;
      else
        all = false;
    }
    if (any ? one : all) {
      pol->Flags |= mask;
      ++count;
    }
  }
  return count;
}

namespace {

// Marks the polygons a marked polygon names (its children or its parent), then replaces
// the marks by them.
int MarkRelatedPols(VltLayer& layer, bool keep, bool children) {
  VltItemStore<VltPol>& pols = layer.Pols();
  std::vector<uint8_t> table(size_t(pols.Count) + 1, 0);
  int result = 0;
  for (int32_t p = 1; p <= pols.Count; ++p) {
    const VltPol* pol = layer.GetPol(p);
    if (!pol || (pol->Flags & kVltFlagExcluded) || !(pol->Flags & kVltFlagMark)) continue;
    if (children) {
      for (int32_t i = 0; i < pol->PCHCount; ++i) {
        const int32_t c = pol->PCH[i];
        if (c >= 0 && c <= pols.Count) table[size_t(c)] = 1;
        ++result;
      }
    } else if (pol->PAR >= 0 && pol->PAR <= pols.Count) {
      table[size_t(pol->PAR)] = 1;
      ++result;
    }
  }
  if (!keep) layer.SetAllItemFlags(kVltKindPol, kVltFlagMark, 0);
  for (int32_t p = 1; p <= pols.Count; ++p) {
    VltPol* pol = layer.GetPol(p);
    if (pol && !(pol->Flags & kVltFlagExcluded) && table[size_t(p)]) pol->Flags |= kVltFlagMark;
  }
  return result;
}

}  // namespace

int VltLayer::MarkChildPols(int32_t, bool keep) { return MarkRelatedPols(*this, keep, true); }
int VltLayer::MarkParentPols(int32_t, bool keep) { return MarkRelatedPols(*this, keep, false); }

int VltLayer::MarkConnected(int32_t nodeId) {
  // An explicit stack of nodes: chains of connected arcs may be far longer than the
  // call stack allows.
  int marked = 0;
  std::vector<int32_t> stack{nodeId};
  while (!stack.empty()) {
    const int32_t id = stack.back();
    stack.pop_back();
    VltNode* node = id >= 1 ? GetNode(id) : nullptr;
    if (!node || node->Mark) continue;
    node->Mark = 1;
    for (int32_t i = node->ArcCount - 1; i >= 0; --i) {
      const int32_t b = node->Arcs[i];
      VltArc* arc = b != 0 ? GetArc(std::abs(b)) : nullptr;
      if (!arc) continue;
      if (!(arc->Flags & kVltFlagMark)) {
        arc->Flags |= kVltFlagMark;
        ++marked;
      }
      stack.push_back(b > 0 ? arc->N2 : arc->N1);
    }
  }
  return marked;
}

int VltLayer::SyncDbSelection(int32_t kind) {
  if (kind == 0) {
    int r = SyncDbSelection(kVltKindNode);
    r |= SyncDbSelection(kVltKindArc);
    r |= SyncDbSelection(kVltKindPol);
    r |= SyncDbSelection(kVltKindPnt);
    return r;
  }
  VltDb* db = GetDb(kind);
  if (!db) return 0;
  db->FixupFields(0x20000000);
  std::vector<int32_t> ids;
  auto collect = [&ids](const auto& s) {
    for (int32_t i = 1; i <= s.Count && i < s.Capacity; ++i)
      if (s.Items[i].Flags & kVltFlagMark) ids.push_back(i);
  };
  switch (kind) {
    case kVltKindArc:
      collect(m_arcs);
      break;
    case kVltKindNode:
      collect(m_nodes);
      break;
    case kVltKindPol:
      collect(m_pols);
      break;
    case kVltKindPnt:
      collect(m_pnts);
      break;
    default:
      break;
  }
  db->SetSelection(ids);
  return 1;
}

// ---- id lists ------------------------------------------------------------------------------

void VltLayer::ListLiveIdsVec(int32_t kind, std::vector<int32_t>& out) const { ListLiveIdsVecCount(kind, out); }

int32_t VltLayer::ListLiveIdsVecCount(int32_t kind, std::vector<int32_t>& out) const {
  out.clear();
  if (!((kind >= 1 && kind <= 5) || kind == kVltKindNrmPnt)) return 0;
  out.reserve(size_t(GetItemCount(kind, false)));
  const int32_t highest = GetItemCount(kind, true);
  for (int32_t i = 1; i <= highest; ++i)
    if (IsItemAlive(kind, i, 0x1)) out.push_back(i);
  return static_cast<int32_t>(out.size());
}

void VltLayer::ListLiveIds(int32_t kind, KwIntArray& out) const {
  std::vector<int32_t> ids;
  ListLiveIdsVecCount(kind, ids);
  out.Vector() = std::move(ids);
}

int32_t VltLayer::PruneIdList(int32_t kind, KwIntArray& ids) const {
  PruneIdVector(kind, ids.Vector());
  return static_cast<int32_t>(ids.GetSize());
}

int32_t VltLayer::PruneIdVector(int32_t kind, std::vector<int32_t>& ids) const {
  const bool known = (kind >= 1 && kind <= 5) || kind == kVltKindNrmPnt;
  if (!known) {
    // Only the entries after the last positive one go.
    while (!ids.empty() && ids.back() <= 0) ids.pop_back();
    return static_cast<int32_t>(ids.size());
  }
  std::erase_if(ids, [&](int32_t id) { return id <= 0 || !IsItemAlive(kind, id, 0x1); });
  return static_cast<int32_t>(ids.size());
}

// ---- time stamps ---------------------------------------------------------------------------

namespace {

template <class T>
void StampSlot(VltItemStore<T>& s, int32_t id, int64_t time) {
  if (s.Items && id <= s.Count && id < s.Capacity) SetArcTime(s.Items[id], time);
}

template <class T>
void StampAll(VltItemStore<T>& s, int64_t time) {
  const uint32_t t = time <= 0 ? VltItemTimeNow() : static_cast<uint32_t>(time);
  if (s.Items)
    for (int32_t i = 1; i <= s.Count && i < s.Capacity; ++i) s.Items[i].TM = t;
}

template <class T>
int64_t SlotTime(const VltItemStore<T>& s, int32_t id) {
  return s.Items && id >= 1 && id <= s.Count && id < s.Capacity ? int64_t(s.Items[id].TM) : 0;
}

}  // namespace

int VltLayer::SetItemTime(int32_t kind, int32_t id, int64_t time) {
  if (id < 1) return 0;
  switch (kind) {
    case kVltKindArc:
      StampSlot(m_arcs, id, time);
      return 1;
    case kVltKindNode:
      StampSlot(m_nodes, id, time);
      return 1;
    case kVltKindPol:
      StampSlot(m_pols, id, time);
      return 1;
    case kVltKindPnt:
      StampSlot(m_pnts, id, time);
      return 1;
    case kVltKindNrmPnt:
      StampSlot(m_nrmPnts, id, time);
      return 1;
    case kVltKindArcCurve:
      if (ArcCurve* curve = m_arcCurves->Find(id))
        curve->Time = time <= 0 ? VltItemTimeNow() : static_cast<uint32_t>(time);
      return 1;
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      StampSlot(*Unions(kind - 20), id, time);
      return 1;
    default:
      return 0;
  }
}

int VltLayer::SetAllItemTimes(int32_t kind, int64_t time) {
  switch (kind) {
    case kVltKindArc:
      StampAll(m_arcs, time);
      return 1;
    case kVltKindNode:
      StampAll(m_nodes, time);
      return 1;
    case kVltKindPol:
      StampAll(m_pols, time);
      return 1;
    case kVltKindPnt:
      StampAll(m_pnts, time);
      return 1;
    case kVltKindNrmPnt:
      StampAll(m_nrmPnts, time);
      return 1;
    case kVltKindArcCurve:
      m_arcCurves->SetAllTimes(time);
      return 1;
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      StampAll(*Unions(kind - 20), time);
      return 1;
    default:
      return 0;
  }
}

int VltLayer::SetTimeStamps(int64_t time) {
  int r = 0;
  for (int32_t kind : {kVltKindNode, kVltKindArc, kVltKindPol, kVltKindPnt, kVltKindNrmPnt, kVltKindArcCurve,
                       kVltKindNodeUnion, kVltKindArcUnion, kVltKindPolUnion, kVltKindPntUnion})
    r |= SetAllItemTimes(kind, time);
  return r;
}

int64_t VltLayer::GetItemTime(int32_t kind, int32_t id) const {
  switch (kind) {
    case kVltKindArc:
      return SlotTime(m_arcs, id);
    case kVltKindNode:
      return SlotTime(m_nodes, id);
    case kVltKindPol:
      return SlotTime(m_pols, id);
    case kVltKindPnt:
      return SlotTime(m_pnts, id);
    case kVltKindNrmPnt:
      return SlotTime(m_nrmPnts, id);
    case kVltKindArcCurve: {
      const ArcCurve* curve = m_arcCurves->Find(id);
      return curve ? int64_t(curve->Time) : 0;
    }
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      return SlotTime(m_unions[size_t(VltItemTypeToIndex(kind - 20))], id);
    default:
      return 0;
  }
}

// ---- references after reading ----------------------------------------------------------------

int32_t VltLayer::DropDanglingRefs() {
  const int32_t nodes = m_nodes.Count, arcs = m_arcs.Count, pols = m_pols.Count;
  auto nodeLive = [&](int32_t n) { return n >= 1 && n <= nodes && m_nodes.Items[n].IsLive(); };
  auto arcLive = [&](int32_t a) {
    if (a == 0 || a == INT32_MIN) return false;
    const int32_t id = a < 0 ? -a : a;
    return id <= arcs && m_arcs.Items[id].IsLive() && m_arcs.Items[id].PointCount > 0;
  };
  auto polLive = [&](int32_t p) { return p >= 1 && p <= pols && m_pols.Items[p].IsLive(); };
  int32_t dropped = 0;
  // An emptied list is given back: the layer frees the lists of live items only, and not
  // the root's when it has no polygons.
  auto keepIf = [this, &dropped](auto*& list, int32_t& count, auto ok) {
    int32_t k = 0;
    for (int32_t j = 0; j < count; ++j)
      if (ok(list[j])) list[k++] = list[j];
    dropped += count - k;
    count = k;
    if (k == 0) {
      FreeBlock(list);
      list = nullptr;
    }
  };
  auto fixRef = [&dropped](int32_t& ref, bool ok) {
    if (ref != 0 && !ok) {
      ref = 0;
      ++dropped;
    }
  };
  for (int32_t i = 1; i <= nodes; ++i)
    if (VltNode& n = m_nodes.Items[i]; n.IsLive() && n.Arcs) keepIf(n.Arcs, n.ArcCount, arcLive);
  for (int32_t i = 1; i <= arcs; ++i) {
    VltArc& a = m_arcs.Items[i];
    if (!a.IsLive()) continue;
    fixRef(a.N1, nodeLive(a.N1));
    fixRef(a.N2, nodeLive(a.N2));
  }
  // A polygon that loses every boundary arc is deleted, which may leave others naming it:
  // repeat until nothing changes (each round deletes at least one polygon).
  bool again = m_pols.Items != nullptr;
  while (again) {
    again = false;
    for (int32_t i = 1; i <= pols; ++i) {
      VltPol& p = m_pols.Items[i];
      if (!p.IsLive()) continue;
      if (p.PBA) keepIf(p.PBA, p.PBACount, arcLive);
      if (p.PBACount <= 0) {
        FreeBlock(p.PBA);
        FreeBlock(p.PCH);
        p.PBA = p.PCH = nullptr;
        p.PBACount = p.PCHCount = 0;
        p.State = 0;
        ++dropped;
        again = true;
      }
    }
  }
  for (int32_t i = 1; i <= arcs; ++i) {
    VltArc& a = m_arcs.Items[i];
    if (!a.IsLive()) continue;
    fixRef(a.RA, polLive(a.RA));
    fixRef(a.LA, polLive(a.LA));
  }
  // Children: live, named once, by the polygon that is their parent; a polygon whose
  // parent is gone moves to the top level.
  std::vector<uint8_t> placed(size_t(pols) + 1, 0);
  for (int32_t i = 1; i <= pols && m_pols.Items; ++i) {
    VltPol& p = m_pols.Items[i];
    if (p.IsLive() && p.PAR != 0 && (!polLive(p.PAR) || p.PAR == i)) fixRef(p.PAR, false);
  }
  for (int32_t i = 0; i <= pols && m_pols.Items; ++i) {
    VltPol& p = m_pols.Items[i];
    if ((i != 0 && !p.IsLive()) || !p.PCH) continue;
    keepIf(p.PCH, p.PCHCount, [&](int32_t c) {
      if (!polLive(c) || m_pols.Items[c].PAR != i || placed[size_t(c)]) return false;
      placed[size_t(c)] = 1;
      return true;
    });
  }
  if (m_pols.Items) {
    for (int32_t i = 1; i <= pols; ++i) {
      if (!m_pols.Items[i].IsLive() || placed[size_t(i)]) continue;
      VltPol& parent = m_pols.Items[m_pols.Items[i].PAR];
      auto* grown = static_cast<int32_t*>(
          ReallocBlock(parent.PCH, size_t(parent.PCHCount) * 4, size_t(parent.PCHCount + 1) * 4));
      if (!grown) continue;
      grown[parent.PCHCount++] = i;
      parent.PCH = grown;
      placed[size_t(i)] = 1;
    }
  }
  const int32_t limits[4] = {nodes, arcs, pols, m_pnts.Count};
  for (int k = 0; k < 4; ++k) {
    VltItemStore<VltUnion>& s = m_unions[size_t(k)];
    const int32_t kind = VltIndexToItemType(k);
    for (int32_t i = 1; i <= s.Count; ++i) {
      VltUnion& u = s.Items[i];
      if (!u.IsLive() || !u.Members) continue;
      keepIf(u.Members, u.MemberCount, [&](int32_t m) {
        if (m < 1 || m > limits[k]) return false;
        return kind == kVltKindArc ? arcLive(m) : IsItemAlive(kind, m, 0);
      });
    }
  }
  return dropped;
}
