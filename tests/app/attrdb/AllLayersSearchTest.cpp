// The search over all layers: which layers and fields it reads, the four ways of comparing,
// whole-value expressions (their outcomes checked against node's ECMAScript engine), the hit
// limit, stopping between steps, the history and the jump's item extents.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/attrdb/AllLayersSearch.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "model/base/CoordInfo.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "support/TestSupport.h"

namespace {

class AllLayersSearchTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
    VltProjectStartup(*m_runtime);
    project = std::make_unique<VltMgr>(0);
  }
  // A point layer whose table has the given text fields (plus a colour and a BLOB field
  // holding nothing) and one record per row of values.
  VltLayer* AddLayer(const char16_t* name, std::vector<KwString> fields, std::vector<std::vector<KwString>> rows) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    project->AddLayer(layer);
    auto* table = new VltDb();
    for (const KwString& f : fields) table->AddFieldNamed(kVltTypeString, f.c_str(), 0, 100);
    table->AddFieldNamed(kVltTypeColor, u"色", 0, 1);
    layer->SetDb(kVltKindPnt, table, 1);
    for (size_t r = 0; r < rows.size(); ++r) {
      _FPOINT p(static_cast<double>(r), static_cast<double>(r) * 2, 0);
      layer->AddPnt(1, &p, -999);
    }
    if (table->GetRecordCount() < int32_t(rows.size())) table->AddRecords(int32_t(rows.size()) - table->GetRecordCount(), -1);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t f = 0; f < rows[r].size(); ++f) table->SetValueText(int32_t(f), int32_t(r + 1), rows[r][f].c_str(), 0);
    return layer;
  }
  std::vector<KwString> Run(const KwString& text, int32_t mode = 0) {
    search.Begin(*project, text, mode, false);
    while (search.Step()) {
    }
    std::vector<KwString> values;
    for (const SearchAllHit& h : search.hits) values.push_back(h.value);
    return values;
  }
  std::unique_ptr<VltMgr> project;
  AllLayersSearch search;
};

TEST_F(AllLayersSearchTest, FieldsAndLayersSearched) {
  VltLayer* a = AddLayer(u"A", {u"名前", u"別名", u"緯度", u"経度", u"アイコン", u"@内部"},
                         {{u"東京タワー", u"東京", u"東京", u"東京", u"東京", u"東京"}, {u"大阪城", u"城"}});
  AddLayer(u"Hidden", {u"名前"}, {{u"東京駅"}})->SetStatus(0);
  // Two matching fields of one point give two rows; the excluded fields none.
  EXPECT_EQ(Run(u"東京"), (std::vector<KwString>{u"東京タワー", u"東京"}));
  ASSERT_EQ(search.hits.size(), 2u);
  EXPECT_EQ(search.hits[0].item.LayerId, int32_t(a->GetId()));
  EXPECT_EQ(search.hits[0].item.Kind, kVltKindPnt);
  EXPECT_EQ(search.hits[0].item.ItemId, 1);
  EXPECT_EQ(search.hits[0].layerName, u"A");
  // A hidden layer is searched only while it is the current layer.
  project->SetCurrentLayer(int32_t(project->GetLayerBy(1)->GetId()), false);
  EXPECT_EQ(Run(u"東京").size(), 3u);
  EXPECT_TRUE(Run(u"").empty());
  EXPECT_FALSE(search.Running());
  const std::vector<int32_t> fields = AllLayersSearch::SearchedFields(*a->GetDb(kVltKindPnt));
  EXPECT_EQ(fields, (std::vector<int32_t>{0, 1}));  // not 緯度, 経度, アイコン, @内部 or the colour
}

TEST_F(AllLayersSearchTest, ComparisonModesAndExpressions) {
  AddLayer(u"A", {u"名前"},
           {{u"東京駅"}, {u"新東京駅前"}, {u"Tokyo"}, {u"トウキョウ"}, {u"ﾄｳｷｮｳ"}, {u"12345"}, {u"12a"}, {u"abc"}, {u"x(abc"}});
  struct Case {
    const char16_t* text;
    int32_t mode;
    std::vector<KwString> found;
  } cases[] = {
      {u"東京", 0, {u"東京駅", u"新東京駅前"}},
      {u"東京", 1, {u"東京駅"}},
      {u"東京駅", 2, {u"東京駅"}},
      {u"tokyo", 0, {u"Tokyo"}},
      {u"tokyo", 2, {}},
      {u"とうきょう", 3, {u"トウキョウ", u"ﾄｳｷｮｳ"}},
      // Expressions match whole values whatever the mode (outcomes as node's RegExp gives
      // for ^(?:pattern)$).
      {u"東.*駅", 0, {u"東京駅"}},
      {u"[0-9]+", 1, {u"12345"}},
      {u"a.c", 0, {u"abc"}},
      {u"[ぁ-ヶ]|[亜-黑]", 0, {}},
      {u"[ァ-ヶ]+", 0, {u"トウキョウ"}},
      // An expression that does not compile is compared as plain text.
      {u"(ab", 0, {u"x(abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text, c.mode), c.found) << KwUtf16ToUtf8(c.text) << " mode " << c.mode;
  EXPECT_TRUE(AllLayersSearch::IsExpressionText(u"a$"));
  EXPECT_FALSE(AllLayersSearch::IsExpressionText(u"(ab"));
}

TEST_F(AllLayersSearchTest, TheHitLimitFinishesTheTableAndAStopEndsWithinOneStep) {
  std::vector<std::vector<KwString>> many(AllLayersSearch::kMaxHits + 1, std::vector<KwString>{u"駅"});
  AddLayer(u"Many", {u"名前"}, many);
  AddLayer(u"Later", {u"名前"}, {{u"駅"}});
  EXPECT_EQ(Run(u"駅").size(), AllLayersSearch::kMaxHits + 1);

  search.Begin(*project, u"駅", 0, false);
  ASSERT_TRUE(search.Step());
  EXPECT_EQ(search.hits.size(), size_t(AllLayersSearch::kValuesPerStep));
  search.Stop();
  EXPECT_FALSE(search.Step());
  EXPECT_FALSE(search.Running());
  EXPECT_EQ(search.hits.size(), size_t(AllLayersSearch::kValuesPerStep));
}

TEST_F(AllLayersSearchTest, ALayerRemovedBetweenStepsIsPassedOver) {
  VltLayer* gone = AddLayer(u"Gone", {u"名前"}, std::vector<std::vector<KwString>>(100, {u"駅"}));
  AddLayer(u"Kept", {u"名前"}, {{u"駅"}});
  search.Begin(*project, u"駅", 0, false);
  ASSERT_TRUE(search.Step());
  project->RemoveLayer(int32_t(gone->GetId()), false, true);
  while (search.Step()) {
  }
  ASSERT_EQ(search.hits.size(), size_t(AllLayersSearch::kValuesPerStep) + 1);
  EXPECT_EQ(search.hits.back().layerName, u"Kept");
}

TEST_F(AllLayersSearchTest, HistoryKeepsTwentyAndMovesAReusedTextUp) {
  SearchAllHistory history;
  history.Load();
  EXPECT_TRUE(history.entries.empty());
  for (int i = 0; i < 25; ++i) history.Save(KwFormat(u"t%d", i));
  history.Save(u"t10");
  SearchAllHistory loaded;
  loaded.Load();
  ASSERT_EQ(loaded.entries.size(), 20u);
  EXPECT_EQ(loaded.entries[0], u"t10");
  EXPECT_EQ(loaded.entries[1], u"t24");
  EXPECT_EQ(std::count(loaded.entries.begin(), loaded.entries.end(), KwString(u"t10")), 1);
  EXPECT_EQ(loaded.entries.back(), u"t5");
}

TEST_F(AllLayersSearchTest, JumpExtentAndScale) {
  VltLayer* a = AddLayer(u"A", {u"名前"}, {{u"a"}, {u"b"}, {u"c"}});
  _FRECT rect;
  bool first = true;
  EXPECT_TRUE(SearchAllExtendByItem(*a, kVltKindPnt, 2, rect, first));
  EXPECT_TRUE(SearchAllExtendByItem(*a, kVltKindPnt, 3, rect, first));
  EXPECT_FALSE(SearchAllExtendByItem(*a, kVltKindPnt, 9, rect, first));
  EXPECT_EQ(rect.GetCenter().x, 1.5);
  EXPECT_EQ(rect.GetCenter().y, 3);
  // A hit on a longitude/latitude layer lands in the plane coordinates of the view's layer:
  // the origin of zone IX (139°50'E, 36°N) is (0, 0) there.
  CoordInfoData plane;
  plane.Type = CoordInfoData::kTypePlane;
  plane.JGD = CoordInfoData::kDatumJgd2011;
  plane.RectKei = 9;
  CoordInfoData degrees;
  degrees.Type = CoordInfoData::kTypeDegrees;
  degrees.JGD = CoordInfoData::kDatumJgd2011;
  VltLayer* view = AddLayer(u"View", {u"名前"}, {});
  view->SetCoordParam(plane);
  VltLayer* geo = AddLayer(u"Geo", {u"名前"}, {{u"a"}});
  geo->SetCoordParam(degrees);
  geo->GetPnt(1)->Pos = _FPOINT(139.0 + 50.0 / 60, 36.0, 0);
  first = true;
  ASSERT_TRUE(SearchAllExtendByItemIn(*geo, view, kVltKindPnt, 1, rect, first));
  EXPECT_NEAR(rect.GetCenter().x, 0, 0.01);
  EXPECT_NEAR(rect.GetCenter().y, 0, 0.01);
  EXPECT_EQ(SearchAllJumpScale(100000), 40000);
  EXPECT_EQ(SearchAllJumpScale(25000), 25000);
}

}  // namespace
