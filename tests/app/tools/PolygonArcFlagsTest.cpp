// Highlighting a polygon with its holes: the flags of every boundary arc of the polygon and
// of its children, bit 0 left alone, and a malformed tree that names a polygon again does
// not make the walk endless.
#include <gtest/gtest.h>

#include "tests/app/tools/ToolTestSupport.h"
#include "tests/model/VltLayerTestUtil.h"

using namespace tool_test;

TEST_F(ToolTest, PolygonArcFlagsReachTheHolesAndSkipBitZero) {
  for (int i = 0; i < 4; ++i) layer_test::AddArc(*layer, {_FPOINT(i, 0), _FPOINT(i, 1 + i)});
  const int32_t outer = layer_test::AddPol(*layer, {1, -2});
  const int32_t hole = layer_test::AddPol(*layer, {-3}, outer);
  layer_test::AddPol(*layer, {4});  // another polygon: untouched
  // The hole names its parent as a child as well: a loop in a damaged tree.
  VltPol& h = layer->Pols().Items[hole];
  h.PCH = static_cast<int32_t*>(layer->ReallocBlock(h.PCH, 0, 4));
  h.PCH[0] = outer;
  h.PCHCount = 1;
  layer->GetArc(2)->Flags = 0x10;

  VltTrack tool;
  _ITEMID ref;
  ref.Kind = kVltKindPol;
  ref.LayerId = int32_t(layer->GetId());
  ref.ItemId = outer;
  tool.SetPolygonArcFlags(ref, 0x10, 0x21);
  EXPECT_EQ(layer->GetArc(1)->Flags, 0x20u);
  EXPECT_EQ(layer->GetArc(2)->Flags, 0x20u);
  EXPECT_EQ(layer->GetArc(3)->Flags, 0x20u);
  EXPECT_EQ(layer->GetArc(4)->Flags, 0u);

  ref.Kind = kVltKindArc;  // only polygons
  tool.SetPolygonArcFlags(ref, 0x20, 0);
  EXPECT_EQ(layer->GetArc(1)->Flags, 0x20u);
}
