#include <gtest/gtest.h>

#include "foundation/KwSystemInfo.h"
#include "model/db/VltDb.h"
#include "tests/model/VltDbTestUtil.h"

using db_test::DbTest;
using db_test::MakeDb;

namespace {

std::vector<int32_t> Ints(VltDb& db, int32_t field) {
  std::vector<int32_t> v;
  for (int32_t r = 1; r <= db.GetCount(0); ++r) v.push_back(db.GetInt(field, r));
  return v;
}

std::vector<int32_t> Selection(const VltDb& db) {
  std::vector<int32_t> v;
  db.GetSelection(v);
  return v;
}

}  // namespace

TEST_F(DbTest, NewTableIsEmptyAndNamedByItsId) {
  VltDb db;
  EXPECT_EQ(db.GetCount(0), 0);
  EXPECT_EQ(db.GetCount(3), 1);
  EXPECT_EQ(db.GetFieldCount(), 0);
  EXPECT_EQ(VltDb::FromId(db.GetId()), &db);
  const KwString base = KwIsJapanese() ? KwString(u"属性データベース") : KwString(u"DB");
  EXPECT_EQ(db.GetName(), base + u"-" + KwUtf8ToUtf16(std::to_string(db.GetId())));
  const uint32_t id = db.GetId();
  { VltDb other; }
  EXPECT_EQ(VltDb::FromId(id), &db);
}

TEST_F(DbTest, FontAndUndoSettingsApplyAtConstruction) {
  struct Case {
    int32_t fontSize, undo, height, depth;
    bool undoOn;
  } cases[] = {{12, -5, -16, 0, false}, {-12, 0, -16, 0, false}, {-10, 50, -13, 50, true}};
  for (const Case& c : cases) {
    Setting(u"DbFontSize", c.fontSize);
    Setting(u"UndoDbNum", c.undo);
    VltDb db;
    EXPECT_EQ(db.GetFont().lfHeight, c.height) << c.fontSize;
    EXPECT_EQ(db.GetUndoDepth(), c.depth);
    EXPECT_EQ(db.IsUndoEnabled(), c.undoOn);
  }
  Setting(u"DbFontSize", 0);
  VltDb keep;
  EXPECT_EQ(keep.GetFont().lfHeight, -12);  // the message font's own height
}

TEST_F(DbTest, GrowRowsAddsTheRequestTheAllocationAndSpareRows) {
  auto db = MakeDb({{u"A", 1}, {u"T", 0}});
  EXPECT_EQ(db->GrowRows(10), 1);
  EXPECT_EQ(db->GetCount(3), 268);
  EXPECT_EQ(db->GrowRows(200), 1);  // fits already
  EXPECT_EQ(db->GetCount(3), 268);
  EXPECT_TRUE(db->IsValidRow(267));
  EXPECT_FALSE(db->IsValidRow(268));
  EXPECT_TRUE(db->IsValidRow(-16));
  EXPECT_FALSE(db->IsValidRow(-17));
}

TEST_F(DbTest, GrowthThatCannotBeHadLeavesTheCountUnchanged) {
  auto db = MakeDb({{u"A", 1}});
  ASSERT_EQ(db->AddRecords(3, -1), 1);
  const int32_t allocated = db->GetCount(3);
  EXPECT_EQ(db->AddRecords(0x7FFFFFF0, -1), 0);
  EXPECT_EQ(db->SetRecordCount(0x7FFFFFF8), 0);
  EXPECT_EQ(db->InsertRecords(1, 0x7FFFFFF0, -1), 0);
  EXPECT_EQ(db->GetCount(0), 3);
  EXPECT_EQ(db->GetCount(3), allocated);
  EXPECT_EQ(db->SetRecordCount(-1), 0);
  EXPECT_EQ(db->SetRecordCount(500), 1);
  EXPECT_EQ(db->GetCount(0), 500);
  EXPECT_GE(db->GetCount(3), 502);
}

TEST_F(DbTest, AddRecordsClearsOrCopiesAndNumbersAutoFields) {
  auto field = std::make_unique<VltDbField>(kVltTypeInteger);
  field->Name = u"No";
  field->AutoNumber = 1;
  auto db = MakeDb({{u"Name", 0}});
  db->AddField(std::move(field));
  ASSERT_EQ(db->AddRecords(3, -1), 1);
  EXPECT_EQ(Ints(*db, 1), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(db->SetValueText(0, 2, u"two", 0), 1);
  ASSERT_EQ(db->AddRecords(1, 2), 1);
  KwString text;
  db->GetValueText(0, 4, text, 100, false);
  EXPECT_EQ(text, u"two");
  EXPECT_EQ(db->GetInt(1, 4), 4);
  EXPECT_EQ(db->AddRecords(0, -1), 0);
}

TEST_F(DbTest, InsertAndDeleteRenumberTheSelection) {
  auto db = MakeDb({{u"V", 1}});
  db->AddRecords(2, -1);
  db->SetInt(0, 1, 10);
  db->SetInt(0, 2, 20);
  db->SetSelection({2});
  ASSERT_EQ(db->InsertRecords(1, 2, -1), 1);
  EXPECT_EQ(Ints(*db, 0), (std::vector<int32_t>{0, 0, 10, 20}));
  EXPECT_EQ(Selection(*db), (std::vector<int32_t>{4}));

  struct Case {
    int32_t start, n;
    std::vector<int32_t> selection, selectionAfter, valuesAfter;
  } cases[] = {
      {2, 10, {1, 3}, {1}, {1}},
      {2, 1, {1, 3, 5}, {1, 2, 4}, {1, 3, 4, 5}},
      {5, 1, {5}, {}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    auto table = MakeDb({{u"V", 1}});
    table->AddRecords(5, -1);
    for (int32_t r = 1; r <= 5; ++r) table->SetInt(0, r, r);
    table->SetSelection(c.selection);
    EXPECT_EQ(table->DeleteRecords(c.start, c.n, 0), 1);
    EXPECT_EQ(Selection(*table), c.selectionAfter) << c.start << "," << c.n;
    EXPECT_EQ(Ints(*table, 0), c.valuesAfter);
  }
  EXPECT_EQ(db->DeleteRecords(9, 1, 0), 0);
  EXPECT_EQ(db->DeleteRecords(1, 0, 0), 0);
}

TEST_F(DbTest, MoveRecordBlockKeepsTextsAndBlobsIntact) {
  auto db = MakeDb({{u"T", 0}, {u"B", 30}});
  db->AddRecords(4, -1);
  const char16_t* names[] = {u"a", u"b", u"c", u"d"};
  for (int32_t r = 1; r <= 4; ++r) {
    db->SetValueText(0, r, names[r - 1], 0);
    const uint8_t bytes[] = {uint8_t(r), uint8_t(r), uint8_t(r)};
    db->SetValue(1, r, bytes, 0, sizeof bytes);
  }
  ASSERT_EQ(db->MoveRecordBlock(1, 3, 2, 0), 1);  // c d a b
  const char16_t* expected[] = {u"c", u"d", u"a", u"b"};
  const uint8_t first[] = {3, 4, 1, 2};
  ASSERT_EQ(db->GetCount(0), 4);
  for (int32_t r = 1; r <= 4; ++r) {
    KwString text;
    db->GetValueText(0, r, text, 100, false);
    EXPECT_EQ(text, expected[r - 1]);
    uint32_t length = 0;
    const auto* blob = static_cast<const uint8_t*>(db->GetField(1)->GetCell(r, &length));
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(blob[0], first[r - 1]);
  }
  // A row freed by the delete and filled again never shares a blob with a live record.
  db->AddRecords(1, 1);
  const uint8_t other[] = {9, 9, 9};
  db->SetValue(1, 5, other, 0, sizeof other);
  EXPECT_EQ(static_cast<const uint8_t*>(db->GetField(1)->GetCell(1))[0], 3);
}

TEST_F(DbTest, InitRecordFromUsesScratchRowsAndClearsForBadTemplates) {
  auto db = MakeDb({{u"V", 1}});
  db->AddRecords(5, -1);
  db->SetInt(0, 5, 55);
  EXPECT_EQ(db->InitRecordFrom(-1, 5, false), 1);
  EXPECT_EQ(db->GetInt(0, -1), 55);
  EXPECT_EQ(db->InitRecordFrom(5, -17, false), 1);
  EXPECT_EQ(db->GetInt(0, 5), 0);
  EXPECT_EQ(db->InitRecordFrom(-17, 1, false), 0);
}

TEST_F(DbTest, CopyRecordStampsTheDateFieldTheKeyListNames) {
  auto db = MakeDb({{u"Name", 0}, {u"Changed", 0}});
  db->AddRecords(3, -1);
  db->SetValueText(0, 3, u"x", 0);
  db->SetKey(u"@Name@Date@", u"Changed");
  ASSERT_EQ(db->CopyRecord(2, 3, 2), 1);
  KwString name, stamp;
  db->GetValueText(0, 2, name, 100, false);
  db->GetValueText(1, 2, stamp, 100, false);
  EXPECT_EQ(name, u"x");
  ASSERT_EQ(stamp.size(), 19u);
  EXPECT_EQ(stamp[4], u'/');
  EXPECT_EQ(stamp[13], u':');
}

TEST_F(DbTest, RenumberAutoFieldsReplacesZerosAndRepeats) {
  auto field = std::make_unique<VltDbField>(kVltTypeInteger);
  field->AutoNumber = 1;
  auto db = std::make_unique<VltDb>();
  db->AddField(std::move(field));
  db->AddRecords(4, -1);
  const int32_t values[] = {5, 0, 5, 2};
  for (int32_t r = 1; r <= 4; ++r) db->SetInt(0, r, values[r - 1]);
  db->RenumberAutoFields();
  EXPECT_EQ(Ints(*db, 0), (std::vector<int32_t>{5, 6, 7, 2}));
}

TEST_F(DbTest, CopyRecordMappedConvertsFieldsOfAnotherKindThroughText) {
  auto source = MakeDb({{u"code", 1}, {u"Name", 0}, {u"extra", 4}});
  source->AddRecords(1, -1);
  source->SetInt(0, 1, 42);
  source->SetValueText(1, 1, u"abc", 0);
  auto target = MakeDb({{u"CODE", 0}, {u"Name", 0}, {u"none", 1}});
  target->AddRecords(1, -1);
  std::vector<int32_t> map;
  ASSERT_TRUE(target->MapFieldsByName(*source, map));
  EXPECT_EQ(map, (std::vector<int32_t>{-1, 2, 0}));
  EXPECT_EQ(target->CopyRecordMapped(1, 1, *source, map), 1);
  KwString code, name;
  target->GetValueText(0, 1, code, 100, false);
  target->GetValueText(1, 1, name, 100, false);
  EXPECT_EQ(code, u"42");
  EXPECT_EQ(name, u"abc");
  EXPECT_EQ(target->CopyRecordMapped(1, 1, *source, {-1}), 0);
}

TEST_F(DbTest, SelectionNormalisesAndIgnoresNumbersPastTheCount) {
  auto db = MakeDb({{u"V", 1}});
  db->AddRecords(3, -1);
  db->AddToSelection(5, false);
  db->AddToSelection(5, false);
  EXPECT_EQ(Selection(*db), (std::vector<int32_t>{5, 5}));
  EXPECT_FALSE(db->AddToSelection(0, true));
  db->SetSelection({3, 1, 3});
  EXPECT_EQ(Selection(*db), (std::vector<int32_t>{1, 3}));
  db->AddToSelection(4, true);
  EXPECT_FALSE(db->IsSelected(4));  // past the count
  EXPECT_TRUE(db->IsSelected(3));
  int32_t record = 0;
  EXPECT_TRUE(db->ViewRowToRecord(0, record));
  EXPECT_EQ(record, 1);
  int32_t row = 0;
  EXPECT_FALSE(db->RecordToViewRow(0, row));
  db->SetChangeMark(0, 1);
  db->SetChangeMark(2, 1);
  EXPECT_EQ(db->GetCount(6), 1);
  EXPECT_EQ(db->GetCount(7), 1);
}

TEST_F(DbTest, LayerTablesFollowTheLayersLiveItems) {
  db_test::FakeLayer layer;
  layer.live[3] = {2, 5};
  VltDb db;
  db.AddFieldNamed(1, u"V", 0, 16);
  db.SetLayerLink(&layer, 3);
  db.AddRecords(6, -1);
  EXPECT_EQ(db.GetCount(2), 2);
  int32_t row = -1, record = 0;
  EXPECT_TRUE(db.RecordToViewRow(5, row));
  EXPECT_EQ(row, 1);
  EXPECT_TRUE(db.ViewRowToRecord(0, record));
  EXPECT_EQ(record, 2);
  db.SetSelection({1, 2, 5});
  EXPECT_EQ(db.CountSelected(), 2);
  db.FixupFields(0xFFFF);
  EXPECT_EQ(db.GetCount(0), 5);  // the layer's highest id
}
