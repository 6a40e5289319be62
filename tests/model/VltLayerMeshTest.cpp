// Mesh cells: grid arithmetic, lookup, sorting with their records, packing.
#include "VltLayerTestUtil.h"

using namespace layer_test;

namespace {

// A mesh-cell table with one integer field holding a tag per record.
void TagField(VltLayer& layer) { layer.GetDb(kVltKindMeshCell)->AddFieldNamed(1, u"Tag", 0, 16); }

int32_t AddTaggedCell(VltLayer& layer, int32_t column, int32_t row, int32_t tag) {
  const VltMeshCell cell{column, row};
  const int32_t index = layer.AddMeshCell(&cell);
  layer.GetDb(kVltKindMeshCell)->SetInt(0, index, tag);
  return index;
}

int32_t Tag(VltLayer& layer, int32_t index) { return layer.GetDb(kVltKindMeshCell)->GetInt(0, index); }

}  // namespace

TEST_F(LayerTest, PointsFallIntoCellsWithTheEdgeTolerance) {
  VltLayer layer;
  layer.SetMeshGrid(100, 10);
  int32_t column = 0, row = 0;
  ASSERT_EQ(layer.MeshCellOfPoint({0.29, 0.5}, column, row, {0, 0, 1, 1}), 1);
  EXPECT_EQ(column, 29);
  EXPECT_EQ(row, 5);
  layer.MeshCellOfPoint({1, 0}, column, row, {0, 0, 1, 1});
  EXPECT_EQ(column, 100);  // the right edge lies outside the grid
  layer.MeshCellOfPoint({0, 0}, column, row, {0, 0, 1, 1});
  EXPECT_EQ(column, 0);

  _FRECT frame;
  ASSERT_TRUE(layer.CoordInfo::GetExtent(frame));
  _FRECT cell;
  ASSERT_EQ(layer.MeshCellExtent({3, 4}, cell), 1);
  EXPECT_DOUBLE_EQ(cell.minx, frame.minx + 3 * (frame.maxx - frame.minx) / 100);
  _FPOINT centre;
  ASSERT_EQ(layer.MeshCellCenter({0, 0}, centre, {0, 0, 10, 10}), 1);
  EXPECT_DOUBLE_EQ(centre.x, 0.05);
}

TEST_F(LayerTest, GridWithoutColumnsOrRowsIsRefused) {
  VltLayer layer;
  int32_t column = 7, row = 7;
  _FRECT rect;
  _FPOINT centre;
  for (auto [cols, rows] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{0, 0}}) {
    layer.SetMeshGrid(cols, rows);
    EXPECT_EQ(layer.MeshCellOfPoint({0.5, 0.5}, column, row, {0, 0, 1, 1}), 0);
    EXPECT_EQ(layer.MeshCellFromPoint({0.5, 0.5}, column, row), 0);
    EXPECT_EQ(layer.MeshCellExtent({0, 0}, rect), 0);
    EXPECT_EQ(layer.MeshCellCenter({0, 0}, centre, {0, 0, 1, 1}), 0);
    EXPECT_EQ(layer.FindMeshCell(0, 0), -1);
  }
  EXPECT_EQ(column, 7);
}

TEST_F(LayerTest, SortingCarriesRecordsAndFindLocatesEveryCell) {
  VltLayer layer;
  layer.SetMeshGrid(5, 5);
  TagField(layer);
  layer.GetDb(kVltKindMeshCell)->SetInt(0, 0, 777);
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t r = 4; r >= 0; --r)
    for (int32_t c : {3, 0, 4, 1})
      if ((r + c) % 3 != 0) cells.push_back({c, r});
  for (const auto& [c, r] : cells) AddTaggedCell(layer, c, r, r * 10 + c);
  layer.SortMeshCells();
  EXPECT_EQ(Tag(layer, 0), 777);
  for (int32_t i = 1; i <= layer.GetItemCount(kVltKindMeshCell, true); ++i) {
    const VltMeshCell& cell = *layer.GetMeshCell(i);
    EXPECT_EQ(Tag(layer, i), cell.Row * 10 + cell.Column);
    if (i > 1) {
      const VltMeshCell& prev = *layer.GetMeshCell(i - 1);
      EXPECT_TRUE(prev.Row < cell.Row || (prev.Row == cell.Row && prev.Column < cell.Column));
    }
  }
  for (const auto& [c, r] : cells) {
    const int32_t index = layer.FindMeshCell(c, r);
    ASSERT_GT(index, 0) << c << "," << r;
    EXPECT_EQ(layer.GetMeshCell(index)->Column, c);
    EXPECT_EQ(layer.GetMeshCell(index)->Row, r);
  }
  EXPECT_EQ(layer.FindMeshCell(0, 0), -1);  // (0+0) % 3 == 0 was left out
  EXPECT_EQ(layer.FindMeshCell(5, 0), -1);
}

TEST_F(LayerTest, PackDropsFreeAndRepeatedCellsKeepingTheLastRecord) {
  VltLayer layer;
  layer.SetMeshGrid(2, 1);
  TagField(layer);
  EXPECT_EQ(layer.AddMeshCell(), 1);
  EXPECT_EQ(layer.GetMeshCell(1)->Column, -1);
  layer.GetDb(kVltKindMeshCell)->SetInt(0, 1, 1);
  AddTaggedCell(layer, 0, 0, 2);
  AddTaggedCell(layer, 1, 0, 3);
  AddTaggedCell(layer, 1, 0, 4);
  const uint32_t dbId = layer.GetDb(kVltKindMeshCell)->GetId();
  EXPECT_EQ(layer.PackMeshCells(), 2);
  ASSERT_EQ(layer.GetItemCount(kVltKindMeshCell, true), 2);
  EXPECT_EQ(layer.MeshCells().Capacity, 7);
  EXPECT_EQ(layer.GetMeshCell(1)->Column, 0);
  EXPECT_EQ(layer.GetMeshCell(2)->Column, 1);
  EXPECT_EQ(Tag(layer, 1), 2);
  EXPECT_EQ(Tag(layer, 2), 4);
  EXPECT_EQ(layer.GetDb(kVltKindMeshCell)->GetId(), dbId);
  EXPECT_EQ(layer.PackMeshCells(), 0);
}
