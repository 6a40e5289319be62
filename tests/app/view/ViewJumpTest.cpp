// The coordinate and address jump, the bookmarks, the scale dialogs' rules and the grid and
// point commands of the document.
#include <proj.h>

#include <cmath>

#include "app/doc/DocTrackServices.h"
#include "app/doc/DocViewDialogs.h"
#include "app/view/AddrJump.h"
#include "app/view/ScaleDialogs.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "model/base/DispModeBlock.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "render/view/VltQShape.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

void ExpectPoint(const _FPOINT& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// Longitude and latitude of a zone IX plane point (easting, northing), JGD2000, by PROJ.
_FPOINT ProjZone9ToLonLat(double easting, double northing) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:2451", "EPSG:4612", nullptr);
  PJ* pj = proj_normalize_for_visualization(ctx, raw);
  const PJ_COORD ll = proj_trans(pj, PJ_FWD, proj_coord(easting, northing, 0, 0));
  proj_destroy(pj);
  proj_destroy(raw);
  proj_context_destroy(ctx);
  return _FPOINT{ll.lp.lam, ll.lp.phi, 0};
}

}  // namespace

TEST(AddrJumpParsers, PairsAnglesAndPlaneRowsReadAlike) {
  struct {
    const char16_t* text;
    int ok;
    double lon, lat;
  } pairs[] = {{u"139.7, 35.68", 1, 139.7, 35.68},
               {u"35.68 139.7", 1, 139.7, 35.68},
               {u"35:40:48、139:42:00", 1, 139.7, 35.68},
               {u"35.68\u3000139.7", 1, 139.7, 35.68},
               {u"35.68\t139.7", 1, 139.7, 35.68},
               {u"35.68", 0, 0, 0},
               {u"", 0, 0, 0}};
  for (const auto& c : pairs) {
    _FPOINT p{};
    ASSERT_EQ(ParseLonLatPair(c.text, p), c.ok) << KwUtf16ToUtf8(c.text);
    if (c.ok) ExpectPoint(p, c.lon, c.lat, KwUtf16ToUtf8(c.text).c_str());
  }
  _FPOINT p{};
  int32_t zone = 0;
  ASSERT_EQ(ParsePlaneXYZone(u"-35000.5 -5000.25 9", p, zone), 1);
  ExpectPoint(p, -5000.25, -35000.5, "plane");  // X is the northing
  EXPECT_EQ(zone, 9);
  EXPECT_EQ(ParsePlaneXYZone(u"-35000.5 -5000.25", p, zone), 0);
  int32_t level = 0;
  ASSERT_EQ(ParseLatLonLevel(u"35.68_139.7_10", p, level), 1);
  ExpectPoint(p, 139.7, 35.68, "level triple");
  EXPECT_EQ(level, 10);
  EXPECT_EQ(ParseLatLonLevel(u"35.68_139.7", p, level), 0);
  EXPECT_DOUBLE_EQ(ParseAngleText(u"35:30:00"), 35.5);
  EXPECT_DOUBLE_EQ(ParseAngleText(u"35.25"), 35.25);
  // The area's edges are inside.
  EXPECT_TRUE(InJumpArea(_FPOINT{120, 20, 0}));
  EXPECT_TRUE(InJumpArea(_FPOINT{150, 50, 0}));
  EXPECT_FALSE(InJumpArea(_FPOINT{160, 35.68, 0}));
}

TEST(AddrJumpParsers, PlaceCodesCarryTenthsOfASecond) {
  const uint64_t lon = uint64_t(std::llround(139.7 * 36000)), lat = uint64_t(std::llround(35.68 * 36000));
  const uint64_t v = (lat << 39) | (lon << 15);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(v));
  const KwString code = u"0000000000000000" + KwUtf8ToUtf16(hex);
  ExpectPoint(PlaceCodeToLonLat(code), double(lon) / 36000, double(lat) / 36000, "code");
  ExpectPoint(PlaceCodeToLonLat(u"00001B200000000"), 0, 0, "short code");
}

TEST(AddrJumpParsers, MapUrlsGiveThePointAndTheLevelScale) {
  struct {
    const char16_t* url;
    bool found;
    int32_t site, level;
    int32_t scale;  // 0: no level
  } cases[] = {
      {u"https://maps.example.jp/view?ll=35.68,139.7&z=15", true, -1, 15, 18000},
      {u"https://map.yahoo.co.jp/?lat=35.68&lon=139.7", true, 2, 0, 0},
      {u"https://map.yahoo.co.jp/?lat=35.68&lon=139.7&z=8", true, 2, 8, 5000000},
      {u"https://map.yahoo.co.jp/?lat=35.68&lon=139.7&sc=3", true, 2, 3, 4500},
      {u"https://maps.gsi.go.jp/#15/35.68/139.7/", true, -1, 15, 18000},
      {u"https://www.google.co.jp/maps/@35.68,139.7,15z", true, 1, 15, 18000},
      {u"https://www.mapion.co.jp/m2/35.68_139.7_10", true, 4, 10, 2500},
      {u"https://www.bing.com/maps?cp=35.68,139.7&lvl=12", true, 3, 12, 150000},
      {u"https://www.openstreetmap.org/?z=0&ll=35.68,139.7", true, 7, 0, 0},  // level 0 is not one
      {u"https://example.jp/nothing", false, -1, 0, 0},
  };
  for (const auto& c : cases) {
    const MapUrlJump j = ParseMapUrl(c.url);
    const std::string what = KwUtf16ToUtf8(c.url);
    EXPECT_EQ(j.hasLon, c.found) << what;
    EXPECT_EQ(j.site, c.site) << what;
    EXPECT_EQ(j.level, c.level) << what;
    if (c.found) ExpectPoint(j.lonLat, 139.7, 35.68, what.c_str());
    if (c.scale) {
      EXPECT_EQ(MapUrlLevelScale(j.site, j.kind, j.level), c.scale) << what;
    }
  }
  // The table's ends.
  EXPECT_EQ(MapUrlLevelScale(-1, u"z", -3), 10000000);
  EXPECT_EQ(MapUrlLevelScale(-1, u"z", 40), 2500);
  EXPECT_EQ(MapUrlLevelScale(4, u"m", 1), 5000000);
  EXPECT_EQ(MapUrlLevelScale(2, u"lvl", 19), 10000000);
}

class ViewJumpTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    AddSampleData();
    ShowView();
    jump.document = [this] { return doc.get(); };
  }
  void TearDown() override {
    GetDocViewDialogs() = DocViewDialogSlots{};
    ViewTest::TearDown();
  }
  _FPOINT CentreLonLat() {
    _ROTRECT r{};
    view->GetViewRotRect(r);
    _FPOINT ll{};
    view->GetCurrentLayer()->NativeToLonLat(_FPOINT{r.cx, r.cy, 0}, ll);
    return ll;
  }
  double Scale() {
    double s = 0;
    view->GetScale(s);
    return s;
  }
  int32_t Markers() { return dynamic_cast<VltQShape*>(doc->GetMgr()->GetQShape())->GetCount(); }
  CAddrJump jump;
};

TEST_F(ViewJumpTest, LatLonRowsJumpAlikeCapTheScaleAndLeaveMarkers) {
  view->SetScale(100000, false, 1);
  for (const char16_t* text : {u"139.7, 35.68", u"35.68 139.7", u"35:40:48、139:42:00"}) {
    jump.m_text[CAddrJump::kLatLon] = text;
    ASSERT_EQ(jump.OnGoLatLon(), 1);
    const _FPOINT c = CentreLonLat();
    EXPECT_NEAR(c.x, 139.7, 1e-6);
    EXPECT_NEAR(c.y, 35.68, 1e-6);
    EXPECT_NEAR(Scale(), 40000, 1e-3);
  }
  ASSERT_EQ(Markers(), 3);
  auto* marker = dynamic_cast<QShapePat*>(dynamic_cast<VltQShape*>(doc->GetMgr()->GetQShape())->GetElement(1));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->Type, 81);
  EXPECT_EQ(marker->RenderID, 1);
  EXPECT_EQ(marker->memo.text, u"139.7， 35.68");
  EXPECT_TRUE(boxes->shown.empty());
  // A closer view keeps its scale.
  view->SetScale(5000, false, 1);
  jump.m_text[CAddrJump::kLatLon] = u"20, 120";
  EXPECT_EQ(jump.OnGoLatLon(), 1);
  EXPECT_NEAR(Scale(), 5000, 1e-3);
  // Outside the area: the message, and nothing moves.
  const _FPOINT before = CentreLonLat();
  jump.m_text[CAddrJump::kLatLon] = u"35.68,160.0";
  EXPECT_EQ(jump.OnGoLatLon(), -1);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, kJumpAreaMessage);
  ExpectPoint(CentreLonLat(), before.x, before.y, "unmoved");
  // Unreadable: nothing, without a word.
  jump.m_text[CAddrJump::kLatLon] = u"35.68";
  EXPECT_EQ(jump.OnGoLatLon(), 0);
  EXPECT_EQ(boxes->shown.size(), 1u);
  // A place code too short for a position is outside the area.
  jump.m_text[CAddrJump::kPlaceCode] = u"00001B2000";
  EXPECT_EQ(jump.OnGoPlaceCode(), -1);
  EXPECT_EQ(boxes->shown.back().text, kJumpAreaMessage);
}

TEST_F(ViewJumpTest, PlaneRowsLandWhereProjPutsThemAndKeepTheScale) {
  view->SetScale(100000, false, 1);
  jump.m_text[CAddrJump::kPlane] = u"-35000.5 -5000.25 9";
  ASSERT_EQ(jump.OnGoPlaneRect(), 1);
  const _FPOINT expected = ProjZone9ToLonLat(-5000.25, -35000.5);
  const _FPOINT c = CentreLonLat();
  EXPECT_NEAR(c.x, expected.x, 1e-7);
  EXPECT_NEAR(c.y, expected.y, 1e-7);
  EXPECT_NEAR(Scale(), 100000, 1e-3);
  EXPECT_EQ(Markers(), 1);
  for (const char16_t* bad : {u"0 0 0", u"0 0 20"}) {
    jump.m_text[CAddrJump::kPlane] = bad;
    EXPECT_EQ(jump.OnGoPlaneRect(), -1);
    EXPECT_EQ(boxes->shown.back().text, kJumpZoneMessage);
  }
}

TEST_F(ViewJumpTest, UrlRowsSetTheLevelsScaleOrOnlyCapIt) {
  view->SetScale(500000, false, 1);
  jump.m_text[CAddrJump::kUrl] = u"https://maps.example.jp/view?ll=35.68,139.7&z=15";
  ASSERT_EQ(jump.OnGoUrl(), 1);
  EXPECT_NEAR(Scale(), 18000, 1e-3);
  EXPECT_NEAR(CentreLonLat().x, 139.7, 1e-6);
  view->SetScale(500000, false, 1);
  jump.m_text[CAddrJump::kUrl] = u"https://map.yahoo.co.jp/?lat=35.68&lon=139.7";
  ASSERT_EQ(jump.OnGoUrl(), 1);
  EXPECT_NEAR(Scale(), 40000, 1e-3);
  EXPECT_EQ(Markers(), 0);  // URL jumps leave no marker
  jump.m_text[CAddrJump::kUrl] = u"https://example.jp/";
  EXPECT_EQ(jump.OnGoUrl(), -1);
  EXPECT_EQ(boxes->shown.back().text, kJumpUrlMessage);
}

TEST_F(ViewJumpTest, RowTextsSurviveInTheSettings) {
  jump.m_text[CAddrJump::kAddress] = u"東京都千代田区";
  jump.m_text[CAddrJump::kPlane] = u"1 2 9";
  jump.SaveTexts();
  CAddrJump again;
  EXPECT_EQ(again.m_text[CAddrJump::kAddress], u"東京都千代田区");
  EXPECT_EQ(again.m_text[CAddrJump::kPlane], u"1 2 9");
  EXPECT_EQ(again.m_text[CAddrJump::kLatLon], u"");
}

// ---- bookmarks

TEST_F(ViewJumpTest, ABookmarkKeepsLonLatAndTheRoundedScaleAndJumpsBack) {
  std::vector<KwString> answers = {u"Home"};
  GetDocViewDialogs().askName = [&](const KwString& caption, KwString& text) {
    EXPECT_EQ(caption, u"しおりのタイトル設定");
    if (answers.empty()) return false;
    text = answers.front();
    answers.erase(answers.begin());
    return true;
  };
  doc->m_Bookmarks.clear();
  view->SetScale(2499.5, false, 1);
  const _FPOINT here = CentreLonLat();
  ASSERT_EQ(doc->OnBookmarkAdd(), 1);
  ASSERT_EQ(doc->m_Bookmarks.size(), 1u);
  const BookmarkEntry mark = doc->m_Bookmarks[0];
  EXPECT_EQ(mark.scale, 2500);
  EXPECT_EQ(BookmarkLine(mark), u"Home  (1/2500)");
  // Longitude and latitude, not the plane project's metres.
  EXPECT_NEAR(mark.point.x, here.x, 1e-7);
  EXPECT_NEAR(mark.point.y, here.y, 1e-7);
  // Cancel adds nothing.
  EXPECT_EQ(doc->OnBookmarkAdd(), 1);
  EXPECT_EQ(doc->m_Bookmarks.size(), 1u);
  // Elsewhere, then back through the bookmark.
  jump.m_text[CAddrJump::kLatLon] = u"139.7, 35.68";
  jump.OnGoLatLon();
  doc->OnBookmarkCommand(kBookmarkFirstId);
  const _FPOINT back = CentreLonLat();
  EXPECT_NEAR(back.x, here.x, 1e-7);
  EXPECT_NEAR(back.y, here.y, 1e-7);
  EXPECT_NEAR(Scale(), 2500, 1e-3);
}

TEST_F(ViewJumpTest, TheManagersDeletionsAndRenamesAreKeptOnlyOnOk) {
  std::vector<BookmarkEntry> list;
  for (int i = 0; i < 4; ++i) list.push_back(BookmarkEntry{KwFormat(u"B%d", i), _FPOINT{139, 35, 0}, 1000 * (i + 1)});
  doc->m_Bookmarks = list;
  bool ok = false;
  GetDocViewDialogs().manageBookmarks = [&](std::vector<BookmarkEntry>& copy) {
    CBookMarkMgr mgr(copy);
    mgr.Delete({3, 0, 2});
    copy = mgr.List();
    return ok;
  };
  doc->OnBookmarkManage();
  ASSERT_EQ(doc->m_Bookmarks.size(), 4u);  // Cancel keeps all
  ok = true;
  doc->OnBookmarkManage();
  ASSERT_EQ(doc->m_Bookmarks.size(), 1u);
  EXPECT_EQ(doc->m_Bookmarks[0].title, u"B1");
  // An empty title is accepted.
  GetDocViewDialogs().askName = [](const KwString&, KwString& text) {
    EXPECT_EQ(text, u"B0");
    text.clear();
    return true;
  };
  CBookMarkMgr mgr(list);
  EXPECT_TRUE(mgr.Rename(0));
  EXPECT_EQ(mgr.List()[0].title, u"");
  EXPECT_EQ(mgr.Lines()[0], u"  (1/1000)");
  EXPECT_FALSE(mgr.Rename(9));
  EXPECT_TRUE(CBookMarkMgr::CanDelete(3) && !CBookMarkMgr::CanRename(3) && CBookMarkMgr::CanRename(1));
  EXPECT_FALSE(CBookMarkMgr::CanDelete(0));
}

// ---- scale dialogs

TEST_F(ViewJumpTest, ThePickerSetsTheLevelsScaleForTheScreen) {
  ASSERT_TRUE(ApplyScaleSliderIndex(*doc, 0, 144));
  EXPECT_NEAR(Scale(), 2700, 1e-3);
  ASSERT_TRUE(ApplyScaleSliderIndex(*doc, 13, 96));
  EXPECT_NEAR(Scale(), 14000000, 1e-3);
  EXPECT_FALSE(ApplyScaleSliderIndex(*doc, 14, 96));
  EXPECT_EQ(ScaleSliderButtonText(2301), u"18");
  EXPECT_EQ(ScaleSliderButtonText(2314), u"5");
  EXPECT_EQ(ScaleSliderButtonText(2315), u"");
  // The heading follows the tile mode; the presets too.
  auto* tiles = dynamic_cast<VltCJBK*>(doc->GetMgr()->GetCJBK());
  ASSERT_NE(tiles, nullptr);
  tiles->tileMode = 2;  // an older tile mode
  EXPECT_EQ(ScaleSliderTemplate(doc->GetMgr()), 2022);
  EXPECT_EQ(ZoomScalePresets(doc->GetMgr()).size(), 13u);
  tiles->tileMode = VltCJBK::kModeXyz;
  EXPECT_EQ(ScaleSliderTemplate(doc->GetMgr()), 2021);
  EXPECT_EQ(ZoomScalePresets(doc->GetMgr()).front(), 1800);
}

TEST(ScaleDialogs, TheCurrentScaleIsCutToTwoDigitsAndTheOptionOnlyZoomsIn) {
  struct {
    double in, out;
  } cuts[] = {{99.4, 99.4}, {99.5, 100}, {123456.7, 120000}, {2500, 2500}, {2549.9, 2500}, {9960, 9900}};
  for (const auto& c : cuts) EXPECT_DOUBLE_EQ(CutScaleToTwoDigits(c.in), c.out) << c.in;
  ZoomScaleData data;
  data.current = 25000;
  EXPECT_TRUE(data.LaterEnabled(u"10000"));
  EXPECT_FALSE(data.LaterEnabled(u"25000"));
  EXPECT_FALSE(data.LaterEnabled(u"50000"));
  EXPECT_TRUE(ZoomScaleData::InRange(0.001) && ZoomScaleData::InRange(1e9));
  EXPECT_FALSE(ZoomScaleData::InRange(0.0009) || ZoomScaleData::InRange(1.0000001e9));
}

// ---- grid and point commands

TEST(GridKinds, ChoicesAndTypesTranslateBothWays) {
  for (int32_t scheme : {1, 2})
    for (int32_t c = 0; c <= 14; ++c) {
      uint8_t grid = 1, type = 0;
      ChoiceToGridType(c, grid, type, scheme);
      EXPECT_EQ(grid, c == 0 ? 0 : 1);
      EXPECT_EQ(GridTypeToChoice(grid, type, true), c) << scheme << " " << c;
    }
  uint8_t grid = 0, type = 0;
  ChoiceToGridType(12, grid, type, 2);
  EXPECT_EQ(type, 25);
  ChoiceToGridType(12, grid, type, 1);
  EXPECT_EQ(type, 15);
  ChoiceToGridType(2, grid, type, 0);
  EXPECT_EQ(type, 3);
  ChoiceToGridType(7, grid, type, 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(GridTypeToChoice(1, 12, true), 0);
  EXPECT_EQ(GridTypeToChoice(1, 4, true), 1);
  EXPECT_EQ(GridTypeToChoice(1, 3, false), 2);
  EXPECT_EQ(GridTypeToChoice(1, 1, false), 1);
  EXPECT_DOUBLE_EQ(GridDegreeSpacing(1), 1.0 / 360);
  EXPECT_DOUBLE_EQ(GridDegreeSpacing(10), 1.0);
  EXPECT_DOUBLE_EQ(GridMetreSpacing(6), 5000);
  EXPECT_DOUBLE_EQ(GridMetreSpacing(11), 0);
}

TEST_F(ViewJumpTest, GridSettingsGoToTheProjectAndTheSystemProject) {
  namespace At = DispModeBlockAt;
  DispModeBlock& m = doc->GetMgr()->GetDispMode()->Block();
  DispModeBlock& s = VltMgr::GetSystemProject()->GetDispMode()->Block();
  m[At::Grid] = 1;
  m[At::GridType] = 12;
  GridDialogData seen;
  std::function<void(GridDialogData&)> choose;
  GetDocViewDialogs().gridDialog = [&](GridDialogData& d) {
    seen = d;
    choose(d);
    return true;
  };
  choose = [](GridDialogData&) {};
  ASSERT_EQ(doc->OnGridSettings({}), 1);
  EXPECT_EQ(seen.choice, 0);  // "表示しない"
  // An untouched OK keeps the grid and its type although no radio shows it.
  EXPECT_EQ(m[At::Grid], 1);
  EXPECT_EQ(m[At::GridType], 12);
  // The newer UTM types, read back on the same radio.
  KwWriteProfileInt(u"TRDOC", u"GridUtmEx", 2);
  choose = [](GridDialogData& d) { d.choice = 12; };
  doc->OnGridSettings({});
  EXPECT_EQ(m[At::GridType], 25);
  choose = [](GridDialogData&) {};
  doc->OnGridSettings({});
  EXPECT_EQ(seen.choice, 12);
  // Plane rectangular, automatic, then 5 km; the system project follows.
  choose = [](GridDialogData& d) {
    d.choice = 2;
    d.rectSpan = 0;
  };
  doc->OnGridSettings({});
  EXPECT_EQ(m[At::GridType], 1);
  EXPECT_EQ(m.GetDouble(At::GridSpace), 0);
  EXPECT_EQ(m[At::GridAuto], 1);
  choose = [](GridDialogData& d) {
    d.choice = 2;
    d.rectSpan = 6;
    d.labelPos = 3;
  };
  doc->OnGridSettings({});
  EXPECT_EQ(m.GetDouble(At::GridSpace), 5000);
  EXPECT_EQ(m.GetDouble(At::GridSpace + 8), 5000);
  EXPECT_EQ(m[At::GridAuto], 0);
  EXPECT_EQ(m[At::GridExtra + 3], 3);
  EXPECT_EQ(s[At::Grid], 1);
  EXPECT_EQ(s[At::GridType], 1);
  EXPECT_EQ(s.GetDouble(At::GridSpace), 5000);
  EXPECT_EQ(s[At::GridExtra + 3], 3);
  EXPECT_EQ(VltMgr::GetSystemProject()->GetKeyInt(u"@GridRectSpan", 0), 6);
  // Cancel changes nothing.
  GetDocViewDialogs().gridDialog = [](GridDialogData& d) {
    d.choice = 0;
    return false;
  };
  doc->OnGridSettings({});
  EXPECT_EQ(m[At::Grid], 1);
}

TEST_F(ViewJumpTest, PointCommandsNeedAnEditLayerWithLivePoints) {
  doc->m_nEditLayerId = 0;
  EXPECT_EQ(doc->OnPointMove({}), -2);
  VltLayer* layer = doc->GetMgr()->GetCurrentLayer();
  doc->m_nEditLayerId = int32_t(layer->GetId());
  for (auto command : {&CTrHoundDoc::OnPointMove, &CTrHoundDoc::OnPointSymbol, &CTrHoundDoc::OnPointDelete})
    EXPECT_EQ((doc.get()->*command)({}), -3);  // arcs only
}

TEST_F(ViewJumpTest, TheRibbonCommandsReachTheirWindowsAndAreOffOtherwise) {
  auto enabled = [this](uint32_t id) {
    KwCmdUI ui;
    ui.id = id;
    doc->OnCommandRangeUI(ui);
    return ui.enabled;
  };
  for (uint32_t id : {41025u, 41026u, 41046u, 41047u, 41090u}) EXPECT_FALSE(enabled(id)) << id;
  std::vector<const char*> opened;
  DocViewDialogSlots& slots = GetDocViewDialogs();
  slots.showAddrJump = [&] { opened.push_back("jump"); };
  slots.showSearchAll = [&] { opened.push_back("search"); };
  slots.askName = [&](const KwString&, KwString&) {
    opened.push_back("name");
    return false;
  };
  slots.manageBookmarks = [&](std::vector<BookmarkEntry>&) {
    opened.push_back("manager");
    return false;
  };
  slots.gridDialog = [&](GridDialogData&) {
    opened.push_back("grid");
    return false;
  };
  for (uint32_t id : {41025u, 41026u, 41046u, 41047u, 41090u}) {
    EXPECT_TRUE(enabled(id)) << id;
    doc->OnCommandRange(id);
  }
  EXPECT_EQ(opened, (std::vector<const char*>{"jump", "search", "name", "manager", "grid"}));
}

TEST_F(ViewJumpTest, InASplitWindowTheBookmarkComesFromTheActiveView) {
  CTrHoundView sub;
  PictureHost subHost;
  subHost.view = &sub;
  sub.SetHost(&subHost);
  doc->AddView(&sub);
  sub.OnInitialUpdate();
  struct ActiveSub : CTrHoundDocFrame {
    CTrHoundView* active = nullptr;
    CTrHoundView* GetActiveMapView() override { return active; }
  } frame;
  frame.active = &sub;
  doc->SetFrame(&frame);
  view->SetScale(5000, false, 1);
  sub.SetScale(12345.4, false, 1);
  GetDocViewDialogs().askName = [](const KwString&, KwString& text) {
    text = u"sub";
    return true;
  };
  doc->m_Bookmarks.clear();
  doc->OnBookmarkAdd();
  ASSERT_EQ(doc->m_Bookmarks.size(), 1u);
  EXPECT_EQ(doc->m_Bookmarks[0].scale, 12345);
  doc->SetFrame(nullptr);
  doc->RemoveView(&sub);
}
