// Polygon records: one polygon per closed arc (the batch build for data that arrives as
// rings, and the incremental form), a polygon from a list of boundary arcs or from a traced
// ring, and the label points of every polygon after a batch build.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/KwProgress.h"
#include "graphics/mask/PolyMaskOp.h"
#include "graphics/mask/PolyMaskToPnt.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerCoverQuad.h"
#include "model/topology/PolLabelSwitch.h"

namespace {

constexpr uint32_t kErrorMark = 4;
constexpr uint32_t kNoSliverTest = 0x1000;
constexpr uint32_t kSourceInTime = 0x80000000;
constexpr int32_t kHitHoleAsSelf = 0x8000;

bool Reports(KwProgress* progress, uint32_t i, uint32_t mask) { return progress && (i & mask) == 1; }

// A closed arc whose area, in grid units, is smaller than the diagonal of its box.
bool IsSliver(const VltLayer& layer, const VltArc& arc, double area) {
  const double* scale = layer.GetGridScale();
  const double w = (arc.Bounds.maxx - arc.Bounds.minx) * scale[0], h = (arc.Bounds.maxy - arc.Bounds.miny) * scale[1];
  return std::sqrt(w * w + h * h) > std::fabs(area) * scale[0] * scale[1];
}

int32_t* NewList(const int32_t* ids, size_t n) {
  auto* list = static_cast<int32_t*>(VltLayer::AllocBlock(std::max<size_t>(n, 1) * sizeof(int32_t)));
  if (list && n) std::memcpy(list, ids, n * sizeof(int32_t));
  return list;
}

// The stored ring runs with positive area: a negative list is reversed and negated.
std::vector<int32_t> Oriented(const int32_t* ids, int32_t n, double area) {
  std::vector<int32_t> ring(ids, ids + n);
  if (area <= 0) {
    std::reverse(ring.begin(), ring.end());
    for (int32_t& e : ring) e = -e;
  }
  return ring;
}

}  // namespace

int VltLayer::MakeAllPolLabelPoints(std::vector<_FPOINT>& out, KwProgress* progress) {
  const int32_t n = m_pols.Count;
  out.assign(size_t(std::max(n, 0)) + 1, _FPOINT());
  // The cover's own marks cost only the candidates at each point: a buffer of the
  // caller's would be cleared whole at every search.
  VltLayerCoverQuad cover;
  cover.BuildPols(*this);
  const double* scale = GetGridScale();
  PolyMaskToPnt toPnt;
  toPnt.SetPrecision(0);
  PolyMaskOp maskOp;
  maskOp.SetMode(0, 0);
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(n, 0)), 0) : 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (Reports(progress, uint32_t(i), mask) && progress->SetPos(i, n)) break;
    const VltPol* pol = GetPol(i);
    if (!pol || (pol->Flags & kVltFlagExcluded)) continue;
    KwPointArray outline;
    if (!GetPolPointsParts(i, outline, true, false, nullptr)) {
      m_pols.Items[i].Flags |= kErrorMark;
      continue;
    }
    const int32_t count = int32_t(outline.GetSize());
    _FPOINT p;
    bool found = GetPol(i)->PCHCount == 0
                     ? FindPolygonLabelPoint(toPnt, outline.GetData(), nullptr, count, 0, p, nullptr, scale[0],
                                             scale[1]) > 0
                     : maskOp.FindInteriorPoint(outline.GetData(), nullptr, count, p, nullptr, 0) != 0;
    if (!found || cover.FindPolAt(p, nullptr, kHitHoleAsSelf) != i) {
      int32_t& maskSearch = PolLabelMaskSearch();
      const int32_t saved = maskSearch;
      maskSearch = 0;
      found = PolLabelPoint(i, p, 5, 0);
      maskSearch = saved;
      if (!found || cover.FindPolAt(p, nullptr, kHitHoleAsSelf) != i) found = PolLabelPoint(i, p, 11, 0);
    }
    out[size_t(i)] = found ? _FPOINT(p.x, p.y, 1) : _FPOINT();
  }
  return 1;
}

int32_t VltLayer::BuildPolygons(bool markedOnly, uint32_t options, KwProgress* progress) {
  LinkArcsToPols(false);
  if (m_arcs.Count < 1 || !HasArcs()) return 0;
  std::vector<VltPol> made(1);
  std::vector<float> keys(1, 0.0f);
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(m_arcs.Count), 0) : 0;
  for (int32_t j = 1; j <= m_arcs.Count; ++j) {
    if (Reports(progress, uint32_t(j), mask) && progress->SetPos(j, m_arcs.Count)) break;
    VltArc* arc = GetArc(j);
    if (!arc || arc->N1 != arc->N2 || (markedOnly && !(arc->Flags & kVltFlagMark))) continue;
    double area = 0;
    if (!ArcRingArea(&j, 1, area)) continue;
    if (!(options & kNoSliverTest) && IsSliver(*this, *arc, area)) arc->Flags |= kErrorMark;
    const int32_t entry = area > 0 ? j : -j;
    VltPol pol;
    pol.State = kVltLive;
    pol.PBA = NewList(&entry, 1);
    if (!pol.PBA) continue;
    pol.PBACount = 1;
    pol.TM = uint32_t(j);
    pol.Bounds = arc->Bounds;
    made.push_back(pol);
    keys.push_back(float(std::fabs(area)));
  }
  const int32_t n = int32_t(made.size()) - 1;
  if (n < 1) return 0;
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i + 1;
  std::stable_sort(order.begin(), order.end(), [&keys](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
  made[0].PCH = NewList(order.data(), order.size());
  made[0].PCHCount = made[0].PCH ? n : 0;

  int32_t capacity = 0;
  VltPol* items = GrowItemArrayOf<VltPol>(nullptr, capacity, std::max(n, m_arcs.Count) + 1);
  if (!items) {
    for (VltPol& p : made) {
      FreeBlock(p.PBA);
      FreeBlock(p.PCH);
    }
    return 0;
  }
  std::copy(made.begin(), made.end(), items);
  for (int32_t i = 1; i <= m_pols.Count; ++i) {
    if (m_pols.Items[i].State == 0) continue;
    FreeBlock(m_pols.Items[i].PBA);
    FreeBlock(m_pols.Items[i].PCH);
  }
  if (m_pols.Items) {
    FreeBlock(m_pols.Items[0].PCH);
    std::free(m_pols.Items);
  }
  m_pols.Items = items;
  m_pols.Count = n;
  m_pols.Capacity = capacity;
  m_pols.FileCount = 0;
  PolType = 1;
  const uint32_t now = VltItemTimeNow();
  std::vector<int32_t> source(size_t(n) + 1, 0);
  for (int32_t i = 1; i <= n; ++i) {
    source[size_t(i)] = int32_t(m_pols.Items[i].TM);
    if (!(options & kSourceInTime)) m_pols.Items[i].TM = now;
  }

  VltDb* arcDb = GetDb(kVltKindArc);
  VltDb* polDb = GetDb(kVltKindPol);
  if (!arcDb || arcDb->GetFieldCount() == 0) {
    if (polDb) {
      polDb->GrowRows(n);
      polDb->SetRecordCount(n);
    }
  } else if (std::unique_ptr<VltDb> copy = VltDb::Dup(arcDb, 0); copy && copy->SetRecordCount(n)) {
    copy->SetName(u"");
    copy->SetTouchHold(1);
    copy->CopyRecordFrom(0, 0, *arcDb);
    for (int32_t i = 1; i <= n; ++i) copy->CopyRecordFrom(i, source[size_t(i)], *arcDb);
    copy->SetTouchHold(0);
    for (int32_t f = 0; f < copy->GetFieldCount(); ++f) {
      VltDbField* field = copy->GetField(f);
      const int32_t storage = field ? field->GetStorageClass() : 0;
      if (field && storage != 1 && storage != 12) field->RenderKey = 0;
    }
    SetDb(kVltKindPol, copy.release(), 3);
  }
  PolCPosType = int32_t(options & 3);
  if (PolCPosType) {
    std::vector<_FPOINT> labels;
    MakeAllPolLabelPoints(labels, progress);
    for (int32_t i = 0; i <= n && size_t(i) < labels.size(); ++i) {
      _FPOINT p = labels[size_t(i)];
      if ((options & 2) && p.z > 0) p.z = 2;
      m_pols.Items[i].Label = p;
    }
  }
  LinkArcsToPols(false);
  SetModified(1);
  return n;
}

int32_t VltLayer::AddPolsFromClosedArcs(const std::vector<int32_t>& arcs, uint32_t options) {
  if (m_arcs.Count < 1 || !HasArcs()) return 0;
  if (!ReservePols(int32_t(arcs.size()) + 1)) return 0;
  if (m_pols.Count == 0) m_pols.Items[0] = VltPol();
  const int32_t c0 = m_pols.Count;
  for (int32_t listed : arcs) {
    int32_t j = std::abs(listed);
    VltArc* arc = j >= 1 && j <= m_arcs.Count ? GetArc(j) : nullptr;
    if (!arc || arc->N1 != arc->N2) continue;
    double area = 0;
    ArcRingArea(&j, 1, area);
    if ((options & 1) && IsSliver(*this, *arc, area)) {
      arc->Flags |= kErrorMark;
      continue;
    }
    for (int32_t p = 1; p <= c0; ++p) {
      const VltPol* pol = GetPol(p);
      if (pol && pol->PBACount == 1 && pol->PBA && std::abs(pol->PBA[0]) == j) {
        DeletePol(p);
        break;
      }
    }
    const int32_t entry = area > 0 ? j : -j;
    int32_t* list = NewList(&entry, 1);
    if (!list || !ReservePols(1)) {
      FreeBlock(list);
      continue;
    }
    const int32_t id = m_pols.Count + 1;
    m_pols.Count = id;
    VltPol& pol = m_pols.Items[id];
    pol = VltPol();
    pol.State = kVltLive;
    pol.PBA = list;
    pol.PBACount = 1;
    pol.TM = uint32_t(j);
    pol.Bounds = m_arcs.Items[j].Bounds;
    _FPOINT label;
    if ((PolCPosType & 3) && PolLabelPoint(id, label, 0, 0))
      m_pols.Items[id].Label = _FPOINT(label.x, label.y, (PolCPosType & 2) ? 2 : 1);
  }
  const int32_t count = m_pols.Count;
  if (count == c0) return 0;

  const uint32_t now = VltItemTimeNow();
  VltDb* arcDb = GetDb(kVltKindArc);
  VltDb* polDb = GetDb(kVltKindPol);
  const bool arcFields = arcDb && arcDb->GetFieldCount() > 0;
  if (c0 == 0 && arcFields) {
    if (std::unique_ptr<VltDb> copy = VltDb::Dup(arcDb, 0); copy && copy->SetRecordCount(count)) {
      copy->CopyRecordFrom(0, 0, *arcDb);
      for (int32_t i = 1; i <= count; ++i) copy->CopyRecordFrom(i, int32_t(m_pols.Items[i].TM), *arcDb);
      SetDb(kVltKindPol, copy.release(), 3);
    }
  } else if (polDb) {
    polDb->SetRecordCount(count);
    if (c0 > 0 && polDb->GetFieldCount() > 0 && arcFields) {
      std::vector<int32_t> map;
      polDb->MapFieldsByName(*arcDb, map);
      for (int32_t i = c0 + 1; i <= count; ++i) {
        polDb->InitRecordFrom(i, 0, true);
        polDb->CopyRecordMapped(i, int32_t(m_pols.Items[i].TM), *arcDb, map);
      }
    }
  }
  for (int32_t i = c0 + 1; i <= count; ++i) m_pols.Items[i].TM = now;

  // The root lists every polygon, smallest first.
  std::vector<std::pair<float, int32_t>> keyed;
  for (int32_t i = 1; i <= count; ++i) {
    const VltPol& pol = m_pols.Items[i];
    double area = 0;
    if (pol.IsLive() && pol.PBA && pol.PBACount > 0) ArcRingArea(pol.PBA, 1, area);
    keyed.emplace_back(float(std::fabs(area)), i);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int32_t> ids;
  for (const auto& k : keyed) ids.push_back(k.second);
  VltPol& root = m_pols.Items[0];
  if (int32_t* list = NewList(ids.data(), ids.size())) {
    FreeBlock(root.PCH);
    root.PCH = list;
    root.PCHCount = int32_t(ids.size());
  }
  LinkArcsToPols(false);
  SetModified(1);
  return count - c0;
}

int32_t VltLayer::AddPol(const int32_t* arcs, int32_t count, int32_t templateRecord, int32_t parentId) {
  if (!arcs || count <= 0) return 0;
  // A parent that names no polygon would be given a child it does not have.
  if (parentId > 0 && (parentId > m_pols.Count || !GetPol(parentId))) return 0;
  if (m_pols.Count == 0) {
    if (!ReservePols(1)) return 0;
    m_pols.Items[0] = VltPol();
  }
  const double area = PolListArea(arcs, count);
  const std::vector<int32_t> ring = Oriented(arcs, count, area);
  int32_t* list = NewList(ring.data(), ring.size());
  if (!list) return 0;
  if (!ReservePols(1)) {
    FreeBlock(list);
    return 0;
  }
  const int32_t id = m_pols.Count + 1;
  m_pols.Count = id;
  VltPol& pol = m_pols.Items[id];
  pol = VltPol();
  pol.State = kVltLive;
  pol.PBA = list;
  pol.PBACount = count;
  pol.PAR = parentId;
  bool first = true;
  for (int32_t e : ring) {
    const int32_t a = std::abs(e);
    const VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
    if (!arc) {
      pol.State = 0;
      continue;
    }
    if (first)
      pol.Bounds = arc->Bounds;
    else
      pol.Bounds.Union(arc->Bounds);
    first = false;
  }
  SetArcTime(pol, 0);
  // A dead polygon holds no lists (a layer frees the lists of its live polygons only).
  if (pol.State == 0) {
    FreeBlock(pol.PBA);
    pol.PBA = nullptr;
    pol.PBACount = 0;
  }
  if (VltDb* db = GetDb(kVltKindPol)) {
    db->SetRecordCount(id);
    db->InitRecordFrom(id, templateRecord, true);
  }
  if (parentId >= 0) {
    VltPol& parent = m_pols.Items[parentId];
    const size_t bytes = size_t(parent.PCHCount) * sizeof(int32_t);
    auto* children = static_cast<int32_t*>(parent.PCH ? ReallocBlock(parent.PCH, bytes, bytes + sizeof(int32_t))
                                                      : AllocBlock(sizeof(int32_t)));
    if (children) {
      children[parent.PCHCount++] = id;
      parent.PCH = children;
    }
  }
  SetModified(1);
  return id;
}

int32_t VltLayer::AddTracedPol(const std::vector<int32_t>& ring, int32_t templateRecord) {
  if (ring.empty()) return 0;
  if (m_pols.Count == 0) {
    if (!ReservePols(1)) return 0;
    m_pols.Items[0] = VltPol();
  }
  const int32_t n = int32_t(ring.size());
  double area = 0;
  if (!ArcRingArea(ring.data(), n, area)) return 0;
  for (int32_t p = 1; p <= m_pols.Count; ++p) {
    VltPol* pol = GetPol(p);
    if (!pol || pol->PBACount != n || !pol->PBA) continue;
    if (pol->PAR > 0 && (pol->PAR > m_pols.Count || !GetPol(pol->PAR))) {
      pol->State = 0;
      continue;
    }
    for (int32_t s = 0; s < n; ++s) {
      bool same = true;
      for (int32_t i = 0; i < n && same; ++i) same = pol->PBA[(s + i) % n] == ring[size_t(i)];
      if (same) return 0;
    }
  }
  const std::vector<int32_t> stored = Oriented(ring.data(), n, area);
  int32_t* list = NewList(stored.data(), stored.size());
  if (!list) return 0;
  if (!ReservePols(1)) {
    FreeBlock(list);
    return 0;
  }
  const int32_t id = m_pols.Count + 1;
  m_pols.Count = id;
  {
    VltPol& pol = m_pols.Items[id];
    pol = VltPol();
    pol.State = kVltLive;
    pol.PBA = list;
    pol.PBACount = n;
    UpdatePolBounds(pol);
    SetArcTime(pol, 0);
  }
  // The new polygon takes the record of the polygon most of its arcs had on its side.
  std::vector<std::pair<int32_t, int32_t>> counts;
  for (int32_t e : stored) {
    const VltArc* arc = GetArc(std::abs(e));
    if (!arc) continue;
    const int32_t side = e > 0 ? arc->RA : arc->LA;
    auto it = std::find_if(counts.begin(), counts.end(), [side](const auto& c) { return c.first == side; });
    if (it == counts.end())
      counts.emplace_back(side, 1);
    else
      ++it->second;
  }
  int32_t best = 0, source = 0;
  for (const auto& [side, k] : counts)
    if (k > best) best = k, source = side;
  const int32_t record = source > 0 && source <= m_pols.Count ? source : templateRecord;
  if (VltDb* db = GetDb(kVltKindPol)) {
    db->SetRecordCount(id);
    db->InitRecordFrom(id, record, true);
  }
  std::vector<int32_t> adopted;
  NestPol(id, 0, adopted);
  _FPOINT label;
  if (PolLabelPoint(id, label, 0, 0)) m_pols.Items[id].Label = _FPOINT(label.x, label.y, 1);
  const int32_t parent = m_pols.Items[id].PAR;
  if (parent > 0 && m_pols.Items[parent].Label.z > 0) {
    const _FPOINT old = m_pols.Items[parent].Label;
    if (HitPolBox(old, parent, 0) <= 0 && PolLabelPoint(parent, label, 0, 0))
      m_pols.Items[parent].Label = _FPOINT(label.x, label.y, old.z);
  }
  SetModified(1);
  return id;
}

int VltLayer::TraceRingFromArcCounts(const std::map<int32_t, int32_t>& counts, std::vector<int32_t>& ring) {
  if (!TraceArcRing(counts, ring)) return 0;
  double area = 0;
  ArcRingArea(ring.data(), int32_t(ring.size()), area);
  if (area < 0) {
    std::reverse(ring.begin(), ring.end());
    for (int32_t& e : ring) e = -e;
  }
  return 1;
}

int VltLayer::TraceRingFromArcs(const KwIntArray& arcs, KwIntArray& out) {
  const std::vector<int32_t>& list = arcs.Vector();
  const size_t n = list.size();
  auto endNode = [this](int32_t e) {
    const VltArc& a = m_arcs.Items[std::abs(e)];
    return e > 0 ? a.N2 : a.N1;
  };
  auto lists = [this](int32_t nodeId, int32_t e) {
    const VltNode& node = m_nodes.Items[nodeId];
    return node.Arcs && std::find(node.Arcs, node.Arcs + node.ArcCount, e) != node.Arcs + node.ArcCount;
  };
  auto liveNode = [this](int32_t id) { return id >= 1 && id <= m_nodes.Count && GetNode(id); };
  for (size_t s = 0; s < 2 * n; ++s) {
    std::vector<int32_t> ring{(s % 2) ? -list[s / 2] : list[s / 2]};
    std::vector<int32_t> rest;
    for (size_t i = 0; i < n; ++i)
      if (i != s / 2) rest.push_back(list[i]);
    for (;;) {
      const int32_t current = ring.back();
      const int32_t a = std::abs(current);
      if (a < 1 || a > m_arcs.Count || !GetArc(a)) return 0;
      if (ring.size() == 1 && m_arcs.Items[a].N1 == m_arcs.Items[a].N2) {
        out.Vector() = ring;
        return 1;
      }
      if (rest.empty()) {
        break;
      }
      const int32_t node = endNode(current);
      if (!liveNode(node)) return 0;
      auto next = std::find_if(rest.begin(), rest.end(), [&](int32_t e) { return lists(node, e); });
      if (next == rest.end()) {
        break;
      }
      const int32_t e = *next;
      rest.erase(next);
      ring.push_back(e);
      const int32_t b = std::abs(e);
      if (b > m_arcs.Count || !GetArc(b) || !liveNode(endNode(e))) {
        break;
      }
      if (lists(endNode(e), ring.front())) {
        double area = 0;
        TracedRingArea(ring.data(), int32_t(ring.size()), area);
        if (area < 0) {
          std::reverse(ring.begin(), ring.end());
          for (int32_t& r : ring) r = -r;
        }
        out.Vector() = ring;
        return 1;
      }
    }
  }
  return 0;
}
