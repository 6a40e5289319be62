// Point-in-polygon tests over boundary arcs and the polygon nesting tree.
#include <cmath>

#include "VltLayerTestUtil.h"

using namespace layer_test;

namespace {

// Polygon 1: square 0..10; polygon 2 inside it: square 2..4 (a hole or island);
// polygon 3: square 20..30 at top level.
struct Nest {
  explicit Nest(VltLayer& layer) {
    outer = AddSquareArc(layer, 0, 0, 10);
    inner = AddSquareArc(layer, 2, 2, 2);
    far = AddSquareArc(layer, 20, 0, 10);
    p1 = AddPol(layer, {outer});
    p2 = AddPol(layer, {inner}, p1);
    p3 = AddPol(layer, {far});
  }
  int32_t outer, inner, far, p1, p2, p3;
};

}  // namespace

TEST_F(LayerTest, BoundaryPointsFollowTheBoundaryFlags) {
  VltLayer layer;
  Nest n(layer);
  const int32_t* pba = layer.GetPol(n.p1)->PBA;
  struct {
    _FPOINT p;
    int32_t flags;
    int expected;
  } cases[] = {
      {{0, 0}, 0, 0},                                                 // a vertex, no detection: outside
      {{0, 0}, 0x1, -1},                                              // detected
      {{10, 10}, 0x80000, 1},                                         // counted inside
      {{5, 5}, 0, 1},         {{11, 5}, 0, 0}, {{0, 5}, 0x40000, 0},  // left edge nudged left: outside
      {{0, 5}, 0x20000, 1},                                           // nudged right: inside
      {{10, 5}, 0x40000, 1},                                          // right edge nudged left: inside
  };
  for (const auto& c : cases)
    EXPECT_EQ(layer.HitPolRingsNudged(c.p, pba, 1, c.flags), c.expected)
        << c.p.x << "," << c.p.y << " flags " << std::hex << c.flags;
}

TEST_F(LayerTest, TheDeepestContainingPolygonIsFound) {
  VltLayer layer;
  Nest n(layer);
  EXPECT_EQ(layer.HitPol({3, 3, 0}, 0, 0), n.p2);
  EXPECT_EQ(layer.HitPol({7, 7, 0}, 0, 0), n.p1);
  EXPECT_EQ(layer.HitPol({25, 5, 0}, 0, 0), n.p3);
  EXPECT_EQ(layer.HitPol({15, 5, 0}, 0, 0), 0);
  EXPECT_EQ(layer.HitPol({3, 3, 0}, n.p3, 0), 0);
  std::vector<uint8_t> mask(4, 0);
  EXPECT_EQ(layer.HitPolTreeMasked({3, 3, 0}, n.p1, 0, mask.data()), n.p1);
}

TEST_F(LayerTest, ExcludedPolygonsAnswerNegatedUnlessAskedForThemselves) {
  VltLayer layer;
  Nest n(layer);
  layer.Pols().Items[n.p2].Flags |= kVltFlagExcluded;
  EXPECT_EQ(layer.HitPolTree({3, 3, 0}, n.p1, 0), -n.p2);
  EXPECT_EQ(layer.HitPol({3, 3, 0}, 0, 0), 0);
  EXPECT_EQ(layer.HitPolTree({3, 3, 0}, n.p1, 0x8000), n.p2);
}

TEST_F(LayerTest, AMissingBoundaryArcContainsNothing) {
  VltLayer layer;
  Nest n(layer);
  KillArc(layer, n.outer);
  EXPECT_EQ(layer.HitPolBox({7, 7, 0}, n.p1, 0), 0);
}

TEST_F(LayerTest, WindingCountsAFullTurnInEitherDirection) {
  VltLayer layer;
  Nest n(layer);
  const int32_t forward[] = {n.outer};
  const int32_t backward[] = {-n.outer};
  for (const int32_t* ring : {forward, backward}) {
    EXPECT_EQ(PolRingsWinding({5, 5, 0}, ring, 1, layer), 1);
    EXPECT_EQ(PolRingsWinding({15, 5, 0}, ring, 1, layer), 0);
  }
}
