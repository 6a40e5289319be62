// Whole-table undo snapshots: taken before bulk operations, undone and redone through the
// table's own body writer and reader, leaving the change state and the rest of the undo
// history as they were.
#include "tests/model/VltDbTestUtil.h"

using namespace db_test;

TEST_F(DbTest, SnapshotUndoAndRedoRestoreTheWholeTable) {
  auto db = MakeDb({{u"I", 1}, {u"T", 0}});
  db->AddRecords(3, -1);
  for (int32_t r = 1; r <= 3; ++r) db->SetInt(0, r, r * 10);
  db->SetValueText(1, 2, u"before", 0);
  db->SetValueText(0, 1, u"11", 1);  // an earlier step, to be undone after the snapshot
  db->ClearModified();
  const uint32_t serial = db->GetChangeSerial();

  db->RecordUndo(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"フィールド編集");
  EXPECT_FALSE(db->IsModified());  // taking a snapshot is no change
  EXPECT_EQ(db->GetChangeSerial(), serial);
  ASSERT_EQ(db->GetUndoList().size(), 2u);

  // The bulk operation: a new field, a deleted record, changed texts.
  db->AddFieldNamed(1, u"New", 0, 16);
  db->DeleteRecords(1, 1, 1);
  db->SetValueText(1, 1, u"after", 0);
  const uint32_t bulkSerial = db->GetChangeSerial();

  int32_t kind = 0;
  KwString description;
  EXPECT_EQ(db->UndoSimple(0, &kind, nullptr, nullptr, &description), 1);
  EXPECT_EQ(kind, VltDb::kUndoSnapshot);
  EXPECT_EQ(description, u"フィールド編集");
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), VltDb::kUndoSnapshot);
  EXPECT_EQ(db->GetFieldCount(), 2);
  EXPECT_EQ(db->GetCount(0), 3);
  EXPECT_EQ(db->GetInt(0, 1), 11);
  EXPECT_EQ(Cell(*db, 1, 2), u"before");
  EXPECT_TRUE(db->IsModified());  // as it was before the step
  EXPECT_EQ(db->GetChangeSerial(), bulkSerial);
  ASSERT_EQ(db->GetRedoList().size(), 1u);
  EXPECT_EQ(db->GetUndoList().size(), 1u);  // the earlier step survives the read

  EXPECT_EQ(db->RedoSimple(1, nullptr, nullptr, nullptr, nullptr), VltDb::kUndoSnapshot);
  EXPECT_EQ(db->GetFieldCount(), 3);
  EXPECT_EQ(db->GetCount(0), 2);
  EXPECT_EQ(Cell(*db, 1, 1), u"after");
  EXPECT_EQ(db->GetUndoList().size(), 2u);

  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), VltDb::kUndoSnapshot);
  EXPECT_EQ(db->GetFieldCount(), 2);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), VltDb::kUndoCell);
  EXPECT_EQ(db->GetInt(0, 1), 10);
}

TEST_F(DbTest, SnapshotRollsBackABulkStepAndKeepsAModifiedTableModified) {
  auto db = MakeDb({{u"T", 0}});
  db->AddRecords(2, -1);
  db->SetValueText(0, 1, u"x", 0);
  ASSERT_TRUE(db->IsModified());
  db->RecordUndo(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"ジオコーディング");
  EXPECT_TRUE(db->IsModified());
  // A failed bulk step rolls itself back: the fields went, the values with them.
  ASSERT_EQ(db->DeleteField(0, 1), 1);
  EXPECT_EQ(db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), VltDb::kUndoSnapshot);
  ASSERT_EQ(db->GetFieldCount(), 1);
  EXPECT_EQ(Cell(*db, 0, 1), u"x");

  // A snapshot of a table without fields takes the fields added after it away again.
  auto empty = std::make_unique<VltDb>();
  empty->RecordUndo(VltDb::kUndoSnapshot, 0, 0, 0, 0, nullptr);
  empty->AddFieldNamed(1, u"I", 0, 16);
  EXPECT_EQ(empty->UndoSimple(1, nullptr, nullptr, nullptr, nullptr), VltDb::kUndoSnapshot);
  EXPECT_EQ(empty->GetFieldCount(), 0);
}
