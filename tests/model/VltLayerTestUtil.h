#pragma once
// A Runtime for layer tests and small builders that lay items straight into a layer's
// arrays (the editing primitives live elsewhere), plus a stand-in for the project hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "foundation/KwSystemInfo.h"
#include "model/layer/VltHitSink.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace layer_test {

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    const KwString ini = KwUtf8ToUtf16((dir / "App.ini").string());
    KwSetProfilePath(ini.c_str());
  }
  static void Setting(const char16_t* key, int32_t value) { KwWriteProfileInt(u"SystemEnvMgr", key, value); }

  Runtime runtime;
  trh_test::TempDir dir;
};

template <class T>
T* CopyList(VltLayer&, std::initializer_list<T> values) {
  if (values.size() == 0) return nullptr;
  auto* block = static_cast<T*>(VltLayer::AllocBlock(values.size() * sizeof(T)));
  std::copy(values.begin(), values.end(), block);
  return block;
}

inline int32_t AddNode(VltLayer& layer, _FPOINT pos) {
  EXPECT_EQ(layer.ReserveNodes(1), 1);
  const int32_t id = ++layer.Nodes().Count;
  VltNode& n = layer.Nodes().Items[id];
  n.State = kVltLive;
  n.Pos = pos;
  return id;
}

inline void AddNodeArc(VltLayer& layer, int32_t node, int32_t signedArc) {
  VltNode& n = layer.Nodes().Items[node];
  auto* grown = static_cast<int32_t*>(layer.ReallocBlock(n.Arcs, size_t(n.ArcCount) * 4, size_t(n.ArcCount + 1) * 4));
  grown[n.ArcCount++] = signedArc;
  n.Arcs = grown;
}

// An arc through the points; its end nodes are found or made at the first and last point.
inline int32_t AddArc(VltLayer& layer, std::initializer_list<_FPOINT> points) {
  auto nodeAt = [&layer](const _FPOINT& p) {
    for (int32_t i = 1; i <= layer.Nodes().Count; ++i)
      if (layer.Nodes().Items[i].Pos.x == p.x && layer.Nodes().Items[i].Pos.y == p.y) return i;
    return AddNode(layer, p);
  };
  const int32_t n1 = nodeAt(*points.begin());
  const int32_t n2 = nodeAt(*(points.end() - 1));
  EXPECT_EQ(layer.ReserveArcs(1), 1);
  const int32_t id = ++layer.Arcs().Count;
  VltArc& a = layer.Arcs().Items[id];
  a.State = kVltLive;
  a.N1 = n1;
  a.N2 = n2;
  a.PointCount = static_cast<int32_t>(points.size());
  a.Points = CopyList(layer, points);
  layer.UpdateArcBounds(a);
  AddNodeArc(layer, n1, id);
  AddNodeArc(layer, n2, -id);
  return id;
}

// A polygon with its boundary under the parent (0 = top level).
inline int32_t AddPol(VltLayer& layer, std::initializer_list<int32_t> pba, int32_t parent = 0) {
  EXPECT_EQ(layer.ReservePols(1), 1);
  const int32_t id = ++layer.Pols().Count;
  VltPol& p = layer.Pols().Items[id];
  p.State = kVltLive;
  p.PAR = parent;
  p.PBACount = static_cast<int32_t>(pba.size());
  p.PBA = CopyList(layer, pba);
  layer.UpdatePolBounds(p);
  VltPol& par = layer.Pols().Items[parent];
  auto* grown =
      static_cast<int32_t*>(layer.ReallocBlock(par.PCH, size_t(par.PCHCount) * 4, size_t(par.PCHCount + 1) * 4));
  grown[par.PCHCount++] = id;
  par.PCH = grown;
  return id;
}

// Keeps the ids that a nearest-item search offers, in order.
class IdSink : public VltHitSink {
 public:
  double ToleranceX() const override { return 0.5; }
  double ToleranceY() const override { return 0.5; }
  int32_t GetCount() const override { return static_cast<int32_t>(ids.size()); }
  void AddHit(const _ITEMID& id, double, const _FPOINT&, int32_t) override { ids.push_back(id.ItemId); }
  bool AddNearest(const _ITEMID& id, double, const _FPOINT&, int32_t) override {
    ids.push_back(id.ItemId);
    return true;
  }
  std::vector<int32_t> ids;
};

inline int32_t AddPnt(VltLayer& layer, _FPOINT pos) {
  EXPECT_EQ(layer.ReservePnts(1), 1);
  const int32_t id = ++layer.Pnts().Count;
  layer.Pnts().Items[id].State = kVltLive;
  layer.Pnts().Items[id].Pos = pos;
  return id;
}

// The layer frees the lists of live items only: deleting an item gives its lists back at
// once. A test that kills an item by hand gives the lists back with these.
inline void FreeLists(VltLayer& layer, VltArc& arc) {
  layer.FreeBlock(arc.Points);
  arc.Points = nullptr;
  arc.PointCount = 0;
}

inline void FreeLists(VltLayer& layer, VltNode& node) {
  layer.FreeBlock(node.Arcs);
  node.Arcs = nullptr;
  node.ArcCount = 0;
}

inline void FreeLists(VltLayer& layer, VltPol& pol) {
  layer.FreeBlock(pol.PBA);
  layer.FreeBlock(pol.PCH);
  pol.PBA = pol.PCH = nullptr;
  pol.PBACount = pol.PCHCount = 0;
}

// A dead arc or node whose references from other items stay as they were: a missing item.
inline void KillArc(VltLayer& layer, int32_t id) {
  FreeLists(layer, layer.Arcs().Items[id]);
  layer.Arcs().Items[id].State = 0;
}

inline void KillNode(VltLayer& layer, int32_t id) {
  FreeLists(layer, layer.Nodes().Items[id]);
  layer.Nodes().Items[id].State = 0;
}

// A closed square ring as one arc, clockwise (x right, y up) from its lower-left corner.
inline int32_t AddSquareArc(VltLayer& layer, double x0, double y0, double size) {
  return AddArc(layer, {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}, {x0, y0}});
}

// The project hooks with one project object and a record of undo calls.
class FakeProjects : public VltLayerProjectHooks {
 public:
  VltBase* GetProjectBase(uint32_t id) override { return id == project.GetId() ? &project : nullptr; }
  bool IsCurrentLayer(uint32_t, uint32_t layerId) override { return layerId == currentLayer; }
  int UndoRecordItem(uint32_t, uint32_t, int32_t kind, int32_t id) override {
    undo.push_back({kind, id});
    return 1;
  }
  VltBase project;
  uint32_t currentLayer = 0;
  std::vector<std::pair<int32_t, int32_t>> undo;
};

// A modified background image with pixels: counts its saves, answers them with `savesOk`,
// and writes a four-byte body.
class FakeImage : public VltLayerImage {
 public:
  explicit FakeImage(bool savesOk = true, int* saves = nullptr) : m_savesOk(savesOk), m_saves(saves) {}
  bool HasDib() const override { return true; }
  bool LoadFile(const KwString&) override { return false; }
  void SetCoordParam(const CoordInfoData&) override {}
  bool IsTransparent() const override { return false; }
  uint32_t GetTransparentColor() const override { return 0; }
  void SetTransparentColor(uint32_t) override {}
  bool IsModified() const override { return true; }
  void SetModified(bool) override {}
  bool SaveFile(const KwString&) override {
    if (m_saves) ++*m_saves;
    return m_savesOk;
  }
  bool WriteBody(CFile& file) override {
    file.Write("IMG!", 4);
    return true;
  }

 private:
  bool m_savesOk;
  int* m_saves;
};

}  // namespace layer_test
