// Find by attribute: the search over the rows of conditions, key lists and dictionary lists.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/attrdb/FindByAttr.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "support/TestSupport.h"

namespace {

class FindByAttrTest : public AppRuntimeTest {
 protected:
  // "名前" (text), "値" (real), "番号" (integer), "隠し" (hidden from menus).
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
    db = std::make_unique<VltDb>();
    db->AddFieldNamed(kVltTypeString, u"名前", 0, 16);
    db->AddFieldNamed(kVltTypeReal, u"値", 0, 16);
    db->AddFieldNamed(kVltTypeInteger, u"番号", 0, 1);
    db->AddFieldNamed(kVltTypeString, u"隠し", 0, 16);
    db->GetField(3)->Hide[2] = 1;
    const char16_t* names[] = {u"Tokyo", u"tokyo-to", u"", u"Osaka"};
    const double values[] = {1.5, -2, 0.25, 10};
    db->AddRecords(4, -1);
    for (int32_t r = 1; r <= 4; ++r) {
      db->SetValueText(0, r, names[r - 1], 0);
      db->SetDouble(1, r, values[r - 1]);
      db->SetInt(2, r, r);
    }
    find.table = db.get();
    find.BuildFieldMap();
  }
  std::vector<int32_t> Search() {
    std::vector<int32_t> out;
    find.RunSearch(out);
    return out;
  }
  std::unique_ptr<VltDb> db;
  FindByAttrLogic find;
};

TEST_F(FindByAttrTest, FieldMapLeavesOutFieldsHiddenFromMenus) {
  EXPECT_EQ(find.fieldMap, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(find.FieldListItems(), (std::vector<KwString>{u"(使用しない)", u"[01] 名前", u"[02] 値", u"[03] 番号"}));
}

TEST_F(FindByAttrTest, SearchByTheRowsOfConditions) {
  struct Row {
    int32_t choice, comparison;
    const char16_t* key;
  };
  struct Case {
    const char* what;
    int32_t combination;
    std::vector<Row> rows;
    std::vector<int32_t> expected;
  } cases[] = {
      {"no field, AND: all", 0, {}, {1, 2, 3, 4}},
      {"no field, OR: none", 1, {}, {}},
      {"partial ignores case", 0, {{1, 0, u"TOKYO"}}, {1, 2}},
      {"exact needs case", 0, {{1, 1, u"tokyo"}}, {}},
      {"exact", 0, {{1, 1, u"Tokyo"}}, {1}},
      {"empty key finds no empty cell", 0, {{1, 0, u""}}, {}},
      {"empty key exact", 0, {{1, 1, u""}}, {}},
      {"greater, non-numeric key is 0", 0, {{2, 2, u"abc"}}, {1, 3, 4}},
      {"less", 0, {{2, 3, u"1"}}, {2, 3}},
      {"AND of two", 0, {{1, 0, u"o"}, {3, 2, u"1.5"}}, {2, 4}},
      {"OR of two", 1, {{1, 1, u"Osaka"}, {3, 3, u"2"}}, {1, 4}},
      {"hidden field choice beyond the map", 0, {{4, 0, u"x"}}, {}},
  };
  for (const Case& c : cases) {
    find.combination = c.combination;
    find.rowCount = 3;
    for (FindByAttrRow& r : find.rows) r = FindByAttrRow();
    for (size_t i = 0; i < c.rows.size(); ++i) {
      find.rows[i].fieldChoice = c.rows[i].choice;
      find.rows[i].comparison = c.rows[i].comparison;
      find.rows[i].key = c.rows[i].key;
    }
    EXPECT_EQ(Search(), c.expected) << c.what;
  }
  // Narrowing searches only the selected records; rows beyond the row count take no part.
  db->SetSelection({2, 4});
  find.combination = 0;
  find.narrowing = 1;
  for (FindByAttrRow& r : find.rows) r = FindByAttrRow();
  EXPECT_EQ(Search(), (std::vector<int32_t>{2, 4}));
  find.rows[3].fieldChoice = 1;
  find.rows[3].comparison = 1;
  find.rows[3].key = u"nothing";
  EXPECT_EQ(Search(), (std::vector<int32_t>{2, 4}));
}

TEST_F(FindByAttrTest, RowCountIsClampedToOneToTen) {
  for (auto [fields, rows] : {std::pair{0, 1}, {1, 1}, {15, 10}, {3, 3}}) {
    find.rowCount = fields;
    EXPECT_EQ(find.ClampedRows(), rows) << fields;
  }
}

TEST_F(FindByAttrTest, ValueListsStopAboveTheLimit) {
  auto big = std::make_unique<VltDb>();
  big->AddFieldNamed(kVltTypeInteger, u"n", 0, 1);
  big->AddRecords(1001, -1);
  for (int32_t r = 1; r <= 1000; ++r) big->SetInt(0, r, r);
  big->SetInt(0, 1001, 1);  // 1,000 distinct values
  std::vector<KwString> list = FindByAttrLogic::ValueList(*big, 0, 1000);
  ASSERT_EQ(list.size(), 1000u);
  EXPECT_EQ(list.front(), u"1");
  EXPECT_EQ(list.back(), u"1000");
  big->SetInt(0, 1001, 5000);  // 1,001
  EXPECT_TRUE(FindByAttrLogic::ValueList(*big, 0, 1000).empty());
}

TEST_F(FindByAttrTest, IntegerAndRealListTexts) {
  db->SetDouble(1, 3, 1.0 / 3);
  EXPECT_EQ(FindByAttrLogic::ValueList(*db, 2, 1000), (std::vector<KwString>{u"1", u"2", u"3", u"4"}));
  EXPECT_EQ(FindByAttrLogic::ValueList(*db, 1, 1000),
            (std::vector<KwString>{u"-2", u"0.3333333333", u"1.5", u"10"}));
  // Texts in code-unit order, empty cells left out.
  EXPECT_EQ(FindByAttrLogic::ValueList(*db, 0, 1000), (std::vector<KwString>{u"Osaka", u"Tokyo", u"tokyo-to"}));
}

TEST_F(FindByAttrTest, SettingsKeepHistoryAndChoices) {
  find.rows[0].fieldChoice = 2;
  find.rows[0].comparison = 3;
  find.rows[0].key = u"b";
  find.rows[0].history = {u"a", u"b", u"", u"c"};
  find.narrowing = 1;  // no selection: saved as off
  find.Save();
  FindByAttrLogic loaded;
  loaded.Load();
  EXPECT_EQ(loaded.rows[0].history, (std::vector<KwString>{u"b", u"a", u"c"}));
  EXPECT_EQ(loaded.rows[0].key, u"b");
  EXPECT_EQ(loaded.rows[0].fieldChoice, 2);
  EXPECT_EQ(loaded.rows[0].comparison, 3);
  EXPECT_EQ(loaded.narrowing, 0);
  EXPECT_EQ(loaded.rowCount, 3);
}

TEST_F(FindByAttrTest, DictionaryListsFollowTheEarlierRows) {
  // Code table: "コード" (key), "都道府県", "市区町村" (shown).
  auto dictionary = std::make_unique<VltDb>();
  dictionary->AddFieldNamed(kVltTypeString, u"コード", 0, 16);
  dictionary->AddFieldNamed(kVltTypeString, u"都道府県", 0, 16);
  dictionary->AddFieldNamed(kVltTypeString, u"市区町村", 0, 16);
  const char16_t* rows[][3] = {{u"13101", u"東京都", u"千代田区"},
                               {u"13102", u"東京都", u"中央区"},
                               {u"27100", u"大阪府", u"大阪市"},
                               {u"13101", u"東京都", u"重複"}};
  dictionary->AddRecords(4, -1);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t f = 0; f < 3; ++f) dictionary->SetValueText(f, r + 1, rows[r][f], 0);
  auto table = std::make_unique<VltDb>();
  table->AddFieldNamed(kVltTypeString, u"都道府県", 0, 16);
  table->AddFieldNamed(kVltTypeString, u"市区町村コード", 0, 16);
  table->AddRecords(1, -1);
  DataBaseLink& link = table->GetField(1)->DbLink;
  link.Status = 2;
  link.Mode = 0;
  link.LinkedDbId = int32_t(dictionary->GetId());
  link.KeyIndex = 0;
  link.MapIndex = 2;
  ASSERT_EQ(VltDb::FromId(dictionary->GetId()), dictionary.get());
  find.table = table.get();
  find.BuildFieldMap();
  find.rows[0].fieldChoice = 1;
  find.rows[1].fieldChoice = 2;
  std::array<KwString, kFindRows> selected;
  selected[0] = u"東京都";
  std::vector<KwString> list;
  ASSERT_TRUE(find.BuildKeyList(1, selected, list));
  EXPECT_EQ(list, (std::vector<KwString>{u"千代田区", u"中央区"}));
  selected[0] = u"大阪府";
  ASSERT_TRUE(find.BuildKeyList(1, selected, list));
  EXPECT_EQ(list, (std::vector<KwString>{u"大阪市"}));
  // The first row of a dictionary field offers every candidate (duplicate keys once).
  find.rows[0].fieldChoice = 2;
  ASSERT_TRUE(find.BuildKeyList(0, selected, list));
  EXPECT_EQ(list, (std::vector<KwString>{u"千代田区", u"中央区", u"大阪市"}));
  // Without records in the code table the list stays as it is.
  dictionary->DeleteRecords(1, 4, 0);
  EXPECT_FALSE(find.BuildKeyList(0, selected, list));
}

}  // namespace
