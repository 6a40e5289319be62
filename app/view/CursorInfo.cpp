#include "app/view/CursorInfo.h"

#include <cmath>

#include "foundation/KwAngleText.h"
#include "foundation/KwAngleWrap.h"
#include "foundation/KwNumFormat.h"
#include "geometry/datum/Convert2000.h"
#include "geometry/projection/Mgrs.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "geometry/projection/TmProjection.h"
#include "model/base/CoordInfo.h"
#include "platform/KwFormat.h"

namespace {

// Longitude into [-180, 180]; latitude folded over the poles into [-90, 90].
_FPOINT Folded(const _FPOINT& ll) {
  double lon = WrapToRange(ll.x, 360);
  if (lon > 180) lon -= 360;
  if (lon < -180) lon += 360;
  double lat = WrapToRange(ll.y, 360);
  if (lat > 270)
    lat -= 360;
  else if (lat > 90)
    lat = 180 - lat;
  else if (lat < -270)
    lat += 360;
  else if (lat < -90)
    lat = -180 - lat;
  return _FPOINT(lon, lat, ll.z);
}

template <class Form>
KwString LonLatText(const _FPOINT& lonLat, Form form) {
  const _FPOINT f = Folded(lonLat);
  return KwString(f.y >= 0 ? u"N" : u"S") + form(std::fabs(f.y)) + u" " + (f.x >= 0 ? u"E" : u"W") +
         form(std::fabs(f.x));
}

// The datum service with its grid, loaded once; null when no grid could be loaded.
Convert2000* DatumConverter() {
  Convert2000& c = Convert2000Shared();
  static const bool loaded = c.Load() != 0;
  return loaded ? &c : nullptr;
}

// The UTM zone, band and GRS80 easting/northing of a longitude/latitude.
bool Utm(const _FPOINT& ll, int& zone, char& band, double& easting, double& northing) {
  zone = UtmZoneOfLonAlias(ll.x);
  band = UtmLatitudeBand(ll.y);
  TmProjection tm;
  tm.SetUtmDatum(zone, 1);
  return tm.LonLatToUtmDatum(ll.x, ll.y, easting, northing, 1, 1) != 0;
}

// Plane coordinates in the other datum: JGD2000 (toJgd) or Tokyo.
bool PlaneInDatum(CoordInfo& layer, const _FPOINT& p, int zone, bool toJgd, _FPOINT& out) {
  _FPOINT xy;
  int used = zone;
  if (!layer.LonLatToPlane(p, xy, &used)) return false;
  const bool tokyoLayer = layer.Data().JGD == 0;
  if (toJgd != tokyoLayer) {
    out = xy;  // already in the wanted datum
    return true;
  }
  Convert2000* c = DatumConverter();
  return c && (toJgd ? c->PlaneTokyoToJgd(used, xy, out, 0) : c->PlaneJgdToTokyo(used, xy, out, 0)) != 0;
}

bool LonLatInDatum(CoordInfo& layer, const _FPOINT& p, bool toJgd, _FPOINT& out) {
  _FPOINT ll;
  if (!layer.NativeToLonLat(p, ll)) return false;
  const bool tokyoLayer = layer.Data().JGD == 0;
  if (toJgd != tokyoLayer) {
    out = ll;
    return true;
  }
  Convert2000* c = DatumConverter();
  return c && (toJgd ? c->TokyoToJgd(ll, out, 0) : c->JgdToTokyo(ll, out, 0)) != 0;
}

}  // namespace

KwString FormatLonLatDms(const _FPOINT& lonLat, int decimals) {
  return LonLatText(lonLat, [decimals](double v) { return KwFormatDms(v, decimals); });
}

KwString FormatLonLatDecimal(const _FPOINT& lonLat, int decimals) {
  return LonLatText(lonLat, [decimals](double v) { return KwFormat(u"%.*f", decimals, v); });
}

KwString FormatScaleText(double d) {
  if (!(d > 0)) return u"******";
  if (d >= 99.5) {
    // Two significant digits: the rounded number's first two digits, times ten per further digit.
    const KwString whole = KwFormat(u"%.0f", d);
    double v = (whole[0] - u'0') * 10 + (whole[1] - u'0');
    for (size_t i = 2; i < whole.size(); ++i) v *= 10;
    return u"1 / " + KwFormatDoubleBuf(v, 0);
  }
  if (d >= 10) return u"1 / " + KwFormatDoubleBuf(d, 1);
  if (d >= 1) return KwFormat(u"1 / %.2f", d);
  return KwFormat(u"%5.2f / 1", 1 / d);
}

CursorPane FormatCursorPane(int code, int n, int zone, const _FPOINT& p, CoordInfo& layer,
                            const CursorPaneContext& ctx) {
  CursorPane pane;
  _FPOINT q;
  switch (code) {
    case 0:
      if (layer.IsPaper()) {
        if (layer.NativeToPaper(p, q)) pane.text = KwFormat(u"%s %s (mm)", KwFormatDoubleBuf(q.x, n), KwFormatDoubleBuf(q.y, n));
      } else if (layer.Data().Type == CoordInfoData::kTypePlane) {
        pane.text = KwFormat(u"X=%s Y=%s (m)", KwFormatDoubleBuf(p.y, n), KwFormatDoubleBuf(p.x, n));
      } else {
        pane.text = FormatLonLatDms(p, n);
      }
      break;
    case 1:
      pane.colour = 0x800000;
      if (layer.NativeToPaper(p, q)) pane.text = KwFormat(u"%s %s (mm)", KwFormatDoubleBuf(q.x, n), KwFormatDoubleBuf(q.y, n));
      break;
    case 2: {
      int used = zone;
      if (layer.LonLatToPlane(p, q, &used)) pane.text = KwFormat(u"[%02d] X=%s Y=%s (m)", used, KwFormatDoubleBuf(q.y, n), KwFormatDoubleBuf(q.x, n));
      break;
    }
    case 3: {
      if (layer.IsUtm()) {
        pane.text = KwFormat(u"%2d %s %s (m)", int(layer.Data().UtmZone), KwFormatDoubleBuf(p.x, n), KwFormatDoubleBuf(p.y, n));
        break;
      }
      _FPOINT ll;
      int z = 0;
      char band = 0;
      double e = 0, no = 0;
      if (layer.NativeToLonLat(p, ll) && Utm(ll, z, band, e, no))
        pane.text = KwFormat(u"%2d%c %s %s (m)", z, char16_t(band), KwFormatDoubleBuf(e, n), KwFormatDoubleBuf(no, n));
      break;
    }
    case 4:
      if (layer.NativeToLonLat(p, q)) pane.text = FormatLonLatDms(q, n);
      break;
    case 5:
      pane.colour = 0xFF0000;
      if (layer.NativeToGrid(p, q)) pane.text = KwFormat(u"%s %s (pixel)", KwFormatDoubleBuf(q.x, n), KwFormatDoubleBuf(q.y, n));
      break;
    case 6:
      switch (ctx.gridKind) {
        case 0: break;
        case 1:
        case 3: pane.text = KwFormat(u"%7.1f %7.1f (m)", ctx.gridX, ctx.gridY); break;
        case 2: pane.text = KwFormat(u"%s %s", KwFormatDms(std::fabs(ctx.gridX), 0), KwFormatDms(std::fabs(ctx.gridY), 0)); break;
        case 4: pane.text = KwFormat(u"%7.2f %7.2f (mm)", ctx.gridX, ctx.gridY); break;
        default:
          pane.text = KwFormat(u"%s %s", KwFormatDouble(std::fabs(ctx.gridX), 2), KwFormatDouble(std::fabs(ctx.gridY), 2));
      }
      break;
    case 7: {
      double h = 0;
      if (ctx.localHeight && ctx.localHeight(p, h)) {
        pane.text = KwFormat(u"H: %s (m)", KwFormatDoubleBuf(h, n));
        pane.colour = 0x000080;
      } else if (ctx.offline) {
        pane.text = u"        ";
      } else {
        pane.keep = true;
      }
      break;
    }
    case 8:
    case 9:
      if (PlaneInDatum(layer, p, zone, code == 8, q))
        pane.text = KwFormat(code == 8 ? u"(W) %s %s (m)" : u"(J) %s %s (m)", KwFormatDoubleBuf(q.y, n), KwFormatDoubleBuf(q.x, n));
      break;
    case 10:
    case 11:
      if (LonLatInDatum(layer, p, code == 10, q)) pane.text = (code == 10 ? u"(W) " : u"(J) ") + FormatLonLatDms(q, n);
      break;
    case 12:
      if (ctx.scaleReady) pane.text = FormatScaleText(ctx.scale);
      break;
    case 23:
      if (layer.NativeToLonLat(p, q)) pane.text = FormatLonLatDecimal(q, n);
      break;
    case 24: {
      _FPOINT ll;
      int z = 0;
      char band = 0;
      double e = 0, no = 0;
      if (layer.NativeToLonLat(p, ll) && Utm(ll, z, band, e, no))
        pane.text = FormatMgrs(unsigned(z), band, long(std::floor(e + 1e-10)), long(std::floor(no + 1e-10)), 10);
      break;
    }
    default:
      break;
  }
  return pane;
}

bool ElevationPacer::ShouldQuery(bool force) {
  if (force) return true;
  const uint32_t now = m_clock();
  if (m_last == 0) {
    m_last = now ? now : 1;
    return false;
  }
  if (uint32_t(now - m_last) < 500) return false;
  m_last = now;
  return true;
}
