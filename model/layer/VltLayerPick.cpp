// Which arcs, nodes and points of a layer lie under the cursor.
#include "model/layer/VltLayerPick.h"

#include <algorithm>
#include <limits>
#include <set>

#include "geometry/core/RectOutcode.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerRenderHooks.h"

VltPickBox::VltPickBox(const _FPOINT& at, double halfX, double halfY, bool roundAperture, double axis)
    : q(at), tx(halfX), ty(halfY), round(roundAperture && (halfX != 0 || halfY != 0)), k(axis) {
  box.minx = q.x - tx;
  box.maxx = q.x + tx;
  box.miny = q.y - ty;
  box.maxy = q.y + ty;
}

bool VltPickBox::InEllipse(const _FPOINT& p) const {
  if (!round) return true;
  const double dx = p.x - q.x, dy = p.y - q.y;
  const double ex = tx != 0 ? dx * dx / (tx * tx) : (dx == 0 ? 0 : 2);
  const double ey = ty != 0 ? dy * dy / (ty * ty) : (dy == 0 ? 0 : 2);
  return ex + ey <= 1;
}

bool VltPickBox::Accepts(const _FPOINT& p) const { return PointRectOutcode(p, box) == 0 && InEllipse(p); }

bool VltPickBox::BoxMisses(const _FRECT& bounds) const { return RectOutsideRect(bounds, box) != 0; }

_FPOINT VltPickBox::Nearest(const _FPOINT& a, const _FPOINT& b) const {
  const double ex = b.x - a.x, ey = (b.y - a.y) * k;
  const double len = ex * ex + ey * ey;
  if (len <= 0) return a;
  double t = (ex * (q.x - a.x) + ey * (q.y - a.y) * k) / len;
  t = std::clamp(t, 0.0, 1.0);
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

double VltLayer::PickAxisFactor(const _FPOINT& q, double tx) {
  if (!IsDegree()) return 1;
  double mx = 0, my = 0;
  if (tx <= 0) tx = 1e-6;
  if (!NativeLengthToMetres(tx, &mx, &my, &q) || mx <= 0) return 1;
  return my / mx;
}

// ---- pick exclusion ---------------------------------------------------------------------

void VltLayer::SetPickExclusion(int32_t mode, int32_t arcId, int32_t vertex, int32_t nodeId) {
  PickExclusion = {mode, arcId, vertex, nodeId};
}

void VltLayer::SetPickVertex(int32_t arcId, int32_t vertex) {
  int32_t node = 0;
  const VltArc* any = GetArc(arcId, true);
  // A live arc keeps its end nodes pickable; only a vanished arc leaves its node behind.
  if (any && !any->IsLive()) {
    if (vertex == 0)
      node = any->N1;
    else if (vertex == any->PointCount - 1)
      node = any->N2;
  }
  PickVertex = {arcId, vertex, node};
}

int VltLayer::IsPickVertexExcluded(int32_t arcId, int32_t b, int32_t t) const {
  const auto [a2, v2, x2] = PickVertex;
  if (arcId == a2 && (v2 == -1 || b == v2 || (t == 2 && std::abs(b - v2) <= 1))) return 1;
  const VltArc* c = GetArc(arcId, true);
  if (!c || x2 == 0) return 0;
  const int32_t last = c->PointCount - 1;
  int32_t node = 0;
  if (b == 0)
    node = c->N1;
  else if (b == last || (t == 2 && b >= last - 1))
    node = c->N2;
  return node != 0 && node == x2 ? 1 : 0;
}

int VltLayer::IsPickExcluded(int32_t arcId, int32_t b, int32_t t) const {
  const auto [mode, aId, v, x] = PickExclusion;
  if (mode == 0) return 0;
  if (mode == -1) return arcId == aId ? 1 : 0;
  const VltArc* c = GetArc(arcId, true);
  if (!c || b < 0 || b > c->PointCount - 1) return 0;
  const VltArc* a = GetArc(aId, true);
  const int32_t na = a ? a->PointCount : 0;
  const int32_t aStart = a ? a->N1 : 0, aEnd = a ? a->N2 : 0;
  const int32_t nc = c->PointCount;
  const int32_t f = b == 0 ? c->N1 : (b == nc - 1 ? c->N2 : 0);
  if (x == 0) {
    if (f == 0 && arcId == aId) {
      const int32_t d = std::abs(v - b);
      return (d < 2 || (t == 1 && d < 3) || (t == 2 && b < v && v - b < 3)) ? 1 : 0;
    }
    if (f == 0) {
      const int32_t g = v < 2 ? aStart : (v >= na - 2 ? aEnd : 0);
      if (g == 0) return 0;
      int32_t h;
      if (nc < 3)
        h = b == 0 ? c->N1 : c->N2;
      else
        h = (b == 0 || (b == 1 && t == 1)) ? c->N1 : (b >= nc - 2 ? c->N2 : 0);
      return g == h ? 1 : 0;
    }
    if ((v < 3 && aStart == f) || (v >= na - 3 && aEnd == f)) return 1;
    const int32_t o = f == c->N1 ? c->N2 : c->N1;
    return ((v < 2 && aStart == o) || (v >= na - 2 && aEnd == o)) ? 1 : 0;
  }
  if (f == 0 && ((b < 1 && c->N1 == x) || (b >= nc - 2 && c->N2 == x) || (t == 1 && b < 3 && c->N1 == x) ||
                 (t == 1 && b >= nc - 3 && c->N2 == x)))
    return 1;
  if (nc == 2) {
    if (x == f || (b == 0 && x == c->N2)) return 1;
    auto ends = [&](int32_t other) {
      if (t == 1) return (c->N1 == other && b < 2) || (c->N2 == other && b >= 0);
      return (c->N1 == other && b < 1) || (c->N2 == other && b > 0);
    };
    if (c->N1 == x) return ends(aEnd) ? 1 : 0;
    if (na == 2) return ends(aStart) ? 1 : 0;
    return 0;
  }
  if (x == f) return 1;
  if (const VltNode* node = GetNode(x, true); node && f != 0)
    for (int32_t i = 0; i < node->ArcCount; ++i) {
      const VltArc* other = GetArc(std::abs(node->Arcs[i]), true);
      if (other && other->PointCount < 3 && (other->N1 == f || other->N2 == f)) return 1;
    }
  return 0;
}

// ---- arc vertices and segments ------------------------------------------------------------

namespace {
enum : uint32_t {
  kPickVertices = 0x1,
  kPickSegments = 0x2,
  kPickKeepDuplicates = 0x4000,
  kPickByDistance = 0x8000,
  kPickAll = 0x10000000,
};
constexpr double kFar = 1e10;

// Keeps a hit in a best list by the rules shared by vertex and segment hits.
void KeepHit(std::vector<_ITEMIDEx>& list, double& best, const _ITEMIDEx& hit, double m, bool all) {
  if (all) {
    list.push_back(hit);
  } else if (hit.Distance < best - m) {
    list.assign(1, hit);
    best = hit.Distance;
  } else if (hit.Distance < best) {
    list.insert(list.begin(), hit);
    best = hit.Distance;
  } else {
    list.push_back(hit);
  }
}
}  // namespace

VltPickStyle::VltPickStyle(VltLayer& layer, int32_t kind, double s) : arcs(kind == kVltKindArc), scale(s) {
  if (s <= 0) return;
  params = layer.GetRenderParams(kind);
  int32_t keys[4];
  if (!params || !layer.GetRenderKeyFields(kind, keys) || keys[0] < 0) return;
  key = keys[0];
  db = layer.GetDb(kind);
}

bool VltPickStyle::Shown(int32_t id) const {
  if (!On()) return true;
  return (arcs ? IsArcPenVisibleAt(*db, id, key, params, scale) : IsPntPatVisibleAt(*db, id, key, params, scale)) != 0;
}

int VltLayer::PickItems(const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance, std::vector<_ITEMIDEx>& out,
                        bool round, bool useExclusion, bool useVertexExclusion, int32_t headFilter, bool onlyMarked,
                        double scale) {
  return PickItemsIn(nullptr, q, flags, tolerance, out, round, useExclusion, useVertexExclusion, headFilter, onlyMarked,
                     scale);
}

int VltLayer::PickItemAmong(const std::vector<int32_t>& arcs, const _FPOINT& q, uint32_t flags,
                            const _FPOINT& tolerance, int32_t& arcId, int32_t& index, bool round, bool useExclusion,
                            bool useVertexExclusion, bool onlyMarked, _FPOINT* firstPoint, double* firstDistance) {
  std::vector<_ITEMIDEx> hits;
  const int result =
      PickItemsIn(&arcs, q, flags, tolerance, hits, round, useExclusion, useVertexExclusion, 0, onlyMarked, 0);
  if (hits.empty()) return 0;
  arcId = hits.front().ItemId;
  index = hits.front().Index;
  if (firstPoint) *firstPoint = hits.front().Point;
  if (firstDistance) *firstDistance = hits.front().Distance;
  return result;
}

int VltLayer::PickItemsIn(const std::vector<int32_t>* among, const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance,
                          std::vector<_ITEMIDEx>& out, bool round, bool useExclusion, bool useVertexExclusion,
                          int32_t headFilter, bool onlyMarked, double scale) {
  out.clear();
  const double tx = tolerance.x, ty = tolerance.y;
  const double m = tolerance.z > 0 ? tolerance.z : std::max(Data().Tolerance, 1e-12);
  const VltPickBox pick(q, tx, ty, round, PickAxisFactor(q, tx));
  const bool all = (flags & kPickAll) != 0;
  double bv = kFar, bs = kFar;
  std::vector<_ITEMIDEx> verts, segs;
  const VltPickStyle style(*this, kVltKindArc, scale);

  const size_t visits = among ? among->size() : size_t(std::max(m_arcs.Count, 0));
  for (size_t at = 0; at < visits; ++at) {
    const int32_t id = among ? (*among)[at] : int32_t(at + 1);
    const VltArc* arc = id >= 1 ? GetArc(id) : nullptr;
    if (!arc) continue;
    if (headFilter > 0 && arc->Mark == 1) continue;
    if (headFilter < 0 && arc->Mark != 1) continue;
    if (onlyMarked && !(arc->Flags & kVltFlagMark)) continue;
    if (pick.BoxMisses(arc->Bounds)) continue;
    int styleState = 0;  // 0 unknown, 1 shown, -1 hidden
    auto hidden = [&] {
      if (styleState == 0) styleState = style.Shown(id) ? 1 : -1;
      return styleState < 0;
    };
    const int32_t n = arc->PointCount;
    for (int32_t i = 0; i < n; ++i) {
      const _FPOINT& p = arc->Points[i];
      if (flags & kPickVertices) {
        const bool skip = (useExclusion && (IsPickExcluded(id, i, 1) || IsPickExcluded(id, i + 1, 1))) ||
                          (useVertexExclusion && IsPickVertexExcluded(id, i, 1)) || !pick.Accepts(p);
        if (!skip) {
          const double d = pick.Scaled(p);
          if (d <= bv + m) {
            if (hidden()) break;
            _ITEMIDEx hit;
            hit.LayerId = int32_t(GetId());
            hit.ItemId = id;
            hit.Index = i;
            hit.Point = p;
            hit.Distance = d;
            KeepHit(verts, bv, hit, m, all);
          }
        }
      }
      if ((flags & kPickSegments) && i < n - 1) {
        if ((useExclusion && IsPickExcluded(id, i, 2)) || (useVertexExclusion && IsPickVertexExcluded(id, i, 2)))
          continue;
        const _FPOINT near = pick.Nearest(p, arc->Points[i + 1]);
        if (!pick.Accepts(near)) continue;
        const double d = pick.Scaled(near);
        if (d <= bs + m) {
          if (hidden()) break;
          _ITEMIDEx hit;
          hit.Word = 1;
          hit.LayerId = int32_t(GetId());
          hit.ItemId = id;
          hit.Index = i;
          hit.Point = near;
          hit.Distance = d;
          KeepHit(segs, bs, hit, m, all);
        }
      }
    }
  }

  if (!(flags & kPickKeepDuplicates)) {
    // Arcs meeting at one node under the cursor report that node once.
    for (auto* list : {&verts, &segs}) {
      std::set<int32_t> seen;
      for (size_t j = list->size(); j-- > 0;) {
        const _ITEMIDEx& h = (*list)[j];
        const VltArc* arc = GetArc(h.ItemId, true);
        if (!arc) continue;
        int32_t node = 0;
        if (h.Index == 0)
          node = arc->N1;
        else if (h.Word == 0 && h.Index == arc->PointCount - 1)
          node = arc->N2;
        if (node == 0) continue;
        if (!seen.insert(node).second) list->erase(list->begin() + std::ptrdiff_t(j));
      }
    }
  }

  if (all) {
    out = verts;
    out.insert(out.end(), segs.begin(), segs.end());
    return !verts.empty() ? 1 : (!segs.empty() ? 2 : 0);
  }
  if (!verts.empty() && !segs.empty()) {
    const double dv = verts.front().Distance, ds = segs.front().Distance;
    bool vertexWins;
    if (flags & kPickByDistance) {
      vertexWins = ds >= dv || KwIsNear(*this, verts.front().Point, segs.front().Point);
    } else {
      const double r = std::hypot(tx, ty);
      vertexWins = dv <= 2 * ds || (dv < r && r < ds) || dv < r / 3;
    }
    if (vertexWins)
      segs.clear();
    else
      verts.clear();
  }
  if (!verts.empty()) {
    out = std::move(verts);
    return 1;
  }
  if (!segs.empty()) {
    out = std::move(segs);
    return 2;
  }
  return 0;
}

int VltLayer::PickItemIds(const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance, std::vector<_ITEMID>& out,
                          bool round, bool useExclusion, bool useVertexExclusion, int32_t headFilter, bool onlyMarked,
                          double scale, _FPOINT* firstPoint, double* firstDistance) {
  std::vector<_ITEMIDEx> hits;
  const int result =
      PickItems(q, flags, tolerance, hits, round, useExclusion, useVertexExclusion, headFilter, onlyMarked, scale);
  out.clear();
  for (const _ITEMIDEx& h : hits) {
    _ITEMID ref;
    ref.Kind = h.Kind;
    ref.HitKind = h.HitKind;
    ref.Word = h.Word;
    ref.LayerId = h.LayerId;
    ref.ItemId = h.ItemId;
    ref.Index = h.Index;
    out.push_back(ref);
  }
  if (!hits.empty()) {
    if (firstPoint) *firstPoint = hits.front().Point;
    if (firstDistance) *firstDistance = hits.front().Distance;
  }
  return result;
}

int VltLayer::PickItem(const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance, int32_t& arcId, int32_t& index,
                       bool round, bool useExclusion, bool useVertexExclusion, int32_t headFilter, bool onlyMarked,
                       _FPOINT* firstPoint, double* firstDistance) {
  std::vector<_ITEMID> ids;
  const int result = PickItemIds(q, flags, tolerance, ids, round, useExclusion, useVertexExclusion, headFilter,
                                 onlyMarked, 0, firstPoint, firstDistance);
  if (ids.empty()) return 0;
  arcId = ids.front().ItemId;
  index = ids.front().Index;
  return result;
}

// ---- nodes and points --------------------------------------------------------------------

namespace {
template <class Store, class PosOf>
int32_t NearestOf(const Store& store, const VltPickBox& pick, bool onlyMarked, double* distance, PosOf pos) {
  int32_t best = 0;
  double bestD = kFar;
  for (int32_t id = 1; id <= store.Count; ++id) {
    const auto& item = store.Items[id];
    if (!item.IsLive() || (onlyMarked && !(item.Flags & kVltFlagMark))) continue;
    const _FPOINT& p = pos(item);
    if (!pick.Accepts(p)) continue;
    const double d = pick.Plain(p);
    if (best == 0 || d < bestD) {
      best = id;
      bestD = d;
    }
  }
  if (distance) *distance = best ? bestD : kFar;
  return best;
}

template <class Store, class PosOf>
int32_t AllNearestOf(const Store& store, const VltPickBox& pick, bool onlyMarked, const VltPickStyle& style,
                     KwIntArray& out, double* distance, PosOf pos) {
  double bestD = kFar;
  bool any = false;
  for (int32_t id = 1; id <= store.Count; ++id) {
    const auto& item = store.Items[id];
    if (!item.IsLive() || (onlyMarked && !(item.Flags & kVltFlagMark))) continue;
    const _FPOINT& p = pos(item);
    if (!pick.Accepts(p) || !style.Shown(id)) continue;
    const double d = pick.Plain(p);
    if (!any || d < bestD) {
      out.RemoveAll();
      out.Add(id);
      bestD = d;
      any = true;
    } else if (d == bestD) {
      out.Add(id);
    }
  }
  if (distance) *distance = any ? bestD : kFar;
  return static_cast<int32_t>(out.GetSize());
}
}  // namespace

int32_t VltLayer::NearestNode(const _FPOINT& q, double tx, double ty, bool round, bool onlyMarked, double* distance) {
  return NearestOf(m_nodes, VltPickBox(q, tx, ty, round, 1), onlyMarked, distance,
                   [](const VltNode& n) -> const _FPOINT& { return n.Pos; });
}

int32_t VltLayer::NearestPnt(const _FPOINT& q, double tx, double ty, bool round, bool onlyMarked, double* distance) {
  return NearestOf(m_pnts, VltPickBox(q, tx, ty, round, 1), onlyMarked, distance,
                   [](const VltPnt& n) -> const _FPOINT& { return n.Pos; });
}

int32_t VltLayer::PickNodes(const _FPOINT& q, double tx, double ty, KwIntArray& out, bool round, bool onlyMarked,
                            double* distance, double scale) {
  const VltPickStyle style(*this, kVltKindNode, scale);
  return AllNearestOf(m_nodes, VltPickBox(q, tx, ty, round, 1), onlyMarked, style, out, distance,
                      [](const VltNode& n) -> const _FPOINT& { return n.Pos; });
}

int32_t VltLayer::PickPntsInRect(const _FPOINT& q, double tx, double ty, KwIntArray& out, bool round, bool onlyMarked,
                                 double* distance, double scale) {
  const VltPickStyle style(*this, kVltKindPnt, scale);
  return AllNearestOf(m_pnts, VltPickBox(q, tx, ty, round, 1), onlyMarked, style, out, distance,
                      [](const VltPnt& n) -> const _FPOINT& { return n.Pos; });
}

// ---- arcs by segment and by tile -----------------------------------------------------------

int32_t VltLayer::PickArcsBySegment(const _FPOINT& q, int32_t options, double tx, double ty, KwIntArray& arcs,
                                    std::vector<double>& distances, std::vector<_FPOINT>& points) {
  const VltPickBox pick(q, tx, ty, true, PickAxisFactor(q, tx));
  const double r = std::hypot(tx, ty);
  std::vector<_MSCAN_LIST_> found;
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    const VltArc* arc = GetArc(id);
    if (!arc || ((options & 0x1) && !(arc->Flags & kVltFlagMark)) || pick.BoxMisses(arc->Bounds)) continue;
    for (int32_t i = 0; i + 1 < arc->PointCount; ++i) {
      const _FPOINT near = pick.Nearest(arc->Points[i], arc->Points[i + 1]);
      double d;
      if (r == 0) {
        if (near.x != q.x || near.y != q.y) continue;
        d = 0;
      } else {
        if (!pick.InEllipse(near)) continue;
        d = pick.Plain(near);
      }
      if (d <= r) found.push_back({id, d, near});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const _MSCAN_LIST_& a, const _MSCAN_LIST_& b) {
    return a.Distance != b.Distance ? a.Distance < b.Distance : a.ArcId < b.ArcId;
  });
  arcs.RemoveAll();
  distances.clear();
  points.clear();
  std::set<int32_t> seen;
  for (const _MSCAN_LIST_& e : found) {
    if (!seen.insert(e.ArcId).second) continue;
    arcs.Add(e.ArcId);
    distances.push_back(e.Distance);
    points.push_back(e.Point);
  }
  return static_cast<int32_t>(arcs.GetSize());
}

int32_t VltLayer::ListArcsInTile(int32_t column, int32_t row, int32_t n, int32_t* out, bool onlyMarked) const {
  _FRECT tile{-1e30, -1e30, 1e30, 1e30};
  if (n > 1) {
    _FRECT ext;
    GetExtent(ext);
    auto span = [n](double lo, double hi, int32_t c, double& a, double& b) {
      const double w = hi - lo;
      if (c < 0) {
        a = -1e30;
        b = lo;
      } else if (c >= n) {
        a = hi;
        b = 1e30;
      } else {
        a = lo + c * w / n;
        b = lo + (c + 1) * w / n;
      }
    };
    span(ext.minx, ext.maxx, column, tile.minx, tile.maxx);
    span(ext.miny, ext.maxy, row, tile.miny, tile.maxy);
  }
  int32_t written = 0;
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    const VltArc* arc = GetArc(id);
    if (!arc || (onlyMarked && !(arc->Flags & kVltFlagMark))) continue;
    if (n > 1 && RectOutsideRect(arc->Bounds, tile)) continue;
    out[written++] = id;
  }
  return written;
}

// ---- arcs by grid cell ----------------------------------------------------------------------

int32_t VltLayer::CollectArcsInCell(int32_t k, int32_t l, int32_t n, std::vector<int32_t>& out, bool onlyMarked) const {
  out.clear();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  _FRECT cell{-kInf, -kInf, kInf, kInf};
  if (n > 1) {
    _FRECT e;
    GetExtent(e);
    const double w = (e.maxx - e.minx) / n, h = (e.maxy - e.miny) / n;
    auto strip = [n](int32_t i, double lo, double size, double hi, double& a, double& b) {
      a = i <= -1 ? -kInf : (i >= n ? hi : lo + i * size);
      b = i <= -1 ? lo : (i >= n ? kInf : (i == n - 1 ? hi : lo + (i + 1) * size));
    };
    strip(k, e.minx, w, e.maxx, cell.minx, cell.maxx);
    strip(l, e.miny, h, e.maxy, cell.miny, cell.maxy);
  }
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    const VltArc& arc = m_arcs.Items[id];
    if (!arc.IsLive() || (onlyMarked && !(arc.Flags & kVltFlagMark))) continue;
    const _FRECT& b = arc.Bounds;
    if (b.maxx < cell.minx || b.minx > cell.maxx || b.maxy < cell.miny || b.miny > cell.maxy) continue;
    out.push_back(id);
  }
  return int32_t(out.size());
}
