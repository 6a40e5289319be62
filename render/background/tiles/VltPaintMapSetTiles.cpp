// The older tile service's 256-pixel Web Mercator tiles, named by fourteen digits, whose
// map per zoom band comes from the tile layer's map-set word and number. Some maps are
// drawn in two passes (a seasonal map with another over it); a zoom without tiles falls
// back to a coarser zoom or to the standard map.
#include <cmath>

#include "foundation/KwDirectory.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "render/background/tiles/CJComposition.h"
#include "render/background/tiles/CJGeoGrid.h"
#include "render/background/tiles/CJTileFetch.h"
#include "render/background/tiles/CJTileUrl.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/paint/VltPaint.h"

KwString CJMapSetLocalPath(const KwString& root, const KwString& code, int32_t zoom, const KwString& name,
                           bool rootIsFolder) {
  KwString base = root;
  if (rootIsFolder) {
    if (!base.empty() && base.back() == u'/') base.pop_back();
  } else {
    base += code;
  }
  KwString folder = KwFormat(u"%s/latest/%d", base, zoom);
  for (size_t k = 0; k < 6 && k + 7 < name.size(); ++k) {
    folder += u'/';
    folder += name[k];
    folder += name[k + 7];
  }
  return folder + u"/" + name;
}

void VltPaint::DrawCJMapSetTiles() {
  if (CheckCancel()) return;
  VltCJBK* layer = GetCJBK();
  if (!m_dispMode || m_dispMode->Block()[DispModeBlockAt::AgencyTileMode] == 0 || !layer) return;
  if (!CJTileLayerInScale(*this, *layer)) return;

  CJWebTileView view;
  const int32_t begun = BeginCJWebTileView(*layer, view);
  if (begun < 0) return;
  KwString captured;
  struct Finish {
    VltPaint& paint;
    VltCJBK& layer;
    KwString& title;
    ~Finish() {
      paint.RestoreViewTransform();
      layer.SetTileTitle(title);
    }
  } finish{*this, *layer, captured};
  if (begun == 0 || !FitsCJPrintLimit()) return;
  const bool offline = view.offline;
  const bool rootIsFolder = (layer->IsLocalMode() & VltCJBK::kLocalRootIsFolder) != 0;
  KwString root = view.root;
  if (offline) {
    root = layer->GetLocalFolder();
    if (!root.empty() && root.back() != u'/') root += u'/';
    if (!rootIsFolder) root += u"CJ4/";
  }

  const int32_t composeSetting = m_settings.cjbkGp;
  int32_t bands = layer->GetMapSetBands();
  int32_t number = composeSetting != 0 ? 0 : layer->GetMapSetNumber();
  int32_t zoom = view.zoom;
  int32_t pool = KwGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  bool batchOpen = pool > 1 && layer->BeginDownloads(pool);
  if (!batchOpen) pool = 1;
  const std::vector<uint8_t> noBlank;
  CJTileFetch fetch(*this, *layer, kCJMapSetTraits, noBlank);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool rangeKnown = false;

  for (;;) {
    const KwString zoomFolder = KwFormat(u"%s%d/", root, zoom);
    if (!offline) KwCreateDirectories(zoomFolder);
    if (!LonLatRectToTileRange(view.extent, zoom, &minX, &minY, &maxX, &maxY)) break;
    rangeKnown = true;
    const int32_t x0 = int32_t(std::floor(minX)), x1 = int32_t(std::floor(maxX)) + 1;
    const int32_t y0 = int32_t(std::floor(minY)), y1 = int32_t(std::floor(maxY)) + 1;
    if (x0 < 0 || int64_t(x1) >= (int64_t(1) << zoom)) pool = 1;
    bool drawn = false;
    for (int32_t pass = 0; pass < 2 && !CheckCancel(); ++pass) {
      int32_t passNumber = number;
      if (pass == 1) {
        if (number <= 3) break;
        passNumber = zoom >= 9 && zoom <= 14 && number >= 4 && number <= 6 ? 2 : 0;
      }
      if (pool > 1 && !batchOpen) batchOpen = layer->BeginDownloads(pool);
      fetch.SetQueued(pool > 1 && batchOpen);
      std::vector<uint8_t> image;
      if (composeSetting != 0) image = CJNewComposition((x1 - x0) * kCJTilePixels, (y1 - y0) * kCJTilePixels);
      const bool composing = !image.empty();
      bool holdsTile = false;
      const CJPlaceTile place = [&](const CJPlacedTile& t) {
        const int32_t x = t.tag[0], y = t.tag[1];
        if (composing) {
          CJPasteTile(image, (x - x0) * kCJTilePixels, (y - y0) * kCJTilePixels, *t.drawn);
          holdsTile = true;
          return;
        }
        _FPOINT c[4];
        CJTileCorners(x, y, zoom, c);
        if (composeSetting == 0) SuspendGdiContext();
        DrawDib(t.drawn, c, kCJWhite, nullptr, pass, kCJWhite, 0, 0, kCJWebMercatorTile);
        if (composeSetting == 0) ResumeGdiContext();
        drawn = true;
      };
      bool cancelled = false;
      for (int32_t y = y0; y < y1 && !cancelled; ++y)
        for (int32_t x = x0; x < x1; ++x) {
          if (CheckCancel()) {
            cancelled = true;
            break;
          }
          KwString urlPath, name, code;
          const int kind = layer->GetMapSetTileName(x, y, zoom, &urlPath, &name, &code, bands, passNumber);
          if (pass == 0) captured = layer->GetTileTitle();
          if (name.empty()) continue;
          const KwString plain = KwFormat(u"%s%s/%s", zoomFolder, CJSafeFolderName(code), name);
          const KwString path =
              offline ? CJMapSetLocalPath(root, CJSafeFolderName(code), zoom, name, rootIsFolder)
                      : zoomFolder + CJGeoCacheName(plain);
          const size_t dot = name.rfind(u'.');
          const KwString ext = dot == KwString::npos ? KwString() : name.substr(dot);
          fetch.Fetch(path, ext, [&] { return CJBKGetUrlBase(kind, nullptr) + urlPath; }, x, y, 0, place);
        }
      if (fetch.IsQueued()) {
        fetch.Drain(place);
        batchOpen = false;
      }
      if (holdsTile) {
        _FPOINT c[4], a[4], b[4];
        CJTileCorners(x0, y0, zoom, a);
        CJTileCorners(x1, y1, zoom, b);
        c[0] = {a[0].x, b[1].y, 0};
        c[1] = {a[0].x, a[1].y, 0};
        c[2] = {b[0].x, a[1].y, 0};
        c[3] = {b[0].x, b[1].y, 0};
        DrawDib(&image, c, kCJWhite, nullptr, pass, kCJWhite, 0, 0, kCJWebMercatorTile);
        drawn = true;
      }
    }
    if (drawn || CheckCancel()) break;
    if (zoom == 18) {
      zoom = 17;
      if ((bands & 0xF) == 8) {
        bands = (bands & ~0xF0) | 0x80;
        number = 0;
      }
    } else if ((number == 2 || number == 3) && zoom >= 15 && zoom <= 17) {
      number = 0;
    } else {
      break;
    }
  }
  if (batchOpen) layer->EndDownloads();
  if (composeSetting == 0 && view.grid != 0 && rangeKnown) DrawCJTileGridLines(minX, minY, maxX, maxY, zoom);
}
