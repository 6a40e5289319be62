// The layer's undo hooks: what they pass to the project's store and when they stay quiet;
// union member lists for the tables' group edits.
#include "VltLayerTestUtil.h"

using namespace layer_test;

namespace {

// Every store operation noted as (kind, a, b).
class RecordingProjects : public FakeProjects {
 public:
  int UndoRecordNode(uint32_t, uint32_t l, int32_t id) override { return Note(l, 1, id); }
  int UndoRecordArc(uint32_t, uint32_t l, int32_t id) override { return Note(l, 2, id); }
  int UndoRecordPnt(uint32_t, uint32_t l, int32_t id) override { return Note(l, 3, id); }
  int UndoRecordNrmPnt(uint32_t, uint32_t l, int32_t id) override { return Note(l, 4, id); }
  int UndoRecordPol(uint32_t, uint32_t l, int32_t id) override { return Note(l, 5, id); }
  int UndoRecordUnion(uint32_t, uint32_t l, int32_t k, int32_t id) override { return Note(l, 6, id, k); }
  int UndoRecordDbCells(uint32_t, uint32_t l, int32_t k, int32_t r, const std::vector<int32_t>* f) override {
    return Note(l, 11, r, k, f ? int32_t(f->size()) : -1);
  }
  int UndoRecordNodeAdded(uint32_t, uint32_t l, int32_t id) override { return Note(l, 101, id); }
  int UndoRecordArcAdded(uint32_t, uint32_t l, int32_t id) override { return Note(l, 102, id); }
  int UndoRecordNrmPntAdded(uint32_t, uint32_t l, int32_t id) override { return Note(l, 104, id); }
  int UndoRecordUnionAdded(uint32_t, uint32_t l, int32_t k, int32_t id) override { return Note(l, 106, id, k); }
  int Note(uint32_t layer, int32_t kind, int32_t a, int32_t b = 0, int32_t c = 0) {
    calls.push_back({int32_t(layer), kind, a, b, c});
    return 1;
  }
  std::vector<std::vector<int32_t>> calls;
};

int CallAll(VltLayer& layer) {
  const std::vector<int32_t> fields = {0, 2};
  return layer.UndoSaveNode(1) + layer.UndoSaveArc(2) + layer.UndoSavePnt(3) + layer.UndoSaveNrmPnt(4) +
         layer.UndoSavePol(0) + layer.UndoSaveUnion(3, 0) + layer.UndoSaveDbRecord(4, 7, &fields) +
         layer.UndoSaveDbRecord(1, 2) + layer.UndoAddedNode(5) + layer.UndoAddedArc(6) + layer.UndoAddedNrmPnt(7) +
         layer.UndoAddedUnion(2, 8);
}

}  // namespace

TEST_F(LayerTest, HooksPassTheLayerIdAndArgumentsToTheStore) {
  RecordingProjects projects;
  projects.project.SetId(910);
  VltLayerServicesFind()->projects = &projects;
  VltLayer layer;
  layer.SetOwner(&projects.project);
  EXPECT_EQ(CallAll(layer), 12);
  const int32_t id = int32_t(layer.GetId());
  const std::vector<std::vector<int32_t>> expected = {{id, 1, 1, 0, 0},   {id, 2, 2, 0, 0},   {id, 3, 3, 0, 0},
                                                      {id, 4, 4, 0, 0},   {id, 5, 0, 0, 0},   {id, 6, 0, 3, 0},
                                                      {id, 11, 7, 4, 2},  {id, 11, 2, 1, -1}, {id, 101, 5, 0, 0},
                                                      {id, 102, 6, 0, 0}, {id, 104, 7, 0, 0}, {id, 106, 8, 2, 0}};
  EXPECT_EQ(projects.calls, expected);
  VltLayerServicesFind()->projects = nullptr;
}

TEST_F(LayerTest, HooksRecordNothingWithoutOwnerOrWithRecordingOff) {
  RecordingProjects projects;
  projects.project.SetId(910);
  VltLayerServicesFind()->projects = &projects;
  VltLayer layer;
  EXPECT_EQ(CallAll(layer), 0);  // a free-standing layer
  layer.SetOwner(&projects.project);
  layer.SetUndoRecording(0);
  EXPECT_EQ(CallAll(layer), 0);
  EXPECT_TRUE(projects.calls.empty());
  VltLayerServicesFind()->projects = nullptr;
}

TEST_F(LayerTest, ItemHooksFallBackToTheItemRecordOfTheStore) {
  FakeProjects projects;
  projects.project.SetId(911);
  VltLayerServicesFind()->projects = &projects;
  VltLayer layer;
  layer.SetOwner(&projects.project);
  EXPECT_EQ(layer.UndoSaveArc(3), 1);
  EXPECT_EQ(layer.UndoAddedArc(3), 0);  // the plain store keeps no added items
  EXPECT_EQ(projects.undo, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
  VltLayerServicesFind()->projects = nullptr;
}

TEST_F(LayerTest, GroupEditsReachEveryLiveMemberOfTheUnion) {
  VltLayer layer;
  for (int i = 0; i < 4; ++i) AddPnt(layer, {double(i), 0});
  layer.GetDb(4)->AddFieldNamed(1, u"V", 0, 16);
  ASSERT_EQ(layer.ReserveUnions(4, 1), 1);
  VltUnion& u = layer.Unions(4)->Items[++layer.Unions(4)->Count];
  u.State = kVltLive;
  u.MemberCount = 3;
  u.Members = static_cast<int32_t*>(VltLayer::AllocBlock(3 * sizeof(int32_t)));
  u.Members[0] = 1;
  u.Members[1] = 2;
  u.Members[2] = 4;
  layer.Pnts().Items[4].State = 0;  // a dead member is left alone
  VltDb& db = *layer.GetDb(4);
  EXPECT_EQ(db.SetValueText(0, 2, u"8", 0x1000), 1);
  EXPECT_EQ(db.GetInt(0, 1), 8);
  EXPECT_EQ(db.GetInt(0, 2), 8);
  EXPECT_EQ(db.GetInt(0, 3), 0);
  EXPECT_EQ(db.GetInt(0, 4), 0);
}
