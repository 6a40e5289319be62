// The vector-tile loader through a GeoJSON reader double: the class codes of every data set
// rule, the renamed fields, the sheet-frame arcs, the choice of rule by the file's name, the
// refused files and the missing-tile set of the web tile layer.
#include <filesystem>
#include <fstream>

#include "OnlineTestFixture.h"
#include "model/db/VltDbField.h"
#include "online/tiles/CJVectorTile.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwLastError.h"
#include "support/GeoJsonTileReaderDouble.h"

namespace {

using trh_test::Collection;
using trh_test::Feature;

class CJVectorTileTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    CJSetVectorTileReader(reader);
  }
  // The layer of a tile file of that name (below `folder` of the test's folder).
  std::unique_ptr<VltLayer> Load(const std::string& name, const std::string& text, const std::string& folder = "") {
    const std::filesystem::path path = File(folder) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return CJLoadVectorTile(KwUtf8ToUtf16(path.string()));
  }
  static std::vector<int32_t> Codes(VltLayer& layer, int32_t kind) {
    VltDb& db = *layer.GetDb(kind);
    const int32_t f = db.FindField(u"@Render");
    std::vector<int32_t> out;
    for (int32_t r = 1; f >= 0 && r <= db.GetRecordCount(); ++r) out.push_back(db.GetInt(f, r));
    return out;
  }
  static std::string Line(std::initializer_list<std::pair<std::string, std::string>> props) {
    return Feature("LineString", "[[139.7,35.6],[139.8,35.7]]", props);
  }
  static std::string Point(std::initializer_list<std::pair<std::string, std::string>> props,
                           const std::string& at = "[139.7,35.6]") {
    return Feature("Point", at, props);
  }
  std::shared_ptr<trh_test::GeoJsonTileReaderDouble> reader = std::make_shared<trh_test::GeoJsonTileReaderDouble>();
};

TEST_F(CJVectorTileTest, ClassCodesFollowEachDataSetsRule) {
  struct Case {
    const char* file;
    int32_t kind;
    std::vector<std::string> features;
    std::vector<int32_t> codes;
  } cases[] = {
      {"rdcl_16_1_1.geojson",
       kVltKindArc,
       {Line({{"rdCtg", "国道"}, {"type", "庭園路"}}), Line({{"rdCtg", "都道府県道"}}),
        Line({{"rdCtg", "高速自動車国道等"}}), Line({{"rdCtg", "市区町村道等"}, {"type", "通常部"}}),
        Line({{"rdCtg", "市区町村道等"}, {"type", "橋・高架"}}), Line({})},
       {10, 11, 12, 13, 14, 14}},
      {"railcl_16_1_1.geojson",
       kVltKindArc,
       {Line({{"snglDbl", "駅部分"}}), Line({{"snglDbl", "駅部分（地下）"}}), Line({{"snglDbl", "複線以上"}}), Line({})},
       {31, 32, 32, 32}},
      {"rvrcl_16_1_1.geojson",
       kVltKindArc,
       {Line({{"type", "一条河川中心線（人工）"}}), Line({{"type", "河川中心線"}}), Line({{"type", "湖岸線"}}), Line({})},
       {22, 22, 21, 21}},
      {"gcp12345.geojson",
       kVltKindPnt,
       {Point({{"基準点種別", "電子基準点（付属標）"}}), Point({{"基準点種別", "三等三角点"}}),
        Point({{"基準点種別", "二等水準点"}}), Point({{"基準点種別", "公共基準点"}}), Point({})},
       {476, 203, 207, 205, 205}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<VltLayer> layer = Load(c.file, Collection(c.features));
    ASSERT_TRUE(layer) << c.file;
    EXPECT_EQ(Codes(*layer, c.kind), c.codes) << c.file;
    VltDb& db = *layer->GetDb(c.kind);
    ASSERT_GT(db.GetFieldCount(), 0) << c.file;
    const VltDbField& last = *db.GetField(db.GetFieldCount() - 1);
    EXPECT_EQ(last.Name, u"@Render") << c.file;
    EXPECT_EQ(last.Type, kVltTypeInteger) << c.file;
    EXPECT_EQ(last.RenderKey, 1) << c.file;
    ASSERT_TRUE(layer->GetRenderName(c.kind)) << c.file;
    EXPECT_EQ(*layer->GetRenderName(c.kind), u"CJVEC") << c.file;
    // Named after the file, its path kept.
    EXPECT_EQ(layer->GetName() + u".geojson", KwUtf8ToUtf16(c.file));
  }
}

TEST_F(CJVectorTileTest, RoadPropertiesBecomeJapaneseFieldsWithTheRenderKeyLast) {
  std::unique_ptr<VltLayer> layer =
      Load("rdcl.geojson", Collection({Line({{"rdCtg", "国道"}, {"type", "通常部"}, {"rnkWidth", "13m以上"}, {"x", "1"}})}));
  ASSERT_TRUE(layer);
  VltDb& db = *layer->GetDb(kVltKindArc);
  std::vector<KwString> names;
  for (int32_t i = 0; i < db.GetFieldCount(); ++i) names.push_back(db.GetField(i)->Name);
  EXPECT_EQ(names, (std::vector<KwString>{u"道路分類", u"種別", u"幅員区分", u"x", u"@Render"}));
  KwString width;
  db.GetValueText(db.FindField(u"幅員区分"), 1, width, 64, false);
  EXPECT_EQ(width, u"13m以上");
}

TEST_F(CJVectorTileTest, RenameTableKeepsTheFirstNameAndLeavesOtherNames) {
  struct Case {
    const char16_t* property;
    const char16_t* field;  // null: not in the table
  } cases[] = {{u"pfName", u"名称"}, {u"gaijiFlg", u"外字フラグ"}, {u"lvOrder", u"階層順"},
               {u"Address", u"住所"}, {u"address", nullptr}, {u"code", nullptr}};
  for (const Case& c : cases) {
    VltDbField field;
    field.Name = c.property;
    EXPECT_EQ(CJRenameVectorField(field), c.field != nullptr) << KwUtf16ToUtf8(c.property);
    EXPECT_EQ(field.Name, c.field ? c.field : c.property);
  }
}

TEST_F(CJVectorTileTest, AnnotationsGetTheirStyleFieldsAndTurnVerticalTexts) {
  std::unique_ptr<VltLayer> layer =
      Load("anno_15_1_1.geojson",
           Collection({Point({{"knj", "東京"}, {"arrng", "1"}, {"arrngAgl", "30"}, {"ftCode", "321"}}),
                       Point({{"knj", "川"}, {"arrng", "2"}, {"arrngAgl", "30"}, {"ftCode", "322"}})}));
  ASSERT_TRUE(layer);
  VltDb& db = *layer->GetDb(kVltKindPnt);
  const int32_t angle = db.FindField(u"@回転角度"), align = db.FindField(u"@配置");
  ASSERT_GE(angle, 0);
  ASSERT_GE(align, 0);
  EXPECT_DOUBLE_EQ(db.GetDouble(angle, 1), 30);
  EXPECT_DOUBLE_EQ(db.GetDouble(angle, 2), -60);
  EXPECT_EQ(db.GetInt(align, 1), 4);
  const VltDbField* font = db.GetField(db.FindField(u"@書体"));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Type, kVltTypeFontFace);
  EXPECT_EQ(font->DbLink.DbName, u"注記DIC");
  EXPECT_EQ(font->DbLink.MapField, u"フォント");
  EXPECT_EQ(font->DbLink.RefField, u"@注記分類コード");
  const VltDbField* code = db.GetField(db.FindField(u"@注記分類コード"));
  ASSERT_TRUE(code);
  EXPECT_EQ(code->CalcKind, 3);
  EXPECT_EQ(code->GetCalcExpr(), u"{地物種別コード} * 10 + cond(eq({字列}, 2), 2, 1)");
  EXPECT_EQ(db.GetField(db.FindField(u"漢字"))->DispKeyF, 1);
  EXPECT_EQ(layer->GetLayerDisp(kVltKindPnt, 0)->SizeFix, 0);
  EXPECT_EQ(*layer->GetRenderName(kVltKindPnt), u"CJVEC");
}

TEST_F(CJVectorTileTest, SheetFramesWithFourNumbersBecomeClosedArcsAndPolygons) {
  std::unique_ptr<VltLayer> layer = Load(
      "zk25000_8_1_1.geojson",
      Collection({Point({{"図郭座標", "139.5 35.5 139.75 35.6667"}, {"名称", "東京西部"}}),
                  Point({{"図郭座標", "139.5 35.5 139.75"}, {"名称", "三つだけ"}}, "[139.8,35.6]")}));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetItemCount(kVltKindArc, true), 1);
  EXPECT_EQ(layer->GetItemCount(kVltKindPnt, true), 2);
  EXPECT_GE(layer->GetItemCount(kVltKindPol, true), 1);
  VltDb& arcs = *layer->GetDb(kVltKindArc);
  KwString name;
  arcs.GetValueText(arcs.FindField(u"名称"), 1, name, 64, false);
  EXPECT_EQ(name, u"東京西部");
  const VltArc* arc = layer->GetArc(1);
  ASSERT_TRUE(arc);
  ASSERT_EQ(arc->PointCount, 5);
  EXPECT_DOUBLE_EQ(arc->Points[2].x, 139.75);
  EXPECT_DOUBLE_EQ(arc->Points[2].y, 35.6667);
}

TEST_F(CJVectorTileTest, TheFileNameAloneChoosesTheRule) {
  // The first rule in order wins; words in the folders above the file count for nothing.
  std::unique_ptr<VltLayer> both = Load("anno_rdcl.geojson", Collection({Line({{"rdCtg", "国道"}})}));
  ASSERT_TRUE(both);
  EXPECT_EQ(Codes(*both, kVltKindArc), (std::vector<int32_t>{10}));
  EXPECT_LT(both->GetDb(kVltKindPnt)->FindField(u"@配置"), 0);
  std::unique_ptr<VltLayer> inFolder =
      Load("tile.geojson", Collection({Point({{"knj", "x"}})}), "annotations/gcp");
  ASSERT_TRUE(inFolder);
  EXPECT_LT(inFolder->GetDb(kVltKindPnt)->FindField(u"@Render"), 0);
  EXPECT_LT(inFolder->GetDb(kVltKindPnt)->FindField(u"@配置"), 0);
  EXPECT_EQ(*inFolder->GetRenderName(kVltKindPnt), u"CJVEC");
}

TEST_F(CJVectorTileTest, UnreadableOrForeignFilesGiveNoLayer) {
  const std::string good = Collection({Line({{"rdCtg", "国道"}})});
  // A tile whose second feature is broken is dropped whole, not kept half read.
  EXPECT_FALSE(Load("rdcl_broken.geojson", Collection({Line({{"rdCtg", "国道"}}), "{\"type\":\"Feature\"}"})));
  EXPECT_FALSE(Load("rdcl_cut.geojson", good.substr(0, good.size() / 2)));
  EXPECT_FALSE(Load("rdcl.json", good));
  EXPECT_FALSE(CJLoadVectorTile(u""));
  EXPECT_FALSE(CJLoadVectorTile(u"@rdcl.geojson"));
  EXPECT_TRUE(Load("rdcl_UPPER.GeoJSON", good));
  const int readsBefore = reader->reads;
  CJSetVectorTileReader(nullptr);
  EXPECT_FALSE(Load("rdcl_none.geojson", good));
  EXPECT_EQ(KwGetLastError().message, kCJNoGeoJsonReader);
  EXPECT_EQ(reader->reads, readsBefore);
}

TEST_F(CJVectorTileTest, MissingVectorTilesAreKeptOnceAndComparedExactly) {
  VltCJBK layer;
  const KwString url = u"https://example.test/xyz/experimental_rdcl/16/58205/25803.geojson";
  layer.AddMissingVectorTile(url);
  layer.AddMissingVectorTile(url);
  EXPECT_EQ(layer.missingVectorTiles.size(), 1u);
  EXPECT_TRUE(layer.IsMissingVectorTile(url));
  EXPECT_FALSE(layer.IsMissingVectorTile(u"https://example.test/xyz/experimental_RDCL/16/58205/25803.geojson"));
}

}  // namespace
