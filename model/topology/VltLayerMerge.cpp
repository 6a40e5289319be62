// Pouring one layer into another: every live item of the source is appended, the
// references between the appended items are renumbered, their records travel by field
// name or position, and the frame, the polygon nesting and the mesh grid follow.
//
// A cancel stops the appending, but the renumbering of what was already appended always
// runs, so the layer never names ids of the source.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/KwProgress.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr char16_t kTitleField[] = u"@LayerTitle";

int32_t MapId(const std::vector<int32_t>& map, int32_t id) {
  return id >= 1 && size_t(id) < map.size() ? map[size_t(id)] : 0;
}

int32_t MapSigned(const std::vector<int32_t>& map, int32_t id) {
  return id > 0 ? MapId(map, id) : -MapId(map, -id);
}

bool Cancelled(KwProgress* progress) { return progress && progress->GetCancelFlag(); }

// How the records of one item kind travel.
struct KindRecords {
  int32_t kind = 0;
  bool byName = false;
  bool byPosition = false;
  bool initFromTemplate = false;
  int32_t titleField = -1;
  // Indexed by destination field: +(source + 1) raw copy, -(source + 1) through text.
  std::vector<int32_t> destinationMap;
};

}  // namespace

int VltLayer::AddLayerTitleField(int32_t kind) {
  VltDb* db = GetDb(kind);
  if (!db) return -1;
  for (int32_t f = 0; f < db->GetFieldCount(); ++f)
    if (db->GetField(f)->Name == kTitleField) return f;
  const int32_t index = db->GetFieldCount();
  if (!db->AddFieldOfType(kVltTypeString, 0, 1)) return -1;
  VltDbField* field = db->GetField(index);
  field->Name = kTitleField;
  const KwString name = GetName();
  for (int32_t r = 1; r <= db->GetRecordCount(); ++r) db->SetValueText(index, r, name.c_str(), 0);
  return index;
}

int32_t VltLayer::RemoveDuplicateMeshCells(KwProgress* progress) { return PackMeshCells(progress); }

int VltLayer::MergeLayer(VltLayer* source, int32_t options, int32_t options2, KwProgress* progress) {
  if (!source) return 0;
  VltLayer& S = *source;

  int rebuilt = S.CheckArcs(3, nullptr, progress);
  if (rebuilt) {
    if (Cancelled(progress)) return 0;
    S.CheckArcs(3, nullptr, progress);
  }
  if (Cancelled(progress)) return 0;

  if (!ReserveArcs(S.m_arcs.Count + 10) || !ReserveNodes(S.m_nodes.Count + 10) || !ReservePols(S.m_pols.Count + 10) ||
      !ReservePnts(S.m_pnts.Count + 10))
    return 0;
  uint32_t opt = options == -1 ? 0x7FFFFFFFu : uint32_t(options);

  // Frame.
  _FRECT oldFrame;
  GetExtent(oldFrame);
  if (!(options2 & 4)) {
    CoordInfo widened(*this);
    if (widened.UnionFrame(S)) {
      CoordInfoData mine, theirs;
      GetData(mine);
      widened.GetData(theirs);
      if (!CoordInfoData::IsSame(mine, theirs, 0)) SetCoordParam(&theirs);
    }
  }
  _FRECT newFrame;
  GetExtent(newFrame);

  // Which kinds go.
  if (!S.HasArcs()) opt &= ~0x1u;
  bool sourcePols = false;
  for (int32_t p = 1; p <= S.m_pols.Count && !sourcePols; ++p)
    sourcePols = S.m_pols.Items[p].IsLive() && !(S.m_pols.Items[p].Flags & kVltFlagExcluded);
  if (!sourcePols) opt &= ~0x4u;
  if (!S.HasPnts()) opt &= ~0x8u;
  if (!(opt & 0x1)) opt &= ~(0x4u | 0x10u | 0x20u);
  if (!(opt & 0x4)) opt &= ~0x40u;
  if (!(opt & 0x8)) opt &= ~0x80u;

  // Field maps, in the storage order node, arc, polygon, point, mesh cell.
  const int32_t kinds[5] = {kVltKindNode, kVltKindArc, kVltKindPol, kVltKindPnt, kVltKindMeshCell};
  const uint32_t nameBits[5] = {0x20, 0x10, 0x40, 0x80, 0x2000};
  const uint32_t addBits[5] = {0x200, 0x100, 0x400, 0x800, 0x4000};
  const uint32_t positionBits[5] = {0x20000, 0x10000, 0x40000, 0x80000, 0};
  KindRecords records[5];
  for (int i = 0; i < 5; ++i) {
    KindRecords& k = records[i];
    k.kind = kinds[i];
    k.byPosition = positionBits[i] && (opt & positionBits[i]);
    k.byName = !k.byPosition && (opt & nameBits[i]);
    k.initFromTemplate = (i != 2 && i != 4) || (i == 2 && (opt & (0x40000 | 0x40))) || (i == 4 && (opt & 0x2000));
    if (!(opt & nameBits[i])) continue;
    VltDb* from = S.GetDb(k.kind);
    VltDb* to = GetDb(k.kind);
    if (!from || !to) continue;
    for (int32_t f = 0; f < from->GetFieldCount(); ++f) {
      const VltDbField& sf = *from->GetField(f);
      int32_t match = -1;
      if (!(opt & 0x80000000u))
        for (int32_t d = 0; d < to->GetFieldCount() && match < 0; ++d) {
          const VltDbField& df = *to->GetField(d);
          if (df.Name == sf.Name && (!(options2 & 2) || df.Type == sf.Type)) match = d;
        }
      bool convert = false;
      if (match >= 0) {
        convert = to->GetField(match)->GetStorageClass() != sf.GetStorageClass();
        if (to->IsVirtualField(match)) match = -1;
      } else if (opt & addBits[i]) {
        const int32_t added = to->GetFieldCount();
        if (to->AddFieldCopy(&sf) && !from->IsVirtualField(f)) match = added;
      }
      if (match < 0) continue;
      if (k.destinationMap.size() < size_t(to->GetFieldCount())) k.destinationMap.resize(size_t(to->GetFieldCount()), 0);
      k.destinationMap[size_t(match)] = convert ? -(f + 1) : f + 1;
    }
    if (k.destinationMap.size() < size_t(to->GetFieldCount())) k.destinationMap.resize(size_t(to->GetFieldCount()), 0);
  }
  const KwString sourceName = S.GetName();
  auto copyRecord = [&](KindRecords& k, int32_t n, int32_t s) {
    VltDb* to = GetDb(k.kind);
    VltDb* from = S.GetDb(k.kind);
    if (!to) return;
    if (to->GetRecordCount() < n) to->SetRecordCount(n);
    if (k.initFromTemplate) to->MoveRecords(n, 0, 1);
    if (!from || s > from->GetRecordCount()) return;
    if (k.byPosition) {
      KwString text;
      for (int32_t f = 0; f < from->GetFieldCount() && f < to->GetFieldCount(); ++f) {
        from->GetValueText(f, s, text, 8192, false);
        to->SetValueText(f, n, text.c_str(), 0);
      }
    } else if (k.byName) {
      to->CopyRecordMapped(n, s, *from, k.destinationMap);
      if (k.titleField >= 0) to->SetValueText(k.titleField, n, sourceName.c_str(), 0);
    }
  };
  const bool copyFlags = opt & 0x10000000u;
  const bool copyStamps = opt & 0x20000000u;
  const bool titles = opt & 0x40000000u;
  bool cancelled = false;
  // One loop's report: every id with (id & mask) == 1 is reported; a cancel stops the loop.
  auto report = [&](int32_t id, int32_t total, uint32_t mask) {
    if (!progress || cancelled) return cancelled;
    if ((uint32_t(id) & mask) == 1 && progress->SetPos(id, total)) cancelled = true;
    return cancelled;
  };
  auto restart = [&] {
    if (progress) progress->ResetTimer(0);
  };

  std::vector<int32_t> nodeMap(size_t(S.m_nodes.Count) + 1, 0);
  std::vector<int32_t> arcMap(size_t(S.m_arcs.Count) + 1, 0);
  std::vector<int32_t> polMap(size_t(S.m_pols.Count) + 1, 0);
  std::vector<int32_t> pntMap(size_t(S.m_pnts.Count) + 1, 0);

  // Unions of one member kind, their members through the kind's map.
  auto mergeUnions = [&](int32_t memberKind, const std::vector<int32_t>& map) {
    VltItemStore<VltUnion>* from = S.Unions(memberKind);
    if (!from) return;
    for (int32_t u = 1; u <= from->Count; ++u) {
      const VltUnion& un = from->Items[u];
      if (!un.IsLive() || un.MemberCount <= 0) continue;
      KwIntArray members;
      for (int32_t i = 0; i < un.MemberCount; ++i) members.Add(MapId(map, un.Members[i]));
      const int32_t made = AddUnionFromArray(memberKind, members, 0);
      if (made > 0 && un.Pilot >= 1 && un.Pilot <= un.MemberCount) SetUnionPilot(memberKind, made, un.Pilot, true);
    }
  };

  int32_t firstNewNode = m_nodes.Count + 1;
  int32_t firstNewPol = m_pols.Count + 1;
  int32_t polType = PolType;
  bool polsAppended = false;

  if (opt & 0x1) {
    if (titles) {
      records[kVltIndexNode].titleField = AddLayerTitleField(kVltKindNode);
      records[kVltIndexArc].titleField = AddLayerTitleField(kVltKindArc);
    }
    for (int32_t i = 1; i <= S.m_nodes.Count; ++i) {
      const VltNode& node = S.m_nodes.Items[i];
      if (!node.IsLive()) continue;
      const int32_t id = AddNode(kVltLive, node.ArcCount, &node.Pos, -1000);
      if (!id) continue;
      VltNode& made = m_nodes.Items[id];
      if (node.ArcCount > 0 && node.Arcs && made.Arcs) std::memcpy(made.Arcs, node.Arcs, size_t(node.ArcCount) * 4);
      nodeMap[size_t(i)] = id;
      if (copyFlags) made.Flags = node.Flags;
      copyRecord(records[kVltIndexNode], id, i);
      if (copyStamps) made.TM = node.TM;
    }

    S.m_arcCurves->Prune();
    restart();
    for (int32_t i = 1; i <= S.m_arcs.Count; ++i) {
      if (i % 256 == 1 && report(i, S.m_arcs.Count, ~0u)) break;
      const VltArc& arc = S.m_arcs.Items[i];
      if (!arc.IsLive()) continue;
      const ArcCurve* curve = S.m_arcCurves->Find(i);
      const int32_t id = AddArcRecord(kVltLive, arc.PointCount, MapId(nodeMap, arc.N1), MapId(nodeMap, arc.N2), -1000);
      if (!id) continue;
      VltArc& made = m_arcs.Items[id];
      if (arc.PointCount > 0 && arc.Points && made.Points)
        std::memcpy(made.Points, arc.Points, size_t(arc.PointCount) * sizeof(_FPOINT));
      made.Label = arc.Label;
      if (copyFlags) made.Flags = arc.Flags;
      arcMap[size_t(i)] = id;
      copyRecord(records[kVltIndexArc], id, i);
      if (copyStamps) made.TM = arc.TM;
      if (curve) {
        std::unique_ptr<ArcCurve> clone = curve->Clone();
        clone->ArcId = id;
        clone->Time = made.TM;
        m_arcCurves->Set(std::move(clone));
      }
    }
    if (Cancelled(progress)) cancelled = true;

    // Node lists name the new arc ids; entries of arcs a cancel left behind are dropped.
    for (int32_t id = firstNewNode; id <= m_nodes.Count; ++id) {
      VltNode& node = m_nodes.Items[id];
      int32_t kept = 0;
      for (int32_t k = 0; k < node.ArcCount; ++k)
        if (const int32_t e = MapSigned(arcMap, node.Arcs[k])) node.Arcs[kept++] = e;
      node.ArcCount = kept;
      // A node whose arcs a cancel kept out would stand alone: it goes too.
      if (cancelled && kept == 0 && node.IsLive()) {
        FreeBlock(node.Arcs);
        node.Arcs = nullptr;
        node.State = 0;
      }
    }
    if (!cancelled) {
      mergeUnions(kVltKindArc, arcMap);
      mergeUnions(kVltKindNode, nodeMap);
    }

    if ((opt & 0x4) && !cancelled) {
      if (titles) records[kVltIndexPol].titleField = AddLayerTitleField(kVltKindPol);
      polType = !HasPols() ? (S.PolType == 1 ? 1 : 0) : (PolType == 1 && S.PolType == 1 ? 1 : 0);
      restart();
      const bool keepNesting = options2 & 1;
      for (int32_t i = 1; i <= S.m_pols.Count; ++i) {
        if (i % 256 == 1 && report(i, S.m_pols.Count, ~0u)) break;
        const VltPol& pol = S.m_pols.Items[i];
        if (!pol.IsLive()) continue;
        if (!ReservePols(1)) break;
        const int32_t id = m_pols.Count + 1;
        m_pols.Count = id;
        VltPol& made = m_pols.Items[id];
        made = VltPol();
        made.State = kVltLive;
        if (copyFlags) made.Flags = pol.Flags;
        made.Flags |= pol.Flags & kVltFlagExcluded;
        if (!(pol.Flags & kVltFlagExcluded)) made.TM = VltItemTimeNow();
        if (pol.PBACount > 0 && pol.PBA) {
          made.PBA = static_cast<int32_t*>(AllocBlock(size_t(pol.PBACount) * 4));
          if (made.PBA) {
            made.PBACount = pol.PBACount;
            for (int32_t k = 0; k < pol.PBACount; ++k) made.PBA[k] = MapSigned(arcMap, pol.PBA[k]);
          }
        }
        made.Label = pol.Label;
        if (keepNesting) {
          made.PAR = pol.PAR;
          if (pol.PCHCount > 0 && pol.PCH && (made.PCH = static_cast<int32_t*>(AllocBlock(size_t(pol.PCHCount) * 4)))) {
            made.PCHCount = pol.PCHCount;
            std::memcpy(made.PCH, pol.PCH, size_t(pol.PCHCount) * 4);
          }
        }
        polMap[size_t(i)] = id;
        copyRecord(records[kVltIndexPol], id, i);
        if (copyStamps) made.TM = pol.TM;
      }
      if (VltDb* db = GetDb(kVltKindPol)) db->SetRecordCount(m_pols.Count);
      if (Cancelled(progress)) cancelled = true;
      polsAppended = m_pols.Count >= firstNewPol;
    }
  }

  if (polsAppended) {
    if (options2 & 1) {
      VltPol& root = m_pols.Items[0];
      std::vector<int32_t> rootList(root.PCH, root.PCH + root.PCHCount);
      for (int32_t id = firstNewPol; id <= m_pols.Count; ++id) {
        VltPol& pol = m_pols.Items[id];
        if (!pol.IsLive()) continue;
        if (pol.PAR < 1) {
          pol.PAR = 0;
          rootList.push_back(id);
        } else {
          pol.PAR = MapId(polMap, pol.PAR);
        }
        int32_t kept = 0;
        for (int32_t k = 0; k < pol.PCHCount; ++k)
          if (const int32_t c = MapId(polMap, pol.PCH[k])) pol.PCH[kept++] = c;
        pol.PCHCount = kept;
      }
      if (auto* list = static_cast<int32_t*>(AllocBlock(rootList.size() * 4 + 4))) {
        if (!rootList.empty()) std::memcpy(list, rootList.data(), rootList.size() * 4);
        FreeBlock(root.PCH);
        root.PCH = list;
        root.PCHCount = int32_t(rootList.size());
      }
    } else {
      for (int32_t id = 0; id <= m_pols.Count; ++id) {
        VltPol& pol = m_pols.Items[id];
        FreeBlock(pol.PCH);
        pol.PCH = nullptr;
        pol.PCHCount = 0;
      }
      m_pols.Items[0] = VltPol();
      UpdateBounds();
      PolType = polType;
      // After a cancel the nesting is still rebuilt, without the progress object, so
      // the appended polygons get their places.
      if (!BuildPolNesting(cancelled ? nullptr : progress)) {
        cancelled = true;
        BuildPolNesting(nullptr);
      }
    }
    LinkArcsToPols(false);
    if (!cancelled) mergeUnions(kVltKindPol, polMap);
  }
  if (opt & 0x1) UpdateBounds();

  if ((opt & 0x8) && !cancelled) {
    if (titles) records[kVltIndexPnt].titleField = AddLayerTitleField(kVltKindPnt);
    restart();
    for (int32_t i = 1; i <= S.m_pnts.Count; ++i) {
      if (i % 1024 == 1 && report(i, S.m_pnts.Count, ~0u)) break;
      const VltPnt& pnt = S.m_pnts.Items[i];
      if (!pnt.IsLive()) continue;
      const int32_t id = AddPnt(kVltLive, &pnt.Pos, -1000);
      if (!id) continue;
      VltPnt& made = m_pnts.Items[id];
      if (copyFlags) made.Flags = pnt.Flags;
      pntMap[size_t(i)] = id;
      copyRecord(records[kVltIndexPnt], id, i);
      if (copyStamps) made.TM = pnt.TM;
    }
    if (Cancelled(progress)) cancelled = true;
    restart();
    if (!cancelled) mergeUnions(kVltKindPnt, pntMap);
  }

  bool sourceCells = false;
  for (int32_t i = 1; i <= S.m_meshCells.Count && !sourceCells; ++i) sourceCells = S.m_meshCells.Items[i].Column >= 0;
  if ((opt & 0x1000) && !cancelled && S.m_meshCols >= 1 && S.m_meshRows >= 1 && sourceCells) {
    _FRECT sourceFrame;
    S.GetExtent(sourceFrame);
    double cellW = 0, cellH = 0;
    if (m_meshCols < 1 || m_meshRows < 1) {
      cellW = (sourceFrame.maxx - sourceFrame.minx) / S.m_meshCols;
      cellH = (sourceFrame.maxy - sourceFrame.miny) / S.m_meshRows;
      if (cellW > 0 && cellH > 0)
        SetMeshGrid(int32_t(std::floor((newFrame.maxx - newFrame.minx) / cellW + 0.5)),
                    int32_t(std::floor((newFrame.maxy - newFrame.miny) / cellH + 0.5)));
    } else {
      cellW = (oldFrame.maxx - oldFrame.minx) / m_meshCols;
      cellH = (oldFrame.maxy - oldFrame.miny) / m_meshRows;
      if (cellW > 0 && cellH > 0) {
        SetMeshGrid(int32_t(std::floor((newFrame.maxx - newFrame.minx) / cellW + 0.5)),
                    int32_t(std::floor((newFrame.maxy - newFrame.miny) / cellH + 0.5)));
        for (int32_t i = 1; i <= m_meshCells.Count; ++i) {
          VltMeshCell& cell = m_meshCells.Items[i];
          if (cell.Column < 0) continue;
          const _FPOINT corner{cell.Column * cellW + oldFrame.minx, cell.Row * cellH + oldFrame.miny, 0};
          int32_t c = 0, r = 0;
          if (MeshCellOfPoint(corner, c, r, newFrame)) cell.Column = c, cell.Row = r;
        }
      }
    }
    if (m_meshCols >= 1 && m_meshRows >= 1) {
      KindRecords& k = records[kVltIndexMeshCell];
      const uint32_t mask = progress ? progress->GetStepMask(uint64_t(S.m_meshCells.Count), 0) : 0;
      for (int32_t i = 1; i <= S.m_meshCells.Count; ++i) {
        if (report(i, S.m_meshCells.Count, mask)) break;
        const VltMeshCell& cell = S.m_meshCells.Items[i];
        if (cell.Column < 0) continue;
        _FPOINT centre;
        if (!S.MeshCellCenter(cell, centre, sourceFrame)) continue;
        VltMeshCell placed;
        if (!MeshCellOfPoint(centre, placed.Column, placed.Row, newFrame)) continue;
        const int32_t id = AddMeshCell(&placed);
        if (id > 0 && (opt & 0x2000)) copyRecord(k, id, i);
      }
      SortMeshCells();
      RemoveDuplicateMeshCells(nullptr);
    }
  }

  FixupItems(0xFFFF);
  return cancelled ? 0 : 1;
}
