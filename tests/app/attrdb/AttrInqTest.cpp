// The point inquiry's rows: item reports from attribute tables, the two position reports
// against GeographicLib, copies, the marker, the cell commands and the placement test.
#include <gtest/gtest.h>

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <fstream>

#include "app/AppTestFixture.h"
#include "app/attrdb/AttrInqLogic.h"
#include "model/base/CoordInfo.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "render/view/VltQShape.h"
#include "render/view/VltQShapeStartup.h"
#include "support/TestSupport.h"

namespace {

class AttrInqTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    VltProjectStartup(*m_runtime);
    VltQShapeStartup(*m_runtime);
    project = std::make_unique<VltMgr>(0);
    layer = new VltLayer();
    layer->SetName(u"駅");
    project->AddLayer(layer);
    table = new VltDb();
    // name, a link candidate, the coordinate and icon classes, hidden fields, an alignment.
    for (const char16_t* name : {u"名前", u"URL", u"緯度", u"シンボル", u"緯度x", u"_memo", u"@アイコン", u"隠し"})
      table->AddFieldNamed(kVltTypeString, name, 0, 200);
    table->GetField(7)->Hide[0] = 1;
    table->AddFieldNamed(kVltTypeTextAlign, u"配置", 0, 1);
    layer->SetDb(kVltKindPnt, table, 1);
    for (int i = 0; i < 2; ++i) {
      _FPOINT p(135 + i, 35, 0);
      layer->AddPnt(1, &p, -999);
    }
    if (table->GetRecordCount() < 2) table->AddRecords(2 - table->GetRecordCount(), -1);
    table->SetValueText(0, 1, u"東京", 0);
    table->SetValueText(0, 2, u"大阪", 0);
    table->SetValueText(1, 1, u"see http://example.org", 0);
    table->SetValueText(1, 2, u"plain", 0);
    logic.project = project.get();
  }
  _ITEMID Item(int32_t id) const {
    _ITEMID ref{};
    _ITEMID::Init(ref, int32_t(layer->GetId()), kVltKindPnt, id);
    return ref;
  }
  std::vector<KwString> Labels() const {
    std::vector<KwString> out;
    for (const AttrRow& r : logic.list.rows) out.push_back(r.label);
    return out;
  }
  KwString Value(KwStringView label) const {
    for (const AttrRow& r : logic.list.rows)
      if (r.label == label) return r.value;
    return u"<none>";
  }

  std::unique_ptr<VltMgr> project;
  VltLayer* layer = nullptr;
  VltDb* table = nullptr;
  AttrInqLogic logic;
};

TEST_F(AttrInqTest, TwoHitsWithSeparatorHiddenFieldsLeftOutAndRowColours) {
  ASSERT_TRUE(logic.ShowItem(Item(1), false, true));
  ASSERT_TRUE(logic.ShowItem(Item(2), false, false));
  const std::vector<KwString> one = {u"レイヤー名", u"名前", u"URL", u"緯度", u"シンボル", u"緯度x", u"配置"};
  std::vector<KwString> expected = one;
  expected.push_back(u"");
  expected.insert(expected.end(), one.begin(), one.end());
  EXPECT_EQ(Labels(), expected);
  EXPECT_EQ(logic.list.rows[0].value, u"駅");
  EXPECT_EQ(logic.list.rows[1].value, u"東京");
  EXPECT_EQ(logic.list.rows[8].value, u"駅");
  EXPECT_EQ(logic.list.rows[9].value, u"大阪");
  EXPECT_EQ(logic.list.rows[6].value, u"右下");  // a stored 0 is the flipped code 10

  struct Case {
    int32_t row;
    COLORREF labelBack, valueBack;
  } cases[] = {{0, RGB(255, 255, 200), RGB(255, 255, 220)},
               {3, RGB(220, 255, 192), RGB(230, 255, 210)},
               {4, RGB(220, 255, 220), RGB(230, 255, 230)},
               {5, RGB(255, 220, 192), RGB(255, 230, 210)}};
  for (const Case& c : cases) {
    const auto colours = logic.list.ColorsOf(c.row);
    ASSERT_TRUE(colours) << c.row;
    EXPECT_EQ(colours->labelBack, c.labelBack) << c.row;
    EXPECT_EQ(colours->valueBack, c.valueBack) << c.row;
    EXPECT_EQ(colours->labelText, RGB(0, 0, 128));
  }
  EXPECT_FALSE(logic.list.ColorsOf(7));  // the separator keeps the list's colours
  // The cell references name the table by id and the row they sit in; none for the layer row.
  EXPECT_FALSE(logic.list.cells.count(0));
  EXPECT_EQ(logic.list.cells.at(9).item, 2);
  EXPECT_EQ(logic.list.cells.at(9).Table(), table);
}

TEST_F(AttrInqTest, AnHttpValueMakesTheFieldALinkForLaterRecordsAndIsKeptWithTheField) {
  ASSERT_TRUE(logic.ShowItem(Item(1), false, true));
  EXPECT_TRUE(table->GetField(1)->Flags & VltDbField::kRelation);
  // Record 2 holds plain text, yet the field stays a link field.
  ASSERT_TRUE(logic.ShowItem(Item(2), false, true));
  EXPECT_TRUE(logic.list.rows[2].link);
  EXPECT_EQ(logic.list.links.at(2).text, u"plain");
  EXPECT_EQ(logic.list.ColorsOf(2)->valueText, RGB(0, 0, 255));
  EXPECT_FALSE(logic.list.rows[1].link);
  EXPECT_EQ(logic.list.ColorsOf(1)->valueText, RGB(0, 0, 64));
}

TEST_F(AttrInqTest, LinkTestAndWhatALinkClickMayLaunch) {
  const std::string dir = File("").string();
  const KwString jpg = KwUtf8ToUtf16(dir + "/photo.jpg"), JPG = KwUtf8ToUtf16(dir + "/photo.JPG");
  EXPECT_FALSE(AttrLooksLikeLink(jpg));  // not there yet
  std::ofstream(dir + "/photo.jpg") << "x";
  std::ofstream(dir + "/photo.JPG") << "x";
  struct Case {
    KwString text;
    bool link, launch;
  } cases[] = {
      {jpg, true, true},
      {JPG, false, true},  // the link test is case-sensitive; launching an existing file is fine
      {u"see http://example.org", true, false},
      {u"http://example.org/a?b=1", true, true},
      {u"https://example.org", true, true},
      {u"http://x; rm -rf ~", true, false},
      {u"ftp://example.org", false, false},
      {u"plain", false, false},
      {u"/no/such/file.png", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttrLooksLikeLink(c.text), c.link) << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(AttrIsLaunchable(c.text), c.launch) << KwUtf16ToUtf8(c.text);
  }
}

TEST_F(AttrInqTest, DeclinationAndZonesShown) {
  EXPECT_NEAR(MagneticDeclinationApprox(135, 35), 7.2706, 5e-5);
  logic.ShowPositionInfo2(_FPOINT(135, 35, 0));
  EXPECT_EQ(Value(u"地磁気偏角（近似計算）"), u"7.3");
  EXPECT_EQ(Value(u"緯度"), u"35:00:00.0");
  EXPECT_EQ(Value(u"経度(10進)"), u"135.0000000000");
  EXPECT_EQ(AttrZonesShown(137.95), (std::vector<int>{53, 54}));
  EXPECT_EQ(AttrZonesShown(135), (std::vector<int>{53}));
  EXPECT_EQ(AttrZonesShown(132.05), (std::vector<int>{53, 52}));
}

TEST_F(AttrInqTest, UtmAndGridRowsAgreeWithGeographicLib) {
  const _FPOINT p(137.95, 36.123456, 0);
  logic.ShowPositionInfo2(p);
  std::vector<std::vector<KwString>> zones;
  for (const AttrRow& r : logic.list.rows) {
    if (r.label == u" ") zones.emplace_back();
    if (!zones.empty() && r.label != u" ") zones.back().push_back(r.value);
  }
  ASSERT_EQ(zones.size(), 2u);
  const int expectedZones[] = {53, 54};
  for (size_t i = 0; i < 2; ++i) {
    int zone = 0;
    bool north = true;
    double e = 0, n = 0;
    GeographicLib::UTMUPS::Forward(p.y, p.x, zone, north, e, n, expectedZones[i]);
    const std::vector<KwString>& v = zones[i];
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], KwUtf8ToUtf16(std::to_string(expectedZones[i]) + "S"));
    EXPECT_NEAR(std::stod(KwUtf16ToUtf8(v[1])), e, 0.5001);
    EXPECT_NEAR(std::stod(KwUtf16ToUtf8(v[2])), n, 0.5001);
    for (int prec = 1; prec <= 4; ++prec) {
      std::string mgrs;
      GeographicLib::MGRS::Forward(zone, north, e, n, p.y, prec, mgrs);
      // The 10 km and 1 km rows write each half with a trailing 0 (tens of the unit).
      if (prec <= 2) {
        const size_t digits = mgrs.size() - 5;
        mgrs.insert(5 + digits, "0");
        mgrs.insert(5 + digits / 2, "0");
      }
      KwString grid = v[size_t(2 + prec)];
      std::erase(grid, u'-');
      EXPECT_EQ(grid, KwUtf8ToUtf16(mgrs)) << prec;
    }
    std::string point;
    GeographicLib::MGRS::Forward(zone, north, e, n, p.y, 4, point);
    EXPECT_EQ(v[7], KwUtf8ToUtf16(point));
  }
}

TEST_F(AttrInqTest, AddressReportAndElevationTexts) {
  std::vector<KwString> texts = {u"東京都千代田区", u"東京都", u"千代田区", u"", u"永田町", u"1丁目", u"7", u"1"};
  logic.ShowPositionInfo(texts, _FPOINT(139.745, 35.675, 0));
  EXPECT_EQ(Labels().size(), 14u);
  EXPECT_EQ(logic.elevationRow, 13);
  EXPECT_TRUE(logic.elevationPending);
  EXPECT_EQ(logic.list.ColorsOf(0)->labelBack, RGB(255, 255, 200));
  EXPECT_EQ(logic.list.ColorsOf(13)->labelBack, RGB(210, 220, 255));
  struct Case {
    intptr_t result;
    double z;
    KwString source, text;
  } cases[] = {{1, 12.34, u"", u" 12.3 m"},
               {1, 3, u"5m（レーザ）", u"  3.0 m (水平解像度 5m（レーザ）)"},
               {0, 12, u"", u"*****"},
               {-1, 12, u"", u"*****"}};
  for (const Case& c : cases) {
    logic.OnElevationResult(c.result, c.z, c.source);
    EXPECT_EQ(logic.list.rows[13].value, c.text);
  }
  EXPECT_FALSE(logic.elevationPending);
  // The position report's elevation row is unclassed.
  logic.ShowPositionInfo2(_FPOINT(139.745, 35.675, 0));
  EXPECT_EQ(logic.elevationRow, 5);
  EXPECT_FALSE(logic.list.ColorsOf(5));
}

TEST_F(AttrInqTest, CopiesAndMarker) {
  logic.list.Add(u"a", u"1");
  logic.list.Add(u"b", u"2");
  logic.inquiryPoint = _FPOINT(135, 35, 0);
  EXPECT_EQ(logic.RowsText(), u"a\t1\r\nb\t2\r\n");
  EXPECT_EQ(logic.SelectedValuesText({1}), u"2\r\n");
  EXPECT_EQ(logic.SelectedValuesText({}), u"");
  auto* shapes = dynamic_cast<VltQShape*>(project->GetQShape());
  ASSERT_TRUE(shapes);
  const int32_t before = shapes->GetCount();
  ASSERT_TRUE(logic.ShowMarker({}, 7, RGB(255, 0, 0)));
  ASSERT_EQ(shapes->GetCount(), before + 1);  // without a selection the pattern alone
  auto* pattern = dynamic_cast<QShapePat*>(shapes->GetElement(before + 1));
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->Type, 81);
  EXPECT_EQ(pattern->RenderID, 7);
  EXPECT_EQ(pattern->memo.text, u"a=1\r\nb=2\r\n");
  ASSERT_TRUE(logic.ShowMarker({0, 1}, 7, RGB(255, 0, 0)));
  ASSERT_EQ(shapes->GetCount(), before + 3);
  auto* text = dynamic_cast<QShapeT*>(shapes->GetElement(before + 3));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Type, 91);
  EXPECT_EQ(text->Text, u"1\r\n2\r\n");
  EXPECT_EQ(text->Color, RGB(255, 0, 0));
}

TEST_F(AttrInqTest, CellCommandsWriteTheCurrentCellAndNothingOnceTheTableIsGone) {
  ASSERT_TRUE(logic.ShowItem(Item(1), false, true));
  int32_t checked = -1;
  EXPECT_EQ(logic.OnCellMenu(0, checked), AttrInqLogic::CellMenu::kNone);  // layer row
  ASSERT_EQ(logic.OnCellMenu(6, checked), AttrInqLogic::CellMenu::kAlign);
  ASSERT_TRUE(logic.ApplyAlignment(0));  // "左上"
  EXPECT_EQ(table->GetInt(8, 1), 10);
  EXPECT_EQ(logic.list.rows[6].value, u"左上");
  ASSERT_TRUE(logic.ApplyAlignment(8));  // "右下" is stored as 0
  EXPECT_EQ(table->GetInt(8, 1), 0);
  logic.OnCellMenu(6, checked);
  EXPECT_EQ(checked, 8);

  ASSERT_EQ(logic.OnCellMenu(1, checked), AttrInqLogic::CellMenu::kEdit);
  KwString text;
  bool browse = false;
  ASSERT_TRUE(logic.CurrentText(text, browse));
  EXPECT_EQ(text, u"東京");
  EXPECT_TRUE(browse);
  EXPECT_FALSE(logic.ApplyEditedText(text, text));
  ASSERT_TRUE(logic.ApplyEditedText(text, u"品川"));
  KwString stored;
  table->GetValueText(0, 1, stored, 100, true);
  EXPECT_EQ(stored, u"品川");
  logic.dropped = {u"/tmp/a.png", u"/tmp/b.png"};
  ASSERT_TRUE(logic.ApplyDropped());
  table->GetValueText(0, 1, stored, 100, true);
  EXPECT_EQ(stored, u"/tmp/a.png");

  // The list refilled by another report keeps the current cell on its table; once the layer
  // and its table are gone the commands do nothing.
  logic.ShowPositionInfo2(_FPOINT(135, 35, 0));
  const size_t rows = logic.list.rows.size();
  const _ITEMID gone = Item(1);
  project->RemoveLayer(int32_t(layer->GetId()), false, true);
  EXPECT_FALSE(logic.ApplyAlignment(1));
  EXPECT_FALSE(logic.ApplyEditedText(u"a", u"b"));
  EXPECT_FALSE(logic.ApplyDropped());
  EXPECT_EQ(logic.list.rows.size(), rows);
  EXPECT_FALSE(logic.ShowItem(gone, false, true));
}

TEST(AttrInqPlacement, SavedPlacementMustFitTheScreen) {
  const RECT screen{0, 0, 1919, 1079};
  EXPECT_TRUE(AttrPlacementAcceptable(100, 100, 300, 200, screen));
  EXPECT_FALSE(AttrPlacementAcceptable(1900, 100, 300, 200, screen));
  EXPECT_FALSE(AttrPlacementAcceptable(-1, -1, -1, -1, screen));
  EXPECT_FALSE(AttrPlacementAcceptable(100, 100, 0, 200, screen));
}

}  // namespace

namespace {

TEST_F(AttrInqTest, ArcAndPolygonReportsEndWithTheirMeasures) {
  CoordInfoData plane;
  plane.Type = CoordInfoData::kTypePlane;
  plane.JGD = CoordInfoData::kDatumJgd2011;
  plane.RectKei = 9;
  auto* lines = new VltLayer();
  lines->SetName(u"線");
  lines->SetCoordParam(plane);
  project->AddLayer(lines);
  const _FPOINT diagonal[2] = {_FPOINT(0, 0, 0), _FPOINT(30, 40, 0)};
  const int32_t arc = lines->AddArc(diagonal, 2, -999);
  const _FPOINT square[5] = {_FPOINT(0, 0, 0), _FPOINT(10, 0, 0), _FPOINT(10, 10, 0), _FPOINT(0, 10, 0), _FPOINT(0, 0, 0)};
  const int32_t ring = lines->AddArc(square, 5, -999);
  const int32_t pols = lines->AddPolsFromClosedArcs({ring}, 0);
  for (int32_t kind : {kVltKindArc, kVltKindPol}) {
    auto* table = new VltDb();
    table->AddFieldNamed(kVltTypeString, u"名前", 0, 20);
    lines->SetDb(kind, table, 1);
    table->AddRecords(std::max(0, 2 - table->GetRecordCount()), -1);
  }
  _ITEMID ref{};
  _ITEMID::Init(ref, int32_t(lines->GetId()), kVltKindArc, arc);
  ASSERT_TRUE(logic.ShowItem(ref, false, true));
  ASSERT_EQ(logic.list.rows.back().label, u"長さ");
  EXPECT_NE(logic.list.rows.back().value.find(u"50"), KwString::npos) << KwUtf16ToUtf8(logic.list.rows.back().value);
  ASSERT_GE(pols, 1);
  _ITEMID::Init(ref, int32_t(lines->GetId()), kVltKindPol, 1);
  ASSERT_TRUE(logic.ShowItem(ref, false, true));
  ASSERT_GE(logic.list.rows.size(), 2u);
  const AttrRow& perimeter = logic.list.rows[logic.list.rows.size() - 2];
  const AttrRow& area = logic.list.rows.back();
  EXPECT_EQ(perimeter.label, u"周長");
  EXPECT_NE(perimeter.value.find(u"40"), KwString::npos) << KwUtf16ToUtf8(perimeter.value);
  EXPECT_EQ(area.label, u"面積");
  EXPECT_NE(area.value.find(u"100"), KwString::npos) << KwUtf16ToUtf8(area.value);
  EXPECT_FALSE(logic.list.ColorsOf(int32_t(logic.list.rows.size()) - 1));  // measures keep the list's colours
}

}  // namespace
