// The outside web map commands: zoom levels from the scale, the addresses they open, the
// street-view metadata answer (from the loopback server), the cocotile message and the
// control-point clearing.
#include <gtest/gtest.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppMessages.h"
#include "app/tiles/OuterWebMaps.h"
#include "foundation/KwFile.h"
#include "online/TileWebFixture.h"
#include "online/tiles/CJTileMath.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

class FakeOuterPort : public OuterMapPort {
 public:
  OuterMapView view;
  bool ready = true;
  std::map<int, std::vector<KwString>> lists;
  std::vector<_FPOINT> asked;
  bool ActiveView(OuterMapView& out) override {
    out = view;
    return ready;
  }
  void FetchCocotiles(const _FPOINT& lonLat, std::map<int, std::vector<KwString>>& out) override {
    asked.push_back(lonLat);
    out = lists;
  }
};

class OuterWebMapsTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    messages = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
    launcher = &KwInstallFake<KwFakeLauncher>(KwGetUiServices().launcher);
    AppMessageWindowsOf().longMessage = [this](const KwString& text, const KwString& caption) {
      longTexts.push_back({text, caption});
    };
    port.view.rect = _ROTRECT{139.5, 35.5, 0.01, 0.01, 0};
    port.view.clientWidth = 1000;
    port.view.scale = 25000;
    port.view.lonLat = _FPOINT{139.5, 35.5, 0};
  }
  void TearDown() override {
    AppMessageWindowsOf().longMessage = nullptr;
    TileWebTest::TearDown();
  }
  KwString Opened() const { return launcher->started.empty() ? KwString() : launcher->started.back().back(); }

  KwFakeMessageBoxes* messages = nullptr;
  KwFakeLauncher* launcher = nullptr;
  std::vector<std::pair<KwString, KwString>> longTexts;
  FakeOuterPort port;
  OuterMapCommands commands{port};
};

TEST(OuterWebMaps, ZoomFromTheScaleTakesTheFirstBoundAboveIt) {
  struct Case {
    double scale;
    int yahoo, google;
  } cases[] = {{1000, 19, 18},    {4499, 19, 18},      {4500, 18, 17},     {8999.9, 18, 17},
               {9000, 17, 16},    {2400000, 9, 8},     {9999999, 8, 7},    {10000000, 7, 6},
               {1e9, 7, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(YahooZoomFromScale(c.scale), c.yahoo) << c.scale;
    EXPECT_EQ(GoogleZoomFromScale(c.scale), c.google) << c.scale;
  }
}

TEST(OuterWebMaps, MetadataAnswerGivesThePanoramaOnlyWithDataAndLocation) {
  struct Case {
    const char* json;
    const char16_t* pano;
  } cases[] = {
      {R"({"Data":{"x":1},"Location":{"panoId":"AbC_123"}})", u"AbC_123"},
      {R"({"Data":{"x":1}})", u""},
      {R"({"Location":{"panoId":"p"}})", u""},
      {R"({"Data":null,"Location":{"panoId":"p"}})", u""},
      {R"({"Data":{},"Location":{"panoId":null}})", u""},
      {R"({"Data":{},"Location":{}})", u""},
      {R"([1,2])", u""},
      {"{not json", u""},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(StreetViewPanoId(c.json), c.pano) << c.json;
}

TEST_F(OuterWebMapsTest, SitesOpenTheirAddressesWithTheZoomOfTheirRule) {
  port.view.scale = 4500;
  EXPECT_EQ(commands.OnViewInYahooMap(), 1);
  EXPECT_EQ(Opened(), u"https://map.yahoo.co.jp/pl?type=scroll&lat=35.5000000000&lon=139.5000000000&z=18&mode=map&"
                      u"datum=wgs&sc=7");
  EXPECT_EQ(commands.OnViewInGoogleMaps(), 1);
  EXPECT_EQ(Opened(), u"https://www.google.com/maps?ll=35.5000000000,139.5000000000&z=17");
  // The agency's map: 0.01 degrees over 1000 pixels.
  EXPECT_EQ(commands.OnViewInGsiMaps(), 1);
  EXPECT_EQ(Opened(), KwFormat(u"https://maps.gsi.go.jp/#%d/35.5000000/139.5000000", ZoomFromSpan(0.01, 1000, 1)));
  EXPECT_EQ(commands.OnViewStreetView(), 1);
  EXPECT_EQ(Opened(), u"http://maps.google.com/maps?q=&cbll=35.5000000000,139.5000000000&layer=c&cbp=1,0,0,0,0");
  // A host setting changes the host only.
  KwWriteProfileString(u"CJBK", u"OuterMapGoogle", u"https://maps.example.org/");
  commands.OnViewInGoogleMaps();
  EXPECT_EQ(Opened(), u"https://maps.example.org/maps?ll=35.5000000000,139.5000000000&z=17");
  // No view: nothing opens.
  port.ready = false;
  const size_t before = launcher->started.size();
  EXPECT_EQ(commands.OnViewInYahooMap(), 1);
  EXPECT_EQ(launcher->started.size(), before);
}

TEST_F(OuterWebMapsTest, SecondStreetViewUsesThePanoramaWhenTheAnswerHasOne) {
  trh_test::LoopbackTileServer server;
  KwWriteProfileString(u"CJBK", u"OuterMapStreetViewMeta", U(server.Url("")).c_str());
  server.SetAnswer("/cbk", R"({"Data":{"copyright":"x"}})", "application/json");
  EXPECT_EQ(commands.OnViewStreetView2(), 1);
  EXPECT_EQ(Opened(), StreetViewByPositionUrl(35.5, 139.5));
  ASSERT_EQ(server.Log().size(), 1u);
  EXPECT_EQ(server.Log()[0].target, "/cbk?output=json&ll=35.5000000000,139.5000000000");

  server.SetAnswer("/cbk", R"({"Data":{},"Location":{"panoId":"PANO"}})", "application/json");
  EXPECT_EQ(commands.OnViewStreetView2(), 1);
  EXPECT_EQ(Opened(), u"http://maps.google.com/maps?layer=c&cbp=1,0,0,0,0&panoid=PANO");

  // No answer at all: the by-position form.
  KwWriteProfileString(u"CJBK", u"OuterMapStreetViewMeta", u"http://127.0.0.1:1");
  EXPECT_EQ(GetStreetViewUrl(139.5, 35.5), StreetViewByPositionUrl(35.5, 139.5));
}

TEST_F(OuterWebMapsTest, PreconfiguredGetReportsItsKindsOfFailure) {
  trh_test::LoopbackTileServer server;
  KwMemFile file;
  EXPECT_EQ(HttpGetPreconfig(u"", &file), 0);
  EXPECT_EQ(HttpGetPreconfig(U(server.Url("/xyz/std/5/1/2.txt")), nullptr), 0);
  EXPECT_EQ(HttpGetPreconfig(u"not an address", &file), -1);
  EXPECT_EQ(HttpGetPreconfig(u"http://127.0.0.1:1/x", &file), -2);
  EXPECT_EQ(HttpGetPreconfig(U(server.Url("/nothing")), &file), 404);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(HttpGetPreconfig(U(server.Url("/xyz/std/5/1/2.txt")), &file), 200);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetBuffer()), size_t(file.GetLength())), "5,1,2\n");
}

TEST_F(OuterWebMapsTest, CocotileShowsTheListsOrSaysThereAreNone) {
  EXPECT_EQ(commands.OnCocotileInfo(), 1);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, u"cocotile 該当データ取得できません");
  EXPECT_TRUE(longTexts.empty());
  ASSERT_EQ(port.asked.size(), 1u);
  EXPECT_EQ(port.asked[0].x, 139.5);

  port.lists = {{5, {u"std", u"pale"}}, {12, {}}, {18, {u"ort"}}, {19, {u"far"}}};
  EXPECT_EQ(commands.OnCocotileInfo(), 1);
  ASSERT_EQ(longTexts.size(), 1u);
  EXPECT_EQ(longTexts[0].first, u"ズームレベル  5 : std pale\r\nズームレベル 18 : ort\r\n");
  EXPECT_EQ(longTexts[0].second, u"cocotile 情報");
  EXPECT_EQ(messages->shown.size(), 1u);
}

TEST_F(OuterWebMapsTest, ClearingOneControlPointKeepsTheOthersAndZeroClearsAll) {
  CTrHoundDoc doc;
  for (int n = 1; n <= 4; ++n) doc.SetControlPoint(n, _FPOINT{double(n), double(n), 0});
  EXPECT_EQ(ClearControlPointCommand(doc, 3), 1);
  _FPOINT p;
  EXPECT_EQ(doc.GetControlPoint(3, p), 0);
  for (int n : {1, 2, 4}) {
    ASSERT_EQ(doc.GetControlPoint(n, p), 1) << n;
    EXPECT_EQ(p.x, n);
  }
  EXPECT_EQ(ClearControlPointCommand(doc, 0), 1);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(doc.GetControlPoint(n, p), 0) << n;
}

}  // namespace
