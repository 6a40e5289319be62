#include "model/layer/VltLayerCoverQuad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/layer/VltLayer.h"

void VltLayerCoverQuad::BuildArcs(VltLayer& layer) { Build(layer, kVltKindArc); }

void VltLayerCoverQuad::BuildPols(VltLayer& layer) { Build(layer, kVltKindPol); }

void VltLayerCoverQuad::Build(VltLayer& layer, int32_t kind) {
  m_layer = &layer;
  m_margin = layer.Data().Tolerance;
  _FRECT extent;
  layer.GetExtent(kind, false, 0, extent);
  extent.Inflate(m_margin, m_margin);
  Create(extent, 0);
  const int32_t count = kind == kVltKindArc ? layer.Arcs().Count : layer.Pols().Count;
  for (int32_t id = 1; id <= count; ++id) {
    const VltItemHead* head = kind == kVltKindArc ? static_cast<const VltItemHead*>(layer.GetArc(id))
                                                  : static_cast<const VltItemHead*>(layer.GetPol(id));
    if (!head) continue;
    _FRECT box = kind == kVltKindArc ? layer.GetArc(id)->Bounds : layer.GetPol(id)->Bounds;
    box.Inflate(m_margin, m_margin);
    Insert(id, box);
  }
  m_hits.assign(size_t(count) + 255, 0);
  m_kind = kind;
}

std::vector<uint8_t>* VltLayerCoverQuad::GetHitBuffer(int32_t id) {
  return id >= 0 && size_t(id) < m_hits.size() ? &m_hits : nullptr;
}

int32_t VltLayerCoverQuad::FindPolAt(const _FPOINT& p, std::vector<uint8_t>* buffer, int32_t flags) {
  if (!m_layer || m_layer->Pols().Count <= 0 || !m_layer->Pols().Items) return 0;
  const int32_t count = m_layer->Pols().Count;
  const VltPol& root = m_layer->Pols().Items[0];
  // The first top-level polygon, in the root's order, whose subtree holds the point.
  auto firstInRootOrder = [&](const uint8_t* hits) {
    const std::vector<int32_t> top(root.PCH, root.PCH + root.PCHCount);
    for (int32_t child : top) {
      if (child < 1 || child > count || !hits[size_t(child)]) continue;
      const int32_t r = m_layer->HitPolTreeMasked(p, child, flags, hits);
      if (r > 0) return r;
    }
    return 0;
  };
  if (buffer) {
    std::vector<uint8_t>& hits = *buffer;
    if (hits.size() < size_t(count) + 1) hits.resize(size_t(count) + 1);
    std::memset(hits.data(), 0, size_t(count) + 1);
    HitPoint(p, &hits);
    return firstInRootOrder(hits.data());
  }
  // Without a buffer of the caller's, the search costs what the candidates at the point
  // cost: only the flags set are cleared again, and the root's list is read only when two
  // top-level polygons both hold the point (the first in its order answers then).
  if (m_marks.size() < size_t(count) + 1) m_marks.assign(size_t(count) + 1, 0);
  m_marked.clear();
  HitPoint(p, m_marks, m_marked);
  int32_t found = 0, holders = 0;
  for (int32_t c : m_marked) {
    if (c < 1 || c > count || m_layer->Pols().Items[c].PAR != 0 || !m_layer->GetPol(c)) continue;
    const int32_t r = m_layer->HitPolTreeMasked(p, c, flags, m_marks.data());
    if (r > 0 && holders++ == 0) found = r;
  }
  if (holders > 1) found = firstInRootOrder(m_marks.data());
  for (int32_t c : m_marked) m_marks[size_t(c)] = 0;
  return found;
}

int32_t VltLayerCoverQuad::FindPol(const _FPOINT& p, int32_t flags) {
  if (!m_layer || m_layer->Pols().Count <= 0) return 0;
  std::vector<int32_t> candidates;
  CollectAtPoint(p, candidates);
  for (int32_t id : candidates)
    if (m_layer->HitPolTree(p, id, flags) == id) return id;
  return 0;
}

int32_t VltLayerCoverQuad::NearestArc(const _FPOINT& p, const _FPOINT& half) {
  if (!m_layer) return 0;
  const int32_t count = m_layer->Arcs().Count;
  if (m_hits.size() < size_t(count) + 1) m_hits.resize(size_t(count) + 1);
  std::memset(m_hits.data(), 0, size_t(count) + 1);
  const _FRECT box{p.x - half.x, p.y - half.y, p.x + half.x, p.y + half.y};
  HitRect(box, &m_hits);
  double best = 1e30;
  int32_t bestArc = 0;
  for (int32_t id = 1; id <= count; ++id) {
    const VltArc* arc = m_hits[size_t(id)] ? m_layer->GetArc(id) : nullptr;
    if (!arc) continue;
    const _FRECT& b = arc->Bounds;
    if (b.maxx < box.minx || b.minx > box.maxx || b.maxy < box.miny || b.miny > box.maxy) continue;
    for (int32_t i = 0; i + 1 < arc->PointCount; ++i) {
      const _FPOINT& a = arc->Points[i];
      const _FPOINT& c = arc->Points[i + 1];
      const double dx = c.x - a.x, dy = c.y - a.y;
      const double len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double qx = a.x + t * dx, qy = a.y + t * dy;
      if (qx < box.minx || qx > box.maxx || qy < box.miny || qy > box.maxy) continue;
      const double d = std::hypot(p.x - qx, p.y - qy);
      if (d < best) {
        best = d;
        bestArc = id;
      }
    }
  }
  return bestArc;
}
