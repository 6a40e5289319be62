// Least-cost routes between two nodes over the arcs of a layer: arc costs from lengths or
// from arc attributes (speed, factor, value, class), one-way rules, flag filters, a
// per-node penalty and a cost limit; and the signed arcs that join a node sequence.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/KwProgress.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr double kUnreached = 1e30;

struct RouteSearch {
  VltLayer* layer = nullptr;
  VltDb* arcDb = nullptr;
  int32_t costField = -1;
  int32_t costMode = 0;
  int32_t oneWay = 0;
  bool degreeTwoRelief = false;
  double nodePenalty = 0;
  // One cached cost per arc and direction: with a field for the way against the arc
  // (mode bit 0x10) the two directions of an arc cost differently.
  std::vector<double> cost[2];
  std::vector<uint8_t> known[2];
  std::vector<double> distance;
  std::vector<int32_t> predecessor;
  int32_t arcFilter = 0;
  int32_t nodeFilter = 0;
  int32_t target = 0;
  double costLimit = kUnreached;
  VltLayer::RouteCostFn callback = nullptr;
  void* user = nullptr;
  KwProgress* progress = nullptr;
  uint32_t stepMask = 0;
  int64_t reached = 0;

  bool Allowed(int32_t s) const {
    int32_t rule = oneWay;
    if (rule >= 2) rule = arcDb ? arcDb->GetInt(rule - 2, std::abs(s)) : 1;
    return rule == 0 || (rule > 0 ? s > 0 : s < 0);
  }

  bool ArcCostRaw(int32_t s, double& out) {
    if (!Allowed(s)) return false;
    const int32_t a = std::abs(s);
    if (callback) return callback(user, layer, s, &out) != 0;
    double length = 0;
    if (costField < 0 || costMode == 0 || !arcDb) return layer->GetArcLength(a, out) != 0;
    if ((costMode & 0xFF00) == 0x100) {
      if (!layer->GetArcLength(a, length)) return false;
      const int32_t k = arcDb->GetInt(costField, a);
      if (k <= 0) return false;
      out = k >= 60 ? length * (costMode & 0xFF) : length;
      return true;
    }
    const int32_t field = (costMode & 0x10) && s <= 0 ? costField + 1 : costField;
    const double x = arcDb->GetField(field) ? arcDb->GetDouble(field, a) : 10;
    switch (costMode & 0xF) {
      case 1:
        if (x <= 0 || !layer->GetArcLength(a, length)) return false;
        out = length / x;
        return true;
      case 2:
        if (x < 0 || !layer->GetArcLength(a, length)) return false;
        out = length * x;
        return true;
      case 3:
        if (x < 0) return false;
        out = x;
        return true;
      default:
        return false;
    }
  }

  bool ArcCost(int32_t s, double& out) {
    if (!Allowed(s)) return false;
    const size_t a = size_t(std::abs(s));
    const int d = s > 0 ? 0 : 1;
    if (known[d][a]) {
      out = cost[d][a];
      return true;
    }
    if (!ArcCostRaw(s, out)) return false;
    known[d][a] = 1;
    cost[d][a] = out;
    return true;
  }

  bool PassesArcFilter(const VltArc& arc) const {
    if (arcFilter == 1) return (arc.Flags & kVltFlagMark) != 0;
    if (arcFilter == -1) return (arc.Flags & kVltFlagMark) == 0;
    return true;
  }

  void Relax(int32_t start) {
    const int32_t nodes = layer->Nodes().Count, arcs = layer->Arcs().Count;
    std::vector<uint8_t> active(size_t(nodes) + 1, 0), next(size_t(nodes) + 1, 0);
    active[size_t(start)] = 1;
    for (int32_t wave = 0; wave <= nodes; ++wave) {
      bool any = false;
      for (int32_t v = 1; v <= nodes; ++v) {
        if (!active[size_t(v)]) continue;
        const VltNode* node = layer->GetNode(v);
        if (!node) return;
        const double dv = distance[size_t(v)];
        for (int32_t i = 0; i < node->ArcCount; ++i) {
          const int32_t s = node->Arcs[i], a = std::abs(s);
          if (a < 1 || a > arcs) continue;
          const VltArc* arc = layer->GetArc(a);
          if (!arc || !PassesArcFilter(*arc)) continue;
          const int32_t u = s > 0 ? arc->N2 : arc->N1;
          if (u < 1 || u > nodes) continue;
          if (nodeFilter < 0) {
            const VltNode* other = layer->GetNode(u);
            if (!other) return;
            if (other->Flags & kVltFlagMark) continue;
          }
          double c = 0;
          bool ok = ArcCost(s, c);
          if (!ok && degreeTwoRelief && node->ArcCount == 2) ok = ArcCost(-s, c);
          if (!ok) continue;
          double d = dv + c + nodePenalty;
          if (u == target && wave > 0) d -= nodePenalty;
          if (!(d < costLimit) || !(d < distance[size_t(u)])) continue;
          if (distance[size_t(u)] >= kUnreached && progress) {
            ++reached;
            if ((uint64_t(reached) & stepMask) == 1) progress->SetPos(reached, nodes);
          }
          distance[size_t(u)] = d;
          predecessor[size_t(u)] = v;
          if (d < distance[size_t(target)]) {
            next[size_t(u)] = 1;
            any = true;
          }
        }
      }
      if (!any) return;
      active.swap(next);
      std::fill(next.begin(), next.end(), 0);
    }
  }
};

}  // namespace

bool VltLayer::FindRouteEx(int32_t from, int32_t to, KwIntArray& nodes, double* cost, int32_t costField,
                           int32_t costMode, int32_t arcFilter, int32_t nodeFilter, int32_t oneWay, double costLimit,
                           double nodePenalty, int32_t, RouteCostFn callback, void* user, KwProgress* progress) {
  if (from == to) {
    nodes.RemoveAll();
    if (cost) *cost = 0;
    return true;
  }
  const int32_t count = m_nodes.Count;
  if (to < 1 || to > count || from < 1 || from > count) return false;
  RouteSearch r;
  r.layer = this;
  r.arcDb = GetDb(kVltKindArc);
  r.costField = costField;
  r.costMode = costMode;
  r.oneWay = oneWay == -10 ? 1 : oneWay == -11 ? -1 : oneWay;
  r.degreeTwoRelief = oneWay == -10 || oneWay == -11;
  r.nodePenalty = nodePenalty;
  r.arcFilter = arcFilter;
  r.nodeFilter = nodeFilter;
  r.target = to;
  r.costLimit = costLimit > 0 ? costLimit : kUnreached;
  r.callback = callback;
  r.user = user;
  r.progress = progress;
  for (int d = 0; d < 2; ++d) {
    r.cost[d].assign(size_t(m_arcs.Count) + 1, 0);
    r.known[d].assign(size_t(m_arcs.Count) + 1, 0);
  }
  r.distance.assign(size_t(count) + 1, kUnreached);
  r.predecessor.assign(size_t(count) + 1, 0);
  if (GetNode(from)) {
    r.stepMask = progress ? progress->GetStepMask(uint64_t(count), 0) : 0;
    r.distance[size_t(from)] = 0;
    r.Relax(from);
  }
  if (!(r.distance[size_t(to)] < kUnreached) || r.predecessor[size_t(to)] == 0) return false;
  std::vector<int32_t> path{to};
  for (int32_t v = to; v != from && int32_t(path.size()) <= count;) {
    v = r.predecessor[size_t(v)];
    if (v == 0) return false;
    path.push_back(v);
  }
  if (path.back() != from) return false;
  nodes.RemoveAll();
  for (auto it = path.rbegin(); it != path.rend(); ++it) nodes.Add(*it);
  if (cost) *cost = r.distance[size_t(to)];
  return true;
}

bool VltLayer::FindRoute(int32_t from, int32_t to, KwIntArray& nodes, double* cost, int32_t costField, int32_t costMode,
                         int32_t arcFilter, int32_t nodeFilter, int32_t oneWay, double costLimit, RouteCostFn callback,
                         void* user, KwProgress* progress) {
  return FindRouteEx(from, to, nodes, cost, costField, costMode, arcFilter, nodeFilter, oneWay, costLimit, 0, 0,
                     callback, user, progress);
}

int VltLayer::NodePathToArcs(const KwIntArray& nodes, KwIntArray& arcs, int32_t arcFilter) {
  for (intptr_t k = 1; k < nodes.GetSize(); ++k) {
    const int32_t p = nodes[k - 1], q = nodes[k];
    if (p < 0 || p > m_nodes.Count || q < 0 || q > m_nodes.Count) return 0;
    if (p == q) continue;
    const VltNode* node = GetNode(p);
    if (!node || !GetNode(q)) return 0;
    int32_t best = 0;
    double bestLength = 0;
    for (int32_t i = 0; i < node->ArcCount; ++i) {
      const int32_t a = std::abs(node->Arcs[i]);
      const VltArc* arc = GetArc(a);
      if (!arc) continue;
      if (arcFilter > 0 && !(arc->Flags & kVltFlagMark)) continue;
      if (arcFilter < 0 && (arc->Flags & kVltFlagMark)) continue;
      int32_t candidate = 0;
      if (arc->N1 == p && arc->N2 == q)
        candidate = a;
      else if (arc->N2 == p && arc->N1 == q)
        candidate = -a;
      double length = 0;
      if (!candidate || !GetArcLength(a, length)) continue;
      if (!best || length < bestLength) {
        best = candidate;
        bestLength = length;
      }
    }
    if (!best) return 0;
    arcs.Add(best);
  }
  return 1;
}
