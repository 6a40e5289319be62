#include "app/tiles/OuterWebMaps.h"

#include <json/json.h>

#include <memory>
#include <string>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppMessages.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "net/KwHttpFileSink.h"
#include "net/KwHttpTransport.h"
#include "online/tiles/CJOuterMapUrl.h"
#include "online/tiles/CJTileMath.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40;

// Host settings of "CJBK" (shared with the links of the map's QR code).
KwString Host(const char16_t* key, const char16_t* def) {
  KwString value;
  KwGetProfileString(value, u"CJBK", key, def);
  while (!value.empty() && value.back() == u'/') value.pop_back();
  return value;
}

int32_t ZoomFromTable(double scale, int32_t first) {
  static constexpr double kBounds[] = {4500,   9000,    18000,   36000,   75000,   150000,
                                       300000, 600000,  1200000, 2400000, 5000000, 10000000};
  int32_t zoom = first;
  for (double bound : kBounds) {
    if (scale < bound) return zoom;
    --zoom;
  }
  return zoom;
}

void Open(const KwString& url) { KwGetUiServices().Launcher().Open(url); }

}  // namespace

int32_t YahooZoomFromScale(double scale) { return ZoomFromTable(scale, 19); }
int32_t GoogleZoomFromScale(double scale) { return ZoomFromTable(scale, 18); }

int32_t GsiMapsZoom(const OuterMapView& view) {
  _FPOINT c[4];
  view.rect.GetCorners(c);
  return ZoomFromSpan(c[3].x - c[0].x, int(view.clientWidth), kCJZoomNoLowerFive | (view.webMercator ? kCJZoomNoLowerBound : 0));
}

KwString GsiMapsUrl(int32_t zoom, double lat, double lon) {
  return Host(u"OuterMapGsi", u"https://maps.gsi.go.jp") + KwFormat(u"/#%d/%.7f/%.7f", zoom, lat, lon);
}

KwString YahooMapUrl(double lat, double lon, int32_t zoom) {
  return Host(u"OuterMapYahoo", u"https://map.yahoo.co.jp") +
         KwFormat(u"/pl?type=scroll&lat=%.10f&lon=%.10f&z=%d&mode=map&datum=wgs&sc=7", lat, lon, zoom);
}

KwString GoogleMapsUrl(double lat, double lon, int32_t zoom) {
  return Host(u"OuterMapGoogle", u"https://www.google.com") + KwFormat(u"/maps?ll=%.10f,%.10f&z=%d", lat, lon, zoom);
}

KwString StreetViewByPositionUrl(double lat, double lon) { return CJOuterMapUrl(24, lon, lat, 0); }

KwString StreetViewByPanoramaUrl(const KwString& panoId) {
  return Host(u"OuterMapGoogleHttp", u"http://maps.google.com") + KwFormat(u"/maps?layer=c&cbp=1,0,0,0,0&panoid=%s", panoId);
}

KwString StreetViewMetadataUrl(double lat, double lon) {
  return Host(u"OuterMapStreetViewMeta", u"https://maps.google.com") + KwFormat(u"/cbk?output=json&ll=%.10f,%.10f", lat, lon);
}

int32_t HttpGetPreconfig(const KwString& url, CFile* destination) {
  if (url.empty() || !destination) return 0;
  if (KwHttpUrlKind(url) == kKwUrlKindNone) return -1;
  KwHttpTransferSetup setup;
  setup.url = url;
  setup.proxySource = KwHttpTransferSetup::ProxySource::Environment;
  setup.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
  KwHttpFileSink sink(*destination);
  const KwHttpTransferResult result = KwHttpPerform(setup, sink);
  if (result.error == kKwHttpErrInvalidUrl || result.error == kKwHttpErrUnrecognizedScheme) return -1;
  if (result.status == 0) return -2;
  return result.status;
}

KwString StreetViewPanoId(const std::string& json) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (json.empty() || !reader->parse(json.data(), json.data() + json.size(), &root, &errors)) return {};
  if (!root.isObject()) return {};
  const Json::Value& data = root["Data"];
  const Json::Value& location = root["Location"];
  if (data.isNull() || location.isNull() || !location.isObject()) return {};
  const Json::Value& pano = location["panoId"];
  if (pano.isNull() || !pano.isString()) return {};
  return KwUtf8ToUtf16(pano.asString());
}

KwString GetStreetViewUrl(double lon, double lat) {
  KwMemFile memory;
  if (HttpGetPreconfig(StreetViewMetadataUrl(lat, lon), &memory) == 200) {
    const uint8_t* bytes = memory.GetBuffer();
    const std::string text = bytes ? std::string(reinterpret_cast<const char*>(bytes), size_t(memory.GetLength())) : std::string();
    const KwString pano = StreetViewPanoId(text);
    if (!pano.empty()) return StreetViewByPanoramaUrl(pano);
  }
  return StreetViewByPositionUrl(lat, lon);
}

KwString CocotileInfoText(const std::map<int, std::vector<KwString>>& lists) {
  KwString text;
  for (int z = 5; z <= 18; ++z) {
    auto it = lists.find(z);
    if (it == lists.end()) continue;
    KwString joined;
    for (const KwString& code : it->second) {
      if (!joined.empty()) joined += u' ';
      joined += code;
    }
    if (!joined.empty()) text += KwFormat(u"ズームレベル %2d : %s\r\n", z, joined);
  }
  return text;
}

int32_t OuterMapCommands::OnViewInGsiMaps() {
  OuterMapView v;
  if (!m_port.ActiveView(v)) return 1;
  Open(GsiMapsUrl(GsiMapsZoom(v), v.rect.cy, v.rect.cx));
  return 1;
}

int32_t OuterMapCommands::OnViewInYahooMap() {
  OuterMapView v;
  if (!m_port.ActiveView(v)) return 1;
  Open(YahooMapUrl(v.rect.cy, v.rect.cx, YahooZoomFromScale(v.scale)));
  return 1;
}

int32_t OuterMapCommands::OnViewInGoogleMaps() {
  OuterMapView v;
  if (!m_port.ActiveView(v)) return 1;
  Open(GoogleMapsUrl(v.rect.cy, v.rect.cx, GoogleZoomFromScale(v.scale)));
  return 1;
}

int32_t OuterMapCommands::OnViewStreetView() {
  OuterMapView v;
  if (!m_port.ActiveView(v)) return 1;
  Open(StreetViewByPositionUrl(v.lonLat.y, v.lonLat.x));
  return 1;
}

int32_t OuterMapCommands::OnViewStreetView2() {
  OuterMapView v;
  if (!m_port.ActiveView(v)) return 1;
  Open(GetStreetViewUrl(v.lonLat.x, v.lonLat.y));
  return 1;
}

int32_t OuterMapCommands::OnCocotileInfo() {
  OuterMapView v;
  if (!m_port.ActiveView(v)) return 1;
  std::map<int, std::vector<KwString>> lists;
  m_port.FetchCocotiles(v.lonLat, lists);
  const KwString text = CocotileInfoText(lists);
  if (text.empty()) {
    AppMessageBox(u"cocotile 該当データ取得できません", kInfoIcon, 0);
    return 1;
  }
  if (AppMessageWindowsOf().longMessage) AppMessageWindowsOf().longMessage(text, u"cocotile 情報");
  else ShowLongMessage(text);
  return 1;
}

int32_t ClearControlPointCommand(CTrHoundDoc& doc, int32_t n) {
  if (n > 0) doc.ClearControlPoint(n);
  else doc.ClearControlPoints();
  doc.RedrawViews(0);
  return 1;
}
