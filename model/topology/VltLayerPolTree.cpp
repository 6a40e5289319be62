// The polygon tree of a layer: the root polygon 0 lists the top-level polygons, every
// polygon lists in PCH the polygons lying directly inside it, each naming it in PAR.
// Insertion places one polygon (adopting the smaller polygons it encloses, or descending
// into the larger one enclosing it); the rebuild places every polygon again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "foundation/KwProgress.h"
#include "geometry/core/PolygonMeasure.h"
#include "graphics/mask/PolyMaskOp.h"
#include "model/layer/VltLayer.h"
#include "model/topology/TopologyLists.h"

namespace {

// Replaces a polygon's child list by the ids given (an empty list frees the storage).
void SetChildren(VltLayer& layer, VltPol& pol, const std::vector<int32_t>& ids) {
  layer.FreeBlock(pol.PCH);
  pol.PCH = nullptr;
  pol.PCHCount = 0;
  if (ids.empty()) return;
  auto* list = static_cast<int32_t*>(VltLayer::AllocBlock(ids.size() * sizeof(int32_t)));
  if (!list) return;
  std::memcpy(list, ids.data(), ids.size() * sizeof(int32_t));
  pol.PCH = list;
  pol.PCHCount = int32_t(ids.size());
}

void RemoveChildren(VltPol& parent, const std::vector<int32_t>& gone) {
  if (gone.empty() || !parent.PCH) return;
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

// Appends a child; the root's list grows in large steps tracked by the capacity counter.
void AppendChild(VltLayer& layer, int32_t parentId, int32_t child, int32_t* rootCapacity) {
  VltPol& parent = layer.Pols().Items[parentId];
  int32_t more = 1;
  if (parentId == 0 && rootCapacity) {
    if (parent.PCH && parent.PCHCount < *rootCapacity) {
      parent.PCH[parent.PCHCount++] = child;
      return;
    }
    const int32_t capacity = parent.PCHCount + 2 * *rootCapacity + 256;
    more = capacity - parent.PCHCount;
    *rootCapacity = capacity;
  }
  int32_t* grown = topology::GrowList(layer, parent.PCH, parent.PCHCount, more);
  if (!grown) return;
  parent.PCH = grown;
  parent.PCH[parent.PCHCount++] = child;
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
// candidates the cover marked that hang under the parent are taken instead, newest id
// first (the order in which the rebuilds append them). Polygons not yet placed carry PAR -1.
void SiblingsToTest(const VltItemStore<VltPol>& pols, int32_t parentId, const uint8_t* candidates,
                    std::vector<int32_t>& out) {
  const VltPol& parent = pols.Items[parentId];
  out.clear();
  if (!candidates || parent.PCHCount <= 64) {
    out.assign(parent.PCH, parent.PCH + parent.PCHCount);
    std::reverse(out.begin(), out.end());
    return;
  }
  for (int32_t q = pols.Count; q >= 1; --q) {
    // Skip eight unmarked ids at a time.
    if (q >= 8) {
      uint64_t word;
      std::memcpy(&word, candidates + q - 7, sizeof(word));
      if (word == 0) {
        q -= 7;
        continue;
      }
    }
    if (candidates[q] && pols.Items[q].PAR == parentId && pols.Items[q].IsLive()) out.push_back(q);
  }
}

}  // namespace

void VltLayer::InsertPolInTree(int32_t polId, int32_t parentId, const std::vector<_FPOINT>& interior,
                               int32_t& rootCapacity, const uint8_t* candidates) {
  for (;;) {
    VltPol& p = m_pols.Items[polId];
    const double area = std::fabs(p.Label.z);
    std::vector<int32_t> adopted;
    std::vector<int32_t> siblings;
    SiblingsToTest(m_pols, parentId, candidates, siblings);
    int32_t descendInto = 0;
    for (auto it = siblings.begin(); it != siblings.end() && !descendInto; ++it) {
      const int32_t q = *it;
      if (q < 1 || q > m_pols.Count || q == polId || (candidates && !candidates[q])) continue;
      VltPol& other = m_pols.Items[q];
      const double otherArea = std::fabs(other.Label.z);
      if (otherArea < area && size_t(q) < interior.size() && HitPolBox(interior[size_t(q)], polId, 0) > 0) {
        for (int32_t i = 0; i < other.PBACount; ++i)
          if (ArcPointInside(*this, other.PBA[i], polId, false)) {
            p.PAR = parentId;
            adopted.push_back(q);
            other.PAR = polId;
            break;
          }
        continue;
      }
      if (otherArea > area && size_t(polId) < interior.size() && HitPolBox(interior[size_t(polId)], q, 0) > 0)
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
    RemoveChildren(m_pols.Items[parentId], adopted);
    SetChildren(*this, m_pols.Items[polId], adopted);
    m_pols.Items[polId].PAR = parentId;
    AppendChild(*this, parentId, polId, &rootCapacity);
    return;
  }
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
    RemoveChildren(m_pols.Items[parentId], adopted);
    SetChildren(*this, m_pols.Items[polId], adopted);
    m_pols.Items[polId].PAR = parentId;
    AppendChild(*this, parentId, polId, nullptr);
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
    AppendChild(*this, pol->PAR, c, nullptr);
    if (c >= 1 && c <= m_pols.Count) m_pols.Items[c].PAR = pol->PAR;
  }
  SetChildren(*this, *pol, {});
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
    SetChildren(*this, m_pols.Items[0], ids);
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
    SetChildren(*this, pol, {});
    if (i > 0) pol.PAR = -1;
  }
  VltLayerCoverQuad cover;
  cover.BuildPols(*this);
  for (int32_t i = 1; i <= count; ++i) {
    VltPol& pol = m_pols.Items[i];
    if (!pol.IsLive()) continue;
    double area = 0;
    TracedRingArea(pol.PBA, pol.PBACount, area);
    pol.Label.z = area;
  }
  std::vector<uint8_t> candidates(size_t(count) + 256);
  int32_t rootCapacity = 0;
  bool cancelled = false;
  for (int32_t j = 1; j <= count && !cancelled; ++j) {
    if (progress && (uint32_t(j) & mask) == 1 && progress->SetRatio(double(j) * j / (double(count) * count))) {
      cancelled = true;
      break;
    }
    const VltPol* pol = GetPol(j);
    if (!pol) continue;
    std::fill(candidates.begin(), candidates.end(), 0);
    cover.HitRect(pol->Bounds, &candidates);
    InsertPolInTree(j, 0, interior, rootCapacity, candidates.data());
  }
  for (int32_t i = 0; i <= count; ++i) {
    VltPol& pol = m_pols.Items[i];
    pol.Label = savedLabels[size_t(i)];
    if (pol.PAR < 0) pol.PAR = oldParents[size_t(i)];
    if (cancelled) {
      SetChildren(*this, pol, oldLists[size_t(i)]);
      pol.PAR = oldParents[size_t(i)];
    }
  }
  if (cancelled) return 0;
  if (interiorOut) *interiorOut = std::move(interior);
  return 1;
}
