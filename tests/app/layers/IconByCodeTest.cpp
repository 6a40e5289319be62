#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/layers/SymbologyTestUtil.h"
#include "app/layers/symbology/IconByCode.h"
#include "app/layers/symbology/SymbolNames.h"
#include "foundation/KwProfile.h"
#include "model/VltLayerTestUtil.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"

namespace {

// A project with a point layer "施設" whose table has "名称" (text) and "@アイコン" (integer).
class IconByCodeTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
    system = std::make_unique<SystemProjectScope>();
    ASSERT_NE(system->Get(), nullptr);
  }
  void TearDown() override {
    project.reset();
    system.reset();
    AppRuntimeTest::TearDown();
  }
  void Build(std::vector<std::pair<const char16_t*, int32_t>> rows) {
    project.reset(VltMgr::NewPlain());
    layer = new VltLayer();
    layer->SetName(u"施設");
    project->GetLayerRoot()->AddItem(layer);
    layer->SetOwner(project.get());
    for (size_t i = 0; i < rows.size(); ++i) layer_test::AddPnt(*layer, {double(i), 0, 0});
    auto* db = new VltDb();
    db->AddFieldNamed(kVltTypeString, u"名称", 0, 16);
    db->AddFieldNamed(kVltTypeInteger, kIconFieldName, 0, 1);
    db->AddRecords(static_cast<int32_t>(rows.size()), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
      db->SetValueText(0, int32_t(i + 1), rows[i].first, 0);
      db->SetInt(1, int32_t(i + 1), rows[i].second);
    }
    layer->SetDb(4, db, 0);
    table = db;
  }
  // Own rules "施設記号" with icons of codes 1 and 2.
  RenderParams* OwnRules() {
    auto* own = new RenderParams();
    own->SetName(u"施設記号");
    for (int32_t code : {1, 2}) {
      PntPat pat = *FindStandardIconSet()->GetPntPat(code, 1, nullptr);
      own->AddPntPats(&pat, 1, 0);
    }
    project->AddRenderParams(own);
    layer->SetRenderName(4, u"施設記号");
    return own;
  }
  std::vector<int32_t> Column(int32_t field) {
    std::vector<int32_t> v;
    for (int32_t r = 1; r <= table->GetCount(0); ++r) v.push_back(table->GetInt(field, r));
    return v;
  }
  std::unique_ptr<SystemProjectScope> system;
  std::unique_ptr<VltMgr> project;
  VltLayer* layer = nullptr;
  VltDb* table = nullptr;
};

TEST_F(IconByCodeTest, OwnIconsMoveBesideTheStandardOnesOnce) {
  Build({{u"a", 2}, {u"b", 0}, {u"c", 1}});
  RenderParams* own = OwnRules();
  const int standardCount = FindStandardIconSet()->GetPntPatCount();
  IconByCodeRun run;
  run.layer = layer;
  ASSERT_TRUE(PrepareIconByCode(run));
  EXPECT_TRUE(run.merged);
  EXPECT_EQ(run.rules, own);
  EXPECT_EQ(run.iconField, 1);
  EXPECT_NE(own->GetPntPat(10001, 1, nullptr), nullptr);
  EXPECT_NE(own->GetPntPat(10002, 1, nullptr), nullptr);
  EXPECT_EQ(own->GetPntPat(1, 1, nullptr)->CaptionText(), u"赤丸");  // the standard icon now
  EXPECT_EQ(own->GetPntPatCount(), 2 + standardCount);
  EXPECT_EQ(Column(1), (std::vector<int32_t>{10002, 0, 10001}));
  IconByCodeRun again;
  again.layer = layer;
  ASSERT_TRUE(PrepareIconByCode(again));
  EXPECT_FALSE(again.merged);
  EXPECT_EQ(Column(1), (std::vector<int32_t>{10002, 0, 10001}));
  EXPECT_EQ(own->GetPntPatCount(), 2 + standardCount);
}

// A layer pointed at the system project's standard set works on its own project's copy.
TEST_F(IconByCodeTest, TheSharedStandardSetIsNeverChanged) {
  Build({{u"a", 1}});
  layer->SetRenderName(4, kStandardIconSet);
  RenderParams* standard = FindStandardIconSet();
  const int count = standard->GetPntPatCount();
  IconByCodeRun run;
  run.layer = layer;
  ASSERT_TRUE(PrepareIconByCode(run));
  EXPECT_NE(run.rules, standard);
  EXPECT_EQ(project->FindRenderParams(kStandardIconSet), run.rules);
  EXPECT_EQ(standard->GetPntPatCount(), count);
  EXPECT_EQ(standard->GetKeyInt(kStandardIconSet, 0), 0);
  EXPECT_EQ(standard->GetPntPat(1, 1, nullptr)->Range0, 1);
}

TEST_F(IconByCodeTest, CodeModeShowsStoredIdsOnceThenTheCodes) {
  Build({{u"a", 5}, {u"b", 3}, {u"c", 5}, {u"d", 9}});
  IconByCodeLogic dlg;
  dlg.table = table;
  dlg.rules = FindStandardIconSet();
  dlg.keyField = 1;
  dlg.storedIcons = {11, 12, 13};
  ASSERT_EQ(dlg.BuildRows(nullptr), 3);
  EXPECT_EQ(dlg.codeMode, 1);
  EXPECT_EQ(dlg.rowCodes, (std::vector<int32_t>{3, 5, 9}));
  EXPECT_EQ(dlg.rowIcons, (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(dlg.storedIcons, (std::vector<int32_t>{-1}));
  dlg.BuildRows(nullptr);
  EXPECT_EQ(dlg.rowIcons, (std::vector<int32_t>{3, 5, 9}));
  Build({{u"a", 4}, {u"b", 4}});
  dlg.table = table;
  dlg.BuildRows(nullptr);  // one code and the stored list {-1}: no icon
  EXPECT_EQ(dlg.rowIcons, (std::vector<int32_t>{-1}));
}

TEST_F(IconByCodeTest, ClassModeAlternatesProposalsAndSortsByCodeUnits) {
  Build({{u"10", 0}, {u"9", 0}, {u"100", 0}, {u"x", 0}, {u"y", 0}});
  RenderParams two;
  for (int32_t code : {7, 8}) two.AddPntPats(FindStandardIconSet()->GetPntPat(code, 1, nullptr), 1, 0);
  IconByCodeLogic dlg;
  dlg.table = table;
  dlg.rules = &two;
  dlg.keyField = 0;
  ASSERT_EQ(dlg.BuildRows(nullptr), 5);
  EXPECT_EQ(dlg.codeMode, 0);
  EXPECT_EQ(dlg.rowTexts, (std::vector<KwString>{u"10", u"100", u"9", u"x", u"y"}));
  EXPECT_EQ(dlg.rowIcons, (std::vector<int32_t>{7, 8, 7, 8, 7}));
  // A row set to no icon stores -1; the others their icon.
  dlg.rowIcons[1] = -1;
  dlg.SaveData();
  const int32_t target = table->FindField(u"@Render@");
  ASSERT_GE(target, 0);
  EXPECT_EQ(Column(target), (std::vector<int32_t>{7, 7, -1, 8, 7}));
  EXPECT_EQ(table->GetField(target)->RenderKey, 1);
  EXPECT_EQ(table->GetField(1)->RenderKey, 0);
  RenderParams none;
  dlg.rules = &none;
  EXPECT_EQ(dlg.BuildRows(nullptr), 0);  // nothing to propose
}

TEST_F(IconByCodeTest, FinishingMovesIdsAndSetsTheFactor) {
  struct Case {
    int factorIndex;
    bool field;
  } cases[] = {{1, false}, {2, true}};
  for (const Case& c : cases) {
    Build({{u"a", 1}, {u"b", 2}});
    IconByCodeRun run;
    run.layer = layer;
    ASSERT_TRUE(PrepareIconByCode(run));
    IconByCodeLogic dlg;
    dlg.table = table;
    dlg.rules = run.rules;
    dlg.keyField = 0;
    dlg.BuildRows(nullptr);
    dlg.rowIcons = {30, -1};
    dlg.factorIndex = c.factorIndex;
    dlg.SaveData();
    FinishIconByCode(run, dlg);
    EXPECT_EQ(Column(1), (std::vector<int32_t>{30, -1}));
    EXPECT_LT(table->FindField(u"@Render@"), 0);  // dropped after the move
    EXPECT_EQ(*layer->GetRenderName(4), kStandardIconSet);
    const int32_t factor = table->FindField(kIconFactorFieldName);
    EXPECT_EQ(factor >= 0, c.field);
    if (c.field) {
      EXPECT_EQ(table->GetDouble(factor, 1), 1.5);
      EXPECT_EQ(table->GetDouble(factor, 2), 1.5);
      EXPECT_EQ(table->GetKeyInt(u"@SizeFactor", 0), 1);
    }
  }
  // A stored factor of 3.0 is shown as the largest offered (2.0).
  Build({{u"a", 1}});
  table->AddFieldNamed(kVltTypeReal, kIconFactorFieldName, 0, 1);
  table->SetDouble(2, 1, 3.0);
  IconByCodeRun run;
  run.layer = layer;
  ASSERT_TRUE(PrepareIconByCode(run));
  EXPECT_EQ(run.factorIndex, 3);
}

TEST(IconByCodeUrls, IconUrlsTakeTheSchemeOfTheBase) {
  struct Case {
    const char16_t *base, *url, *expected;
  } cases[] = {
      {u"https://a.example/", u"http://b.example/i.png", u"https://b.example/i.png"},
      {u"http://a.example/", u"https://b.example/i.png", u"http://b.example/i.png"},
      {u"https://a.example/", u"https://b.example/i.png", u"https://b.example/i.png"},
      {u"http://a.example/", u"http://b.example/i.png", u"http://b.example/i.png"},
      {u"", u"http://b.example/i.png", u"http://b.example/i.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchUrlScheme(c.base, c.url), c.expected) << KwUtf16ToUtf8(c.url);
}

TEST_F(IconByCodeTest, IconSetFilesWriteTheRowsAndDeleteTheRest) {
  Build({{u"a", 1}});
  const KwString file = KwUtf8ToUtf16(File("icons.ini").string());
  for (int i = 1; i <= 6; ++i)
    KwWriteProfileInt(kIconByCodeSection, (u"SYMLIST" + KwUtf8ToUtf16(std::to_string(i))).c_str(), 50 + i, file.c_str());
  IconByCodeLogic dlg;
  dlg.rowIcons = {4, 5, 6};
  dlg.keyField = 1;
  dlg.iconSize = 4.5;
  dlg.SaveSettings(file);
  IconByCodeLogic loaded;
  loaded.LoadSettings(file);
  EXPECT_EQ(loaded.storedIcons, (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(loaded.keyField, 1);
  EXPECT_EQ(loaded.iconSize, 4.5);
  EXPECT_EQ(KwGetProfileInt(kIconByCodeSection, u"SYMLIST4", -7, file.c_str()), -7);
  EXPECT_EQ(KwGetProfileInt(kIconByCodeSection, u"SYMLIST6", -7, file.c_str()), -7);
}

}  // namespace
