#include <gtest/gtest.h>

#include <cstring>

#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "tests/model/VltDbTestUtil.h"

using db_test::DbTest;
using db_test::FakeCalculator;
using db_test::MakeDb;

TEST_F(DbTest, TypedReadersConvertByStorageClass) {
  auto db = MakeDb({{u"R", 4}, {u"T", 0}, {u"S", 13}, {u"L", 3}, {u"C", 12}});
  db->AddRecords(3, -1);
  db->SetDouble(0, 1, 2.5);
  db->SetDouble(0, 2, -2.5);
  db->SetDouble(0, 3, 2.9);
  EXPECT_EQ(db->GetInt(0, 1), 3);
  EXPECT_EQ(db->GetInt(0, 2), -3);
  EXPECT_EQ(db->GetInt64(0, 2), -3);
  EXPECT_EQ(db->GetColor(0, 3), 2u);
  EXPECT_DOUBLE_EQ(db->GetDouble(0, 3), 2.9);
  db->SetValueText(1, 1, u"42abc", 0);
  db->SetValueText(1, 2, u"abc", 0);
  EXPECT_EQ(db->GetInt(1, 1), 42);
  EXPECT_EQ(db->GetInt(1, 2), 0);
  db->SetDouble(2, 1, 7.25);
  EXPECT_DOUBLE_EQ(db->GetDouble(2, 1), 7.25);
  db->SetInt64(3, 1, 0x100000005LL);
  EXPECT_EQ(db->GetInt(3, 1), 5);
  EXPECT_EQ(db->GetInt64(3, 1), 0x100000005LL);
  db->SetInt(4, 1, 0x1000FF);
  EXPECT_EQ(db->GetColor(4, 1), 0x1000FFu);
  EXPECT_EQ(db->GetInt(9, 1), 0);
  EXPECT_EQ(db->GetInt(0, 999), 0);
}

TEST_F(DbTest, RgbTextsParseIntoColourWords) {
  uint32_t colour = 1;
  EXPECT_EQ(VltParseRgbText(u"RGB(255,0,16)", colour), 1);
  EXPECT_EQ(colour, 0x1000FFu);
  EXPECT_EQ(VltParseRgbText(u"RGB(1,2)", colour), 0);
  EXPECT_EQ(colour, 0u);
}

TEST_F(DbTest, CalculatedValuesStayValidAfterTheRingComesRound) {
  Setting(u"DbCalcRoundNum", 64);
  FakeCalculator calc;
  calc.eval = [](int32_t row, double&, KwString& text) {
    text = u"row" + KwUtf8ToUtf16(std::to_string(row));
    return 2;
  };
  Services().calculator = &calc;
  auto db = MakeDb({{u"V", 1}});
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->CalcKind = 1;
  db->AddField(std::move(field));
  db->AddRecords(100, -1);
  _DBFIELD_DATA first;
  ASSERT_EQ(db->GetValueRef(1, 1, first, 10), 2);
  for (int32_t r = 2; r <= 70; ++r) {
    _DBFIELD_DATA other;
    db->GetValueRef(1, r, other, 10);
  }
  EXPECT_EQ(KwStringView(static_cast<const char16_t*>(first.ValuePtr)), u"row1");
  KwString text;
  db->GetValueText(1, 70, text, 100, true);
  EXPECT_EQ(text, u"row70");
  Services().calculator = nullptr;
}

// The length of a calculated text with the slot-length setting (read once per Runtime).
size_t CalculatedTextLength(VltDbServices& services) {
  FakeCalculator calc;
  calc.eval = [](int32_t, double&, KwString& text) {
    text.assign(20000, u'x');
    return 2;
  };
  services.calculator = &calc;
  VltDb db;
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->CalcKind = 1;
  db.AddField(std::move(field));
  db.AddRecords(1, -1);
  _DBFIELD_DATA ref;
  db.GetValueRef(0, 1, ref, 10);
  services.calculator = nullptr;
  return KwStringView(static_cast<const char16_t*>(ref.ValuePtr)).size();
}

TEST_F(DbTest, ShortSlotSettingGivesTheSmallestSlot) {
  Setting(u"DbCalcStrLen", 50);
  EXPECT_EQ(CalculatedTextLength(Services()), 127u);
}

TEST_F(DbTest, LongSlotSettingIsCapped) {
  Setting(u"DbCalcStrLen", 20000);
  EXPECT_EQ(CalculatedTextLength(Services()), 16383u);
}

TEST_F(DbTest, CalculatedNoteRecordsFitWhateverTheTextLength) {
  Setting(u"DbCalcStrLen", 10);
  FakeCalculator calc;
  calc.eval = [](int32_t, double& number, KwString&) {
    number = 0;
    return 0;
  };
  Services().calculator = &calc;
  VltDb db;
  auto field = std::make_unique<VltDbField>(kVltTypeTextAttrib);
  field->CalcKind = 1;
  db.AddField(std::move(field));
  db.AddRecords(1, -1);
  _DBFIELD_DATA ref;
  ASSERT_EQ(db.GetValueRef(0, 1, ref, 10), 2);
  ASSERT_TRUE(ref.Produced);
  EXPECT_GE(ref.Produced->size(), size_t(kVltTextAttrCellSize));
  Services().calculator = nullptr;
}

class LinkTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Services().calculator = &calc;
    linked = MakeDb({{u"Key", 1}, {u"Value", 0}});
    linked->AddRecords(5, -1);
    const char16_t* values[] = {u"", u"", u"a", u"b", u"c"};
    for (int32_t r = 1; r <= 5; ++r) linked->SetValueText(1, r, values[r - 1], 0);
    db = MakeDb({{u"Key", 1}});
    db->AddRecords(1, -1);
    db->SetInt(0, 1, 7);
  }
  void TearDown() override { Services().calculator = nullptr; }
  // A link field bound to the linked table.
  int32_t AddLink(int32_t mode, int32_t type) {
    auto field = std::make_unique<VltDbField>(type);
    field->Name = u"Link";
    field->DbLink.Status = 1;
    field->DbLink.Mode = mode;
    field->DbLink.RefField = u"Key";
    field->DbLink.DbName = linked->GetName();
    field->DbLink.KeyField = u"Key";
    field->DbLink.MapField = u"Value";
    db->AddField(std::move(field));
    const int32_t index = db->GetFieldCount() - 1;
    db->GetField(index)->DbLink.RefIndex = mode & 1 ? 0 : index;
    EXPECT_EQ(db->BindLink(linked.get(), index), 2);
    return index;
  }

  FakeCalculator calc;
  std::unique_ptr<VltDb> linked, db;
};

TEST_F(LinkTest, VirtualLinkJoinsEveryMatchingRecord) {
  const int32_t link = AddLink(1, 0);
  calc.matches[1] = {3, 6};
  std::vector<_DBFIELD_DATA> refs;
  EXPECT_EQ(db->GetValueRefEx(link, 1, refs, 10), 2);
  EXPECT_EQ(refs.size(), 3u);
  KwString text;
  db->GetField(link)->OptionText = u"MultiLinkTop=2\r\nMultiLinkSep=/";
  db->GetValueTextEx(link, 1, text, 100, true);
  EXPECT_EQ(text, u"a/b");
  db->GetField(link)->OptionText = u"MultiLinkBottom=2";
  db->GetValueTextEx(link, 1, text, 100, true);
  EXPECT_EQ(text, u"c b");
  db->GetValueTextJoined(link, 1, text, 100, true);
  EXPECT_EQ(text, u"a b c");
}

TEST_F(LinkTest, StoredLinkShowsItsKeyUnlessFollowed) {
  const int32_t link = AddLink(0, kVltTypeInteger);
  db->SetInt(link, 1, 4);
  calc.matches[1] = {4, 5};
  KwString text;
  db->GetValueText(link, 1, text, 100, false);
  EXPECT_EQ(text, u"4");
  db->GetValueText(link, 1, text, 100, true);
  EXPECT_EQ(text, u"b");
  calc.matches.clear();  // no match: the own cell
  _DBFIELD_DATA ref;
  EXPECT_EQ(db->GetValueRef(link, 1, ref, 10), 1);
  EXPECT_EQ(ref.SrcDb, db.get());
}

TEST_F(LinkTest, FieldReferencesStopAtIncompatibleKeysAndAtTheGuard) {
  const int32_t link = AddLink(0, kVltTypeReal);  // a real key against an integer key
  _DBFIELD_DATA ref;
  EXPECT_EQ(db->GetFieldRef(link, ref, 10), 1);
  EXPECT_EQ(ref.SrcDb, db.get());

  // A table linked to itself resolves once.
  auto self = MakeDb({{u"Key", 1}, {u"Value", 0}});
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->DbLink = {};
  field->DbLink.Status = 1;
  field->DbLink.Mode = 1;
  field->DbLink.RefField = u"Key";
  field->DbLink.DbName = self->GetName();
  field->DbLink.KeyField = u"Key";
  field->DbLink.MapField = u"Link";
  field->Name = u"Link";
  self->AddField(std::move(field));
  self->GetField(2)->DbLink.RefIndex = 0;
  ASSERT_EQ(self->BindLink(self.get(), 2), 2);
  EXPECT_EQ(self->GetFieldRef(2, ref, 10), 2);
  EXPECT_EQ(ref.SrcFieldIndex, 2);
  EXPECT_EQ(db->GetFieldType(link, false, 10), kVltTypeReal);
}

TEST_F(DbTest, ValuePresenceComparisonsAndDistinctValues) {
  auto db = MakeDb({{u"D", 8}, {u"F", 11}});
  db->AddRecords(4, -1);
  EXPECT_FALSE(db->HasAnyValue(1));
  db->SetValueText(0, 1, u"0", 0);
  EXPECT_FALSE(db->HasAnyValue(1));
  db->SetValueText(0, 1, u"1.5", 0);
  EXPECT_TRUE(db->HasAnyValue(1));

  uint8_t unsetA[kVltFontCellSize] = {}, unsetB[kVltFontCellSize] = {}, set[kVltFontCellSize] = {};
  VltPutI32(set, 0, int32_t(kVltFontCellSize));
  EXPECT_EQ(VltDb::CompareCells(unsetA, unsetB, 11), 0);
  EXPECT_EQ(VltDb::CompareCells(set, unsetA, 11), 1);
  EXPECT_EQ(VltDb::CompareCells(nullptr, unsetA, 11), -2);
  EXPECT_EQ(VltDb::CompareCells(unsetA, unsetB, 30), -2);

  auto numbers = MakeDb({{u"N", 1}});
  numbers->AddRecords(4, -1);
  const int32_t values[] = {10, 9, 10, 100};
  for (int32_t r = 1; r <= 4; ++r) numbers->SetInt(0, r, values[r - 1]);
  std::vector<KwString> distinct;
  EXPECT_EQ(numbers->ListDistinctValues(0, false, distinct, 10, nullptr), 3);
  EXPECT_EQ(distinct, (std::vector<KwString>{u"9", u"10", u"100"}));
  EXPECT_EQ(numbers->ListDistinctValues(0, false, distinct, 2, nullptr), 0);
  EXPECT_EQ(distinct.size(), 3u);  // untouched
  EXPECT_EQ(numbers->CompareRecords(1, 2), 1);
  EXPECT_EQ(numbers->CompareRecords(1, 3), 0);
}
