#pragma once
// Helpers of the topology tests: a layer owned by a stand-in project (so undo calls are
// seen), arcs added through the layer's own primitives, and a full consistency check of
// nodes against arc ends that is independent of the code under test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VltLayerTestUtil.h"
#include "foundation/KwProgress.h"
#include "model/db/VltFieldType.h"
#include "model/layer/ArcCheckStats.h"
#include "model/layer/VltLayer.h"

namespace topology_test {

// The project hooks of the layer tests, also logging additions (100 + the item kind) and
// attribute records (10 + the kind), which the topology edits record.
class TopologyProjects : public layer_test::FakeProjects {
 public:
  int UndoRecordNodeAdded(uint32_t, uint32_t, int32_t id) override { return Log(kAdded + 2, id); }
  int UndoRecordArcAdded(uint32_t, uint32_t, int32_t id) override { return Log(kAdded + 1, id); }
  int UndoRecordNrmPntAdded(uint32_t, uint32_t, int32_t id) override { return Log(kAdded + 8, id); }
  int UndoRecordDbCells(uint32_t, uint32_t, int32_t kind, int32_t record, const std::vector<int32_t>*) override {
    return Log(10 + kind, record);
  }
  bool EnableUndo(uint32_t, bool on) override {
    undoSwitches.push_back(on);
    const bool was = undoOn;
    undoOn = on;
    return was;
  }
  std::vector<bool> undoSwitches;
  bool undoOn = true;

 private:
  static constexpr int32_t kAdded = 100;
  int Log(int32_t code, int32_t id) {
    undo.push_back({code, id});
    return 1;
  }
};

class TopologyTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    VltLayerServicesFind()->projects = &projects;
    projects.project.SetId(950);
  }
  void TearDown() override { VltLayerServicesFind()->projects = nullptr; }
  // Makes the layer belong to the stand-in project so that its undo hooks record.
  void Own(VltLayer& layer) { layer.SetOwner(&projects.project); }
  bool Recorded(int32_t code, int32_t id) const {
    for (const auto& [c, i] : projects.undo)
      if (c == code && i == id) return true;
    return false;
  }

  TopologyProjects projects;
};

// Answers "stop" at the n-th position report.
class CancelAt : public KwProgress {
 public:
  explicit CancelAt(int n) : m_left(n) {}
  int32_t SetPos(int64_t, int64_t) override { return Tick(); }
  int32_t SetRatio(double) override { return Tick(); }
  bool Fired() const { return m_left <= 0; }

 private:
  int32_t Tick() {
    if (--m_left != 0) return 0;
    SetCancelFlag(1);
    return 1;
  }
  int m_left;
};

inline int32_t Arc(VltLayer& layer, std::vector<_FPOINT> points) {
  return layer.AddArc(points.data(), static_cast<int32_t>(points.size()), 0);
}

inline std::vector<_FPOINT> PointsOf(VltLayer& layer, int32_t arcId) {
  const VltArc& a = layer.Arcs().Items[arcId];
  return std::vector<_FPOINT>(a.Points, a.Points + a.PointCount);
}

inline std::vector<int32_t> ListOf(VltLayer& layer, int32_t nodeId) {
  const VltNode& n = layer.Nodes().Items[nodeId];
  return n.Arcs ? std::vector<int32_t>(n.Arcs, n.Arcs + n.ArcCount) : std::vector<int32_t>();
}

// Empty when every live arc and live node name each other at equal positions, otherwise
// the first fault found.
inline std::string TopologyFault(VltLayer& layer) {
  auto count = [](const VltNode& n, int32_t e) {
    int32_t k = 0;
    for (int32_t i = 0; i < n.ArcCount; ++i) k += n.Arcs[i] == e;
    return k;
  };
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
    const VltArc& a = layer.Arcs().Items[id];
    if (!a.IsLive()) continue;
    const std::string name = "arc " + std::to_string(id);
    if (!a.Points || a.PointCount < 2) return name + " has fewer than two points";
    for (int32_t end : {id, -id}) {
      const int32_t nodeId = end > 0 ? a.N1 : a.N2;
      const VltNode* n = layer.GetNode(nodeId);
      if (!n || nodeId < 1) return name + " names a dead node " + std::to_string(nodeId);
      if (count(*n, end) != 1) return name + " is not listed once at node " + std::to_string(nodeId);
      const _FPOINT& p = end > 0 ? a.Points[0] : a.Points[a.PointCount - 1];
      if (!KwIsNear(layer, p, n->Pos)) return name + " ends away from node " + std::to_string(nodeId);
    }
  }
  for (int32_t id = 1; id <= layer.Nodes().Count; ++id) {
    const VltNode& n = layer.Nodes().Items[id];
    if (!n.IsLive()) continue;
    const std::string name = "node " + std::to_string(id);
    if (n.ArcCount < 1 || !n.Arcs) return name + " has no arcs";
    for (int32_t i = 0; i < n.ArcCount; ++i) {
      const int32_t e = n.Arcs[i];
      const VltArc* a = layer.GetArc(e > 0 ? e : -e);
      if (!a || e == 0) return name + " lists a dead arc " + std::to_string(e);
      if ((e > 0 ? a->N1 : a->N2) != id) return name + " lists arc end " + std::to_string(e) + " of another node";
    }
  }
  return {};
}

}  // namespace topology_test
