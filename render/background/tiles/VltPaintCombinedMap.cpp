// The combined XYZ maps: for every zoom a list of catalogue maps drawn one over the other,
// the first as the base with blank tiles where the server has none, the others as overlays
// with white transparent. A table titled "@base" is an underlay drawn below table 0.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/KwDirectory.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/background/tiles/CJBlankTile.h"
#include "render/background/tiles/CJComposition.h"
#include "render/background/tiles/CJTileFetch.h"
#include "render/background/tiles/CJTileUrl.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int32_t kRedirectLimit = 20;
constexpr int32_t kHighestUp = 18, kLowestDown = 3;

bool Drawable(VltPaint& paint, VltCJBK* layer) {
  if (paint.CheckCancel()) return false;
  const VltDispMode* mode = paint.GetDispMode();
  if (!mode || mode->Block()[DispModeBlockAt::AgencyTileMode] == 0) return false;
  return layer && layer->whitening < 100 && !layer->zoomMapTables.empty();
}

}  // namespace

// "std-6" and "std-12" share the folder "std": the number after the last "-" names a
// version of the same map. "a-0" and "a-b" keep their names.
KwString CJCombinedMapFolder(const KwString& id) {
  const size_t dash = id.rfind(u'-');
  if (dash == KwString::npos || dash + 1 >= id.size()) return id;
  bool positive = false;
  for (size_t i = dash + 1; i < id.size(); ++i) {
    if (id[i] < u'0' || id[i] > u'9') return id;
    positive = positive || id[i] != u'0';
  }
  return positive ? id.substr(0, dash) : id;
}

void VltPaint::DrawCJCombinedMap() {
  VltCJBK* layer = GetCJBK();
  if (!Drawable(*this, layer)) return;
  std::vector<CJZoomMapTable>& tables = layer->zoomMapTables;
  const int32_t preset = int32_t(layer->tileMode) - VltCJBK::kModeCustomTable;
  if (preset >= 1 && preset < int32_t(tables.size())) tables[0] = tables[size_t(preset)];
  int32_t base = 0;
  for (size_t i = 1; i < tables.size() && base == 0; ++i)
    if (tables[i].title == u"@base") base = int32_t(i);
  if (base > 0) DrawCJZoomMapTable(base, 0);
  if (!CheckCancel()) DrawCJZoomMapTable(0, base > 0 ? 1 : 0);
}

void VltPaint::DrawCJZoomMapTable(int32_t tableIndex, int32_t flags) {
  VltCJBK* layer = GetCJBK();
  if (!Drawable(*this, layer) || tableIndex < 0 || size_t(tableIndex) >= layer->zoomMapTables.size()) return;
  const CJZoomMapTable table = layer->zoomMapTables[size_t(tableIndex)];
  if (!CJTileLayerInScale(*this, *layer)) return;

  CJWebTileView view;
  const int32_t begun = BeginCJWebTileView(*layer, view);
  if (begun < 0) return;
  CJViewRestore restore{*this};
  if (begun == 0 || view.zoom >= kCJZoomMapZooms) return;

  // A print larger than the tiles can fill is left without them.
  if (!FitsCJPrintLimit()) return;
  // A printed page keeps the tiles inside its device clip.
  struct ClipRestore {
    gfx::DC* dc = nullptr;
    ~ClipRestore() {
      if (dc) dc->SelectClipRgn(nullptr);
    }
  } clip;
  if (m_printing && m_dc) {
    m_dc->IntersectClipRect(int(std::floor(m_clipDevice.minx)), int(std::floor(m_clipDevice.miny)),
                            int(std::ceil(m_clipDevice.maxx)), int(std::ceil(m_clipDevice.maxy)));
    clip.dc = m_dc;
  }

  const int32_t composeSetting = m_settings.cjbkGp;
  const bool offline = view.offline;
  int32_t z = view.zoom;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool rangeKnown = false;
  bool poolOpen = false;  // a download batch of the current position is open
  std::vector<CJTileCatalogEntry> entries;

  for (size_t i = 0; i < table.zooms[size_t(z)].size() && !CheckCancel(); ++i) {
    const bool overlay = i > 0 || (flags & 1);
    KwString id = table.zooms[size_t(z)][i];
    for (int32_t step = 0; step < kRedirectLimit; ++step) {
      if (id == kCJMapIdUpper) {
        if (z < kHighestUp) ++z;
      } else if (id == kCJMapIdLower) {
        if (z > kLowestDown) --z;
      } else {
        break;
      }
      id = table.zooms[size_t(z)].empty() ? KwString() : table.zooms[size_t(z)][0];
    }

    double x0d = 0, y0d = 0, x1d = 0, y1d = 0;
    if (!LonLatRectToTileRange(view.extent, z, &x0d, &y0d, &x1d, &y1d)) continue;
    const int32_t x0 = int32_t(std::floor(x0d)), x1 = int32_t(std::floor(x1d)) + 1;
    const int32_t y0 = int32_t(std::floor(y0d)), y1 = int32_t(std::floor(y1d)) + 1;
    if (x1 - x0 < 0 || y1 - y0 < 0 || x1 - x0 > kCJMaxTileSpan || y1 - y0 > kCJMaxTileSpan) continue;
    minX = x0d, minY = y0d, maxX = x1d, maxY = y1d;
    rangeKnown = true;

    CJGetCatalogForZoom(z, &entries);
    const auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const auto& e) { return e.id == id; });
    if (found == entries.rend()) continue;
    const CJTileCatalogEntry& entry = *found;

    int32_t drawMode = layer->drawMode;
    int32_t alphaValue = layer->drawModeValue;
    if (entry.firstOption != 0) {
      drawMode = entry.firstOption;
      if (entry.secondOption != 0) alphaValue = entry.secondOption;
    }
    const uint8_t alpha = drawMode == 0 ? 255 : uint8_t(std::clamp(alphaValue, 0, 255));
    const int32_t transparency = overlay ? 1 : 0;

    int32_t pool = KwGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
    // Columns past either end of the world are fetched one at a time.
    if (x0 < 0 || int64_t(x1) >= (int64_t(1) << z)) pool = 1;
    poolOpen = pool > 1 && layer->BeginDownloads(pool);
    // Overlays have no blank tile: where their server has nothing, the map below shows.
    std::vector<uint8_t> blank;
    if (!overlay) CJLoadPngResource(blank, u"BLANKTILE");

    const int64_t bytes = int64_t(x1 - x0) * kCJTilePixels * int64_t(y1 - y0) * kCJTilePixels * 3;
    const bool wanted = bytes < view.maxBytes && (!m_printing || composeSetting >= 2) &&
                        (composeSetting >= 1 ||
                         (composeSetting == 0 && ((view.oneZoom > 0 && z >= view.oneZoom) || view.webMercator)) ||
                         HasDrawEffect());
    std::vector<uint8_t> image;
    if (wanted) image = CJNewComposition((x1 - x0) * kCJTilePixels, (y1 - y0) * kCJTilePixels);
    const bool composing = !image.empty();

    CJTileFetch fetch(*this, *layer, kCJCombinedMapTraits, blank);
    fetch.SetQueued(poolOpen);
    bool drawn = false, inDrain = false;
    int32_t mask = 0;
    const CJPlaceTile place = [&](const CJPlacedTile& t) {
      const int32_t x = t.tag[0], y = t.tag[1];
      if ((!composing || drawMode == 0) && !HasDrawEffect()) {
        _FPOINT c[4];
        CJTileCorners(x, y, z, c);
        if (!wanted) SuspendGdiContext();
        DrawDib(t.drawn, c, kCJWhite, nullptr, transparency, kCJWhite, drawMode, alpha, kCJWebMercatorTile);
        if (!wanted) ResumeGdiContext();
        if (!inDrain || !t.blank) drawn = true;
      }
      if (composing) {
        CJPasteTile(image, (x - x0) * kCJTilePixels, (y - y0) * kCJTilePixels, *t.drawn);
        mask |= inDrain && t.blank ? 2 : 1;
      }
    };

    const KwString folderName = CJSafeFolderName(CJCombinedMapFolder(entry.id));
    const KwString ext = u"." + entry.extension;
    CJForEachTile(*this, x0, y0, x1, y1, [&](int32_t x, int32_t y) {
      const KwString url = KwFormat(u"%s%d/%d/%d.%s", entry.urlBase, z, x, y, entry.extension);
      if (!offline && layer->IsMissingTile(url)) {
        if (blank.empty()) return;
        CJPlacedTile t;
        t.drawn = &blank;
        t.blank = true;
        t.tag[0] = x, t.tag[1] = y;
        place(t);
        return;
      }
      const KwString folder = KwFormat(u"%s%s/%d/%d", view.root, folderName, z, x);
      if (!offline) KwCreateDirectories(folder);
      const KwString path = KwFormat(u"%s/%d%s", folder, y, ext);
      fetch.Fetch(path, ext, [&] { return url; }, x, y, 0, place);
    });
    if (fetch.IsQueued()) {
      PlayDrawEffect();
      if (CheckCancel()) break;
      inDrain = true;
      fetch.Drain(place);  // ends the download batch
      poolOpen = false;
      inDrain = false;
    }
    if (composing && mask != 0) {
      _FPOINT c[4];
      CJTileRangeCorners(x0, y0, x1, y1, z, c);
      DrawDib(&image, c, kCJWhite, nullptr, transparency, kCJWhite, drawMode, alpha, kCJWebMercatorTile);
      if (mask & 1) drawn = true;
    }
    if (drawn) layer->SetTileTitle(KwFormat(u"%s (Zoomレベル %d）", entry.title, z));
  }
  layer->EndDownloads();

  if (composeSetting == 0 && view.grid != 0 && rangeKnown) DrawCJTileGridLines(minX, minY, maxX, maxY, z);
}
