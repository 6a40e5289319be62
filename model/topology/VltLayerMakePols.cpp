// Rebuilding all polygons of a layer from its arc network, in four passes shown in the
// status text: trace every face (pass 1), find an interior point of each (pass 2), nest
// them into a tree (pass 3) and place their label points (pass 4). Each new polygon takes
// the attributes of the old polygon most of its arcs faced. Until the end of pass 3 the
// old polygons are kept aside, so a cancel leaves the layer as it was.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "geometry/core/KwLabelPoint.h"
#include "geometry/core/PolygonMeasure.h"
#include "graphics/mask/PolyMaskOp.h"
#include "graphics/mask/PolyMaskToPnt.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDateTime.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerCoverQuad.h"
#include "model/topology/MakePolStats.h"
#include "model/topology/NodeArcOrder.h"

namespace {

constexpr uint32_t kKeepHoleMarks = 0x04000000;
constexpr uint32_t kNoMicroTest = 0x08000000;
constexpr uint32_t kNoMixMarks = 0x40000000;
constexpr uint32_t kSourceInTime = 0x80000000;
constexpr uint32_t kErrorMark = 4;
constexpr int32_t kHitHoleAsSelf = 0x8000;

struct Settings {
  int32_t labelMode = 1;
  int32_t precisionPre = 50;
  int32_t precision = 1000;
  double microFactor = 1.0;
};

Settings ReadSettings() {
  Settings s;
  s.labelMode = KwGetProfileInt(u"SystemEnvMgr", u"PolyLabelMode", 1);
  s.precisionPre = std::clamp(KwGetProfileInt(u"SystemEnvMgr", u"PolyLabelPrecisionPre", 50), 10, 10000);
  s.precision = std::clamp(KwGetProfileInt(u"SystemEnvMgr", u"PolyLabelPrecision", 1000), 10, 10000);
  s.microFactor = KwGetProfileDouble(u"SystemEnvMgr", u"MicroPolFactor", 1.0);
  return s;
}

// Shows the status text the progress object had, followed by " passN "; the text as it
// was comes back at the end.
class PassStatus {
 public:
  explicit PassStatus(KwProgress* progress) : m_progress(progress) {
    if (m_progress) m_progress->GetStatusText(m_saved);
  }
  ~PassStatus() {
    if (m_progress) m_progress->SetStatusText(m_saved);
  }
  void Show(int pass) {
    if (!m_progress) return;
    m_progress->SetStatusTextF(u"%s pass%d ", m_saved, pass);
    m_progress->ResetTimer(0);
  }

 private:
  KwProgress* m_progress;
  KwString m_saved;
};

bool Reports(KwProgress* progress, uint32_t i, uint32_t mask) { return progress && (i & mask) == 1; }

_FPOINT MeanOf(const std::vector<_FPOINT>& ring) {
  _FPOINT m;
  for (const _FPOINT& p : ring) {
    m.x += p.x;
    m.y += p.y;
  }
  if (!ring.empty()) {
    m.x /= double(ring.size());
    m.y /= double(ring.size());
  }
  return m;
}

// A layer whose polygons live in a linked file tells that file's readers which records are
// new by their "@TimeStamp@" cells: every record still without one gets the current time.
void StampZeroTimes(VltLayer& layer) {
  if (!layer.IsFileLinked() && layer.GetLinkWordC() == 0) return;
  VltDb* db = layer.GetDb(kVltKindPol);
  VltDbField* field = db ? db->GetField(db->FindField(u"@TimeStamp@")) : nullptr;
  if (!field || field->GetCellSize() != 8) return;
  const double now = VltTimeTToSerial(std::time(nullptr));
  for (int32_t r = db->GetRecordCount(); r >= 1; --r) {
    uint8_t* cell = field->GetCellSlot(r);
    if (cell && VltCellF64(cell, 0) == 0) VltPutF64(cell, 0, now);
  }
}

}  // namespace

int VltLayer::MakePolLabelsDefault(bool markedOnly, MakePolStats* stats, KwProgress* progress) {
  return MakePolLabels(markedOnly, stats, 1, progress);
}

int VltLayer::MakePolLabels(bool markedOnly, MakePolStats* statsOut, uint32_t options, KwProgress* progress) {
  MakePolStats local;
  MakePolStats& stats = statsOut ? *statsOut : local;
  stats = MakePolStats();
  auto& counter = stats.Counters;
  PassStatus status(progress);
  status.Show(1);
  const Settings settings = ReadSettings();
  const double* gridScale = GetGridScale();
  const double sx = gridScale[0], sy = gridScale[1];

  for (int32_t a = 1; a <= m_arcs.Count; ++a) m_arcs.Items[a].Mark = 0;
  LinkArcsToPols(true);

  std::vector<_FPOINT> holePoints;
  if (options & kKeepHoleMarks)
    for (int32_t p = 1; p <= m_pols.Count; ++p) {
      const VltPol* pol = GetPol(p);
      _FPOINT point;
      if (pol && pol->Flags == kVltFlagExcluded && PolLabelPoint(p, point, 0, 0)) holePoints.push_back(point);
    }

  for (int32_t n = 1; n <= m_nodes.Count; ++n) {
    VltNode* node = GetNode(n);
    if (node && node->ArcCount >= 2 && node->Arcs)
      std::stable_sort(node->Arcs, node->Arcs + node->ArcCount, NodeArcLess{m_arcs.Items, m_arcs.Count, node->Pos});
  }

  // ---- pass 1: one ring per side of every arc ----
  const int32_t nodeCount = m_nodes.Count;
  uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(nodeCount, 0)), 0) : 0;
  std::vector<VltPol> made(1);
  VltRingWalk walk;
  std::vector<int32_t> ring;
  std::vector<std::pair<int32_t, int32_t>> sources;  // old polygon id, count
  bool cancelled = false;
  for (int32_t i = 1; i <= nodeCount && !cancelled; ++i) {
    if (Reports(progress, uint32_t(i), mask) && progress->SetRatio(double(i) / nodeCount)) {
      cancelled = true;
      break;
    }
    const VltNode* node = GetNode(i);
    if (!node || !node->Arcs) continue;
    for (int32_t k = 0; k < node->ArcCount; ++k) {
      const int32_t d = GetNode(i)->Arcs[k];
      const int32_t a = std::abs(d);
      if (d == 0 || a > m_arcs.Count || !GetArc(a)) continue;
      if (m_arcs.Items[a].Mark & (d > 0 ? 1 : 2)) continue;
      if (markedOnly && !(m_arcs.Items[a].Flags & kVltFlagMark)) continue;
      const int32_t code = TraceRing(d, i, markedOnly, ring, &walk);
      if (code != 1) {
        if (code == 2 || code == 4) ++counter[1];
        if (code == 3) ++counter[3];
        if (code == 5) ++counter[4];
        continue;
      }
      for (int32_t e : ring) m_arcs.Items[std::abs(e)].Mark |= e > 0 ? 1 : 2;
      double area = 0;
      if (!TracedRingArea(ring.data(), int32_t(ring.size()), area) || area <= 0) continue;

      VltPol pol;
      pol.State = kVltLive;
      pol.PAR = -1;  // not yet placed in the tree
      _FRECT box = m_arcs.Items[std::abs(ring[0])].Bounds;
      for (int32_t e : ring) box.Union(m_arcs.Items[std::abs(e)].Bounds);
      if (!(options & kNoMicroTest)) {
        const double w = (box.maxx - box.minx) * sx, h = (box.maxy - box.miny) * sy;
        if (std::sqrt(w * w + h * h) > sx * sy * area * settings.microFactor) {
          ++counter[6];
          for (int32_t e : ring) m_arcs.Items[std::abs(e)].Flags |= kErrorMark;
          pol.Mark = 1;
        }
      }
      sources.clear();
      for (int32_t e : ring) {
        const VltArc& arc = m_arcs.Items[std::abs(e)];
        const int32_t old = e > 0 ? arc.RA : arc.LA;
        auto it = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.first == old; });
        if (it == sources.end())
          sources.emplace_back(old, 1);
        else
          ++it->second;
      }
      if (sources.size() >= 2 && !(options & kNoMixMarks)) {
        ++counter[5];
        for (int32_t e : ring) m_arcs.Items[std::abs(e)].Flags |= kErrorMark;
      }
      int32_t source = 0, best = 0;
      for (const auto& [id, count] : sources)
        if (id >= 1 && count > best) source = id, best = count;
      auto* list = static_cast<int32_t*>(AllocBlock(ring.size() * sizeof(int32_t)));
      if (!list) continue;
      std::memcpy(list, ring.data(), ring.size() * sizeof(int32_t));
      pol.PBA = list;
      pol.PBACount = int32_t(ring.size());
      pol.TM = uint32_t(source);
      pol.Label.z = area;
      pol.Bounds = box;
      made.push_back(pol);
      ++counter[0];
    }
  }
  for (int32_t a = 1; a <= m_arcs.Count; ++a) m_arcs.Items[a].Mark = 0;
  auto freeMade = [&]() {
    for (VltPol& p : made) FreeBlock(p.PBA);
  };
  if (cancelled || made.size() < 2) {
    freeMade();
    counter[0] = 0;
    return 0;
  }

  // ---- pass 2: the new table, sorted by area, and an interior point of each polygon ----
  std::stable_sort(made.begin() + 1, made.end(), ComparePolArea);
  const int32_t n = int32_t(made.size()) - 1;
  int32_t capacity = 0;
  VltPol* items = GrowItemArrayOf<VltPol>(nullptr, capacity, n + 1);
  if (!items) {
    freeMade();
    counter[0] = 0;
    return 0;
  }
  std::copy(made.begin(), made.end(), items);
  items[0] = VltPol();
  const VltItemStore<VltPol> old = m_pols;
  m_pols.Items = items;
  m_pols.Count = n;
  m_pols.Capacity = capacity;
  m_pols.FileCount = 0;
  auto restoreOld = [&]() {
    for (int32_t i = 0; i <= m_pols.Count; ++i) {
      FreeBlock(m_pols.Items[i].PBA);
      FreeBlock(m_pols.Items[i].PCH);
    }
    std::free(m_pols.Items);
    m_pols = old;
    counter[0] = 0;
  };

  status.Show(2);
  mask = progress ? progress->GetStepMask(uint64_t(n), 255) : 0;
  std::vector<_FPOINT> interior(size_t(n) + 1);
  {
    KwLabelPoint finder;
    finder.SetScale(sx, sy);
    finder.SetPrecision(settings.precisionPre);
    PolyMaskOp maskOp;
    maskOp.SetMode(5, 0);
    std::vector<_FPOINT> outer;
    for (int32_t i = 1; i <= n && !cancelled; ++i) {
      if (Reports(progress, uint32_t(i), mask) && progress->SetRatio(double(i) / n)) cancelled = true;
      outer.clear();
      if (!GetPolRing(i, outer, false)) continue;
      _FPOINT p;
      bool found = false;
      const int32_t count = int32_t(outer.size());
      if (settings.labelMode == 1) {
        found = finder.Find(KwLabelRings{outer}, p);
        if (!found) found = maskOp.FindInteriorPoint(outer.data(), nullptr, count, p, nullptr, 0) != 0;
      } else if (m_pols.Items[i].Mark) {
        found = maskOp.FindInteriorPoint(outer.data(), nullptr, count, p, nullptr, 0) != 0;
      } else {
        found = maskOp.FindInteriorPointFast(outer.data(), nullptr, count, p, nullptr, 0) != 0;
        if (!found || HitPolBox(p, i, 0) <= 0)
          found = maskOp.FindInteriorPoint(outer.data(), nullptr, count, p, nullptr, 0) != 0;
      }
      m_pols.Items[i].Mark = 0;
      if (!found) p = MeanOf(outer);
      interior[size_t(i)] = _FPOINT(p.x, p.y, 0);
    }
  }

  // ---- pass 3: nesting ----
  if (!cancelled) {
    status.Show(3);
    cancelled = !NestPolsByInsertion(interior, progress, 127);
    for (int32_t i = 0; i <= n; ++i) {
      m_pols.Items[i].Label.z = 0;
      if (m_pols.Items[i].PAR < 0) m_pols.Items[i].PAR = 0;
    }
  }
  if (cancelled) {
    restoreOld();
    return 0;
  }

  // ---- attributes from the source polygons ----
  if (VltDb* db = GetDb(kVltKindPol)) {
    if (db->GetFieldCount() > 0) {
      std::unique_ptr<VltDb> copy = VltDb::Dup(db, 0);
      if (copy && copy->SetRecordCount(n)) {
        copy->SetTouchHold(1);
        copy->CopyRecordFrom(0, 0, *db);
        for (int32_t i = 1; i <= n; ++i) {
          const int32_t source = int32_t(m_pols.Items[i].TM);
          const bool copied = source >= 1 && source <= db->GetRecordCount() && copy->CopyRecordFrom(i, source, *db);
          if (!copied) copy->CopyRecordFrom(i, 0, *db);
        }
        copy->SetTouchHold(0);
        SetDb(kVltKindPol, copy.release(), 0x3);
        GetDb(kVltKindPol)->RenumberUniqueFields();
      }
    } else {
      db->SetRecordCount(n);
    }
  }
  const uint32_t now = VltItemTimeNow();
  for (int32_t i = 1; i <= n; ++i) {
    VltPol& pol = m_pols.Items[i];
    if (!(options & kSourceInTime)) pol.TM = now;
  }
  PolCPosType = int32_t(options & 7);

  // ---- pass 4: label points ----
  if (options & 3) {
    status.Show(4);
    mask = progress ? progress->GetStepMask(uint64_t(n), 0) : 0;
    std::vector<_FPOINT> labels(size_t(n) + 1);
    VltLayerCoverQuad cover;
    cover.BuildPols(*this);
    KwLabelPoint finder;
    finder.SetScale(sx, sy);
    finder.SetPrecision(settings.precision);
    PolyMaskToPnt toPnt;
    toPnt.SetPrecision(0);
    PolyMaskOp maskOp;
    maskOp.SetMode(5, 0);
    for (int32_t i = 1; i <= n; ++i) {
      if (Reports(progress, uint32_t(i), mask) && progress->SetPos(i, n)) break;
      const VltPol* pol = GetPol(i);
      if (!pol || (pol->Flags & kVltFlagExcluded)) continue;
      if (pol->PCHCount > 100000) {
        ++counter[7];
        continue;
      }
      _FPOINT p;
      bool found = false;
      if (settings.labelMode == 1) {
        KwLabelRings rings(1);
        if (!GetPolRing(i, rings[0], false)) {
          m_pols.Items[i].Flags |= kErrorMark;
          continue;
        }
        GetPolRegion(i, rings, true);
        found = finder.Find(rings, p);
        if (!found) found = PolLabelPoint(i, p, 0, 0);
      } else {
        KwPointArray outline;
        if (!GetPolPointsParts(i, outline, true, false, nullptr)) {
          m_pols.Items[i].Flags |= kErrorMark;
          continue;
        }
        const int32_t count = int32_t(outline.GetSize());
        if (count > 1000000) {
          ++counter[7];
          continue;
        }
        if (GetPol(i)->PCHCount == 0) {
          std::vector<_FPOINT> pts(outline.GetData(), outline.GetData() + count);
          _FPOINT c;
          if (PolygonCentroid(pts, &c) && cover.FindPolAt(c, nullptr, kHitHoleAsSelf) == i) {
            p = c;
            found = true;
          } else {
            found = FindPolygonLabelPoint(toPnt, outline.GetData(), nullptr, count, count <= 10000 ? 5 : 0, p, nullptr,
                                          sx, sy) > 0;
          }
        } else {
          found = maskOp.FindInteriorPoint(outline.GetData(), nullptr, count, p, nullptr, 0) != 0;
        }
        if (found && cover.FindPolAt(p, nullptr, kHitHoleAsSelf) != i) {
          _FPOINT better;
          if (PolLabelPoint(i, better, 11, 0)) p = better;
        }
      }
      labels[size_t(i)] = found ? _FPOINT(p.x, p.y, 1) : _FPOINT();
    }
    for (int32_t i = 1; i <= n; ++i)
      if (VltPol* pol = GetPol(i); pol && labels[size_t(i)].z > 0) pol->Label = labels[size_t(i)];
  }

  // ---- end: the old table goes, arcs name the new polygons ----
  if (old.Items) {
    FreeBlock(old.Items[0].PCH);
    for (int32_t i = 1; i <= old.Count; ++i)
      if (old.Items[i].IsLive()) {
        FreeBlock(old.Items[i].PBA);
        FreeBlock(old.Items[i].PCH);
      }
    std::free(old.Items);
  }
  LinkArcsToPols(false);
  for (const _FPOINT& p : holePoints)
    if (const int32_t hit = HitPol(p, 0, 0); hit > 0) m_pols.Items[hit].Flags = kVltFlagExcluded;
  DeleteAllUnions(kVltKindPol);
  if (HasCoverQuad(kVltKindPol)) DropCoverQuad(kVltKindPol);
  StampZeroTimes(*this);
  SetModified(1);
  PolType = 0;
  return 1;
}
