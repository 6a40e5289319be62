// The polygon tree of a layer: the root polygon 0 lists the top-level polygons, every
// polygon lists in PCH the polygons lying directly inside it, each naming it in PAR.
// Insertion places one polygon (adopting the smaller polygons it encloses, or descending
// into the larger one enclosing it); the rebuild places every polygon again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "foundation/KwProgress.h"
#include "geometry/core/PolygonMeasure.h"
#include "graphics/mask/PolyMaskOp.h"
#include "model/layer/VltLayer.h"
#include "model/topology/PolTreeBuild.h"
#include "model/topology/TopologyLists.h"

PolTreeBuild::PolTreeBuild(int32_t polygonCount)
    : candidates(size_t(std::max(polygonCount, 0)) + 256),
      position(size_t(std::max(polygonCount, 0)) + 1, -1),
      removed(size_t(std::max(polygonCount, 0)) + 1, 0) {}

void PolTreeBuild::MarkCandidates(VltLayerCoverQuad& cover, const _FRECT& box) {
  for (int32_t id : marked) candidates[size_t(id)] = 0;
  marked.clear();
  cover.HitRect(box, candidates, marked);
}

namespace {

// Replaces a polygon's child list by the ids given (an empty list frees the storage).
void SetChildren(VltLayer& layer, int32_t polId, const std::vector<int32_t>& ids, PolTreeBuild* build = nullptr) {
  VltPol& pol = layer.Pols().Items[polId];
  layer.FreeBlock(pol.PCH);
  pol.PCH = nullptr;
  pol.PCHCount = 0;
  if (build) build->removed[size_t(polId)] = 0;
  if (ids.empty()) return;
  auto* list = static_cast<int32_t*>(VltLayer::AllocBlock(ids.size() * sizeof(int32_t)));
  if (!list) return;
  std::memcpy(list, ids.data(), ids.size() * sizeof(int32_t));
  pol.PCH = list;
  pol.PCHCount = int32_t(ids.size());
  if (build)
    for (size_t k = 0; k < ids.size(); ++k) build->position[size_t(ids[k])] = int32_t(k);
}

// Takes the ids out of a parent's child list. During a tree build each entry is found by
// its known place and set to 0 (the lists are compacted when the build ends); otherwise
// the later entries move up.
void RemoveChildren(VltItemStore<VltPol>& pols, int32_t parentId, const std::vector<int32_t>& gone,
                    PolTreeBuild* build = nullptr) {
  VltPol& parent = pols.Items[parentId];
  if (gone.empty() || !parent.PCH) return;
  if (build) {
    for (int32_t id : gone) {
      int32_t at = build->position[size_t(id)];
      if (at < 0 || at >= parent.PCHCount || parent.PCH[at] != id)
        at = topology::FindEntry(parent.PCH, parent.PCHCount, id);
      if (at < 0) continue;
      parent.PCH[at] = 0;
      build->position[size_t(id)] = -1;
      ++build->removed[size_t(parentId)];
    }
    return;
  }
  if (gone.size() > 10) {
    const std::unordered_set<int32_t> set(gone.begin(), gone.end());
    int32_t kept = 0;
    for (int32_t i = 0; i < parent.PCHCount; ++i)
      if (!set.count(parent.PCH[i])) parent.PCH[kept++] = parent.PCH[i];
    parent.PCHCount = kept;
    return;
  }
  for (int32_t id : gone)
    if (const int32_t at = topology::FindEntry(parent.PCH, parent.PCHCount, id); at >= 0)
      topology::RemoveEntry(parent.PCH, parent.PCHCount, at);
}

// Appends a child; the root's list grows in large steps during a tree build.
void AppendChild(VltLayer& layer, int32_t parentId, int32_t child, PolTreeBuild* build = nullptr) {
  VltPol& parent = layer.Pols().Items[parentId];
  int32_t more = 1;
  if (parentId == 0 && build) {
    if (parent.PCH && parent.PCHCount < build->rootCapacity) {
      build->position[size_t(child)] = parent.PCHCount;
      parent.PCH[parent.PCHCount++] = child;
      return;
    }
    const int32_t capacity = parent.PCHCount + 2 * build->rootCapacity + 256;
    more = capacity - parent.PCHCount;
    build->rootCapacity = capacity;
  }
  int32_t* grown = topology::GrowList(layer, parent.PCH, parent.PCHCount, more);
  if (!grown) return;
  parent.PCH = grown;
  if (build) build->position[size_t(child)] = parent.PCHCount;
  parent.PCH[parent.PCHCount++] = child;
}

// Drops the entries a tree build set to 0, keeping the order of the others.
void CompactChildLists(VltItemStore<VltPol>& pols, PolTreeBuild& build) {
  for (int32_t id = 0; id <= pols.Count; ++id) {
    if (build.removed[size_t(id)] == 0) continue;
    VltPol& pol = pols.Items[id];
    int32_t kept = 0;
    for (int32_t i = 0; i < pol.PCHCount; ++i)
      if (pol.PCH[i] != 0) pol.PCH[kept++] = pol.PCH[i];
    pol.PCHCount = kept;
    build.removed[size_t(id)] = 0;
  }
}

// Whether the inner box lies within the outer one widened by the margin.
bool BoxWithin(const _FRECT& inner, const _FRECT& outer, double margin) {
  return inner.minx >= outer.minx - margin && inner.maxx <= outer.maxx + margin && inner.miny >= outer.miny - margin &&
         inner.maxy <= outer.maxy + margin;
}

// Whether a point of the arc (the midpoint of its first segment, or its middle vertex)
// lies inside the polygon.
bool ArcPointInside(VltLayer& layer, int32_t arcId, int32_t polId, bool middleVertex) {
  const VltArc* arc = layer.GetArc(std::abs(arcId));
  if (!arc || !arc->Points || arc->PointCount < 1) return false;
  _FPOINT p = arc->Points[middleVertex ? arc->PointCount / 2 : 0];
  if (!middleVertex && arc->PointCount >= 2) {
    p.x = (arc->Points[0].x + arc->Points[1].x) / 2;
    p.y = (arc->Points[0].y + arc->Points[1].y) / 2;
  }
  return layer.HitPolBox(p, polId, 0) > 0;
}

// An interior point of a polygon with its holes by the mask search; the mean of its
// outline when the search finds nothing. False when the outline cannot be read.
bool InteriorPoint(VltLayer& layer, PolyMaskOp& mask, int32_t polId, _FPOINT& out) {
  KwPointArray outline;
  if (!layer.GetPolPoints(polId, outline, true, false) || outline.GetSize() < 3) return false;
  const int32_t n = int32_t(outline.GetSize());
  const VltPol* pol = layer.GetPol(polId);
  _FPOINT p;
  int found = 0;
  if (pol && pol->Mark) {
    found = mask.FindInteriorPoint(outline.GetData(), nullptr, n, p, nullptr, 0);
  } else {
    found = mask.FindInteriorPointFast(outline.GetData(), nullptr, n, p, nullptr, 0);
    if (found && layer.HitPolBox(p, polId, 0) <= 0)
      found = mask.FindInteriorPoint(outline.GetData(), nullptr, n, p, nullptr, 0);
  }
  if (!found) {
    p = _FPOINT();
    for (const _FPOINT& q : outline) {
      p.x += q.x;
      p.y += q.y;
    }
    p.x /= n;
    p.y /= n;
  }
  out = _FPOINT(p.x, p.y, 0);
  return true;
}

// The siblings an insertion tests, last first. A long list is not scanned: the few
// candidates the cover flagged that hang under the parent are taken instead, newest id
// first (the order in which the rebuilds append them). Polygons not yet placed carry PAR -1.
void SiblingsToTest(const VltItemStore<VltPol>& pols, int32_t parentId, const PolTreeBuild& build,
                    std::vector<int32_t>& out) {
  const VltPol& parent = pols.Items[parentId];
  out.clear();
  if (parent.PCHCount - build.removed[size_t(parentId)] <= 64) {
    for (int32_t i = parent.PCHCount - 1; i >= 0; --i)
      if (parent.PCH[i] != 0) out.push_back(parent.PCH[i]);
    return;
  }
  for (int32_t q : build.marked)
    if (pols.Items[q].PAR == parentId && pols.Items[q].IsLive()) out.push_back(q);
  std::sort(out.begin(), out.end(), std::greater<int32_t>());
}

}  // namespace

void VltLayer::InsertPolInTree(int32_t polId, int32_t parentId, const std::vector<_FPOINT>& interior,
                               PolTreeBuild& build) {
  const uint8_t* candidates = build.candidates.data();
  const double margin = Data().Tolerance;
  std::vector<int32_t>& adopted = build.adopted;
  std::vector<int32_t>& siblings = build.siblings;
  for (;;) {
    VltPol& p = m_pols.Items[polId];
    const double area = std::fabs(p.Label.z);
    adopted.clear();
    SiblingsToTest(m_pols, parentId, build, siblings);
    int32_t descendInto = 0;
    for (auto it = siblings.begin(); it != siblings.end() && !descendInto; ++it) {
      const int32_t q = *it;
      if (q < 1 || q > m_pols.Count || q == polId || !candidates[q]) continue;
      VltPol& other = m_pols.Items[q];
      const double otherArea = std::fabs(other.Label.z);
      // A polygon is taken in, or gone into, only where its box lies within the other's:
      // the search for the polygon at a point descends by boxes, and a ring that crosses
      // itself may hold the interior point of a polygon that reaches beyond it.
      if (otherArea < area && size_t(q) < interior.size() && BoxWithin(other.Bounds, p.Bounds, margin) &&
          HitPolBox(interior[size_t(q)], polId, 0) > 0) {
        for (int32_t i = 0; i < other.PBACount; ++i)
          if (ArcPointInside(*this, other.PBA[i], polId, false)) {
            p.PAR = parentId;
            adopted.push_back(q);
            other.PAR = polId;
            break;
          }
        continue;
      }
      if (otherArea > area && size_t(polId) < interior.size() && BoxWithin(p.Bounds, other.Bounds, margin) &&
          HitPolBox(interior[size_t(polId)], q, 0) > 0)
        for (int32_t i = 0; i < p.PBACount; ++i) {
          if (!GetArc(std::abs(p.PBA[i]))) continue;
          if (ArcPointInside(*this, p.PBA[i], q, true)) {
            descendInto = q;
            break;
          }
        }
    }
    if (descendInto) {
      // Polygons adopted on the way stay with their parent: the descent starts over below.
      for (int32_t q : adopted) m_pols.Items[q].PAR = parentId;
      parentId = descendInto;
      continue;
    }
    RemoveChildren(m_pols, parentId, adopted, &build);
    SetChildren(*this, polId, adopted, &build);
    m_pols.Items[polId].PAR = parentId;
    AppendChild(*this, parentId, polId, &build);
    return;
  }
}

bool VltLayer::NestPolsByInsertion(const std::vector<_FPOINT>& interior, KwProgress* progress, uint32_t mask) {
  const int32_t count = m_pols.Count;
  VltLayerCoverQuad cover;
  cover.BuildPols(*this);
  PolTreeBuild build(count);
  bool cancelled = false;
  for (int32_t j = 1; j <= count; ++j) {
    if (progress && (uint32_t(j) & mask) == 1 && progress->SetRatio(double(j) * j / (double(count) * count))) {
      cancelled = true;
      break;
    }
    const VltPol* pol = GetPol(j);
    if (!pol) continue;
    build.MarkCandidates(cover, pol->Bounds);
    InsertPolInTree(j, 0, interior, build);
  }
  CompactChildLists(m_pols, build);
  return !cancelled;
}

bool VltLayer::PolInsidePol(int32_t a, int32_t b) {
  const VltPol* pa = a >= 1 && a <= m_pols.Count ? GetPol(a) : nullptr;
  if (!pa || pa->PBACount < 1 || b < 1 || b > m_pols.Count) return false;
  const VltArc* arc = GetArc(std::abs(pa->PBA[0]));
  if (!arc || !arc->Points || arc->PointCount < 1) return false;
  return HitPolBox(arc->Points[0], b, 0) > 0;
}

void VltLayer::NestPol(int32_t polId, int32_t parentId, std::vector<int32_t>& adopted) {
  for (;;) {
    const VltPol& parent = m_pols.Items[parentId];
    const std::vector<int32_t> siblings(parent.PCH, parent.PCH + parent.PCHCount);
    int32_t descendInto = 0;
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
      const int32_t q = *it;
      if (q == parentId || q == polId || q < 1 || q > m_pols.Count) continue;
      if (PolInsidePol(polId, q)) {
        descendInto = q;
        break;
      }
      if (PolInsidePol(q, polId)) {
        m_pols.Items[polId].PAR = parentId;
        adopted.push_back(q);
        m_pols.Items[q].PAR = polId;
      }
    }
    if (descendInto) {
      for (int32_t q : adopted) m_pols.Items[q].PAR = parentId;
      adopted.clear();
      parentId = descendInto;
      continue;
    }
    RemoveChildren(m_pols, parentId, adopted);
    SetChildren(*this, polId, adopted);
    m_pols.Items[polId].PAR = parentId;
    AppendChild(*this, parentId, polId);
    return;
  }
}

bool VltLayer::UnnestPol(int32_t polId) {
  VltPol* pol = polId >= 1 && polId <= m_pols.Count ? GetPol(polId) : nullptr;
  if (!pol || pol->PAR < 0 || pol->PAR > m_pols.Count) return false;
  if (pol->PAR > 0 && !GetPol(pol->PAR)) return false;
  VltPol& parent = m_pols.Items[pol->PAR];
  int32_t at = -1;
  for (int32_t i = parent.PCHCount - 1; i >= 0 && at < 0; --i)
    if (parent.PCH[i] == polId) at = i;
  if (at < 0) return false;
  topology::RemoveEntry(parent.PCH, parent.PCHCount, at);
  const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
  for (int32_t c : children) {
    AppendChild(*this, pol->PAR, c);
    if (c >= 1 && c <= m_pols.Count) m_pols.Items[c].PAR = pol->PAR;
  }
  SetChildren(*this, polId, {});
  return true;
}

int VltLayer::RebuildPolTree(std::vector<_FPOINT>* interiorOut, KwProgress* progress) {
  const int32_t count = m_pols.Count;
  if (count <= 0 || !m_pols.Items) return 0;
  if (PolType == 1) {
    std::vector<std::pair<float, int32_t>> top;
    for (int32_t i = 1; i <= count; ++i) {
      const VltPol* pol = GetPol(i);
      if (!pol || pol->PAR >= 1) continue;
      top.emplace_back(float(std::fabs(GetPolArea(i, false, 0))), i);
    }
    std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> ids;
    for (const auto& t : top) ids.push_back(t.second);
    SetChildren(*this, 0, ids);
    return 1;
  }
  const uint32_t mask = progress ? std::min<uint32_t>(progress->GetStepMask(uint64_t(count), 0), 255) : 255;
  if (progress) progress->ResetTimer(0);
  std::vector<_FPOINT> interior(size_t(count) + 1);
  PolyMaskOp maskOp;
  maskOp.SetMode(5, 0);
  for (int32_t i = 1; i <= count; ++i) {
    if (progress && (uint32_t(i) & mask) == 1 && progress->SetPos(i, count)) return 0;
    if (!GetPol(i)) continue;
    if (!InteriorPoint(*this, maskOp, i, interior[size_t(i)])) {
      m_pols.Items[i].State = 0;
      interior[size_t(i)] = _FPOINT();
    }
  }
  // The old lists stay until the new tree is complete, so a cancel can put them back.
  std::vector<std::vector<int32_t>> oldLists(size_t(count) + 1);
  std::vector<int32_t> oldParents(size_t(count) + 1);
  std::vector<_FPOINT> savedLabels(size_t(count) + 1);
  for (int32_t i = 0; i <= count; ++i) {
    VltPol& pol = m_pols.Items[i];
    oldLists[size_t(i)].assign(pol.PCH, pol.PCH + pol.PCHCount);
    oldParents[size_t(i)] = pol.PAR;
    savedLabels[size_t(i)] = pol.Label;
    SetChildren(*this, i, {});
    if (i > 0) pol.PAR = -1;
  }
  for (int32_t i = 1; i <= count; ++i) {
    VltPol& pol = m_pols.Items[i];
    if (!pol.IsLive()) continue;
    double area = 0;
    TracedRingArea(pol.PBA, pol.PBACount, area);
    pol.Label.z = area;
  }
  const bool cancelled = !NestPolsByInsertion(interior, progress, mask);
  for (int32_t i = 0; i <= count; ++i) {
    VltPol& pol = m_pols.Items[i];
    pol.Label = savedLabels[size_t(i)];
    if (pol.PAR < 0) pol.PAR = oldParents[size_t(i)];
    if (cancelled) {
      SetChildren(*this, i, oldLists[size_t(i)]);
      pol.PAR = oldParents[size_t(i)];
    }
  }
  if (cancelled) return 0;
  if (interiorOut) *interiorOut = std::move(interior);
  return 1;
}
