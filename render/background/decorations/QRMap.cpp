#include "render/background/decorations/QRMap.h"

#include "foundation/KwNumFormat.h"
#include "geometry/datum/Convert2000.h"
#include "graphics/KwDib.h"
#include "model/base/CoordInfo.h"
#include "model/layer/VltLayer.h"
#include "online/tiles/CJOuterMapUrl.h"
#include "platform/KwLastError.h"
#include "render/paint/VltPaint.h"

namespace {

std::vector<KwString> Tokens(KwStringView text) {
  std::vector<KwString> out;
  KwString cur;
  for (char16_t c : text) {
    if (c == u' ' || c == u',' || c == u'\t') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

}  // namespace

QRMapRequest ParseQRMapKey(KwStringView key) {
  QRMapRequest r;
  const std::vector<KwString> t = Tokens(key);
  if (t.empty()) return r;
  const double site = KwWtof(t[0]);
  r.site = site > 0 && site < 1e9 ? int32_t(site) : 0;
  if (t.size() > 1) r.corner = int32_t(KwWtof(t[1]));
  if (t.size() > 2) r.sizeMm = KwWtof(t[2]);
  return r;
}

int32_t QRMapZoom(double scale) {
  double limit = 1000;
  int32_t z = 18;
  while (z > 5 && limit < scale) {
    limit *= 2;
    --z;
  }
  return z;
}

KwString QRMapLink(VltPaint& paint, int32_t site) {
  VltPaintProject* project = paint.GetProject();
  VltLayer* layer = project ? project->GetCurrentLayer() : nullptr;
  if (!layer) return {};
  CoordInfoData data;
  CoordInfo info;
  info.SetCoordParam(layer->GetCoordParam(data));
  const _ROTRECT& view = paint.GetViewRect();
  _FPOINT ll;
  info.NativeToLonLat(_FPOINT{view.cx, view.cy, 0}, ll);
  if (!layer->IsJgd()) {
    Convert2000& service = Convert2000Shared();
    service.Load();
    _FPOINT jgd = ll;
    service.TokyoToJgd(ll, jgd, 1);
    ll = jgd;
  }
  return CJOuterMapUrl(site, ll.x, ll.y, QRMapZoom(paint.GetScale()));
}

void DrawQRMapCode(VltPaint& paint) {
  VltPaintProject* project = paint.GetProject();
  gfx::DC* dc = paint.GetDC();
  if (paint.CheckCancel() || !paint.GetDispMode() || !project || paint.IsLayersOnly() || !dc) return;
  const QRMapRequest r = ParseQRMapKey(project->GetKeyText(u"@QRMap"));
  if (r.site <= 0) return;
  const int32_t dpi = paint.GetLogicalDpi();
  const double side = r.sizeMm / 25.4 * dpi;
  if (!(side >= 1 && side < 1e6)) return;  // nothing visible to draw
  const int32_t s = int32_t(side);
  const _FRECT& view = paint.GetDeviceRect();
  int32_t x = 0, y = 0;
  if (r.corner == 0) {
    y = int32_t(view.maxy - s);
  } else if (r.corner == 2) {
    x = int32_t(view.maxx - s);
  } else if (r.corner != 1) {
    x = int32_t(view.maxx - s);
    y = int32_t(view.maxy - s);
  }
  const KwString link = QRMapLink(paint, r.site);
  if (link.empty()) return;
  const std::shared_ptr<std::vector<uint8_t>> dib = paint.Neighbours().Ui().MakeQRCodeDib(link, 1, 1);
  if (!dib) {
    KwSetLastError(kKwErrNotAvailable, u"QR code of the map position not drawn: no QR encoder took the link");
    return;
  }
  DrawDibStretched(dc, RECT{x, y, x + s - 1, y + s - 1}, dib.get());
}
