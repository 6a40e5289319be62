// The WMTS source setup without its window: fetch addresses, the delayed fetch, the history,
// and the new client made from a working client that read a loopback capabilities document.
#include <gtest/gtest.h>

#include "app/tiles/WmtsSetup.h"
#include "foundation/KwProfile.h"
#include "online/OgcFixture.h"
#include "online/ogc/VltWMTSclient.h"
#include "platform/KwFormat.h"

namespace {

TEST(WmtsSetup, FetchAddresses) {
  const struct {
    const char16_t* text;
    const char16_t* url;  // null: no fetch
  } cases[] = {{u"http://h/wmts?", u"http://h/wmts?"},
               {u"http://h/wmts?a=1&", u"http://h/wmts?a=1&"},
               {u"http://h/caps.xml", u"http://h/caps.xml?"},
               {u"abc", nullptr},
               {u"", nullptr}};
  for (const auto& c : cases) {
    const auto url = WmtsFetchUrl(c.text);
    EXPECT_EQ(url.has_value(), c.url != nullptr) << KwUtf16ToUtf8(c.text);
    if (url && c.url) {
      EXPECT_EQ(*url, c.url);
    }
  }
}

TEST(WmtsSetup, HistoryChoiceFetchesAfterASecondAndAClickAtOnce) {
  std::vector<int32_t> timer;
  int fetches = 0;
  WmtsFetchDelay delay;
  delay.timer = [&](int32_t ms) { timer.push_back(ms); };
  delay.fetch = [&] { ++fetches; };
  delay.HistoryChosen();
  EXPECT_EQ(timer, (std::vector<int32_t>{1000}));
  EXPECT_EQ(fetches, 0);
  delay.TimerFired();
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(timer.back(), 0);  // stopped first
  // A click within the second fetches at once and cancels the timer.
  delay.HistoryChosen();
  delay.FetchClicked();
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(timer, (std::vector<int32_t>{1000, 0, 1000, 0}));
}

TEST(WmtsSetup, WorldMercatorBoxAndCorners) {
  const double e = 20037508.34278925;
  const _FRECT world = WebMercatorToDegrees(_FRECT{-e + 0.5, -e, e, e - 0.9});
  EXPECT_EQ(world.minx, -180.0);
  EXPECT_EQ(world.maxx, 180.0);
  EXPECT_EQ(world.miny, -85.05112877980658);
  EXPECT_EQ(world.maxy, 85.05112877980658);
  const _FRECT part = WebMercatorToDegrees(_FRECT{0, 0, e / 2, e / 2});
  EXPECT_NEAR(part.maxx, 90.0, 1e-9);
  EXPECT_NEAR(part.maxy, 66.51326044311186, 1e-9);
  EXPECT_EQ(part.minx, 0.0);
}

class WmtsSetupWeb : public OgcTest {};

TEST_F(WmtsSetupWeb, HistoryKeepsTheLastAddressFirstWithoutDuplicates) {
  KwWriteProfileString(u"WMTSSetupDlg", u"Host", u"http://127.0.0.1:9");
  const auto first = ReadWmtsHistory();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], u"http://127.0.0.1:9/experimental_wmts/gsitiles_wmts_light.xml");
  WriteWmtsHistory(NextWmtsHistory(u"http://a/", first));
  WriteWmtsHistory(NextWmtsHistory(first[1], ReadWmtsHistory()));
  EXPECT_EQ(ReadWmtsHistory(), (std::vector<KwString>{first[1], u"http://a/", first[0]}));
  // At most 20, and the keys behind the list are gone.
  std::vector<KwString> many;
  for (int i = 0; i < 25; ++i) many.push_back(KwFormat(u"http://h/%d", i));
  WriteWmtsHistory(NextWmtsHistory(u"http://h/0", many));
  EXPECT_EQ(ReadWmtsHistory().size(), 20u);
  // Behind a short list the second default comes back, nothing older.
  WriteWmtsHistory({u"http://only/"});
  EXPECT_EQ(ReadWmtsHistory(), (std::vector<KwString>{u"http://only/", first[1]}));
}

TEST_F(WmtsSetupWeb, NewClientTakesTheWorkingClientsCapabilitiesAndTheLayerTitle) {
  Fixture("caps.xml", Capabilities(SimpleLayer("ort", "<Format>image/jpeg</Format>") +
                                       SimpleLayer("std", "<Format>image/png</Format>"),
                                   MercatorSet()));
  VltWMTSclient working;
  working.baseUrl = *WmtsFetchUrl(Url("/files/caps.xml"));
  std::vector<WmtsLayer> layers;
  std::vector<WmtsTileMatrixSet> sets;
  KwString title;
  ASSERT_NE(working.GetCapabilities(layers, sets, title), 0);
  EXPECT_EQ(m_server->Log().back().target, "/files/caps.xml?VERSION=1.0.0&REQUEST=GetCapabilities&SERVICE=WMTS");
  working.layers = layers;
  working.tileSets = sets;
  working.curLayer = 1;
  working.tileSetArea = _FRECT{-20037508.34278925, -20037508.34278925, 20037508.34278925, 20037508.34278925};

  WmtsSetupValues values;
  values.baseUrl = working.baseUrl;
  values.title = u"typed title";
  values.alphaMode = 2;
  values.alphaLevel = 128;
  values.cacheMB = 64;
  VltWMTSclient target;
  TransferWmtsClient(values, working, target);
  EXPECT_EQ(target.title, u"[std] std title");
  EXPECT_EQ(working.tileSetArea.minx, -180.0);
  EXPECT_EQ(working.tileSetArea.maxy, 85.05112877980658);
  EXPECT_EQ(target.layers.size(), 2u);
  EXPECT_EQ(target.curLayer, 1);
  EXPECT_EQ(target.alpha, 2);
  EXPECT_EQ(target.alphaLevel, 128);
  EXPECT_EQ(target.cacheMB, 64);
  EXPECT_EQ(target.baseUrl, working.baseUrl);

  // The typed title is what the settings keep.
  values.Save();
  KwString stored;
  EXPECT_EQ(KwGetProfileString(stored, u"WMTSSetupDlg", u"Title", u""), u"typed title");
}

}  // namespace
