// The table's own undo store: groups, limits, redo, record and field steps; the record
// touch; extra-record blocks.
#include "model/db/VltDbRaw.h"
#include "tests/model/VltDbTestUtil.h"

using namespace db_test;

TEST_F(DbTest, UndoLimitKeepsTheNewestGroups) {
  Setting(u"UndoDbNum", 2);
  auto db = MakeDb({{u"I", 1}});
  db->AddRecords(1, -1);
  for (const char16_t* v : {u"1", u"2", u"3"}) db->SetValueText(0, 1, v, 1);
  EXPECT_EQ(db->GetUndoSide(0).Groups.size(), 2u);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(db->GetInt(0, 1), 2);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(db->GetInt(0, 1), 1);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 0);  // the first edit is gone
  EXPECT_EQ(db->GetInt(0, 1), 1);
}

TEST_F(DbTest, UndoLimitZeroKeepsNothing) {
  Setting(u"UndoDbNum", 0);
  auto db = MakeDb({{u"I", 1}});
  db->AddRecords(1, -1);
  db->SetValueText(0, 1, u"4", 1);
  EXPECT_TRUE(db->GetUndoList().empty());
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(DbTest, UndoRedoOfCellEditsAndANewEditEndsRedo) {
  auto db = MakeDb({{u"N", 9}, {u"I", 1}});
  db->AddRecords(2, -1);
  db->SetValueText(0, 2, u"1.5", 0);
  db->SetValueText(0, 2, u"2.75", 1);
  int32_t kind = 0, record = 0, field = -1;
  EXPECT_EQ(db->UndoSimple(0, &kind, &record, &field, nullptr), 1);  // a look changes nothing
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(record, 2);
  EXPECT_EQ(field, 0);
  EXPECT_EQ(Cell(*db, 0, 2), u"2.75");
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Cell(*db, 0, 2), u"1.5");
  ASSERT_EQ(db->GetRedoList().size(), 1u);
  EXPECT_EQ(db->RedoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Cell(*db, 0, 2), u"2.75");
  ASSERT_EQ(db->GetUndoList().size(), 1u);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  db->SetValueText(1, 1, u"5", 1);
  EXPECT_TRUE(db->GetRedoList().empty());
}

TEST_F(DbTest, JoinedEntriesUndoAsOneGroup) {
  auto db = MakeDb({{u"I", 1}, {u"T", 0}});
  db->AddRecords(1, -1);
  db->SetValueText(0, 1, u"1", 1);
  db->SetValueText(1, 1, u"x", 0x11);
  EXPECT_EQ(db->GetUndoSide(0).Groups.size(), 1u);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(db->GetInt(0, 1), 0);
  EXPECT_EQ(Cell(*db, 1, 1), u"");
}

TEST_F(DbTest, UndoOfInsertedRecordDeletesAndRedoRestoresItsValues) {
  auto db = MakeDb({{u"I", 1}});
  db->AddRecords(6, -1);
  for (int32_t r = 1; r <= 6; ++r) db->SetInt(0, r, r * 10);
  db->InsertRecords(5, 1, -1);
  db->SetInt(0, 5, 55);
  db->RecordUndo(13, 5, 0, 0, 0, u"insert");
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 13);
  EXPECT_EQ(db->GetCount(0), 6);
  EXPECT_EQ(db->GetInt(0, 5), 50);
  EXPECT_EQ(db->RedoSimple(1, nullptr, nullptr, nullptr, nullptr), 12);
  EXPECT_EQ(db->GetCount(0), 7);
  EXPECT_EQ(db->GetInt(0, 5), 55);
  EXPECT_EQ(db->GetInt(0, 6), 50);
}

TEST_F(DbTest, RecordMoveUndoAndRedo) {
  auto db = MakeDb({{u"I", 1}});
  db->AddRecords(6, -1);
  for (int32_t r = 1; r <= 6; ++r) db->SetInt(0, r, r);
  db->MoveRecordBlock(5, 2, 1, 1);
  db->RecordUndo(14, 5, 2, 0, 0, nullptr);
  EXPECT_EQ(db->GetInt(0, 4), 2);  // moved from 2 to 5 ends at 4
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 14);
  for (int32_t r = 1; r <= 6; ++r) EXPECT_EQ(db->GetInt(0, r), r);
  EXPECT_EQ(db->RedoSimple(1, nullptr, nullptr, nullptr, nullptr), 14);
  EXPECT_EQ(db->GetInt(0, 4), 2);
  EXPECT_EQ(db->GetInt(0, 2), 3);
}

TEST_F(DbTest, FieldInsertionUndoAndRedo) {
  auto db = MakeDb({{u"A", 1}, {u"B", 0}, {u"C", 1}});
  db->AddRecords(2, -1);
  db->SetValueText(1, 1, u"one", 0);
  db->SetValueText(1, 2, u"two", 0);
  db->RecordUndo(23, 1, 0, 0, 0, nullptr);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 23);
  ASSERT_EQ(db->GetFieldCount(), 2);
  EXPECT_EQ(db->GetField(1)->Name, u"C");
  EXPECT_EQ(db->RedoSimple(1, nullptr, nullptr, nullptr, nullptr), 22);
  ASSERT_EQ(db->GetFieldCount(), 3);
  EXPECT_EQ(db->GetField(1)->Name, u"B");
  EXPECT_EQ(Cell(*db, 1, 1), u"one");
  EXPECT_EQ(Cell(*db, 1, 2), u"two");
}

TEST_F(DbTest, BlobUndoRestoresTheFormerBlobOrEmptiesTheCell) {
  auto db = MakeDb({{u"B", 30}});
  db->AddRecords(1, -1);
  const uint8_t first[] = {0xA7, 0x2F, 0x7E, 0x01, 1, 0, 0, 0, 1, 0, 0, 0, 5};
  const uint8_t second[] = {0xA7, 0x2F, 0x7E, 0x01, 1, 0, 0, 0, 1, 0, 0, 0, 6};
  db->SetBlob(0, 1, first, sizeof first, 1);
  db->SetBlob(0, 1, second, sizeof second, 1);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(static_cast<const uint8_t*>(db->GetField(0)->GetCell(1))[12], 5);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(db->GetField(0)->GetCellDataSize(1), 0u);
}

TEST_F(DbTest, FailedParseDropsItsUndoEntry) {
  auto db = MakeDb({{u"F", 11}});
  db->AddRecords(1, -1);
  EXPECT_EQ(db->SetValueText(0, 1, u"not a font", 1), 0);
  EXPECT_TRUE(db->GetUndoList().empty());
  EXPECT_TRUE(db->GetUndoSide(0).Groups.empty());
}

TEST_F(DbTest, TouchOfRecordZeroMarksOnlyTheTable) {
  auto db = MakeDb({{u"I", 1}});
  db->AddRecords(2, -1);
  db->ClearMarks();
  db->ClearModified();
  db->TouchRecord(0);
  EXPECT_TRUE(db->IsModified());
  EXPECT_EQ(db->GetChangeMark(0), 0);
  db->TouchRecord(2);
  EXPECT_EQ(db->GetChangeMark(2) & 1, 1);
}

TEST_F(DbTest, TimeStampColumnFollowsTheSetting) {
  struct StampLayer : FakeLayer {
    void StampItem(int32_t kind, int32_t id) override { stamped.push_back({kind, id}); }
    std::vector<std::pair<int32_t, int32_t>> stamped;
  };
  for (int setting : {1, 0}) {
    KwWriteProfileInt(u"VltSystem", u"NoTimeStampDbEx", setting);
    Services().noTimeStampDbEx = -1;
    StampLayer layer;
    auto db = MakeDb({{u"I", 1}, {u"@TimeStamp@", 23}});
    db->SetLayerLink(&layer, 4);
    db->AddRecords(1, -1);
    db->SetInt(0, 1, 5);
    EXPECT_EQ(VltCellF64(db->GetField(1)->GetCellSlot(1), 0) > 40000, setting == 0) << setting;
    EXPECT_EQ(layer.stamped.size(), 1u);  // "NoTimeStampDb" 0: the item is stamped
    db->SetLayerLink(nullptr, 0);
  }
}

TEST_F(DbTest, ExtRecordBlockSkipsMissingFieldsAndKeepsLaterOnes) {
  auto db = MakeDb({{u"T", 0}, {u"I", 1}, {u"R", 4}});
  db->AddRecords(1, -1);
  db->SetValueText(0, 1, u"text", 0);
  db->SetInt(1, 1, 42);
  db->SetDouble(2, 1, 2.5);
  auto block = db->GetExtRecordList(1, nullptr);
  ASSERT_TRUE(block);
  EXPECT_EQ(VltCellI32(block->data(), 0), 6221);
  EXPECT_EQ(VltCellI32(block->data(), 4), int32_t(block->size()));
  EXPECT_EQ(VltCellI32(block->data(), 12), 3);
  auto target = MakeDb({{u"T", 0}, {u"I", 1}});  // lacks field 2; field 1 applies after 0
  target->AddRecords(1, -1);
  EXPECT_EQ(target->ApplyExtRecords(1, block->data(), block->size()), 1);
  EXPECT_EQ(Cell(*target, 0, 1), u"text");
  EXPECT_EQ(target->GetInt(0 + 1, 1), 42);
  // A block cut short or with a wrong magic writes nothing out of bounds.
  EXPECT_EQ(target->ApplyExtRecords(1, block->data(), 10), 0);
  (*block)[0] ^= 1;
  EXPECT_EQ(target->ApplyExtRecords(1, block->data(), block->size()), 0);
  EXPECT_EQ(db->GetExtRecordList(99999, nullptr), nullptr);
  auto empty = MakeDb({{u"T", 0}});
  empty->AddRecords(1, -1);
  EXPECT_EQ(empty->GetExtRecordList(1, nullptr), nullptr);
}
