// Draw step 43: the user's extra tile layers over the agency's tiles. A WMTS reference is
// drawn through its client's tiles; every other link is an XYZ tile layer of an outside
// server or a local folder, drawn from its URL template on the Web Mercator grid with the
// link's own zoom range, display range, transparency and alpha.
#include <algorithm>
#include <cmath>

#include "foundation/KwDirectory.h"
#include "foundation/KwProfile.h"
#include "graphics/KwDib.h"
#include "model/layer/VltLayer.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/tiles/CJKmlLink.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "raster/image/VltImage.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/tiles/CJServiceKey.h"
#include "render/background/tiles/CJTileFetch.h"
#include "render/background/tiles/CJTileUrl.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/background/tiles/WmtsTileDraw.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr uint32_t kLinkTransparent = 0x80000000u;

// A transparent 32-bit image (alpha 0 everywhere, colour `fill`); empty when too large.
PackedDib NewArgbComposition(int32_t width, int32_t height, COLORREF fill) {
  PackedDib dib = NewDib(nullptr, width, height, 32, nullptr, 0, 0);
  if (dib.empty()) return dib;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = DibRow(dib, y);
    for (int32_t x = 0; x < width; ++x, p += 4) {
      p[0] = uint8_t(fill >> 16), p[1] = uint8_t(fill >> 8), p[2] = uint8_t(fill), p[3] = 0;
    }
  }
  return dib;
}

// Pastes a tile into the 256 x 256 cell whose top-left corner is (left, top) (counted from
// the image's top), scaled to the cell by the nearest pixel. The tile's own alpha (a
// converted tile's key colour) is kept; pixels of the layer's key colour become transparent.
void PasteTileArgb(PackedDib& image, int32_t left, int32_t top, const PackedDib& tile, bool keyed, COLORREF key) {
  const auto dst = ViewDib(&image);
  const auto src = ViewDib(&tile);
  if (!dst || !src || src->Width() <= 0 || src->Height() <= 0) return;
  const int32_t W = dst->Width(), H = dst->Height(), sw = src->Width(), sh = src->Height();
  for (int32_t j = 0; j < kCJTilePixels; ++j) {
    const int32_t y = top + j;
    if (y < 0 || y >= H) continue;
    const int32_t sy = j * sh / kCJTilePixels;
    const uint8_t* srow = src->StoredRow(sh - 1 - sy);
    uint8_t* drow = DibRow(image, H - 1 - y);
    for (int32_t i = 0; i < kCJTilePixels; ++i) {
      const int32_t x = left + i;
      if (x < 0 || x >= W) continue;
      const uint32_t v = src->RowPixel(srow, i * sw / kCJTilePixels);
      uint8_t alpha = src->BitCount() == 32 ? uint8_t(v >> 24) : 255;
      if (keyed && (v & 0xFFFFFF) == (key & 0xFFFFFF)) alpha = 0;
      uint8_t* p = drow + 4 * x;
      p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = alpha;
    }
  }
}

}  // namespace

void DrawWmtsTile(VltPaint& paint, VltWMTSclient& client, VltImage* tile, const _FPOINT& offset, uint32_t flags) {
  if (!tile) return;
  if (tile->GetDib()) {
    paint.BeginLayerCoordConversion(tile, 1, nullptr);
    _FPOINT corners[4];
    tile->GetCorners(corners);
    for (_FPOINT& c : corners) c.x += offset.x, c.y += offset.y;
    int32_t transparency = client.transparent;
    COLORREF key = client.tpColor;
    if (transparency == 0 && tile->IsTransparent()) transparency = 1, key = tile->GetTransparentColor();
    paint.DrawDib(tile->GetDib(), corners, 0xFFFFFF, nullptr, transparency, key, client.alpha, client.alphaLevel,
                  flags);
  }
  client.ForgetImage(tile);
}

bool WmtsRangeOf(VltWMTSclient& client, const _FRECT& box, int32_t matrix, WmtsTileRange& out) {
  return client.LonLatToTile(box.minx, box.miny, matrix, out.c0, out.r0) &&
         client.LonLatToTile(box.maxx, box.maxy, matrix, out.c1, out.r1);
}

void VltPaint::DrawWMTSLayers() {
  if (CheckCancel()) return;
  VltCJBK* layer = GetCJBK();
  if (!layer) return;
  const std::vector<VltBase*> clients = m_project ? m_project->GetWebMapClients(1) : std::vector<VltBase*>();
  // Copied: drawing a link never changes the list, but the copy keeps the walk safe.
  const std::vector<CJKmlLink> links = layer->tileLinks;
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    const CJKmlLink& link = *it;
    if (link.shown <= 0) continue;
    if (link.url != kCJWmtsLinkUrl) {
      DrawUrlTileLayer(&link);
      continue;
    }
    const std::string digits = KwUtf16ToUtf8(link.third);
    char* end = nullptr;
    const long n = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || n < 0 || size_t(n) >= clients.size()) continue;
    auto* client = dynamic_cast<VltWMTSclient*>(clients[size_t(n)]);
    // A WMTS source is a web service: in local mode it is not asked for tiles.
    if (!client || client->alphaLevel == 0 || layer->IsLocalMode() != 0) continue;

    const _FRECT box = CJDeviceExtent(*this);
    if (client->GetTileSetBoundsInView(box) != 0) continue;
    double p = m_device.maxx - m_device.minx;
    const int32_t dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
    if (dpi > 300) p = p * 300 / dpi;
    const int32_t m = client->SelectTileMatrix(box.maxx - box.minx, double(int32_t(p)));
    if (m < 0) continue;
    WmtsTileRange range;
    if (!WmtsRangeOf(*client, box, m, range) || range.Count() > kWmtsMaxTiles) continue;

    const VltGdiSuspendScope gdi(*this, !m_settings.wmtsGdiP && !client->useGdiP);
    bool cancelled = false;
    for (int32_t r = int32_t(std::floor(range.r1)); r <= int32_t(std::floor(range.r0)) && !cancelled; ++r) {
      if (r < 0) continue;
      for (int32_t c = int32_t(std::floor(range.c0)); c <= int32_t(std::floor(range.c1)); ++c) {
        if (c < 0) continue;
        if (CheckCancel()) {
          cancelled = true;
          break;
        }
        DrawWmtsTile(*this, *client, client->GetTileImage(c, r, m, nullptr), _FPOINT{}, 0x401);
      }
    }
    RestoreViewTransform();
  }
}

void VltPaint::DrawUrlTileLayer(const CJKmlLink* entry) {
  if (CheckCancel() || !entry) return;
  VltCJBK* layer = GetCJBK();
  if (!layer) return;
  const CJUrlTemplate t = CJAnalyseUrlTemplate(entry->url, entry->third);
  if (entry->url.empty() || t.url.empty() || t.ext.empty()) return;
  const int32_t drawMode = entry->kind;
  const uint8_t alpha = uint8_t(std::clamp(entry->opacity, 0, 255));
  if (drawMode != 0 && alpha == 0) return;
  VltOverPrintScope scope(*this, nullptr, kOverPrintUrlTiles, 1);

  // The links' tiles live under "CJ4Y/" of the tile layer's folder or of the cache.
  KwString root;
  if (!layer->GetLocalFolder().empty() && KwIsDirectory(layer->GetLocalFolder())) {
    root = layer->GetLocalFolder();
    if (root.back() != u'/') root += u'/';
    root += u"CJ4/";
  } else {
    root = CJCacheFolder4(nullptr);
  }
  if (!root.empty() && root.back() != u'/') root += u'/';
  root += u"CJ4Y/";
  if (t.web) KwCreateDirectories(root);

  _FRECT extent;
  double pixels = 0;
  if (BeginCJViewInDegrees(extent, pixels) < 0) return;
  CJViewRestore restore{*this};
  const double span = extent.maxx - extent.minx;
  const int32_t p = int32_t(pixels);

  // The zoom: the link's own range when it has one, else the view's natural zoom.
  int flags = kCJZoomNoLowerFive | (UseWebMercatorForLayer(m_currentLayer) ? kCJZoomNoLowerBound : 0);
  const int32_t lowest = entry->lowestZoom, highest = entry->highestZoom;
  int32_t z = ZoomFromSpan(span, p, flags), natural = -1;
  if (highest >= lowest) {
    z = ZoomFromSpanClamped(span, p, lowest, highest);
    natural = ZoomFromSpan(span, p, flags);
  } else if (entry->url.find(u"aac-") != KwString::npos) {
    flags |= kCJZoomOwnHighest | 0x1400;  // up to zoom 20
    z = ZoomFromSpan(span, p, flags);
  }
  if (z < 0) return;
  if (m_settings.cjBkFixLevel > 0) z = layer->ClampZoom(z, m_settings.cjBkFixLevel);
  if (entry->byteOption1 < entry->byteOption2) {
    if (natural < entry->byteOption1 || natural > entry->byteOption2) return;
    z = std::min(std::max(z, lowest), highest);
  } else if (lowest > 0 && z < lowest) {
    if (z < lowest - 2) return;
    z = lowest;
  }
  if (z < 0 || z > 30) return;

  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (!LonLatRectToTileRange(extent, z, &minX, &minY, &maxX, &maxY)) return;
  const int32_t x0 = int32_t(std::floor(minX)), x1 = int32_t(std::floor(maxX)) + 1;
  const int32_t y0 = int32_t(std::floor(minY)), y1 = int32_t(std::floor(maxY)) + 1;
  if (x1 - x0 < 0 || y1 - y0 < 0 || x1 - x0 > kCJMaxTileSpan || y1 - y0 > kCJMaxTileSpan) return;

  // In local mode a web source draws only the tiles it already has: nothing is fetched.
  const bool fetches = t.web && layer->IsLocalMode() == 0;
  int32_t pool = KwGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  const bool queued = fetches && pool > 1 && layer->BeginDownloads(pool);

  // The composition image carries alpha: where no tile came it stays transparent, so no
  // colour of the tiles themselves is lost to a key.
  const int64_t maxBytes = int64_t(KwGetProfileInt(u"SystemEnvMgr", u"CJMaxDibY", 128)) * 1048576;
  int32_t oneZoom = KwGetProfileInt(u"CJTILE", u"CJBKOneZOOM", 18);
  if (m_currentLayer && m_currentLayer->IsDegree()) oneZoom = 0;
  const int32_t composeSetting = m_settings.cjbkGp;
  const int64_t bytes = int64_t(x1 - x0) * kCJTilePixels * int64_t(y1 - y0) * kCJTilePixels * 4;
  const bool wantCompose = bytes < maxBytes && (!m_printing || composeSetting > 1) &&
                           (composeSetting >= 1 || (oneZoom > 0 && z >= oneZoom) || m_transform->IsWebMercator());
  const COLORREF baseColour = KwGetProfileColor(u"CJTILE", u"BaseColor", 0xFEFFFE);
  PackedDib image;
  if (wantCompose) image = NewArgbComposition((x1 - x0) * kCJTilePixels, (y1 - y0) * kCJTilePixels, baseColour);
  const bool composing = !image.empty();

  const bool layerKeyed = (uint32_t(entry->option) & kLinkTransparent) != 0;
  const COLORREF layerKey = layerKeyed ? COLORREF(entry->option) & 0xFFFFFF : 0xFFFFFF;
  const bool direct = !composing || (drawMode == 0 && !layerKeyed);
  const KwString key = t.web ? CJServiceKeyFor(t.url, TickCount()) : KwString();
  const int32_t worldColumns = int32_t(int64_t(1) << z);

  CJTileFetch fetch(*this, *layer, kCJUrlTileTraits, PackedDib());
  fetch.SetLocal(fetches ? 0 : 1);
  fetch.SetQueued(queued);
  bool pasted = false, inDrain = false;
  const CJPlaceTile place = [&](const CJPlacedTile& tile) {
    const int32_t x = tile.tag[0], y = tile.tag[1];
    if (!tile.drawn) return;
    if (direct) {
      _FPOINT c[4];
      CJTileCorners(x, y, z, c);
      const bool suspend = inDrain ? composeSetting == 0 : !wantCompose;
      const VltGdiSuspendScope gdi(*this, suspend);
      DrawDib(tile.drawn, c, kCJWhite, nullptr, layerKeyed ? 1 : 0, layerKey, drawMode, alpha, kCJWebMercatorTile);
      return;
    }
    PasteTileArgb(image, (x - x0) * kCJTilePixels, (y - y0) * kCJTilePixels, *tile.drawn, layerKeyed, layerKey);
    pasted = true;
  };

  CJForEachTile(*this, x0, y0, x1, y1, [&](int32_t x, int32_t y) {
    if (y < 0 || y >= worldColumns) return;
    const int32_t wrapped = ((x % worldColumns) + worldColumns) % worldColumns;
    KwString url;
    if (!CJBuildTileUrl(t.url, z, wrapped, y, t.ext, url, !t.web, key)) return;
    const KwString path = t.web ? CJUrlTileCachePath(root, t, z, wrapped, y) : url;
    if (path.empty()) return;
    fetch.Fetch(path, t.ext, [&] { return url; }, x, y, 0, place);
  });
  if (queued) {
    inDrain = true;
    fetch.Drain(place);
  }
  if (pasted) {
    _FPOINT c[4];
    CJTileRangeCorners(x0, y0, x1, y1, z, c);
    DrawDib(&image, c, kCJWhite, nullptr, 0, baseColour, drawMode, alpha, kCJWebMercatorTile);
  }
}
