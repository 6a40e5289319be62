// Arc curves: validity by kind, reversal, record blocks, the store's section and its
// renumbering.
#include "ModelTestUtil.h"
#include "VltLayerTestUtil.h"
#include "model/layer/ArcCurveStore.h"
#include "platform/CFile.h"

using namespace layer_test;
using namespace model_test;

namespace {

KwArray<_FPOINT> Points(int n) {
  KwArray<_FPOINT> p;
  for (int i = 0; i < n; ++i) p.Add(_FPOINT{double(i), double(i * i), 0.5});
  return p;
}

}  // namespace

TEST(ArcCurve, ValidityAndReversalFollowTheKind) {
  ArcCurveStore store;
  EXPECT_EQ(store.Put(1, Points(1), 10, 5), 0);  // a circle needs two points
  EXPECT_EQ(store.Count(), 0);
  ASSERT_EQ(store.Put(1, Points(4), 12, 5), 1);
  ArcCurve& c = *store.Find(1);
  ASSERT_EQ(c.Reverse(77), 1);
  EXPECT_EQ(c.Points[1].x, 2);
  EXPECT_EQ(c.Points[2].x, 1);
  EXPECT_EQ(c.Direction, 1);
  EXPECT_EQ(c.Time, 77u);
  ASSERT_EQ(store.Put(2, Points(4), 1, 5), 1);
  store.Find(2)->Reverse(9);
  EXPECT_EQ(store.Find(2)->Points[0].x, 3);
  EXPECT_EQ(store.Find(2)->Direction, 0);
  ArcCurve odd;
  odd.Kind = 15;
  EXPECT_EQ(odd.Reverse(1), 0);
  EXPECT_EQ(store.SetTime(2, 10), 0);  // newer than the curve: dropped
  EXPECT_EQ(store.Find(2), nullptr);
}

TEST(ArcCurve, BlockRoundTripAndRejectsWrongSizes) {
  ArcCurve c;
  c.ArcId = 4;
  c.Kind = 11;
  c.Time = 1234;
  c.Points = Points(3);
  std::vector<uint8_t> block(c.GetBlockSize());
  ASSERT_EQ(c.ToBlock(block.data()), 32u + 72u);
  EXPECT_EQ(U32At(block, 0), 0x024B19BFu);
  EXPECT_EQ(U32At(block, 16), 3u);
  ArcCurve back;
  EXPECT_EQ(ArcCurve::FromBlock(back, block.data(), block.size() - 1), 0);
  ASSERT_EQ(ArcCurve::FromBlock(back, block.data(), block.size()), 1);
  EXPECT_EQ(back.Points[2].y, 4);
  EXPECT_EQ(back.Time, 1234u);
}

TEST(ArcCurveStore, SectionWritesRecordsInIdOrderAndSkipsBadRecords) {
  ArcCurveStore store;
  store.Put(7, Points(2), 10, 1);
  store.Put(3, Points(4), 1, 1);
  CMemFile file;
  store.Write(file);
  std::vector<uint8_t> b = Bytes(file);
  EXPECT_EQ(U32At(b, 0), 96u);
  EXPECT_EQ(U32At(b, 16), 2u);
  EXPECT_EQ(U32At(b, 20), 96u);
  EXPECT_EQ(U32At(b, 96 + 4), 3u);

  // A third record claims far more points than the file holds: it is skipped, the good
  // records stay, and nothing of the claimed size is allocated.
  std::vector<uint8_t> bad(32, 0);
  PutU32(bad, 0, 0x024B19BF);
  PutU32(bad, 4, 9);
  PutU32(bad, 8, 1);
  PutU32(bad, 16, 0x7FFFFFFF);
  b.insert(b.end(), bad.begin(), bad.end());
  PutU32(b, 16, 3);
  CMemFile in;
  in.Write(b.data(), uint32_t(b.size()));
  in.SeekToBegin();
  ArcCurveStore read;
  ASSERT_EQ(read.Read(in), 1);
  std::vector<int32_t> ids;
  EXPECT_EQ(read.ListIds(ids), 2);
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 7}));

  PutU32(b, 0, 95);  // a bad header fails the section
  CMemFile broken;
  broken.Write(b.data(), uint32_t(b.size()));
  broken.SeekToBegin();
  EXPECT_EQ(read.Read(broken), 0);
}

TEST_F(LayerTest, CurvesAreRenumberedAndPrunedWithTheirArcs) {
  VltLayer layer;
  for (int i = 0; i < 7; ++i) AddArc(layer, {{double(i), 0}, {double(i), 1}});
  ArcCurveStore& store = layer.GetArcCurves();
  store.Put(3, Points(2), 10, 1);
  store.Put(7, Points(2), 10, 1);
  std::vector<int32_t> table(8, 0);
  table[7] = 1;
  store.Renumber(table);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Find(1)->ArcId, 1);
  layer.Arcs().Items[1].TM = 5;  // the arc was edited after its curve was made
  store.Prune();
  EXPECT_EQ(store.Count(), 0);
}
