#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "online/OnlineTestFixture.h"
#include "online/tiles/CJOuterMapUrl.h"

using CJOuterMapUrlTest = OnlineTest;

TEST_F(CJOuterMapUrlTest, EachSiteFormWritesTheLatitudeFirst) {
  const double lon = 139.767125, lat = 35.681236;
  struct Case {
    int index;
    const char16_t* url;
  } cases[] = {
      {11, u"https://maps.gsi.go.jp/#15/35.6812360/139.7671250/&base=pale&ls=pale"},
      {14, u"https://maps.gsi.go.jp/#15/35.6812360/139.7671250/&base=ort&ls=ort"},
      {5, u"https://maps.gsi.go.jp/#15/35.6812360/139.7671250/"},
      {0, u"https://maps.gsi.go.jp/#15/35.6812360/139.7671250/"},
      {2, u"https://www.google.com/maps/@35.6812360000,139.7671250000,15z"},
      {3, u"https://map.yahoo.co.jp/?lat=35.6812360000&lon=139.7671250000&zoom=15&maptype=basic"},
      {4, u"https://mapfan.com/map/spots/search?c=35.6812360000,139.7671250000,15&s=std,pc,ja"},
      {22, u"https://www.google.com/maps?q=35.6812360000,139.7671250000&z=15&t=k"},
      {24, u"http://maps.google.com/maps?q=&cbll=35.6812360000,139.7671250000&layer=c&cbp=1,0,0,0,0"},
      {33, u"https://www.google.com/maps?ll=35.6812360000,139.7671250000&z=15&t=p"},
      {131,
       u"https://www.google.com/maps/"
       u"@?api=1&map_action=map&center=35.6812360000,139.7671250000&zoom=15&basemap=satellite"},
  };
  for (const Case& c : cases) EXPECT_EQ(CJOuterMapUrl(c.index, lon, lat, 15), c.url) << c.index;
  EXPECT_EQ(CJOuterMapUrl(24, lon, lat, 3), CJOuterMapUrl(24, lon, lat, 18));  // no zoom in street view
  EXPECT_EQ(CJOuterMapUrl(131, lon, lat, 9), CJOuterMapUrl(132, lon, lat, 9));
  KwWriteProfileString(u"CJBK", u"OuterMapGsi", u"http://127.0.0.1:8/map");
  EXPECT_EQ(CJOuterMapUrl(1, lon, lat, 5), u"http://127.0.0.1:8/map/#5/35.6812360/139.7671250/");
}
