// The geocoding table window's decisions without a window: stage, edit rule, sorting, row
// heading clicks, closing and saving, and the writes of positions from the map.
#include <gtest/gtest.h>

#include <fstream>

#include "app/AppTestFixture.h"
#include "app/attrdb/AttrDbLogic.h"
#include "app/attrdb/AttrDbText.h"
#include "app/attrdb/wx/AttrDbDialogs.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "ui/base/KwUiServices.h"

namespace {

class AttrDbLogicTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
    // Into the current runtime's services: a window test's session may own the current one.
    boxes = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
  }
  // A table of text fields "名前", "緯度", "経度" and records given as rows.
  std::unique_ptr<VltDb> Table(const std::vector<std::array<const char16_t*, 3>>& rows) {
    auto db = std::make_unique<VltDb>();
    db->AddFieldNamed(kVltTypeString, u"名前", 0, 16);
    db->AddFieldNamed(kVltTypeString, u"緯度", 0, 16);
    db->AddFieldNamed(kVltTypeString, u"経度", 0, 16);
    for (const auto& row : rows) {
      db->AddRecords(1, -1);
      for (int32_t f = 0; f < 3; ++f) db->SetValueText(f, db->GetRecordCount(), row[size_t(f)], 0);
    }
    return db;
  }
  std::vector<KwString> Column(VltDb& db, int32_t field) {
    std::vector<KwString> out;
    for (int32_t r = 1; r <= db.GetRecordCount(); ++r) {
      KwString t;
      db.GetValueText(field, r, t, 256, false);
      out.push_back(t);
    }
    return out;
  }
  KwFakeMessageBoxes* boxes = nullptr;
};

}  // namespace

TEST_F(AttrDbLogicTest, StageFollowsPositionsAndTheLastPositionedRecord) {
  EXPECT_EQ(ComputeGeocodeStage(nullptr), 0);
  auto empty = Table({});
  EXPECT_EQ(ComputeGeocodeStage(empty.get()), 0);
  // Latitude or longitude 0 is no position: the table stays at stage 1.
  auto zeros = Table({{u"a", u"0", u"139.7"}, {u"b", u"35.6", u"0"}});
  EXPECT_EQ(ComputeGeocodeStage(zeros.get()), 1);
  auto db = Table({{u"a", u"35.6", u"139.7"}, {u"b", u"35.7", u"139.8"}, {u"c", u"", u""}});
  EXPECT_EQ(ComputeGeocodeStage(db.get()), 2);
  const int32_t check = FindOrAddField(*db, kAttrCheckField, kVltTypeString);
  db->SetValueText(check, 1, u"1", 0);
  // An earlier checked record followed by an unchecked positioned one: stage 2.
  EXPECT_EQ(ComputeGeocodeStage(db.get()), 2);
  db->SetValueText(check, 2, u"1", 0);
  EXPECT_EQ(ComputeGeocodeStage(db.get()), 3);

  const AttrDbButtonState s1 = StageButtons(1, true);
  EXPECT_TRUE(s1.enabled[0] && s1.enabled[1] && !s1.enabled[2] && s1.enabled[3] && s1.enabled[4]);
  EXPECT_EQ(s1.icon[0], 0);
  EXPECT_EQ(s1.icon[1], 1);
  const AttrDbButtonState s0 = StageButtons(0, true);
  EXPECT_TRUE(s0.enabled[0] && !s0.enabled[1] && !s0.enabled[3] && !s0.enabled[4]);
  EXPECT_FALSE(StageButtons(3, false).enabled[1]);
}

TEST_F(AttrDbLogicTest, EditRuleByFieldKind) {
  VltDb db;
  db.AddFieldNamed(kVltTypeString, u"名前", 0, 16);
  db.AddFieldNamed(kVltTypeInteger, u"@アイコン", 0, 1);
  db.AddFieldNamed(kVltTypeReal, u"値", 0, 8);
  db.AddFieldNamed(kVltTypeReal, u"HEX", 0, 8);
  db.AddFieldNamed(kVltTypeColor, u"色", 0, 1);
  db.AddFieldNamed(kVltTypeDateTime, u"日時", 0, 1);
  db.GetField(3)->Flags |= 8;
  db.AddRecords(2, -1);
  int asked = 0;
  std::optional<int32_t> answer = 33;
  auto pick = [&](int32_t current) {
    ++asked;
    EXPECT_EQ(current, 0);
    return answer;
  };
  struct Case {
    int32_t field;
    bool ctrl;
    intptr_t expected;
  } cases[] = {{0, false, 0}, {0, true, 1}, {2, false, 0}, {2, true, 1}, {3, false, 1},
               {4, false, 1}, {5, false, 0}, {9, false, 1}};
  for (const Case& c : cases) EXPECT_EQ(AttrDbEditRule(db, c.field, 0, c.ctrl, pick), c.expected) << c.field;
  EXPECT_EQ(asked, 0);
  // The icon field opens the icon list for the row's record: OK stores, cancel edits in place.
  EXPECT_EQ(AttrDbEditRule(db, 1, 1, false, pick), 1);
  EXPECT_EQ(db.GetInt(1, 2), 33);
  answer.reset();
  db.SetInt(1, 2, 0);
  EXPECT_EQ(AttrDbEditRule(db, 1, 1, false, pick), 0);
  EXPECT_EQ(asked, 2);
}

TEST_F(AttrDbLogicTest, HeadingSortTogglesPerFieldAndKeepsTiesInIdOrder) {
  AttrDbWindowLogic logic;
  logic.SetDb(Table({{u"b", u"2", u"x1"}, {u"a", u"1", u"x2"}, {u"b", u"1", u"x3"}, {u"a", u"2", u"x4"}}));
  VltDb& db = *logic.GetDb();
  ASSERT_TRUE(logic.SortByField(0));
  // Ascending; the two "a" and the two "b" records keep their earlier order.
  EXPECT_EQ(Column(db, 2), (std::vector<KwString>{u"x2", u"x4", u"x1", u"x3"}));
  ASSERT_TRUE(logic.SortByField(0));
  EXPECT_EQ(logic.SortDirection(0), 1);
  EXPECT_EQ(Column(db, 2), (std::vector<KwString>{u"x1", u"x3", u"x2", u"x4"}));
  // Another field starts ascending.
  ASSERT_TRUE(logic.SortByField(1));
  EXPECT_EQ(logic.SortDirection(1), 0);
  EXPECT_EQ(Column(db, 2), (std::vector<KwString>{u"x3", u"x2", u"x1", u"x4"}));
  EXPECT_FALSE(logic.SortByField(7));
  // A negative key orders by record id: descending reverses the table.
  const int32_t key = -1, down = 1;
  ASSERT_TRUE(SortTableRecords(db, &key, &down, 1));
  EXPECT_EQ(Column(db, 2), (std::vector<KwString>{u"x4", u"x1", u"x2", u"x3"}));
}

TEST_F(AttrDbLogicTest, RowHeadingClicksAndSelectionInversion) {
  AttrDbWindowLogic logic;
  logic.SetDb(Table({{u"a", u"", u""}, {u"b", u"", u""}, {u"c", u"", u""}, {u"d", u"", u""}, {u"e", u"", u""}}));
  VltDb& db = *logic.GetDb();
  // Shift without an anchor toggles only the record, like Ctrl.
  logic.ShiftClickRecord(3);
  std::vector<int32_t> sel;
  db.GetSelection(sel);
  EXPECT_EQ(sel, (std::vector<int32_t>{3}));
  EXPECT_EQ(logic.anchor, 3);
  logic.ShiftClickRecord(5);
  db.GetSelection(sel);
  EXPECT_EQ(sel, (std::vector<int32_t>{3, 4, 5}));
  logic.CtrlClickRecord(4);
  db.GetSelection(sel);
  EXPECT_EQ(sel, (std::vector<int32_t>{3, 5}));
  logic.InvertSelection();
  db.GetSelection(sel);
  EXPECT_EQ(sel, (std::vector<int32_t>{1, 2, 4}));
}

TEST_F(AttrDbLogicTest, ClosePathsAndSaveRouting) {
  AttrDbWindowLogic logic;
  logic.SetDb(Table({{u"a", u"35.6", u"139.7"}}));
  VltDb& db = *logic.GetDb();
  int asked = 0;
  std::optional<KwString> chosen;
  AttrDbSaveServices save;
  save.choosePath = [&] { return chosen; };
  auto answer = [&](AttrDbCloseAnswer a) {
    return [&asked, a] {
      ++asked;
      return a;
    };
  };
  db.SetModified(0);
  EXPECT_TRUE(logic.MayClose(answer(AttrDbCloseAnswer::kCancel), save));
  EXPECT_EQ(asked, 0);  // an unmodified table is not offered for saving
  db.SetModified(1);
  EXPECT_FALSE(logic.MayClose(answer(AttrDbCloseAnswer::kCancel), save));
  // Yes, then the file dialog cancelled: the window stays and the table stays modified.
  EXPECT_FALSE(logic.MayClose(answer(AttrDbCloseAnswer::kYes), save));
  EXPECT_TRUE(db.IsModified());
  EXPECT_TRUE(logic.MayClose(answer(AttrDbCloseAnswer::kNo), save));
  EXPECT_EQ(asked, 3);

  // Workbooks and Access databases cannot be written here: a message, nothing written.
  for (const char* name : {"t.xlsx", "t.mdb"}) {
    chosen = KwUtf8ToUtf16(File(name).string());
    EXPECT_EQ(logic.SaveTableAs(save), 0);
    EXPECT_FALSE(std::filesystem::exists(File(name)));
  }
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_NE(boxes->shown[0].text.find(u"への保存に失敗しました"), KwString::npos);
  // CSV goes through the replacing writer and reads back as it was; the table is saved.
  chosen = KwUtf8ToUtf16(File("t.CSV").string());
  EXPECT_EQ(logic.SaveTableAs(save), 1);
  EXPECT_FALSE(db.IsModified());
  VltDb back;
  ASSERT_TRUE(ImportDelimitedFile(back, *chosen, 1, nullptr));
  EXPECT_EQ(back.GetFieldCount(), 3);
  EXPECT_EQ(back.GetField(1)->Name, u"緯度");
  EXPECT_EQ(Column(back, 2), (std::vector<KwString>{u"139.7"}));
  // A folder that cannot be written leaves the old file whole.
  chosen = KwUtf8ToUtf16((File("missing") / "t.csv").string());
  EXPECT_EQ(logic.SaveTableAs(save), 0);
  EXPECT_NE(boxes->shown.back().text.find(u" 保存に失敗しました"), KwString::npos);
}

TEST_F(AttrDbLogicTest, PositionsFromTheMapWriteNineDecimals) {
  AttrDbWindowLogic logic;
  logic.SetDb(Table({{u"a", u"", u""}, {u"b", u"", u""}}));
  EXPECT_TRUE(logic.WriteRecordLatLon(2, 139.123456789012, 35.5));
  EXPECT_EQ(Column(*logic.GetDb(), 1), (std::vector<KwString>{u"", u"35.5"}));
  EXPECT_EQ(Column(*logic.GetDb(), 2), (std::vector<KwString>{u"", u"139.123456789"}));
  AttrDbWindowLogic bare;
  auto db = std::make_unique<VltDb>();
  db->AddFieldNamed(kVltTypeString, u"名前", 0, 16);
  db->AddRecords(1, -1);
  bare.SetDb(std::move(db));
  EXPECT_FALSE(bare.WriteRecordLatLon(1, 139, 35));
}

TEST_F(AttrDbLogicTest, UndoOfASnapshotAsksForARefill) {
  AttrDbWindowLogic logic;
  logic.SetDb(Table({{u"a", u"", u""}}));
  int32_t record = 0, field = 0;
  EXPECT_EQ(logic.UndoRedo(false, record, field), AttrDbRefresh::kNone);
  logic.GetDb()->RecordUndoEx(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"座標セット");
  FindOrAddField(*logic.GetDb(), kAttrCheckField, kVltTypeString);
  EXPECT_EQ(logic.UndoRedo(false, record, field), AttrDbRefresh::kRefill);
  EXPECT_EQ(logic.GetDb()->GetFieldCount(), 3);
}

TEST_F(AttrDbLogicTest, CoordinateHintPdfIsWrittenToTheTemporaryFolderAndOpened) {
  auto& launcher = KwInstallFake<KwFakeLauncher>(KwGetUiServices().launcher);
  KwSetTempFolderForTesting(KwUtf8ToUtf16(File("").string()));
  ASSERT_TRUE(ShowCoordHintPdf());
  KwSetTempFolderForTesting(u"");
  ASSERT_EQ(launcher.started.size(), 1u);
  const KwString path = launcher.started[0].back();
  EXPECT_EQ(path, KwUtf8ToUtf16(File("座標系について.pdf").string()));
  std::ifstream pdf(File("座標系について.pdf"), std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}
