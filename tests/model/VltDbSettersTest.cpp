// Cell setters: parsing by field type, null flags, unchanged values, undo flags, group
// edits, blobs and the text heap compaction.
#include <cmath>
#include <cstring>

#include "model/db/VltBlob.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDbRaw.h"
#include "platform/KwFormat.h"
#include "tests/model/VltDbTestUtil.h"

using namespace db_test;

namespace {

double Real(VltDb& db, int32_t field, int32_t row) { return VltCellF64(db.GetField(field)->GetCellSlot(row), 0); }
uint8_t Byte(VltDb& db, int32_t field, int32_t row) { return db.GetField(field)->GetCellSlot(row)[0]; }
KwString Text(VltDb& db, int32_t field, int32_t row) {
  const auto* t = static_cast<const char16_t*>(db.GetField(field)->GetCell(row));
  return t ? KwString(t) : KwString();
}

}  // namespace

TEST_F(DbTest, IntegerTextsSetAndClearTheNullFlag) {
  auto db = MakeDb({{u"I", 1}});
  db->GetField(0)->StoreFlags = 1;
  db->AddRecords(2, -1);
  db->FixupFields(0xFFFF);
  db->GetField(0)->AllocCells(db->GetCount(3));
  ASSERT_EQ(db->SetValueText(0, 1, u"", 0), 1);
  EXPECT_EQ(db->GetInt(0, 1), 0);
  EXPECT_EQ(db->GetField(0)->GetRecordFlag(1), 1);
  db->ClearModified();
  ASSERT_EQ(db->SetValueText(0, 1, u"0", 0), 1);
  EXPECT_EQ(db->GetField(0)->GetRecordFlag(1), 0);
  EXPECT_TRUE(db->IsModified());  // clearing the null flag is a change
  EXPECT_EQ(db->SetValueText(0, 1, u"2.5", 0), 1);
  EXPECT_EQ(db->GetInt(0, 1), 3);
  EXPECT_EQ(db->SetValueText(0, 1, u"-2.5", 0), 1);
  EXPECT_EQ(db->GetInt(0, 1), -3);
  // Numbers beyond any integer saturate on the way (no undefined conversion).
  EXPECT_EQ(db->SetValueText(0, 1, u"1e300", 0), 1);
  EXPECT_EQ(db->SetValueText(0, 1, u"-1e300", 0), 1);
}

TEST_F(DbTest, RealTextsNullCommasAndFractions) {
  auto db = MakeDb({{u"R", 4}});
  db->AddRecords(1, -1);
  struct Case {
    const char16_t* text;
    double value;
  } cases[] = {{u"1,234.5", 1234.5}, {u"3/4", 0.75}, {u"3/0", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(db->SetValueText(0, 1, c.text, 0), 1);
    EXPECT_DOUBLE_EQ(Real(*db, 0, 1), c.value) << KwUtf16ToUtf8(c.text);
  }
  EXPECT_EQ(db->SetValueText(0, 1, u"null", 1), 1);
  EXPECT_TRUE(std::isnan(Real(*db, 0, 1)));
  EXPECT_EQ(db->GetUndoList().size(), 1u);
  EXPECT_EQ(db->SetValueText(0, 1, u"NULL", 1), 1);  // unchanged: no second entry
  EXPECT_EQ(db->GetUndoList().size(), 1u);
}

TEST_F(DbTest, BoolTexts) {
  auto db = MakeDb({{u"B", 5}});
  db->AddRecords(1, -1);
  struct Case {
    const char16_t* text;
    uint8_t value;
  } cases[] = {{u"yes", 1}, {u"no", 0}, {u"Y", 1}, {u"On", 1}, {u"2", 2}, {u"true", 1}, {u"0", 0}, {u"off", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(db->SetValueText(0, 1, c.text, 0), 1);
    EXPECT_EQ(Byte(*db, 0, 1), c.value) << KwUtf16ToUtf8(c.text);
  }
}

TEST_F(DbTest, CircleAndArrowTextsNeedTheirTokens) {
  auto db = MakeDb({{u"C", 17}, {u"A", 18}});
  db->AddRecords(1, -1);
  const std::vector<uint8_t> before(db->GetField(0)->GetCellSlot(1), db->GetField(0)->GetCellSlot(1) + 1540);
  EXPECT_EQ(db->SetValueText(0, 1, u"1 2 3 4 5 6 7 8", 1), 0);
  EXPECT_TRUE(std::memcmp(before.data(), db->GetField(0)->GetCellSlot(1), before.size()) == 0);
  EXPECT_TRUE(db->GetUndoList().empty());
  ASSERT_EQ(db->SetValueText(0, 1, u"(1,2)[3;4] 5 6 7 8 2.5", 0), 1);
  const uint8_t* c = db->GetField(0)->GetCellSlot(1);
  EXPECT_EQ(VltCellI32(c, 0), 1540);
  EXPECT_EQ(VltCellI32(c, 536), 1);
  EXPECT_FLOAT_EQ(VltCellF32(c, 548), 4.f);
  EXPECT_EQ(c[1340], 6);
  EXPECT_DOUBLE_EQ(VltCellF64(c, 1512), 2.5);
  EXPECT_EQ(VltCellI32(c, 1520), 0);  // optional places stay 0
  EXPECT_EQ(db->SetValueText(1, 1, u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", 0), 0);
  ASSERT_EQ(db->SetValueText(1, 1, u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", 0), 1);
  const uint8_t* a = db->GetField(1)->GetCellSlot(1);
  EXPECT_EQ(VltCellI32(a, 0), 140);
  EXPECT_EQ(VltCellI32(a, 44 + 4), 8);
  EXPECT_EQ(a[84 + 16], 16);
  EXPECT_EQ(a[4 + 17], 19);
  EXPECT_EQ(a[84 + 17], 21);
}

TEST_F(DbTest, ColourTextsInRgbAndCmykFields) {
  auto db = MakeDb({{u"RGB", 12}, {u"CMYK", 12}});
  db->GetField(1)->CmykMode = 1;
  db->AddRecords(1, -1);
  EXPECT_EQ(db->SetValueText(0, 1, u"RGB(255,0,0)", 0), 1);
  EXPECT_EQ(VltCellU32(db->GetField(0)->GetCellSlot(1), 0), 255u);
  EXPECT_EQ(db->SetValueText(1, 1, u"C0 M100 Y100 K0", 0), 1);
  EXPECT_EQ(VltCellU32(db->GetField(1)->GetCellSlot(1), 0), 100u * 65536 + 100u * 256);
}

TEST_F(DbTest, SameTextIsUnchangedForSetValueButStoredForSetValueText) {
  auto db = MakeDb({{u"T", 0}});
  db->AddRecords(1, -1);
  ASSERT_EQ(db->SetValue(0, 1, u"abc", 0), 1);
  EXPECT_EQ(db->SetValue(0, 1, u"abc", 0), 0);
  EXPECT_EQ(db->SetValueText(0, 1, u"abc", 0), 1);
}

TEST_F(DbTest, NumberSettersOnUnchangedCellsAndTextSize) {
  auto db = MakeDb({{u"M", 14}, {u"S", 13}});
  db->AddRecords(1, -1);
  EXPECT_EQ(db->SetInt64(0, 1, 0), 1);
  EXPECT_EQ(db->SetDouble(0, 1, 0.2), 1);
  db->ClearModified();
  db->ClearMarks();
  EXPECT_EQ(db->SetDouble(1, 1, 12.5), 1);
  EXPECT_TRUE(db->IsModified());
  EXPECT_EQ(db->GetChangeMark(1) & 1, 1);
  EXPECT_DOUBLE_EQ(VltCellF64(db->GetField(1)->GetCellSlot(1), 16), 12.5);
  EXPECT_EQ(db->SetInt(1, 1, 3), 0);
}

TEST_F(DbTest, BadFieldsRowsAndNullTextsAreRefused) {
  auto db = MakeDb({{u"I", 1}});
  db->AddRecords(1, -1);
  EXPECT_EQ(db->SetValueText(1, 1, u"1", 0), 0);
  EXPECT_EQ(db->SetValueText(0, 99999, u"1", 0), 0);
  EXPECT_EQ(db->SetValueText(0, -17, u"1", 0), 0);
  EXPECT_EQ(db->SetValueText(0, 1, nullptr, 0), 0);
  EXPECT_EQ(db->SetValueText(0, -1, u"5", 0), 1);  // scratch rows take values
  EXPECT_EQ(db->GetInt(0, -1), 5);
}

TEST_F(DbTest, GroupFlagWritesEveryMemberOfTheUnion) {
  FakeLayer layer;
  auto db = MakeDb({{u"I", 1}});
  db->SetLayerLink(&layer, 4);
  db->AddRecords(5, -1);
  struct UnionLayer : FakeLayer {
    int32_t ListUnionRecords(int32_t, int32_t id, std::vector<int32_t>& out) const override {
      if (id == 2 || id == 3 || id == 5) out = {2, 3, 5};
      return static_cast<int32_t>(out.size());
    }
  } unionLayer;
  db->SetLayerLink(&unionLayer, 4);
  db->SetInt(0, 3, 7);
  EXPECT_EQ(db->SetValueText(0, 2, u"7", 0x1000), 1);
  EXPECT_EQ(db->GetInt(0, 2), 7);
  EXPECT_EQ(db->GetInt(0, 5), 7);
  EXPECT_EQ(db->SetValueText(0, 1, u"9", 0x1000), 1);  // no union: the record alone
  EXPECT_EQ(db->GetInt(0, 1), 9);
  EXPECT_EQ(db->GetInt(0, 2), 7);
  db->SetLayerLink(nullptr, 0);
}

TEST_F(DbTest, BlobCellsTakeBlobsAndNeverShareCells) {
  auto db = MakeDb({{u"B", 30}});
  db->AddRecords(2, -1);
  const uint8_t blob[] = {0xA7, 0x2F, 0x7E, 0x01, 1, 0, 0, 0, 4, 0, 0, 0, 9, 8, 7, 6, 0xEE};
  EXPECT_EQ(db->SetValue(0, 1, blob, 0), 1);
  uint32_t length = 0;
  db->GetField(0)->GetCell(1, &length);
  EXPECT_EQ(length, 16u);                        // the head's size, not the caller's trailing byte
  EXPECT_EQ(db->SetBlob(0, 1, blob, 16, 0), 0);  // equal bytes
  EXPECT_EQ(db->CopyRecord(2, 1, 0), 1);
  const uint8_t other[] = {0xA7, 0x2F, 0x7E, 0x01, 1, 0, 0, 0, 4, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(db->SetBlob(0, 2, other, 16, 0), 1);
  EXPECT_EQ(static_cast<const uint8_t*>(db->GetField(0)->GetCell(1))[12], 9);
  EXPECT_EQ(db->SetBlobObject(0, 2, nullptr, 0), 1);
  EXPECT_EQ(db->GetField(0)->GetCellDataSize(2), 0u);
  auto text = MakeDb({{u"T", 0}});
  text->AddRecords(1, -1);
  EXPECT_EQ(text->SetBlob(0, 1, blob, 16, 0), 0);  // not a blob field
}

TEST_F(DbTest, CompactionKeepsTextsOfScratchRowsAndRowsAboveTheCount) {
  auto db = MakeDb({{u"T", 0}});
  db->AddRecords(3, -1);
  for (int i = 0; i < 50; ++i) db->SetValueText(0, 1, KwFormat(u"text %d", i).c_str(), 0);
  db->SetValueText(0, 2, u"two", 0);
  db->SetValueText(0, -3, u"scratch", 0);
  const int32_t above = db->GetCount(3) - 1;  // an allocated row beyond the records
  ASSERT_GT(above, 3);
  db->SetValueText(0, above, u"above", 0);
  const uint64_t before = db->GetField(0)->GetTextHeap()->GetUsed();
  ASSERT_EQ(db->CompactTextHeap(0), 1);
  EXPECT_LT(db->GetField(0)->GetTextHeap()->GetUsed(), before);
  EXPECT_EQ(Text(*db, 0, 1), u"text 49");
  EXPECT_EQ(Text(*db, 0, 2), u"two");
  EXPECT_EQ(Text(*db, 0, 3), u"");
  EXPECT_EQ(Text(*db, 0, -3), u"scratch");
  EXPECT_EQ(Text(*db, 0, above), u"above");
}
