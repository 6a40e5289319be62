// The field setup's working copy and its application to a table.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/attrdb/DbFieldSetupLogic.h"
#include "model/db/VltHtmlTableKey.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "support/TestSupport.h"

namespace {

class DbFieldSetupTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
  }
  // Fields named by `names`, text fields unless listed in `ints`; record r of field f holds
  // "<name><r>".
  void Make(std::vector<const char16_t*> names, int32_t records = 3) {
    table = std::make_unique<VltDb>();
    for (const char16_t* n : names) table->AddFieldNamed(kVltTypeString, n, 0, 16);
    table->AddRecords(records, -1);
    for (int32_t f = 0; f < table->GetFieldCount(); ++f)
      for (int32_t r = 1; r <= records; ++r)
        table->SetValueText(f, r, (table->GetField(f)->Name + KwString(1, char16_t(u'0' + r))).c_str(), 0);
    setup.SetDb(table.get(), 4);
  }
  KwString Value(const char16_t* name, int32_t record) {
    KwString text;
    table->GetValueText(table->FindField(name), record, text, 100, false);
    return text;
  }
  std::vector<KwString> Names(VltDb& db) {
    std::vector<KwString> out;
    for (int32_t i = 0; i < db.GetFieldCount(); ++i) out.push_back(db.GetField(i)->Name);
    return out;
  }
  std::unique_ptr<VltDb> table;
  DbFieldSetupLogic setup;
};

TEST_F(DbFieldSetupTest, ApplyingKeepsEveryColumnsValuesThroughEveryKindOfChange) {
  Make({u"A", u"B", u"C", u"D", u"E"});
  // Move D in front of A, delete B, rename C, add F; then the font button applies the copy.
  setup.MoveFields(0, {3});
  EXPECT_EQ(Names(*setup.Copy()), (std::vector<KwString>{u"D", u"A", u"B", u"C", u"E"}));
  setup.ClearMarks();
  setup.SetMark(2, true);
  ASSERT_TRUE(setup.DeleteMarked());
  ASSERT_TRUE(setup.RenameField(2, u"C2"));
  setup.AddField(u"F");
  setup.ApplyToDb();
  EXPECT_EQ(Names(*table), (std::vector<KwString>{u"D", u"A", u"C2", u"E", u"F"}));
  for (int32_t r = 1; r <= 3; ++r) {
    const KwString n(1, char16_t(u'0' + r));
    EXPECT_EQ(Value(u"D", r), u"D" + n);
    EXPECT_EQ(Value(u"A", r), u"A" + n);
    EXPECT_EQ(Value(u"C2", r), u"C" + n);
    EXPECT_EQ(Value(u"E", r), u"E" + n);
    EXPECT_EQ(Value(u"F", r), u"");
  }
  // OK after the font button: more changes on the same copy still land on the right columns.
  setup.MoveFields(0, {3});  // E to the front
  setup.ClearMarks();
  setup.SetMark(2, true);  // A
  ASSERT_TRUE(setup.DeleteMarked());
  setup.ApplyToDb();
  EXPECT_EQ(Names(*table), (std::vector<KwString>{u"E", u"D", u"C2", u"F"}));
  EXPECT_EQ(Value(u"E", 2), u"E2");
  EXPECT_EQ(Value(u"D", 3), u"D3");
  EXPECT_EQ(Value(u"C2", 1), u"C1");
}

TEST_F(DbFieldSetupTest, OkWithoutChangeLeavesTheFieldsAlone) {
  Make({u"A", u"B"});
  const VltDbField* a = table->GetField(0);
  const VltDbField* b = table->GetField(1);
  setup.Copy()->SetLockField(2);
  setup.ApplyToDb();
  EXPECT_EQ(table->GetField(0), a);
  EXPECT_EQ(table->GetField(1), b);
  EXPECT_EQ(table->GetLockField(), 2);
}

TEST_F(DbFieldSetupTest, ThreeDraggedFieldsLandInFieldOrderInFrontOfTheTarget) {
  Make({u"a", u"b", u"c", u"d", u"e", u"f"});
  setup.MoveFields(5, {4, 0, 2});
  EXPECT_EQ(Names(*setup.Copy()), (std::vector<KwString>{u"b", u"d", u"a", u"c", u"e", u"f"}));
  // The moved fields stay marked; a drop onto a dragged field changes nothing.
  EXPECT_EQ(setup.MarkedFields(), (std::vector<int32_t>{2, 3, 4}));
  setup.MoveFields(2, {2, 3});
  EXPECT_EQ(Names(*setup.Copy()), (std::vector<KwString>{u"b", u"d", u"a", u"c", u"e", u"f"}));
  setup.ApplyToDb();
  EXPECT_EQ(Value(u"a", 1), u"a1");
  EXPECT_EQ(Value(u"e", 3), u"e3");
}

TEST_F(DbFieldSetupTest, HiddenFieldsAreNeverListedAndDropsSkipThem) {
  Make({u"@アイコン", u"A", u"_x", u"B"});
  EXPECT_EQ(setup.Rows(), (std::vector<int32_t>{1, 3}));
  setup.Click(1, true, false, false);
  EXPECT_EQ(setup.MarkedFields(), (std::vector<int32_t>{3}));
  setup.Click(0, true, false, true);  // Shift: from the anchor to here
  EXPECT_EQ(setup.MarkedFields(), (std::vector<int32_t>{1, 3}));
  setup.MoveFields(1, {3});  // in front of A, behind the hidden "@アイコン"
  EXPECT_EQ(Names(*setup.Copy()), (std::vector<KwString>{u"@アイコン", u"B", u"A", u"_x"}));
}

TEST_F(DbFieldSetupTest, DisplayFlagIsExclusiveOnlyForStylingKinds) {
  table = std::make_unique<VltDb>();
  table->AddFieldNamed(kVltTypeColor, u"色1", 0, 1);
  table->AddFieldNamed(kVltTypeColor, u"色2", 0, 1);
  table->AddFieldNamed(kVltTypeString, u"文1", 0, 16);
  table->AddFieldNamed(kVltTypeString, u"文2", 0, 16);
  setup.SetDb(table.get(), 4);
  VltDb& c = *setup.Copy();
  for (int32_t f : {0, 1, 2, 3}) setup.ToggleFlag(1, f);
  EXPECT_EQ(c.GetField(0)->DispKeyB, 0);
  EXPECT_EQ(c.GetField(1)->DispKeyB, 1);
  EXPECT_EQ(c.GetField(2)->DispKeyB, 1);
  EXPECT_EQ(c.GetField(3)->DispKeyB, 1);
  setup.ToggleFlag(2, 2);
  EXPECT_EQ(c.GetField(2)->Qdisp, 1);
}

TEST_F(DbFieldSetupTest, DeletingTheLastFieldMakesTheNewLastCurrentAndNothingMarkedBeeps) {
  Make({u"A", u"B", u"C"});
  int beeps = 0;
  setup.beep = [&] { ++beeps; };
  EXPECT_FALSE(setup.DeleteMarked());
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(setup.RenameField(7, u"x"));
  EXPECT_EQ(beeps, 2);
  setup.SetMark(2, true);
  bool asked = false;
  setup.confirm = [&](const KwString& text) {
    asked = text == u"指定されたフィールドを削除します";
    return true;
  };
  ASSERT_TRUE(setup.DeleteMarked());
  EXPECT_TRUE(asked);
  EXPECT_EQ(setup.currentRow, 1);
  EXPECT_EQ(setup.MarkedFields(), (std::vector<int32_t>{1}));
}

TEST_F(DbFieldSetupTest, NewTextAlignmentFieldIsFilledAndResetsThePopupKey) {
  Make({u"A"});
  auto align = std::make_unique<VltDbField>(kVltTypeTextAlign);
  align->Name = u"配置";
  setup.Copy()->AddField(std::move(align));
  setup.ApplyToDb();
  const int32_t f = table->FindField(u"配置");
  ASSERT_GE(f, 0);
  for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(table->GetInt(f, r), 15) << r;
  EXPECT_EQ(table->GetKey(u"@HtmlAttr", u""), u"@HtmlTable1@Size=200@BG=80FFFFE0");
}

TEST_F(DbFieldSetupTest, PopupTableKeyFollowsTheSettings) {
  Make({u"A"});
  KwWriteProfileString(u"AppEnv", u"HtmlTableBGColor", u"#00ff00 odd");
  KwWriteProfileInt(u"AppEnv", u"HtmlTableWidth", 320);
  SetHtmlTableAttr(*table);
  SetHtmlTableAttr(*table);
  EXPECT_EQ(table->GetKey(u"@HtmlAttr", u""), u"@HtmlTable1@Size=320@BG=#00ff00 odd");
}

TEST_F(DbFieldSetupTest, FontTextGivesFaceAndPoints) {
  setup.font.lfHeight = -16;
  const KwString face = u"Noto Sans CJK JP";
  std::copy(face.begin(), face.end(), setup.font.lfFaceName.begin());
  EXPECT_EQ(setup.FontText(), u" Noto Sans CJK JP 12 Point");
}

}  // namespace
