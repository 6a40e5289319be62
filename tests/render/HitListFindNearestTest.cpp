// A layer's nearest-item search filling a real hit list through its adapter.
#include <gtest/gtest.h>

#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"
#include "render/view/VltHitListSink.h"

namespace {

int32_t AddLivePnt(VltLayer& layer, _FPOINT pos) {
  EXPECT_EQ(layer.ReservePnts(1), 1);
  const int32_t id = ++layer.Pnts().Count;
  layer.Pnts().Items[id].State = kVltLive;
  layer.Pnts().Items[id].Pos = pos;
  return id;
}

int32_t AddFreeArc(VltLayer& layer, std::vector<_FPOINT> points) {
  EXPECT_EQ(layer.ReserveArcs(1), 1);
  const int32_t id = ++layer.Arcs().Count;
  VltArc& a = layer.Arcs().Items[id];
  a.State = kVltLive;
  a.PointCount = static_cast<int32_t>(points.size());
  a.Points = static_cast<_FPOINT*>(VltLayer::AllocBlock(points.size() * sizeof(_FPOINT)));
  std::copy(points.begin(), points.end(), a.Points);
  layer.UpdateArcBounds(a);
  return id;
}

TEST(HitListFindNearest, TheListKeepsTheNearestPointsOrEveryArcOnceAtItsNearestSegment) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltLayer layer;
  const int32_t a = AddLivePnt(layer, {1, 0});
  AddLivePnt(layer, {0, 2});
  const int32_t b = AddLivePnt(layer, {0, -1.0005});  // within 0.1 % of a
  VltHitList list;
  list.toleranceX = list.toleranceY = 3;
  VltHitListSink sink(list);
  EXPECT_EQ(layer.FindNearestSimple({0, 0}, kVltKindPnt, sink), 2);
  _ITEMID id;
  ASSERT_TRUE(list.GetHit(0, id));
  EXPECT_EQ(id.ItemId, a);
  EXPECT_EQ(id.LayerId, int32_t(layer.GetId()));
  EXPECT_EQ(id.Kind, kVltKindPnt);
  ASSERT_TRUE(list.GetHit(1, id));
  EXPECT_EQ(id.ItemId, b);

  // Keep-all: consecutive segments of one arc fold into one hit at the nearest distance.
  const int32_t arc = AddFreeArc(layer, {{-2, 2}, {-1, 0.5}, {1, 0.5}, {2, 2}});
  VltHitList all;
  VltHitListSink allSink(all);
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindArc, allSink, 0x10000000, 0), 1);
  double d = 0;
  ASSERT_TRUE(all.GetHit(0, id, &d));
  EXPECT_EQ(id.ItemId, arc);
  EXPECT_DOUBLE_EQ(d, 0.5);
}

}  // namespace
