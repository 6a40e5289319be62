// Loading a geocoding table: delimited text files by their header row, workbooks through a
// fake driver, the sheet list that follows the path, and table names.
#include <gtest/gtest.h>

#include <fstream>

#include "app/AppTestFixture.h"
#include "app/attrdb/AttrDbText.h"
#include "app/attrdb/DbLoadExcelLogic.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "ui/base/KwUiServices.h"

namespace {

// A workbook driver over sheets held in memory: rows of cells.
class FakeDriver : public ExcelDriver {
 public:
  std::map<KwString, std::vector<std::vector<KwString>>> sheets;
  bool Start() override { return true; }
  int32_t GetSheetNames(const KwString& path, const KwString&, std::vector<KwString>& names) override {
    if (path.find(u"missing") != KwString::npos) return 0;
    for (const auto& [name, rows] : sheets) names.push_back(name);
    return int32_t(names.size());
  }
  std::unique_ptr<VltDb> ReadDb(const KwString&, const KwString& sheet, const KwString&, bool header,
                                KwProgress*) override {
    auto it = sheets.find(sheet);
    if (it == sheets.end()) return nullptr;
    auto db = std::make_unique<VltDb>();
    const auto& rows = it->second;
    for (size_t c = 0; !rows.empty() && c < rows[0].size(); ++c)
      db->AddFieldNamed(kVltTypeString, header ? rows[0][c].c_str() : KwFormat(u"Field%02d", int(c + 1)).c_str(), 0, 16);
    for (size_t r = header ? 1 : 0; r < rows.size(); ++r) {
      db->AddRecords(1, -1);
      for (size_t c = 0; c < rows[r].size(); ++c) db->SetValueText(int32_t(c), db->GetRecordCount(), rows[r][c].c_str(), 0);
    }
    return db;
  }
  bool WriteDb(const KwString&, const KwString&, VltDb&) override { return false; }
  KwString GetErrorText() const override { return u"fake"; }
};

class AttrDbLoadTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
    // Into the current runtime's services: a window test's session may own the current one.
    boxes = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
  }
  void TearDown() override {
    ExcelDriverFactory() = nullptr;
    AppRuntimeTest::TearDown();
  }
  KwString Write(const char* name, const std::string& bytes) {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return KwUtf8ToUtf16(File(name).string());
  }
  static KwString Cell(VltDb& db, int32_t field, int32_t record) {
    KwString t;
    db.GetValueText(field, record, t, 256, false);
    return t;
  }
  KwFakeMessageBoxes* boxes = nullptr;
};

}  // namespace

TEST(AttrDbText, SplitsQuotedFields) {
  std::vector<KwString> f;
  SplitDelimitedLine(u"a,\"b,c\",\"d\"\"e\",,\"\"", u',', f);
  EXPECT_EQ(f, (std::vector<KwString>{u"a", u"b,c", u"d\"e", u"", u""}));
  SplitDelimitedLine(u"", u',', f);
  EXPECT_EQ(f, (std::vector<KwString>{u""}));
  SplitDelimitedLine(u"\"open", u',', f);
  EXPECT_EQ(f, (std::vector<KwString>{u"open"}));
}

TEST_F(AttrDbLoadTest, TextFileByHeaderRow) {
  const KwString path = Write("list.csv", "\xEF\xBB\xBFtitle line\n名前,住所\n東京タワー,\"東京都港区芝公園4-2-8\"\n\n札幌,北海道\n");
  struct Case {
    int32_t header;
    int32_t records;
    KwString firstName, firstCell;
  } cases[] = {{0, 4, u"Field01", u"title line"}, {1, 3, u"title line", u"名前"}, {2, 2, u"名前", u"東京タワー"}};
  for (const Case& c : cases) {
    DbLoadExcelLogic logic;
    logic.path = path;
    logic.header = c.header;
    std::unique_ptr<VltDb> db = logic.LoadTable(nullptr);
    ASSERT_TRUE(db) << c.header;
    EXPECT_EQ(db->GetRecordCount(), c.records) << c.header;
    EXPECT_EQ(db->GetField(0)->Name, c.firstName) << c.header;
    EXPECT_EQ(Cell(*db, 0, 1), c.firstCell) << c.header;
    EXPECT_EQ(db->GetName(), u"list");
    EXPECT_FALSE(db->IsModified());
  }
  // Header row 3 of a text file: its third line names the fields, the lines after it are data.
  const KwString three = Write("three.CSV", "x\ny\nA,B\n1,2\n3,4\n");
  DbLoadExcelLogic logic;
  logic.path = three;
  logic.header = 3;
  std::unique_ptr<VltDb> db = logic.LoadTable(nullptr);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->GetField(1)->Name, u"B");
  EXPECT_EQ(db->GetRecordCount(), 2);
  EXPECT_EQ(Cell(*db, 1, 2), u"4");
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(AttrDbLoadTest, TextFileFailuresSaySo) {
  DbLoadExcelLogic logic;
  logic.path = KwUtf8ToUtf16(File("none.csv").string());
  logic.header = 1;
  EXPECT_FALSE(logic.LoadTable(nullptr));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find(u"の読み込みに失敗しました"), KwString::npos);
  // Header row beyond the data: no valid data.
  logic.path = Write("short.csv", "a,b\n1,2\n");
  logic.header = 3;
  EXPECT_FALSE(logic.LoadTable(nullptr));
  EXPECT_NE(boxes->shown.back().text.find(u"有効なデータはありませんでした"), KwString::npos);
  // An Access database is neither listed nor loaded, and the user is told.
  logic.path = Write("db.mdb", "x");
  logic.header = 1;
  bool enabled = false;
  EXPECT_TRUE(logic.SheetsFor(logic.path, enabled).empty());
  EXPECT_FALSE(logic.LoadTable(nullptr));
  EXPECT_NE(boxes->shown.back().text.find(u"Access"), KwString::npos);
  // Without a workbook driver a workbook path loads nothing and says why.
  logic.path = Write("book.xlsx", "x");
  EXPECT_FALSE(logic.HasExcel());
  EXPECT_EQ(logic.BrowseFilter(), u"CSVファイル(csv)|*.csv||");
  EXPECT_FALSE(logic.LoadTable(nullptr));
  EXPECT_EQ(boxes->shown.size(), 4u);
}

TEST_F(AttrDbLoadTest, WorkbookSheetsThroughTheDriver) {
  ExcelDriverFactory() = [] {
    auto d = std::make_unique<FakeDriver>();
    d->sheets[u"売上"] = {{u"t1", u"t2"}, {u"x", u"y"}, {u"店", u"額"}, {u"A", u"10"}, {u"B", u"20"}};
    d->sheets[u"a_b"] = {{u"名前"}, {u"甲"}};
    d->sheets[u"_x"] = {{u"名前"}};
    return std::unique_ptr<ExcelDriver>(std::move(d));
  };
  DbLoadExcelLogic logic;
  ASSERT_TRUE(logic.HasExcel());
  const KwString path = u"/data/data.xlsx";
  struct Case {
    KwString sheet;
    int32_t header;
    int32_t records;
    KwString name, firstField;
  } cases[] = {{u"売上", 0, 5, u"data_売上", u"Field01"},
               {u"売上", 1, 4, u"data_売上", u"t1"},
               {u"売上", 3, 2, u"data_売上", u"店"},
               {u"a_b", 1, 1, u"a_b", u"名前"}};
  for (const Case& c : cases) {
    std::unique_ptr<VltDb> db = logic.LoadFile(path, c.sheet, c.header, true, nullptr);
    ASSERT_TRUE(db) << c.header;
    EXPECT_EQ(db->GetRecordCount(), c.records) << c.header;
    EXPECT_EQ(db->GetName(), c.name);
    EXPECT_EQ(db->GetField(0)->Name, c.firstField) << c.header;
  }
  // A header-only sheet gives no table.
  EXPECT_FALSE(logic.LoadFile(path, u"_x", 1, true, nullptr));
  EXPECT_EQ(boxes->shown.back().text, u"/data/data.xlsx:_x 有効なデータはありませんでした");
  EXPECT_EQ(SheetTableName(path, u"_x"), u"data__x");
  // The sheet list follows the path: ".CSV" disables it, a workbook lists its sheets.
  bool enabled = true;
  EXPECT_TRUE(logic.SheetsFor(u"/d/a.CSV", enabled).empty());
  EXPECT_FALSE(enabled);
  EXPECT_EQ(logic.SheetsFor(u"/d/b.txt", enabled).size(), 3u);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(logic.SheetsFor(u"/d/missing.xlsx", enabled).empty());
  // The selection index is kept, clamped to the last sheet, or the first without one.
  EXPECT_EQ(KeepListSelection(1, 3), 1);
  EXPECT_EQ(KeepListSelection(5, 3), 2);
  EXPECT_EQ(KeepListSelection(-1, 3), 0);
  EXPECT_EQ(KeepListSelection(0, 0), -1);
}

TEST_F(AttrDbLoadTest, ReaderBoundsWideAndBrokenLines) {
  std::string wide(3000 * 2, ',');
  const KwString path = Write("wide.csv", "a\n" + wide + "\n\"unterminated,x\n\x81\n");
  VltDb db;
  ASSERT_TRUE(ImportDelimitedFile(db, path, 1, nullptr));
  EXPECT_EQ(db.GetFieldCount(), kAttrTextMaxFields);
  EXPECT_GE(db.GetRecordCount(), 1);
  VltDb empty;
  EXPECT_FALSE(ImportDelimitedFile(empty, Write("empty.csv", ""), 1, nullptr));
}

TEST_F(AttrDbLoadTest, EmptyRecordOfOneFieldSurvivesTheRoundTrip) {
  // Found by the fuzz target: such a record was written as a blank line and lost on reading.
  VltDb db;
  db.AddFieldNamed(kVltTypeString, u"名前", 0, 16);
  db.AddRecords(2, -1);
  db.SetValueText(0, 2, u"b", 0);
  const KwString path = KwUtf8ToUtf16(File("one.csv").string());
  ASSERT_TRUE(ExportTableCsv(db, path));
  VltDb back;
  ASSERT_TRUE(ImportDelimitedFile(back, path, 1, nullptr));
  EXPECT_EQ(back.GetRecordCount(), 2);
  EXPECT_EQ(Cell(back, 0, 2), u"b");
}
