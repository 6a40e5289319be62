// Geometry derived from the item model: bounding boxes, arc point walks, polygon rings
// with their holes, and extents.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "model/layer/VltLayer.h"

namespace {

void Widen(_FRECT& rect, const _FRECT& box, int32_t& counter) {
  if (counter == 0)
    rect = box;
  else
    rect.Union(box);
  ++counter;
}

_FRECT PointBox(const _FPOINT& p) { return {p.x, p.y, p.x, p.y}; }

template <class Out>
int AppendArc(const VltLayer& layer, int32_t signedId, Out& out) {
  if (signedId == 0) return -1;
  const int32_t id = std::abs(signedId);
  if (id > layer.GetItemCount(kVltKindArc, true)) return -1;
  const VltArc* arc = layer.GetArc(id);
  if (!arc) return -1;
  if (signedId > 0)
    for (int32_t i = 0; i < arc->PointCount; ++i) out.push_back(arc->Points[i]);
  else
    for (int32_t i = arc->PointCount - 1; i >= 0; --i) out.push_back(arc->Points[i]);
  return out.size() > 1 ? 1 : 0;
}

// KwArray as a push_back target.
struct ArrayOut {
  KwPointArray& a;
  void push_back(const _FPOINT& p) { a.Add(p); }
  size_t size() const { return size_t(a.GetSize()); }
  void pop_back() { a.RemoveAt(a.GetSize() - 1); }
};

template <class Out>
int ChainToPoints(const VltLayer& layer, const int32_t* ids, size_t k, Out& out) {
  for (size_t i = 0; i < k; ++i) {
    if (AppendArc(layer, ids[i], out) < 0) return 0;
    if (i + 1 < k && out.size() > 0) out.pop_back();
  }
  return 1;
}

}  // namespace

// ---- bounding boxes ------------------------------------------------------------------------

void VltLayer::UpdateArcBounds(VltArc& arc) {
  if (!arc.IsLive() || arc.PointCount < 1 || !arc.Points) return;
  _FRECT box{arc.Points[0].x, arc.Points[0].y, arc.Points[0].x, arc.Points[0].y};
  for (int32_t i = 1; i < arc.PointCount; ++i) {
    box.minx = std::min(box.minx, arc.Points[i].x);
    box.miny = std::min(box.miny, arc.Points[i].y);
    box.maxx = std::max(box.maxx, arc.Points[i].x);
    box.maxy = std::max(box.maxy, arc.Points[i].y);
  }
  arc.Bounds = box;
}

void VltLayer::UpdatePolBounds(VltPol& pol) {
  if (!pol.IsLive()) return;
  _FRECT box;
  for (int32_t i = 0; i < pol.PBACount; ++i) {
    const int32_t a = std::abs(pol.PBA[i]);
    const VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
    if (!arc) {
      // A boundary naming a missing arc makes the polygon unusable.
      pol.State = 0;
      return;
    }
    if (i == 0)
      box = arc->Bounds;
    else
      box.Union(arc->Bounds);
  }
  if (pol.PBACount > 0) pol.Bounds = box;
}

void VltLayer::UpdateBounds() {
  for (int32_t i = 1; i <= m_arcs.Count; ++i)
    if (VltArc* arc = GetArc(i)) UpdateArcBounds(*arc);
  for (int32_t i = 1; i <= m_pols.Count; ++i)
    if (VltPol* pol = GetPol(i)) UpdatePolBounds(*pol);
}

// ---- arc walks -----------------------------------------------------------------------------

int VltLayer::AppendArcPoints(int32_t signedId, KwPointArray& out) const {
  ArrayOut o{out};
  return std::max(0, AppendArc(*this, signedId, o));
}

int VltLayer::AppendArcPointsCont(int32_t signedId, std::vector<_FPOINT>& out) const {
  return std::max(0, AppendArc(*this, signedId, out));
}

int VltLayer::ArcsToPoints(const KwIntArray& ids, KwPointArray& out) const {
  ArrayOut o{out};
  return ChainToPoints(*this, ids.GetData(), size_t(ids.GetSize()), o);
}

int VltLayer::ArcIdsToPoints(const std::vector<int32_t>& ids, std::vector<_FPOINT>& out) const {
  return ChainToPoints(*this, ids.data(), ids.size(), out);
}

// ---- polygon outlines ----------------------------------------------------------------------

namespace {

// The outline of a live polygon into `out`; false when an arc cannot be walked.
template <class Out>
bool WalkOutline(const VltLayer& layer, const VltPol& pol, bool reverse, Out& out) {
  const int32_t k = pol.PBACount;
  for (int32_t n = 0; n < k; ++n) {
    const int32_t i = reverse ? k - 1 - n : n;
    const int32_t id = reverse ? -pol.PBA[i] : pol.PBA[i];
    if (AppendArc(layer, id, out) < 0) return false;
    if (n + 1 < k && out.size() > 0) out.pop_back();
  }
  return true;
}

}  // namespace

int VltLayer::GetPolRing(int32_t polId, std::vector<_FPOINT>& out, bool reverse) {
  if (polId < 1 || polId > m_pols.Count) return 0;
  const VltPol* pol = GetPol(polId);
  if (!pol) return 0;
  if (!WalkOutline(*this, *pol, reverse, out)) {
    DeletePol(polId);
    return 0;
  }
  return out.size() > 2 ? 1 : 0;
}

int VltLayer::AppendPolOutline(int32_t polId, KwPointArray& out, bool reverse) {
  if (polId < 1 || polId > m_pols.Count) return 0;
  const VltPol* pol = GetPol(polId);
  if (!pol) return 0;
  ArrayOut o{out};
  if (!WalkOutline(*this, *pol, reverse, o)) {
    DeletePol(polId);
    return 0;
  }
  return 1;
}

int VltLayer::GetPolPointsEx(int32_t polId, KwPointArray& out, KwIntArray& partEnds, bool withHoles, bool reverse) {
  if (!AppendPolOutline(polId, out, reverse)) return 0;
  partEnds.Add(static_cast<int32_t>(out.GetSize()));
  const VltPol* pol = GetPol(polId);
  if (withHoles && pol && pol->PCHCount > 0 && out.GetSize() > 0) {
    const _FPOINT start = out[0];
    std::vector<KwPointArray> rings(size_t(pol->PCHCount) + 2);
    const int32_t n = GetPolParts(polId, rings.data(), pol->PCHCount + 2);
    for (int32_t r = 0; r < n; ++r) {
      const KwPointArray& ring = rings[size_t(r)];
      // Holes run opposite to the outline.
      if (!reverse)
        for (intptr_t i = ring.GetSize() - 1; i >= 0; --i) out.Add(ring[i]);
      else
        for (intptr_t i = 0; i < ring.GetSize(); ++i) out.Add(ring[i]);
      partEnds.Add(static_cast<int32_t>(out.GetSize()));
      out.Add(start);
    }
  }
  return out.GetSize() > 2 ? 1 : 0;
}

int VltLayer::GetPolPoints(int32_t polId, KwPointArray& out, bool withHoles, bool reverse) {
  // The painter reads every outline through here: without holes there are no part ends
  // to collect.
  if (!withHoles) return AppendPolOutline(polId, out, reverse) && out.GetSize() > 2 ? 1 : 0;
  KwIntArray ends;
  return GetPolPointsEx(polId, out, ends, withHoles, reverse);
}

int VltLayer::GetPolPointsParts(int32_t polId, KwPointArray& out, bool withHoles, bool reverse,
                                KwArray<uint8_t, uint8_t>* markers) {
  const int result = GetPolPoints(polId, out, false, reverse);
  if (markers) {
    markers->RemoveAll();
    markers->SetSize(out.GetSize());
  }
  if (!result || !withHoles) return result;
  const VltPol* pol = GetPol(polId);
  if (!pol || out.GetSize() == 0) return result;
  const _FPOINT start = out[0];
  const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
  KwPointArray scratch;
  scratch.Vector().reserve(1024);
  for (int32_t child : children) {
    scratch.RemoveAll();
    if (GetPolPoints(child, scratch, false, reverse)) {
      for (intptr_t i = scratch.GetSize() - 1; i >= 0; --i) {
        out.Add(scratch[i]);
        if (markers) markers->Add(i == scratch.GetSize() - 1 ? 1 : 0);
      }
    }
    out.Add(start);
    if (markers) markers->Add(1);
  }
  return 1;
}

// ---- hole rings ----------------------------------------------------------------------------

int VltLayer::GetPolParts(int32_t polId, KwPointArray* rings, int32_t room) {
  const VltPol* pol = polId >= 1 && polId <= m_pols.Count ? GetPol(polId) : nullptr;
  if (!pol || !rings || room <= 0) return 0;
  const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
  int32_t written = 0;
  // The set of signed arc ids in insertion order; an arc shared by two holes cancels.
  KwIntArray set;
  for (int32_t c : children) {
    if (c < 1 || c > m_pols.Count) continue;
    const VltPol* child = GetPol(c, true);
    if (child->PBACount < 2) {
      if (written >= room) return written;
      KwPointArray& ring = rings[written];
      ring.RemoveAll();
      if (GetPolPoints(c, ring, false, false)) ++written;
      continue;
    }
    if (!child->IsLive()) continue;
    for (int32_t i = 0; i < child->PBACount; ++i) {
      const int32_t b = child->PBA[i];
      const int32_t a = std::abs(b);
      if (a < 1 || a > m_arcs.Count) continue;
      auto& v = set.Vector();
      auto it = std::find(v.begin(), v.end(), -b);
      if (it != v.end())
        v.erase(it);
      else
        v.push_back(b);
    }
  }
  while (set.GetSize() > 0 && written < room) {
    KwIntArray chain;
    if (!ChainArcRing(set, chain) || chain.GetSize() == 0) break;
    for (int32_t id : chain) {
      auto& v = set.Vector();
      auto it = std::find_if(v.begin(), v.end(), [id](int32_t e) { return std::abs(e) == std::abs(id); });
      if (it != v.end()) v.erase(it);
    }
    KwPointArray& ring = rings[written];
    ring.RemoveAll();
    if (ArcsToPoints(chain, ring)) ++written;
  }
  return written;
}

int VltLayer::GetPolRegion(int32_t polId, std::vector<std::vector<_FPOINT>>& out, bool reverse) {
  const VltPol* pol = polId >= 1 && polId <= m_pols.Count ? GetPol(polId) : nullptr;
  if (!pol) return static_cast<int>(out.size());
  const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
  std::map<int32_t, int32_t> counts;
  for (int32_t c : children) {
    if (c < 1 || c > m_pols.Count) continue;
    const VltPol* child = GetPol(c, true);
    if (child->PBACount < 2) {
      std::vector<_FPOINT> ring;
      if (GetPolRing(c, ring, reverse)) out.push_back(std::move(ring));
      continue;
    }
    if (!child->IsLive()) continue;
    for (int32_t i = 0; i < child->PBACount; ++i) {
      const int32_t a = std::abs(child->PBA[i]);
      if (a >= 1 && a <= m_arcs.Count) ++counts[a];
    }
  }
  // Arcs counted more than once lie between holes and are never used.
  std::erase_if(counts, [](const auto& e) { return e.second != 1; });
  while (!counts.empty()) {
    std::vector<int32_t> chain;
    if (!PolRegionFromParts(counts, chain) || chain.empty()) break;
    for (int32_t id : chain) counts.erase(std::abs(id));
    std::vector<_FPOINT> ring;
    if (ArcIdsToPoints(chain, ring)) {
      if (reverse) std::reverse(ring.begin(), ring.end());
      out.push_back(std::move(ring));
    }
  }
  return static_cast<int>(out.size());
}

// ---- extents -------------------------------------------------------------------------------

int VltLayer::WidenByItem(int32_t kind, int32_t id, _FRECT& rect, int32_t& counter) const {
  _FRECT box;
  switch (kind) {
    case kVltKindArc: {
      const VltArc* a = id >= 1 ? GetArc(id) : nullptr;
      if (!a) return 0;
      box = a->Bounds;
      break;
    }
    case kVltKindNode: {
      const VltNode* n = id >= 1 ? GetNode(id) : nullptr;
      if (!n) return 0;
      box = PointBox(n->Pos);
      break;
    }
    case kVltKindPol: {
      const VltPol* p = id >= 1 ? GetPol(id) : nullptr;
      if (!p) return 0;
      box = p->Bounds;
      break;
    }
    case kVltKindPnt: {
      const VltPnt* p = id >= 1 ? GetPnt(id) : nullptr;
      if (!p) return 0;
      box = PointBox(p->Pos);
      break;
    }
    case kVltKindMeshCell: {
      const VltMeshCell* cell = id >= 1 ? GetMeshCell(id) : nullptr;
      if (!cell || cell->Column < 0 || !MeshCellExtent(*cell, box)) return 0;
      break;
    }
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion:
      return WidenByUnion(kind - 20, id, rect, counter);
    default:
      return 1;
  }
  Widen(rect, box, counter);
  return 1;
}

int VltLayer::WidenByUnion(int32_t memberKind, int32_t unionId, _FRECT& rect, int32_t& counter) const {
  if (unionId <= 0) return 0;
  const int32_t index = VltItemTypeToIndex(memberKind);
  if (index < 0 || index > 3) return 0;
  const VltItemStore<VltUnion>& s = m_unions[size_t(index)];
  if (unionId > s.Count || unionId >= s.Capacity) return 0;
  const VltUnion& u = s.Items[unionId];
  for (int32_t i = 0; i < u.MemberCount; ++i) WidenByItem(memberKind, u.Members[i], rect, counter);
  return counter > 0 ? 1 : 0;
}

int32_t VltLayer::GetExtent(int32_t kind, bool onlyMarked, int32_t counter, _FRECT& rect) const {
  if (counter > 0 && rect.minx == 0 && rect.miny == 0 && rect.maxx == 0 && rect.maxy == 0) counter = 0;
  switch (kind) {
    case 0:
      for (int32_t k : {kVltKindArc, kVltKindNode, kVltKindPol, kVltKindPnt})
        counter = GetExtent(k, onlyMarked, counter, rect);
      return counter;
    case kVltKindArc:
    case kVltKindNode:
    case kVltKindPol:
    case kVltKindPnt: {
      const int32_t highest = GetItemCount(kind, true);
      for (int32_t i = 1; i <= highest; ++i) {
        if (!IsItemAlive(kind, i, 0)) continue;
        if (onlyMarked && !ItemHasFlags(kind, i, kVltFlagMark)) continue;
        WidenByItem(kind, i, rect, counter);
      }
      return counter;
    }
    case kVltKindMeshCell:
      for (int32_t i = 1; i <= m_meshCells.Count; ++i) WidenByItem(kind, i, rect, counter);
      return counter;
    case kVltKindArcUnion:
    case kVltKindNodeUnion:
    case kVltKindPolUnion:
    case kVltKindPntUnion: {
      const int32_t highest = m_unions[size_t(VltItemTypeToIndex(kind - 20))].Count;
      for (int32_t i = 1; i <= highest; ++i) WidenByUnion(kind - 20, i, rect, counter);
      return counter;
    }
    default:
      return counter;
  }
}
