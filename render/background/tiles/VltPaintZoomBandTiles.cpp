// The agency's XYZ tiles in Web Mercator, 256 x 256 pixels, whose map the tile layer
// chooses per zoom band: the view expressed in longitude and latitude, a zoom chosen from
// its span and pixel width, the tiles covering it fetched row by row and drawn each into
// its own rectangle or pasted into one composition image drawn once.
#include <cmath>
#include <memory>

#include "foundation/KwDirectory.h"
#include "foundation/KwProfile.h"
#include "model/base/CoordInfo.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/background/tiles/CJBlankTile.h"
#include "render/background/tiles/CJComposition.h"
#include "render/background/tiles/CJTileFetch.h"
#include "render/background/tiles/CJTileUrl.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr int32_t kTop = 18;
constexpr int32_t kMapWordFirstGroup = 0x10000000;

// A tile kept back while a zoom transition waits to be played.
struct CJDeferredTile {
  std::shared_ptr<std::vector<uint8_t>> drawn;
  bool fromCache = false;
  bool blank = false;
  _FPOINT corners[4] = {};
};

}  // namespace

int32_t VltPaint::BeginCJViewInDegrees(_FRECT& extent, double& pixels) {
  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  _FPOINT corners[4];
  if (BeginLayerCoordConversion(&degrees, 1, corners) < 0) return -1;
  extent = CJDeviceExtent(*this);
  pixels = m_device.maxx - m_device.minx;
  const int32_t outputDpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  if (m_settings.cjbkDpi < outputDpi) pixels *= double(m_settings.cjbkDpi) / outputDpi;
  return 1;
}

int32_t VltPaint::BeginCJWebTileView(VltCJBK& layer, CJWebTileView& view) {
  view.grid = KwGetProfileInt(u"CJTILE", u"GRID", 0);
  view.oneZoom = KwGetProfileInt(u"CJTILE", u"CJBKOneZOOM", 18);
  if (m_currentLayer && m_currentLayer->IsDegree()) view.oneZoom = 0;

  // Tile root: the layer's own tile folder when it exists, else the cache.
  view.offline = layer.IsLocalMode() != 0;
  KwString& root = view.root;
  root.clear();
  if (!layer.GetLocalFolder().empty() && KwIsDirectory(layer.GetLocalFolder())) {
    root = layer.GetLocalFolder();
    if (!root.empty() && root.back() != u'/') root += u'/';
    if (!(layer.IsLocalMode() & VltCJBK::kLocalRootIsFolder)) root += u"CJ4/";
  } else {
    root = CJCacheFolder4(nullptr);
    if (!view.offline && !layer.GetLocalFolder().empty()) layer.SetLocalMode(KwString(), 0);
  }
  if (!root.empty() && root.back() != u'/') root += u'/';
  if (!view.offline) KwCreateDirectories(root);

  view.maxBytes = int64_t(KwGetProfileInt(u"SystemEnvMgr", u"CJMaxDib", 128)) * 1048576;

  double pixels = 0;
  if (BeginCJViewInDegrees(view.extent, pixels) < 0) return -1;
  view.webMercator = UseWebMercatorForLayer(m_currentLayer);
  const int flags = kCJZoomNoLowerFive | (view.webMercator ? kCJZoomNoLowerBound : 0);
  view.zoom = ZoomFromSpan(view.extent.maxx - view.extent.minx, int(pixels), flags);
  if (view.zoom < 0) return 0;
  if (m_settings.cjBkFixLevel > 0) view.zoom = layer.ClampZoom(view.zoom, m_settings.cjBkFixLevel);
  return 1;
}

void VltPaint::DrawCJTileGridLines(double minX, double minY, double maxX, double maxY, int32_t zoom) {
  if (!m_dc) return;
  const gfx::Pen old = m_dc->SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, 0));
  for (int32_t y = int32_t(std::floor(minY)); y <= int32_t(std::floor(maxY)); ++y)
    for (int32_t x = int32_t(std::floor(minX)); x <= int32_t(std::floor(maxX)); ++x) {
      _FPOINT c[4];
      CJTileCorners(x, y, zoom, c);
      SetCurrentPos(c[0]);
      LineToIfMoved(c[1]);
      LineToIfMoved(c[2]);
      LineToIfMoved(c[3]);
      LineToClipped(c[0]);
      FlushLineBuffer();
    }
  m_dc->SelectObject(old);
}

bool VltPaint::FitsCJPrintLimit() const {
  const int32_t dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const bool forScreen = m_screenMode != 0 && !m_printing;
  return forScreen || !((m_printing && dpi > 100) || dpi > 200) ||
         CJFitsPrintLimit(dpi, m_device.maxx - m_device.minx, m_device.maxy - m_device.miny);
}

bool CJTileLayerInScale(VltPaint& paint, const VltCJBK& layer) {
  const int32_t saved = paint.GetScaleRangeControl();
  paint.SetScaleRangeControl(1);
  const bool inside = paint.IsInScaleRange(layer.scaleControl) != 0;
  paint.SetScaleRangeControl(saved);
  return inside;
}

void VltPaint::DrawCJZoomBandTiles() {
  if (CheckCancel()) return;
  if (!m_dispMode || m_dispMode->Block()[DispModeBlockAt::AgencyTileMode] == 0) return;
  VltCJBK* layer = GetCJBK();
  if (!layer || layer->whitening >= 100) return;
  if (!CJTileLayerInScale(*this, *layer)) return;

  CJWebTileView view;
  const int32_t begun = BeginCJWebTileView(*layer, view);
  if (begun < 0) return;
  CJViewRestore restore{*this};
  if (begun == 0) return;
  const int32_t grid = view.grid, oneZoom = view.oneZoom;
  const bool offline = view.offline;
  const KwString& root = view.root;
  const int64_t maxBytes = view.maxBytes;
  const _FRECT& extent = view.extent;
  int32_t zoom = view.zoom;

  int32_t pool = KwGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  bool batchOpen = pool > 1 && layer->BeginDownloads(pool);
  if (!batchOpen) pool = 1;
  std::vector<uint8_t> blank;
  CJLoadPngResource(blank, u"BLANKTILE");
  const int32_t mapWord = layer->xyzMapWord;
  int32_t bandWord = layer->zoomBandWord;
  const int32_t drawMode = layer->drawMode;
  const uint8_t alpha = drawMode == 0 ? 255 : uint8_t(std::clamp(layer->drawModeValue, 0, 255));
  const int32_t composeSetting = m_settings.cjbkGp;

  CJTileFetch fetch(*this, *layer, kCJZoomBandTraits, blank);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool rangeKnown = false;
  for (;;) {
    if (!LonLatRectToTileRange(extent, zoom, &minX, &minY, &maxX, &maxY)) break;
    rangeKnown = true;
    const int32_t x0 = int32_t(std::floor(minX)), x1 = int32_t(std::floor(maxX)) + 1;
    const int32_t y0 = int32_t(std::floor(minY)), y1 = int32_t(std::floor(maxY)) + 1;
    if (x1 - x0 < 0 || y1 - y0 < 0 || x1 - x0 > kCJMaxTileSpan || y1 - y0 > kCJMaxTileSpan) {
      rangeKnown = false;
      break;
    }
    // Columns past either end of the world are fetched one at a time.
    if (x0 < 0 || int64_t(x1) >= (int64_t(1) << zoom)) pool = 1;

    const int64_t bytes = int64_t(x1 - x0) * kCJTilePixels * int64_t(y1 - y0) * kCJTilePixels * 3;
    const bool wantCompose = bytes < maxBytes && (!m_printing || composeSetting >= 2) &&
                             (composeSetting != 0 || (oneZoom > 0 && zoom >= oneZoom));
    bool drawn = false;
    for (int32_t pass = 0; pass < 2 && !CheckCancel(); ++pass) {
      int32_t passWord = mapWord;
      if (pass == 1) {
        const int32_t low = mapWord & 0xFF;
        if (!(mapWord & kMapWordFirstGroup) || low < 2 || low > 4) break;
        passWord = (mapWord & ~0xFF) | 1;
      }
      // Each pass queues into a batch of its own; the drain ends it.
      if (pool > 1 && !batchOpen) batchOpen = layer->BeginDownloads(pool);
      fetch.SetQueued(pool > 1 && batchOpen);
      std::vector<uint8_t> image;
      if (pass == 0 && wantCompose) image = CJNewComposition((x1 - x0) * kCJTilePixels, (y1 - y0) * kCJTilePixels);
      const bool composing = !image.empty();
      int32_t mask = 0;
      std::vector<CJDeferredTile> deferred;
      bool inDrain = false;

      auto drawOne = [&](const std::vector<uint8_t>* dib, const _FPOINT c[4]) {
        if (composeSetting == 0) SuspendGdiContext();
        DrawDib(dib, c, kCJWhite, nullptr, pass, kCJWhite, drawMode, alpha, kCJWebMercatorTile);
        if (composeSetting == 0) ResumeGdiContext();
      };
      const CJPlaceTile place = [&](const CJPlacedTile& t) {
        const int32_t x = t.tag[0], y = t.tag[1];
        if (composing) {
          CJPasteTile(image, (x - x0) * kCJTilePixels, (y - y0) * kCJTilePixels, *t.drawn);
          mask |= inDrain && t.blank ? 2 : 1;
          return;
        }
        _FPOINT c[4];
        CJTileCorners(x, y, zoom, c);
        if (fetch.IsQueued() && HasDrawEffect()) {
          CJDeferredTile d;
          d.drawn = t.copy ? t.copy : std::make_shared<std::vector<uint8_t>>(*t.drawn);
          d.fromCache = t.fromCache;
          d.blank = t.blank;
          for (int i = 0; i < 4; ++i) d.corners[i] = c[i];
          deferred.push_back(std::move(d));
          return;
        }
        drawOne(t.drawn, c);
        if (!inDrain || !t.blank) drawn = true;
      };

      CJForEachTile(*this, x0, y0, x1, y1, [&](int32_t x, int32_t y) {
        KwString urlPath, mapId, ext;
        const int32_t n = layer->GetXyzTileName(x, y, zoom, &urlPath, &mapId, &ext, passWord, bandWord);
        if (n < 1) return;
        const KwString folder = KwFormat(u"%s%s/%d/%d", root, CJSafeFolderName(mapId), zoom, x);
        if (!offline) KwCreateDirectories(folder);
        const KwString path = KwFormat(u"%s/%d%s", folder, y, ext);
        fetch.Fetch(path, ext, [&] { return CJBKGetUrlBase(n, nullptr) + urlPath; }, x, y, 0, place);
      });
      if (fetch.IsQueued()) {
        PlayDrawEffect();
        for (const CJDeferredTile& d : deferred) {
          drawOne(d.drawn.get(), d.corners);
          drawn = true;
        }
        deferred.clear();
        inDrain = true;
        fetch.Drain(place);
        batchOpen = false;
        inDrain = false;
      }
      if (composing && mask != 0) {
        _FPOINT c[4];
        CJTileRangeCorners(x0, y0, x1, y1, zoom, c);
        DrawDib(&image, c, kCJWhite, nullptr, pass, kCJWhite, drawMode, alpha, kCJWebMercatorTile);
        if (mask == 1) drawn = true;
      }
    }
    if (drawn || zoom != kTop) break;
    // Nothing at the finest zoom: the zoom-18 choice also rules zoom 17.
    zoom = kTop - 1;
    if ((bandWord & 0xF) == 8) bandWord = (bandWord & ~0xF0) | 0x80;
  }
  if (batchOpen) layer->EndDownloads();

  if (composeSetting == 0 && grid != 0 && rangeKnown) DrawCJTileGridLines(minX, minY, maxX, maxY, zoom);
}
