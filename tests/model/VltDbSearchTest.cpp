// Record search, escapes, key=value splitting, key lookup and the records of a union.
#include <gtest/gtest.h>

#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "tests/model/VltDbTestUtil.h"

using db_test::DbTest;
using db_test::MakeDb;

TEST(KwUnescapeText, TurnsEscapesIntoCharacters) {
  struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {{u"a\\tb", u"a\tb"}, {u"\\n\\r", u"\n\r"}, {u"\\\\x", u"\\x"}, {u"\\q", u"\\q"}, {u"end\\", u"end\\"}};
  for (const auto& c : cases) {
    KwString out;
    EXPECT_EQ(KwString(KwUnescapeText(c.in, out)), KwString(c.out));
  }
}

TEST_F(DbTest, FindTextWalksRecordsAndMatchesNumbersWhole) {
  auto db = MakeDb({{u"name", kVltTypeString}, {u"n", kVltTypeInteger}, {u"colour", 12}});
  db->SetRecordCount(4);
  const char16_t* names[] = {u"Tokyo", u"a\tb", u"Kyoto", u"tokyo-to"};
  const int32_t numbers[] = {112, 12, 7, 12};
  for (int32_t r = 1; r <= 4; ++r) {
    db->SetValueText(0, r, names[r - 1], 0);
    db->SetInt(1, r, numbers[r - 1]);
  }
  int32_t record = 1;
  ASSERT_EQ(db->FindText(record, 1, true, u"12", false, false, false, false), 1);
  EXPECT_EQ(record, 2);  // 112 holds "12" but numbers match whole
  record = 1;
  ASSERT_EQ(db->FindText(record, 0, true, u"a\\tb", true, false, false, true), 1);
  EXPECT_EQ(record, 2);
  record = 4;
  ASSERT_EQ(db->FindText(record, 0, false, u"TOKYO", false, false, false, false), 1);
  EXPECT_EQ(record, 4);
  record = 3;
  ASSERT_EQ(db->FindText(record, 0, false, u"TOKYO", true, false, false, false), 0);
  EXPECT_EQ(record, 0);
  record = 0;
  EXPECT_EQ(db->FindText(record, 0, false, u"Tokyo", true, false, false, false), 0);
  record = 1;
  EXPECT_EQ(db->FindText(record, 2, true, u"0", false, false, false, false), 0);
  EXPECT_EQ(record, 1);  // colours are not searched
}

TEST_F(DbTest, SplitKeyValueFieldMakesOneFieldPerKey) {
  auto db = MakeDb({{u"desc", kVltTypeString}});
  db->SetRecordCount(3);
  db->SetValueText(0, 3, u"name=Tokyo url=x plain a=b=c", 0);
  ASSERT_EQ(db->SplitKeyValueField(0, 0), 3);
  const int32_t name = db->FindField(u"name"), url = db->FindField(u"url"), a = db->FindField(u"a");
  ASSERT_GE(name, 0);
  ASSERT_GE(url, 0);
  ASSERT_GE(a, 0);
  EXPECT_TRUE(db->GetField(url)->Flags & VltDbField::kRelation);
  EXPECT_FALSE(db->GetField(name)->Flags & VltDbField::kRelation);
  EXPECT_EQ(db->GetField(0)->Hide[0], 1);
  KwString value;
  db->GetValueText(name, 3, value, 100, false);
  EXPECT_EQ(value, u"Tokyo");
  db->GetValueText(a, 3, value, 100, false);
  EXPECT_EQ(value, u"b=c");
}

TEST_F(DbTest, UnionRecordsNeedALayer) {
  auto db = MakeDb({{u"x", kVltTypeInteger}});
  std::vector<int32_t> out{9};
  EXPECT_EQ(db->GetUnionRecords(1, out), 0);
  EXPECT_EQ(out.size(), 1u);
  KwString key;
  EXPECT_EQ(db->LookupKey(u"k", key, 10), 0);
}
