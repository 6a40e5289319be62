#include "online/tiles/CJOuterMapUrl.h"

#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"

namespace {

enum Site { kSiteAgency, kSiteGoogle, kSiteGoogleHttp, kSiteYahoo, kSiteMapFan };

struct SiteAddress {
  const char16_t* key;
  const char16_t* value;
};

// Indexed by Site; a setting of the same key in "CJBK" overrides each address.
constexpr SiteAddress kSites[] = {
    {u"OuterMapGsi", u"https://maps.gsi.go.jp"},        {u"OuterMapGoogle", u"https://www.google.com"},
    {u"OuterMapGoogleHttp", u"http://maps.google.com"}, {u"OuterMapYahoo", u"https://map.yahoo.co.jp"},
    {u"OuterMapMapFan", u"https://mapfan.com"},
};

KwString SiteAddressOf(Site site) {
  KwString value;
  KwGetProfileString(value, u"CJBK", kSites[site].key, kSites[site].value);
  return value;
}

}  // namespace

KwString CJOuterMapUrl(int siteIndex, double longitude, double latitude, int zoom) {
  const double lat = latitude, lon = longitude;
  switch (siteIndex) {
    case 2:
      return SiteAddressOf(kSiteGoogle) + KwFormat(u"/maps/@%.10f,%.10f,%dz", lat, lon, zoom);
    case 3:
      return SiteAddressOf(kSiteYahoo) + KwFormat(u"/?lat=%.10f&lon=%.10f&zoom=%d&maptype=basic", lat, lon, zoom);
    case 4:
      return SiteAddressOf(kSiteMapFan) + KwFormat(u"/map/spots/search?c=%.10f,%.10f,%d&s=std,pc,ja", lat, lon, zoom);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: {
      static constexpr const char16_t* kMaps[] = {u"std", u"pale", u"blank", u"english", u"ort"};
      const char16_t* map = kMaps[siteIndex - 10];
      return SiteAddressOf(kSiteAgency) + KwFormat(u"/#%d/%.7f/%.7f/&base=%s&ls=%s", zoom, lat, lon, map, map);
    }
    case 24:
      return SiteAddressOf(kSiteGoogleHttp) + KwFormat(u"/maps?q=&cbll=%.10f,%.10f&layer=c&cbp=1,0,0,0,0", lat, lon);
    case 20:
    case 21:
    case 22:
    case 23:
    case 30:
    case 31:
    case 32:
    case 33: {
      // The query form (20s) and the centre form (30s); the last digit picks the map type.
      const char16_t* form = siteIndex < 30 ? u"/maps?q=%.10f,%.10f&z=%d&t=%c" : u"/maps?ll=%.10f,%.10f&z=%d&t=%c";
      return SiteAddressOf(kSiteGoogle) + KwFormat(form, lat, lon, zoom, u"mhkp"[siteIndex % 10]);
    }
    case 130:
    case 131:
    case 132:
    case 133: {
      static constexpr const char16_t* kBaseMaps[] = {u"roadmap", u"satellite", u"satellite", u"terrain"};
      return SiteAddressOf(kSiteGoogle) +
             KwFormat(u"/maps/@?api=1&map_action=map&center=%.10f,%.10f&zoom=%d&basemap=%s", lat, lon, zoom,
                      kBaseMaps[siteIndex - 130]);
    }
    default:
      return SiteAddressOf(kSiteAgency) + KwFormat(u"/#%d/%.7f/%.7f/", zoom, lat, lon);
  }
}
