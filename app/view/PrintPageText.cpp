#include "app/view/PrintPageText.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"
#include "render/layout/WinPrintInfo.h"

KwString PrintFooterText(const WinPrintInfo& info, DATE now) {
  KwString text;
  auto add = [&](const KwString& part) {
    if (part.empty()) return;
    if (!text.empty()) text += u"  ";
    text += part;
  };
  KwString part;
  if (info.Date) add(KwGetLongDateText(part, now));
  if (info.Time) add(KwGetTimeText(part, now));
  if (info.Scale) {
    KwFormatDoubleStr(part, info.ScaleDenomi, 0);
    add(u"SCALE: 1/" + part);
  }
  if (info.Comment && !info.sz.empty()) add(info.sz);
  return text;
}

DATE PrintNow() {
  DATE d = 0;
  SystemTimeToVariantTime(KwLocalNow(), d);
  return d;
}

int32_t PrintQrZoom(double scaleDenominator) {
  int32_t z = 18;
  double d = 1500;
  while (z > 5 && d < scaleDenominator) {
    d *= 2;
    --z;
  }
  return z;
}

KwString PrintQrText(int32_t kind, double lat, double lon, int32_t zoom) {
  // The two sites are settings so that a moved web map needs no new program.
  if (kind == 2) {
    KwString site;
    KwGetProfileString(site, u"PrintQuickDlg", u"QRGoogleSite", u"https://www.google.com");
    return site + KwFormat(u"/maps/@%.10f,%.10f,%dz", lat, lon, zoom);
  }
  KwString page;
  KwGetProfileString(page, u"PrintQuickDlg", u"QRAgencySite", u"https://maps.gsi.go.jp/");
  return page + KwFormat(u"#%d/%.7f/%.7f/", zoom, lat, lon);
}

_FRECT PrintFooterRect(int32_t width, int32_t height, int32_t dpi, const _FRECT& map, double mapHeight) {
  const int32_t m5 = dpi * 5 / 72, m1 = dpi / 72, m2 = dpi * 2 / 72;
  const int32_t g = int32_t((height - mapHeight) / 2);
  _FRECT f;
  f.minx = std::max<double>(m5, map.minx);
  f.maxx = std::min<double>(width - m5, map.maxx);
  f.miny = std::max<double>(m1, map.miny);
  const int32_t k = std::min(g, m2);
  f.maxy = map.maxy > height - k ? double(height - k) : map.maxy;
  return f;
}
