// The coordinate work of the geocoding table: the coordinate field setup, the conversion
// between coordinate forms (with reverse geocoding and elevations from the loopback server),
// the geocoding run with a fake geocoder, and the point layer placed on the map.
#include <gtest/gtest.h>

#include <cmath>

#include "app/AppTestFixture.h"
#include "app/attrdb/AttrDbLogic.h"
#include "app/attrdb/AttrDbPlacement.h"
#include "app/attrdb/CoordConvLogic.h"
#include "app/attrdb/CoordSetupLogic.h"
#include "app/attrdb/GeocodeRunLogic.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/OnlineStartup.h"
#include "online/geocode/GcOnline.h"
#include "online/tiles/CJElevation.h"
#include "support/LoopbackTileServer.h"

namespace {

class AttrDbCoordTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
  }
  // Fields named as given (all text), records given as rows of texts.
  static std::unique_ptr<VltDb> Table(const std::vector<KwString>& names, const std::vector<std::vector<KwString>>& rows) {
    auto db = std::make_unique<VltDb>();
    for (const KwString& n : names) db->AddFieldNamed(kVltTypeString, n.c_str(), 0, 16);
    for (const auto& row : rows) {
      db->AddRecords(1, -1);
      for (size_t f = 0; f < row.size(); ++f) db->SetValueText(int32_t(f), db->GetRecordCount(), row[f].c_str(), 0);
    }
    return db;
  }
  static KwString Cell(VltDb& db, const char16_t* field, int32_t record) {
    KwString t;
    db.GetValueText(db.FindField(field), record, t, 256, false);
    return t;
  }
};

// Cancels at the n-th step.
class CancelAt : public KwProgress {
 public:
  explicit CancelAt(int n) : m_n(n) {}
  int32_t SetPos(int64_t, int64_t) override { return ++m_steps >= m_n ? 1 : 0; }
  int m_n, m_steps = 0;
};

}  // namespace

TEST_F(AttrDbCoordTest, CoordinateSetupKinds) {
  auto db = Table({u"名", u"X", u"Y", u"系", u"XY"},
                  {{u"a", u"-12345.6", u"23456.7", u"9", u"-12345.6, 23456.7"},
                   {u"b", u"0", u"0", u"20", u"12345"},
                   {u"c", u"0", u"0", u"9", u"0\t0"}});
  CoordSetupLogic logic;
  logic.db = db.get();
  // Kind 4 in system 9 against the projection library's inverse transverse Mercator (cs2cs).
  logic.kind = 4;
  logic.choice = {4, 0, 8};
  ASSERT_TRUE(logic.ApplyCoordinates());
  EXPECT_NEAR(db->GetDouble(db->FindField(u"緯度"), 1), 35.8884441085, 1e-7);
  EXPECT_NEAR(db->GetDouble(db->FindField(u"経度"), 1), 140.0931504820, 1e-7);
  // One number only: skipped, the fields stay empty.
  EXPECT_EQ(Cell(*db, u"緯度", 2), u"");
  EXPECT_EQ(Cell(*db, u"緯度", 3), u"36");
  // Kind 2 reads the system from a field: 20 is no system, the record is left alone.
  logic.kind = 2;
  logic.choice = {1, 2, 3};
  ASSERT_TRUE(logic.ApplyCoordinates());
  EXPECT_EQ(Cell(*db, u"緯度", 2), u"");
  EXPECT_NEAR(db->GetDouble(db->FindField(u"緯度"), 1), 35.8884441085, 1e-7);
  // Kind 3 takes the system from the list; kind 1 copies texts.
  logic.kind = 3;
  logic.choice = {1, 2, 8};
  ASSERT_TRUE(logic.ApplyCoordinates());
  EXPECT_EQ(Cell(*db, u"経度", 2), u"139.833333333");
  logic.kind = 1;
  logic.choice = {0, 4, 0};
  ASSERT_TRUE(logic.ApplyCoordinates());
  EXPECT_EQ(Cell(*db, u"緯度", 1), u"a");
  EXPECT_EQ(db->GetFieldCount(), 7);
  // Every run is one undo step: four undos bring back the table without the two fields.
  for (int i = 0; i < 4; ++i) db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(db->GetFieldCount(), 5);
  logic.kind = 0;
  EXPECT_FALSE(logic.ApplyCoordinates());
  // An existing "緯度" of another type keeps its type and takes the values.
  auto typed = Table({u"X", u"Y"}, {{u"-12345.6", u"23456.7"}});
  typed->AddFieldNamed(kVltTypeReal, u"緯度", 0, 8);
  logic.db = typed.get();
  logic.kind = 3;
  logic.choice = {0, 1, 8};
  ASSERT_TRUE(logic.ApplyCoordinates());
  EXPECT_EQ(typed->GetField(2)->Type, kVltTypeReal);
  EXPECT_NEAR(typed->GetDouble(2, 1), 35.8884441085, 1e-7);
  EXPECT_EQ(CoordSetupLogic::ClampChoice(25, 19), 18);
  EXPECT_EQ(CoordSetupLogic::ClampChoice(-1, 19), 0);
}

TEST_F(AttrDbCoordTest, ConversionChecksReportEveryLine) {
  CoordConvLogic logic;
  logic.src = 0;
  logic.dest = 0;
  logic.srcField = {1, 1, 0, 0};
  logic.destField = {0, 0, 0};
  EXPECT_EQ(logic.Validate(),
            u"緯度経度 (BL)　から　緯度経度 (BL)　：有効な変換処理になりません\r\n"
            u"変換元 緯度、経度 　同一フィールドが指定されています\r\n");
  logic.src = 1;
  logic.dest = 1;
  logic.srcField = {0, 1, 2, 0};
  logic.destField = {1, 2, 3};
  EXPECT_EQ(logic.Validate(),
            u"直角座標 (XY)　から　直角座標 (XY)　：有効な変換処理になりません\r\n"
            u"変換元 XまたはY と　系　同一フィールドが指定されています\r\n"
            u"変換先 XまたはY と　系　同一フィールドが指定されています\r\n"
            u"3 個所で、変換元フィールドと変換先フィールドにダブりがあります\r\n");
  logic.src = 3;
  logic.dest = 0;
  logic.srcField = {0, 1, 0, 0};
  logic.destField = {0, 0, 1};
  EXPECT_EQ(logic.Validate(), u"");
}

TEST_F(AttrDbCoordTest, ConversionBetweenForms) {
  CoordConvServices none;
  std::vector<KwString> reports;
  auto report = [&](const KwString& t) { reports.push_back(t); };
  // Degrees:minutes:seconds and decimal cells in one record; an existing "X" is written.
  auto db = Table({u"緯度", u"経度", u"X"}, {{u"35:42:0", u"139.7"}, {u"35.7", u"139:42:00"}});
  CoordConvLogic logic;
  logic.db = db.get();
  logic.src = 0;
  logic.srcField = {0, 1, 0, 0};
  logic.dest = 2;
  logic.destField = {0, 0, 1};
  logic.Convert(none, report);
  EXPECT_TRUE(reports.empty());
  for (int32_t r = 1; r <= 2; ++r) {
    // GeoConvert -u: 54n 382388.694 3951453.574
    EXPECT_NEAR(db->GetDouble(db->FindField(u"Easting"), r), 382388.694, 1e-3);
    EXPECT_NEAR(db->GetDouble(db->FindField(u"Norhing"), r), 3951453.574, 1e-3);
    EXPECT_EQ(db->GetInt(db->FindField(u"Zone"), r), 54);
  }
  logic.dest = 3;
  logic.destField = {0, 0, 0};
  logic.Convert(none, report);
  EXPECT_EQ(Cell(*db, u"UTMポイント", 1), u"54SUE82385145");  // GeoConvert -m -p -1
  logic.dest = 1;
  logic.destField = {3, 0, 1};  // X into the existing field, Y new, zone new
  CoordConvServices zones;
  zones.planeZone = [](double, double) { return int32_t(9); };
  logic.Convert(zones, report);
  EXPECT_EQ(db->FindField(u"X"), 2);
  EXPECT_EQ(db->GetInt(db->FindField(u"系"), 1), 9);

  // UTM sources: a zone field with 56 is taken, 60 and 49 are not; GeoConvert gives the points.
  auto utm = Table({u"E", u"N", u"Z"}, {{u"500000", u"3950000", u"54"}, {u"300000", u"3950000", u"56"},
                                         {u"1", u"1", u"60"}, {u"1", u"1", u"49"}});
  CoordConvLogic toLatLon;
  toLatLon.db = utm.get();
  toLatLon.src = 2;
  toLatLon.srcField = {0, 1, 3, 0};
  toLatLon.dest = 0;
  toLatLon.destField = {0, 0, 0};
  reports.clear();
  toLatLon.Convert(none, report);
  EXPECT_NEAR(utm->GetDouble(utm->FindField(u"緯度"), 1), 35.69391482184236, 1e-9);
  EXPECT_NEAR(utm->GetDouble(utm->FindField(u"経度"), 1), 141.0, 1e-9);
  EXPECT_NEAR(utm->GetDouble(utm->FindField(u"経度"), 2), 150.79017133783196, 1e-9);
  EXPECT_EQ(utm->GetDouble(utm->FindField(u"緯度"), 3), 0.0);  // left as the new field was made
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], u"UTMゾーン情報が不正で変換できないレコード 2 \r\n");

  // Plane sources with zone fields of 20 and -1 are counted and left alone.
  auto plane = Table({u"X", u"Y", u"系"}, {{u"-12345.6", u"23456.7", u"9"}, {u"0", u"0", u"20"}, {u"0", u"0", u"-1"}});
  CoordConvLogic fromPlane;
  fromPlane.db = plane.get();
  fromPlane.src = 1;
  fromPlane.srcField = {0, 1, 3, 0};
  fromPlane.dest = 0;
  fromPlane.destField = {0, 0, 0};
  reports.clear();
  fromPlane.Convert(none, report);
  EXPECT_NEAR(plane->GetDouble(plane->FindField(u"緯度"), 1), 35.8884441085, 1e-7);
  EXPECT_EQ(plane->GetDouble(plane->FindField(u"緯度"), 2), 0.0);
  EXPECT_EQ(reports.at(0), u"系情報が不正で変換できないレコード 2 \r\n");
}

TEST_F(AttrDbCoordTest, CancelledConversionRestoresTheTable) {
  std::vector<std::vector<KwString>> rows(40, {u"35.7", u"139.7"});
  auto db = Table({u"緯度", u"経度"}, rows);
  CoordConvLogic logic;
  logic.db = db.get();
  logic.src = 0;
  logic.srcField = {0, 1, 0, 0};
  logic.dest = 2;
  logic.destField = {0, 0, 1};
  CancelAt cancel(2);
  CoordConvServices services;
  services.progress = &cancel;
  KwString said;
  logic.Convert(services, [&](const KwString& t) { said = t; });
  EXPECT_EQ(said, u"中断しました");
  EXPECT_EQ(db->GetFieldCount(), 2);
  EXPECT_EQ(db->FindField(u"Easting"), -1);
}

TEST_F(AttrDbCoordTest, AddressesAndElevationsFromTheServices) {
  VltOnlineStartup(*m_runtime);
  trh_test::LoopbackTileServer server;
  const KwString host = KwUtf8ToUtf16(server.Url(""));
  KwWriteProfileString(kGcSettingsSection, kGcReverseHostKey, host.c_str());
  KwWriteProfileString(u"CJBK", kCJElevationUrlKey, KwUtf8ToUtf16(server.Url("/elev")).c_str());
  server.SetAnswer("/reverse-geocoder/LonLatToAddress", R"({"results":{"muniCd":"99999","lv01Nm":"丸の内"}})",
                   "application/json");
  // The third point has no address: the service answers 404 for it.
  server.Script("/reverse-geocoder/LonLatToAddress", {trh_test::LoopbackTileServer::Fault::Ok,
                                                     trh_test::LoopbackTileServer::Fault::Ok,
                                                     trh_test::LoopbackTileServer::Fault::NotFound});
  server.SetAnswer("/elev", R"({"elevation":12.5,"hsrc":"5m"})", "application/json");
  auto db = Table({u"緯度", u"経度"}, {{u"35.68", u"139.7"}, {u"35.69", u"139.71"}, {u"0", u"0"}});
  CoordConvLogic logic;
  logic.db = db.get();
  logic.src = 0;
  logic.srcField = {0, 1, 0, 0};
  logic.dest = 4;
  logic.destField = {0, 0, 0};
  logic.mode = 0;
  std::vector<KwString> reports;
  logic.Convert({}, [&](const KwString& t) { reports.push_back(t); });
  EXPECT_EQ(Cell(*db, u"住所", 1), u"丸の内");
  // The elevation queries keep 50 ms apart: the clock says the last one ended just now.
  std::vector<std::chrono::milliseconds> slept;
  auto now = std::chrono::steady_clock::now();
  CoordConvClock() = [&] { return now; };
  CoordConvSleep() = [&](std::chrono::milliseconds d) { slept.push_back(d); };
  logic.dest = 5;
  logic.Convert({}, [&](const KwString& t) { reports.push_back(t); });
  CoordConvClock() = [] { return std::chrono::steady_clock::now(); };
  CoordConvSleep() = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  EXPECT_NEAR(db->GetDouble(db->FindField(u"標高値"), 2), 12.5, 1e-9);
  EXPECT_GE(slept.size(), 1u);
  for (auto d : slept) EXPECT_EQ(d.count(), 50);
  // The record at 0, 0 gets neither an address nor an elevation (outside the service's area),
  // and both are counted.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], u"逆ジオコーディングできないレコード 1 \r\n");
  EXPECT_EQ(reports[1], u"標高値付与できないレコード 1 \r\n");
}

TEST_F(AttrDbCoordTest, GeocodingRun) {
  std::vector<std::vector<KwString>> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back({KwFormat(u"区%d", i), KwFormat(u"%d番", i), u"", u""});
  rows[2][2] = u"139.7";  // 経度 of record 3
  rows[2][3] = u"35.7";
  rows[3][2] = u"148.0";
  rows[3][3] = u"35.7";
  auto db = Table({u"市区", u"番地", u"経度", u"緯度"}, rows);
  GeocodeRunLogic logic;
  EXPECT_EQ(logic.icon, 80);
  logic.db = db.get();
  logic.source = 1;
  logic.prefix = u"東京都";
  logic.fields = {1, 0};
  std::vector<KwString> addresses;
  std::vector<int32_t> steps;
  KwString said;
  GeocodeRunServices services;
  services.geocode = [&](const KwString& address, GcLonLat& out) {
    addresses.push_back(address);
    out = {139.5, 35.5};
    return addresses.size() == 2 ? 0 : 7;
  };
  services.step = [&](int32_t done, int32_t) {
    steps.push_back(done);
    return false;
  };
  services.report = [&](const KwString& t) { said = t; };
  ASSERT_EQ(logic.Run(services), 1);
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 9}));
  EXPECT_EQ(addresses[0], u"東京都1番区1");
  EXPECT_EQ(logic.processed, 10);
  EXPECT_EQ(said, u"10 レコード中 1件のデータで住所変換できませんでした");
  EXPECT_EQ(Cell(*db, u"緯度", 2), u"0");
  EXPECT_EQ(Cell(*db, u"マッチングレベル", 1), u"号まで");
  std::vector<int32_t> sel;
  db->GetSelection(sel);
  EXPECT_EQ(sel, (std::vector<int32_t>{2}));
  EXPECT_DOUBLE_EQ(db->GetDouble(db->FindField(u"@アイコンファクター"), 1), 1.0);
  EXPECT_EQ(db->GetField(db->FindField(u"@アイコン"))->Hide[0], 1);
  const int32_t fields = db->GetFieldCount();
  EXPECT_EQ(fields, 7);  // 経度 and 緯度 reused, three added

  // Keeping existing positions: strict bounds, so 148.0 is geocoded again. Factor 1.5 for scale 2;
  // a cancel at the step of record 9 leaves 8 records processed.
  for (int32_t r = 1; r <= 10; ++r) {
    db->SetValueText(db->FindField(u"経度"), r, r == 3 ? u"139.7" : r == 4 ? u"148.0" : u"", 0);
    db->SetValueText(db->FindField(u"緯度"), r, r == 3 || r == 4 ? u"35.7" : u"", 0);
  }
  logic.keep = 1;
  logic.iconScale = 2;
  addresses.clear();
  services.step = [&](int32_t done, int32_t) { return done == 9; };
  ASSERT_EQ(logic.Run(services), 1);
  EXPECT_EQ(logic.processed, 7);  // records 1..8 without record 3
  EXPECT_EQ(said, u"7 レコード中 1件のデータで住所変換できませんでした");
  EXPECT_EQ(db->GetFieldCount(), fields);
  EXPECT_DOUBLE_EQ(db->GetDouble(db->FindField(u"@アイコンファクター"), 4), 1.5);
  EXPECT_EQ(Cell(*db, u"経度", 3), u"139.7");
  EXPECT_EQ(Cell(*db, u"経度", 4), u"139.5");
  // The online service failing stops the run.
  logic.source = 0;
  services.geocode = [](const KwString&, GcLonLat&) { return -1; };
  services.step = nullptr;
  EXPECT_EQ(logic.Run(services), 0);
  EXPECT_EQ(said, u"サーバーとの通信に失敗しました");
  EXPECT_EQ(GeocodeRunLogic::LevelText(0, 8), u"号・枝番まで");
  EXPECT_EQ(GeocodeRunLogic::LevelText(1, 4), u"番地途中");
  EXPECT_EQ(GeocodeRunLogic::LevelText(1, 9), u"");
}

TEST_F(AttrDbCoordTest, PlacedLayerKeepsRecordNumbersAsPointIds) {
  auto db = Table({u"名", u"緯度", u"経度", u"マッチングレベル"},
                  {{u"a", u"35:30:00", u"139:30:00", u"号まで"},
                   {u"b", u"35:30:00", u"150:00:00", u"号まで"},
                   {u"c", u"50:00:00", u"139:30:00", u"号まで"},
                   {u"d", u"35:00:00", u"139:00:00", u""},
                   {u"e", u"36:00:00", u"140:00:00", u"丁目まで"}});
  AttrDbLabelSettings labels;
  std::unique_ptr<VltMgr> project = BuildPlacedProject(*db, labels, nullptr);
  ASSERT_TRUE(project);
  ASSERT_EQ(project->GetLayerCount(), 1);
  VltLayer* layer = project->GetLayer(0);
  EXPECT_EQ(layer->MaxPntId(), 5);
  for (int32_t id : {1, 5}) EXPECT_TRUE(layer->IsItemAlive(4, id, 0)) << id;
  for (int32_t id : {2, 3, 4}) EXPECT_FALSE(layer->IsItemAlive(4, id, 0)) << id;
  EXPECT_NEAR(layer->GetPnt(5, true)->Pos.x, 140.0, 1e-9);
  EXPECT_EQ(layer->GetKey(u"ExcelDb"), KwFormat(u"%u", db->GetId()));
  // The table ends with its own fields plus "@Check", set on the placed records only.
  ASSERT_EQ(db->GetFieldCount(), 5);
  EXPECT_EQ(db->GetField(4)->Name, u"@Check");
  EXPECT_EQ(Cell(*db, u"@Check", 1), u"1");
  EXPECT_EQ(Cell(*db, u"@Check", 2), u"");
  VltDb* points = layer->GetDb(4);
  ASSERT_TRUE(points);
  EXPECT_GE(points->FindField(u"@アイコン"), 0);
  EXPECT_GE(points->FindField(u"緯度"), 0);  // the texts travel; the parsed values were temporary
  KwString name;
  points->GetValueText(points->FindField(u"名"), 5, name, 64, false);
  EXPECT_EQ(name, u"e");
  // Placing twice gives a second layer; the first placement's checks stay.
  db->SetValueText(1, 1, u"10:00:00", 0);
  std::unique_ptr<VltMgr> again = BuildPlacedProject(*db, labels, nullptr);
  ASSERT_TRUE(again);
  EXPECT_NE(again->GetLayer(0), layer);
  EXPECT_EQ(Cell(*db, u"@Check", 1), u"1");
  EXPECT_FALSE(again->GetLayer(0)->IsItemAlive(4, 1, 0));
  // Nothing in the box: nothing placed.
  auto outside = Table({u"緯度", u"経度"}, {{u"10", u"100"}});
  EXPECT_FALSE(BuildPlacedProject(*outside, labels, nullptr));
  EXPECT_EQ(JumpScale(10000), 10000);
  EXPECT_EQ(JumpScale(200000), 40000);
}
