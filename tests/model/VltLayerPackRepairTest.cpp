// Packing a layer whose references point outside the id ranges repairs the topology.
#include "TopologyTestUtil.h"

using namespace topology_test;

TEST_F(TopologyTest, PackingRebuildsNodesAfterAReferenceOutsideTheIds) {
  for (int bad : {0, 1}) {
    VltLayer layer;
    const int32_t a = layer_test::AddArc(layer, {{0, 0}, {1, 0}});
    const int32_t b = layer_test::AddArc(layer, {{1, 0}, {2, 0}});
    const int32_t dead = layer_test::AddArc(layer, {{5, 5}, {6, 6}});
    layer_test::KillArc(layer, dead);
    if (bad == 0)
      layer.Arcs().Items[b].N2 = 99;  // an end node beyond the node count
    else
      layer.Nodes().Items[1].Arcs[0] = 77;  // an arc beyond the arc count
    ASSERT_EQ(layer.PackItems(), 1);
    EXPECT_EQ(layer.CountArcs(), 2) << bad;
    EXPECT_EQ(TopologyFault(layer), "") << bad;
    EXPECT_EQ(layer.GetArc(a)->N2, layer.GetArc(b)->N1) << bad;
  }
}
