#include "app/tiles/WmtsSetup.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwProfile.h"
#include "graphics/image/EpsgProjection.h"
#include "online/ogc/VltWMTSclient.h"
#include "platform/KwFormat.h"

namespace {
constexpr double kEdge = 20037508.34278925;
constexpr double kRadius = 6378137.0;
constexpr double kWorldLatitude = 85.05112877980658;
constexpr double kPi = 3.14159265358979323846;

double MercatorLongitude(double x) { return x / kRadius * 180.0 / kPi; }
double MercatorLatitude(double y) { return (2.0 * std::atan(std::exp(y / kRadius)) - kPi / 2.0) * 180.0 / kPi; }
}  // namespace

std::optional<KwString> WmtsFetchUrl(const KwString& text) {
  if (text.size() <= 3) return std::nullopt;
  if (text.back() == u'?' || text.back() == u'&') return text;
  return text + u"?";
}

KwString WmtsDefaultHost() {
  KwString host;
  KwGetProfileString(host, kWmtsSetupSection, u"Host", u"https://gsi-cyberjapan.github.io");
  return host;
}

std::vector<KwString> ReadWmtsHistory() {
  const KwString host = WmtsDefaultHost();
  const KwString defaults[2] = {host + u"/experimental_wmts/gsitiles_wmts_light.xml",
                                host + u"/experimental_wmts/gsitiles_wmts.xml"};
  std::vector<KwString> list;
  for (int i = 0; i < kWmtsHistorySize; ++i) {
    KwString entry;
    KwGetProfileString(entry, kWmtsSetupSection, KwFormat(u"%s%d", KwString(u"UrlList"), i).c_str(),
                       i < 2 ? defaults[i].c_str() : u"");
    if (entry.empty()) break;
    list.push_back(entry);
  }
  return list;
}

std::vector<KwString> NextWmtsHistory(const KwString& base, const std::vector<KwString>& earlier) {
  std::vector<KwString> list = {base};
  for (const KwString& e : earlier) {
    if (int32_t(list.size()) >= kWmtsHistorySize) break;
    if (e.empty() || e == base || std::find(list.begin(), list.end(), e) != list.end()) continue;
    list.push_back(e);
  }
  return list;
}

void WriteWmtsHistory(const std::vector<KwString>& list) {
  for (int i = 0; i < kWmtsHistorySize; ++i) {
    const KwString key = KwFormat(u"%s%d", KwString(u"UrlList"), i);
    // Behind the last entry the keys go, so that no older entry comes back.
    KwWriteProfileString(kWmtsSetupSection, key.c_str(), size_t(i) < list.size() ? list[size_t(i)].c_str() : nullptr);
  }
}

KwString WmtsItemText(const KwString& identifier, const KwString& text) {
  return KwFormat(u"[%s] %s", identifier, text);
}

_FRECT WebMercatorToDegrees(const _FRECT& m) {
  auto near = [](double v, double edge) { return std::fabs(v - edge) <= 1.0; };
  if (near(m.minx, -kEdge) && near(m.maxx, kEdge) && near(m.miny, -kEdge) && near(m.maxy, kEdge))
    return _FRECT{-180.0, -kWorldLatitude, 180.0, kWorldLatitude};
  return _FRECT{MercatorLongitude(m.minx), MercatorLatitude(m.miny), MercatorLongitude(m.maxx), MercatorLatitude(m.maxy)};
}

void WmtsSetupValues::Load() {
  const char16_t* s = kWmtsSetupSection;
  KwGetProfileString(title, s, u"Title", u"");
  display = KwGetProfileInt(s, u"Disp", 1);
  scaleControl = KwGetProfileInt(s, u"ScCtrl", 0);
  scaleMin = KwGetProfileDouble(s, u"ScMin", 100000);
  scaleMax = KwGetProfileDouble(s, u"ScMax", 100);
  alphaMode = KwGetProfileInt(s, u"Alpha", 0);
  alphaLevel = std::clamp(KwGetProfileInt(s, u"AlphaLevel", 255), 0, 255);
  transparent = KwGetProfileInt(s, u"Tp", 0);
  transparentColour = KwGetProfileColor(s, u"TpCol", 0xFFFFFF);
  cacheMB = KwGetProfileInt(s, u"CacheMB", 256);
  gdiPlus = KwGetProfileInt(u"SystemEnvMgr", u"WMTSGdiP", 0);
}

void WmtsSetupValues::Save() const {
  const char16_t* s = kWmtsSetupSection;
  KwWriteProfileInt(s, u"Disp", display);
  KwWriteProfileInt(s, u"ScCtrl", scaleControl);
  KwWriteProfileDouble(s, u"ScMin", scaleMin);
  KwWriteProfileDouble(s, u"ScMax", scaleMax);
  KwWriteProfileString(s, u"URL", baseUrl.c_str());
  KwWriteProfileString(s, u"Title", title.c_str());
  KwWriteProfileInt(s, u"Alpha", alphaMode);
  KwWriteProfileInt(s, u"AlphaLevel", alphaLevel);
  KwWriteProfileInt(s, u"Tp", transparent);
  KwWriteProfileColor(s, u"TpCol", transparentColour);
}

void TransferWmtsClient(const WmtsSetupValues& v, VltWMTSclient& working, VltWMTSclient& target) {
  target.baseUrl = v.baseUrl;
  target.title = v.title;
  target.display = v.display;
  target.scaleCtrl = v.scaleControl;
  target.scaleMin = float(v.scaleMin);
  target.scaleMax = float(v.scaleMax);
  target.alpha = v.alphaMode;
  target.alphaLevel = uint8_t(std::clamp(v.alphaLevel, 0, 255));
  target.transparent = v.transparent;
  target.tpColor = v.transparentColour;
  target.useGdiP = v.gdiPlus;
  target.user = v.user;
  target.password = v.password;
  if (WmtsTileMatrixSet* set = working.tileSets.empty() ? nullptr : working.GetCurrentTileSet()) {
    EpsgProjection epsg;
    epsg.SetFromText(set->supportedCrs);
    if (epsg.Valid == EpsgProjection::kSupported) {
      epsg.ToCoordBlock(working.coord.Data());
      if (epsg.Code == 3857 || epsg.Code == 900913) {
        const _FRECT box = WebMercatorToDegrees(working.tileSetArea);
        working.tileSetArea = box;
        _ROTRECT frame;
        frame.cx = (box.minx + box.maxx) / 2;
        frame.cy = (box.miny + box.maxy) / 2;
        frame.width = box.maxx - box.minx;
        frame.height = box.maxy - box.miny;
        working.coord.SetFrame(frame);
      }
    }
  }
  target.coord = working.coord;
  target.tileSetArea = working.tileSetArea;
  target.layers = working.layers;
  target.tileSets = working.tileSets;
  target.curLayer = working.curLayer;
  target.curTileSet = working.curTileSet;
  target.curImageType = working.curImageType;
  target.getTileUrl = working.getTileUrl;
  target.webMercator = working.webMercator;
  target.cacheMB = v.cacheMB;
  if (working.curLayer >= 0 && size_t(working.curLayer) < working.layers.size()) {
    const WmtsLayer& layer = working.layers[size_t(working.curLayer)];
    target.title = WmtsItemText(layer.identifier, layer.title);
  }
  target.PrepareTileSet();
}
