// Binding a WMTS tile matrix set to the client's coordinate descriptor: the descriptor and
// area of the current set, the matrix that suits a view, positions to tile indices and
// back, and the address of one tile.
#include <algorithm>
#include <cmath>

#include "geometry/core/RectOutcode.h"
#include "graphics/image/EpsgProjection.h"
#include "online/ogc/OgcCommon.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/tiles/CJTileMath.h"
#include "platform/KwFormat.h"

namespace {

constexpr double kHalfWorld = 20037508.34278925;
constexpr double kMaxLat = 85.05112877980658;
constexpr double kRadius = 6378137.0;
constexpr double kPi = 3.14159265358979323846;

bool Usable(const _FRECT& r) { return r.maxx - r.minx > 0 && r.maxy - r.miny > 0; }

_FPOINT MercatorForward(double lon, double lat) {
  return {kRadius * lon * kPi / 180, kRadius * std::log(std::tan(kPi / 4 + lat * kPi / 360))};
}
_FPOINT MercatorInverse(double x, double y) {
  return {x / kRadius * 180 / kPi, (2 * std::atan(std::exp(y / kRadius)) - kPi / 2) * 180 / kPi};
}

bool IsPlanar(const CoordInfo& coord) {
  return coord.Data().Type == CoordInfoData::kTypePlane || coord.Data().Type == CoordInfoData::kTypeUtm;
}

}  // namespace

int ReplaceFirstPlaceholder(KwString& text, KwStringView placeholder, KwStringView value) {
  const size_t at = text.find(placeholder);
  if (placeholder.empty() || at == KwString::npos) return 0;
  text.replace(at, placeholder.size(), value);
  return 1;
}

int BuildWmtsResourceUrl(const KwString& templ, const KwString& style, const KwString& tileMatrixSet,
                         const KwString& tileMatrix, const KwString& row, const KwString& col, KwString& address) {
  KwString text = templ;
  ReplaceFirstPlaceholder(text, u"{TileMatrixSet}", tileMatrixSet);
  ReplaceFirstPlaceholder(text, u"{Style}", style);
  if (!ReplaceFirstPlaceholder(text, u"{TileMatrix}", tileMatrix) || !ReplaceFirstPlaceholder(text, u"{TileRow}", row) ||
      !ReplaceFirstPlaceholder(text, u"{TileCol}", col))
    return 0;
  address = std::move(text);
  return 1;
}

KwString WmtsJoinQuery(const KwString& base) {
  if (!base.empty() && (base.back() == u'?' || base.back() == u'&')) return base;
  return base + (base.find(u'?', 1) != KwString::npos ? u"&" : u"?");
}

int VltWMTSclient::PrepareTileSet() {
  WmtsLayer* layer = GetCurrentLayer();
  WmtsTileMatrixSet* set = GetCurrentTileSet();
  if (!layer || !set) return 0;
  CoordInfoData& d = coord.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.Projection = 0;
  EpsgProjection epsg;
  epsg.SetFromText(set->supportedCrs);
  const bool mercatorCrs = epsg.Valid == EpsgProjection::kSupported && epsg.IsWebMercator;
  epsg.ToCoordBlock(d);
  if (mercatorCrs) d.Type = CoordInfoData::kTypeDegrees;
  tileSetArea = layer->box;
  webMercator = d.Projection == 1 ? 1 : 0;

  enum { kNone, kByProjection, kByDegrees } found = kNone;
  _FRECT frame;
  if (coord.IsDegree()) {
    if (Usable(layer->wgs84Box)) frame = layer->wgs84Box, found = kByDegrees;
    else if (Usable(layer->box)) frame = layer->box, found = kByDegrees;
  } else if (Usable(layer->wgs84Box)) {
    CoordInfo ll;
    ll.SetCoordType(CoordInfoData::kTypeDegrees);
    ll.SetJGD(d.JGD);
    _FRECT out;
    if (ll.TransformRect(layer->wgs84Box, coord, out) && Usable(out)) frame = tileSetArea = out, found = kByProjection;
  }
  if (found == kNone && Usable(layer->box)) frame = layer->box, found = kByProjection;
  if (found == kNone && Usable(set->box)) frame = tileSetArea = set->box, found = kByProjection;
  if ((found == kNone || !(tileSetArea.maxx - tileSetArea.minx > 0)) && d.Projection == 1) {
    tileSetArea = layer->box = set->box = _FRECT{-kHalfWorld, -kHalfWorld, kHalfWorld, kHalfWorld};
    webMercator = 1;
    found = kByProjection;
  }
  if ((found == kNone || !(tileSetArea.maxx - tileSetArea.minx > 0)) && Usable(layer->wgs84Box)) {
    _FPOINT a, b;
    coord.LonLatToNative({layer->wgs84Box.minx, layer->wgs84Box.miny}, a);
    coord.LonLatToNative({layer->wgs84Box.maxx, layer->wgs84Box.maxy}, b);
    frame = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    found = kByProjection;
  }
  if (found == kNone) return 0;
  // With a Web Mercator set the area is in metres also when the frame was found in degrees
  // (the layer's own bounding box), while tiles are placed and tested in degrees: the area
  // is always turned into degrees, and so is a frame that was taken from it.
  if (mercatorCrs) {
    const bool frameInDegrees = found == kByDegrees && Usable(layer->wgs84Box);
    _FRECT& a = tileSetArea;
    if (a.minx <= 1 - kHalfWorld && a.miny <= 1 - kHalfWorld && a.maxx >= kHalfWorld - 1 && a.maxy >= kHalfWorld - 1) {
      a = {-180, -kMaxLat, 180, kMaxLat};
    } else {
      const _FPOINT lo = MercatorInverse(a.minx, a.miny), hi = MercatorInverse(a.maxx, a.maxy);
      a = {lo.x, lo.y, hi.x, hi.y};
    }
    if (!frameInDegrees) frame = a;
  }
  OgcSetFrame(coord, frame);
  coord.Recalc();
  if (!(tileSetArea.maxx - tileSetArea.minx > 0)) coord.GetExtent(tileSetArea);
  return 1;
}

int VltWMTSclient::SelectTileMatrix(double span, double pixels) {
  const WmtsTileMatrixSet* set = GetCurrentTileSet();
  if (!set || set->matrices.empty()) return -1;
  const double target = span / pixels;
  _FRECT extent;
  coord.GetExtent(extent);
  const double world = webMercator ? 360.0 : extent.maxx - extent.minx;
  double best = 1e10;
  int index = 0;
  for (size_t i = 0; i < set->matrices.size(); ++i) {
    const WmtsTileMatrix& m = set->matrices[i];
    const double across = double(m.matrixWidth) * double(m.tileWidth);
    double r = world / across;
    if (coord.IsDegree() && m.topLeft.x <= -180) r = 360 / across;
    const double diff = std::fabs(1 - r / target);
    if (diff < best) best = diff, index = int(i);
  }
  return index;
}

int VltWMTSclient::TileToLonLatRect(int32_t col, int32_t row, int32_t matrix, _FRECT& out, int32_t flags) {
  const WmtsTileMatrixSet* set = GetCurrentTileSet();
  if (!set || matrix < 0 || size_t(matrix) >= set->matrices.size()) return 0;
  const WmtsTileMatrix& m = set->matrices[size_t(matrix)];
  const _FRECT& a = tileSetArea;
  const double X = m.topLeft.x, Y = m.topLeft.y;
  double w = (a.maxx - a.minx) / m.matrixWidth, h = (a.maxy - a.miny) / m.matrixHeight;
  if (IsPlanar(coord)) {
    if (m.scaleDenominator > 0) {
      w = m.tileWidth * 0.28 * m.scaleDenominator / 1000;
      h = m.tileHeight * 0.28 * m.scaleDenominator / 1000;
    }
    // The corner is given northing first.
    out.minx = Y + col * w, out.maxx = Y + col * w + w;
    out.maxy = X - row * h, out.miny = X - row * h - h;
    return 1;
  }
  if (webMercator) {
    w = 2 * kHalfWorld / m.matrixWidth, h = 2 * kHalfWorld / m.matrixHeight;
  } else if (X <= -180) {
    w = 360.0 / m.matrixWidth, h = 180.0 / m.matrixHeight;
  }
  out.minx = X + col * w, out.maxx = X + col * w + w;
  out.maxy = Y - row * h, out.miny = Y - row * h - h;
  if (!webMercator && X == 0 && Y == 0) {
    _FRECT xyz;
    if (::TileToLonLatRect(col, row, matrix, &xyz)) out = xyz;
  } else if (webMercator && (flags & 1)) {
    const _FPOINT lo = MercatorInverse(out.minx, out.miny), hi = MercatorInverse(out.maxx, out.maxy);
    out = {lo.x, lo.y, hi.x, hi.y};
  }
  return 1;
}

int VltWMTSclient::LonLatToTile(double x, double y, int32_t matrix, double& col, double& row) {
  const WmtsTileMatrixSet* set = GetCurrentTileSet();
  if (!set || matrix < 0 || size_t(matrix) >= set->matrices.size()) return 0;
  const WmtsTileMatrix& m = set->matrices[size_t(matrix)];
  const _FRECT& a = tileSetArea;
  if (IsPlanar(coord)) {
    const double w = (a.maxx - a.minx) / m.matrixWidth, h = (a.maxy - a.miny) / m.matrixHeight;
    col = (x - a.minx) / w;
    row = (a.maxy - y) / h;
    return 1;
  }
  x = std::clamp(x, -180.0, 180.0);
  y = std::clamp(y, -kMaxLat, kMaxLat);
  const _FRECT& b = set->box.maxx - set->box.minx > 0 ? set->box : a;
  const double X = m.topLeft.x, Y = m.topLeft.y;
  double w = (b.maxx - b.minx) / m.matrixWidth, h = (b.maxy - b.miny) / m.matrixHeight;
  if (webMercator) {
    w = 2 * kHalfWorld / m.matrixWidth, h = 2 * kHalfWorld / m.matrixHeight;
  } else if (X <= -180) {
    w = 360.0 / m.matrixWidth, h = 180.0 / m.matrixHeight;
  }
  _FPOINT p{x, y};
  if (webMercator) p = MercatorForward(x, y);
  col = (p.x - X) / w;
  row = (Y - p.y) / h;
  if (!webMercator && X == 0 && Y == 0) {
    double tx = 0, ty = 0;
    if (::LonLatToTile(x, y, matrix, &tx, &ty)) col = tx, row = ty;
  }
  return 1;
}

int VltWMTSclient::GetTileSetBoundsInView(const _FRECT& rect) {
  if (!GetCurrentLayer()) return -1;
  _FRECT extent;
  coord.GetExtent(extent);
  return int(RectOutsideRect(rect, extent));
}

KwString VltWMTSclient::BuildTileUrl(const WmtsLayer& layer, const WmtsTileMatrixSet& set, const WmtsTileMatrix& m,
                                     const KwString& mimeType, int32_t row, int32_t col) const {
  const KwString rowText = KwFormat(u"%d", row), colText = KwFormat(u"%d", col);
  KwString url;
  if (!layer.resourceTemplate.empty() &&
      BuildWmtsResourceUrl(layer.resourceTemplate, layer.style, set.identifier, m.identifier, rowText, colText, url))
    return url;
  const KwString& base = getTileUrl.empty() ? baseUrl : getTileUrl;
  if (base.empty()) return {};
  return WmtsJoinQuery(base) + u"VERSION=" + version + u"&REQUEST=GetTile&SERVICE=WMTS&Layer=" + layer.identifier +
         u"&Style=" + layer.style + u"&Format=" + mimeType + u"&TileMatrixSet=" + set.identifier +
         u"&TileMatrix=" + m.identifier + u"&TileRow=" + rowText + u"&TileCol=" + colText;
}
