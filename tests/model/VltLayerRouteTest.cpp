// Route search: least costs checked against an independent Dijkstra over generated
// networks (plain lengths, one-way arcs, and costs that differ by direction), and the
// single rules (penalty, limits, relief at degree-two nodes, node paths to arcs).
#include <cmath>
#include <queue>
#include <random>

#include "VltLayerTestUtil.h"
#include "model/db/VltFieldType.h"

using namespace layer_test;

namespace {

struct Edge {
  int32_t to;
  double cost;
};

// Binary-heap Dijkstra: least cost from `from` to every node, infinity when unreachable.
std::vector<double> Dijkstra(const std::vector<std::vector<Edge>>& graph, int32_t from) {
  std::vector<double> d(graph.size(), INFINITY);
  using Item = std::pair<double, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  d[size_t(from)] = 0;
  queue.push({0, from});
  while (!queue.empty()) {
    auto [dv, v] = queue.top();
    queue.pop();
    if (dv > d[size_t(v)]) continue;
    for (const Edge& e : graph[size_t(v)])
      if (dv + e.cost < d[size_t(e.to)]) {
        d[size_t(e.to)] = dv + e.cost;
        queue.push({d[size_t(e.to)], e.to});
      }
  }
  return d;
}

// A random network of `n` nodes on a grid with straight arcs between random pairs; each
// arc has a forward and a backward value in the arc table's columns 0 and 1.
struct Network {
  std::vector<_FPOINT> nodes;
  struct Arc {
    int32_t n1, n2;
    double forward, backward;
  };
  std::vector<Arc> arcs;
};

Network Generate(std::mt19937& rng, int32_t n, int32_t m) {
  Network net;
  std::uniform_int_distribution<int> coord(0, 50), pick(0, n - 1), value(1, 40);
  for (int32_t i = 0; i < n; ++i) net.nodes.push_back({double(i * 100 + coord(rng)), double(coord(rng)), 0});
  for (int32_t k = 0; k < m; ++k) {
    const int32_t a = pick(rng), b = pick(rng);
    if (a != b) net.arcs.push_back({a + 1, b + 1, double(value(rng)), double(value(rng))});
  }
  return net;
}

void Build(VltLayer& layer, const Network& net) {
  for (const _FPOINT& p : net.nodes) AddNode(layer, p);
  VltDb* db = layer.GetDb(kVltKindArc);
  db->AddFieldNamed(kVltTypeReal, u"fwd", 0, 0);
  db->AddFieldNamed(kVltTypeReal, u"back", 0, 0);
  for (const auto& a : net.arcs) {
    // Parallel arcs between the same nodes are allowed; AddArc joins nodes by position.
    const int32_t id = AddArc(layer, {net.nodes[size_t(a.n1 - 1)], net.nodes[size_t(a.n2 - 1)]});
    db->SetRecordCount(id);
    db->SetDouble(0, id, a.forward);
    db->SetDouble(1, id, a.backward);
  }
}

enum class Costs { Length, LengthOneWay, ByDirection };

std::vector<std::vector<Edge>> Graph(const Network& net, Costs costs) {
  std::vector<std::vector<Edge>> g(net.nodes.size() + 1);
  for (const auto& a : net.arcs) {
    const double length = KwDistance2D(net.nodes[size_t(a.n1 - 1)], net.nodes[size_t(a.n2 - 1)]);
    switch (costs) {
      case Costs::Length:
        g[size_t(a.n1)].push_back({a.n2, length});
        g[size_t(a.n2)].push_back({a.n1, length});
        break;
      case Costs::LengthOneWay:
        g[size_t(a.n1)].push_back({a.n2, length});
        break;
      case Costs::ByDirection:
        g[size_t(a.n1)].push_back({a.n2, a.forward});
        g[size_t(a.n2)].push_back({a.n1, a.backward});
        break;
    }
  }
  return g;
}

}  // namespace

TEST_F(LayerTest, RoutesAgreeWithDijkstraOnGeneratedNetworks) {
  std::mt19937 rng(20240611);
  struct {
    Costs costs;
    int32_t field, mode, oneWay;
  } variants[] = {
      {Costs::Length, -1, 0, 0},
      {Costs::LengthOneWay, -1, 0, 1},
      {Costs::ByDirection, 0, 0x13, 0},  // value mode, the way back from the next column
  };
  int checked = 0;
  for (int graph = 0; graph < 12; ++graph) {
    const Network net = Generate(rng, 14, 30);
    VltLayer layer;
    Build(layer, net);
    for (const auto& v : variants) {
      const std::vector<std::vector<Edge>> g = Graph(net, v.costs);
      for (int32_t from : {1, 5}) {
        const std::vector<double> expected = Dijkstra(g, from);
        for (int32_t to = 1; to <= int32_t(net.nodes.size()); ++to) {
          KwIntArray path;
          double cost = -1;
          const bool found =
              layer.FindRoute(from, to, path, &cost, v.field, v.mode, 0, 0, v.oneWay, 0, nullptr, nullptr, nullptr);
          ASSERT_EQ(found, std::isfinite(expected[size_t(to)])) << graph << " " << from << "->" << to;
          if (!found) continue;
          EXPECT_NEAR(cost, expected[size_t(to)], 1e-6) << graph << " " << from << "->" << to;
          if (from != to) {
            EXPECT_EQ(path[0], from);
            EXPECT_EQ(path[path.GetSize() - 1], to);
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100);
}

TEST_F(LayerTest, RouteRulesPenaltyLimitAndRelief) {
  VltLayer layer;
  // 1 --a1--> 2 <--a2-- 3: arc 2 is digitised from node 3 to node 2.
  AddArc(layer, {{0, 0}, {10, 0}});
  AddArc(layer, {{20, 0}, {10, 0}});
  KwIntArray path;
  double cost = -1;
  ASSERT_TRUE(layer.FindRoute(2, 2, path, &cost, -1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(path.GetSize(), 0);
  EXPECT_EQ(cost, 0);
  EXPECT_FALSE(layer.FindRoute(1, 3, path, &cost, -1, 0, 0, 0, 1, 0, nullptr, nullptr, nullptr));
  ASSERT_TRUE(layer.FindRoute(1, 3, path, &cost, -1, 0, 0, 0, -10, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(cost, 20);
  ASSERT_TRUE(layer.FindRouteEx(1, 3, path, &cost, -1, 0, 0, 0, 0, 0, 5, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(cost, 25);
  ASSERT_TRUE(layer.FindRouteEx(1, 2, path, &cost, -1, 0, 0, 0, 0, 0, 5, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(cost, 15);
  EXPECT_FALSE(layer.FindRoute(1, 3, path, &cost, -1, 0, 0, 0, 0, 20, nullptr, nullptr, nullptr));

  KwIntArray arcs;
  const int32_t nodes[] = {1, 2, 2, 3};
  KwIntArray list;
  for (int32_t n : nodes) list.Add(n);
  ASSERT_EQ(layer.NodePathToArcs(list, arcs, 0), 1);
  ASSERT_EQ(arcs.GetSize(), 2);
  EXPECT_EQ(arcs[0], 1);
  EXPECT_EQ(arcs[1], -2);
}

TEST_F(LayerTest, RouteCostsFromSpeedAndClassColumns) {
  VltLayer layer;
  AddArc(layer, {{0, 0}, {10, 0}});
  AddArc(layer, {{10, 0}, {20, 0}});
  VltDb* db = layer.GetDb(kVltKindArc);
  db->AddFieldNamed(kVltTypeInteger, u"v", 0, 0);
  db->SetRecordCount(2);
  db->SetInt(0, 1, 5);
  db->SetInt(0, 2, 0);
  KwIntArray path;
  double cost = 0;
  ASSERT_TRUE(layer.FindRoute(1, 2, path, &cost, 0, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(cost, 2);  // 10 / speed 5
  EXPECT_FALSE(layer.FindRoute(1, 3, path, &cost, 0, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr));
  db->SetInt(0, 2, 60);
  ASSERT_TRUE(layer.FindRoute(1, 3, path, &cost, 0, 0x103, 0, 0, 0, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(cost, 10 + 30);  // class 60 or more: length times the low byte
}
