// The agency's oldest tiles: images cut on a grid of longitude and latitude, each cell
// 7.5 x k arc-seconds (3 at step 0) square and 300 pixels wide, rows taller toward the
// poles. The two finest steps fall back to a coarser one when their tiles are not there.
#include <cmath>
#include <memory>

#include "foundation/KwDirectory.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSha1.h"
#include "model/base/CoordInfo.h"
#include "model/base/DispModeBlock.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "render/background/tiles/CJComposition.h"
#include "render/background/tiles/CJGeoGrid.h"
#include "render/background/tiles/CJTileFetch.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int32_t kCellPixels = 300;
constexpr int32_t kMaxPrintedCells = 256;
constexpr double kScaleWithoutComposition = 100000;

}  // namespace

double CJGeoCellSeconds(int32_t step) { return step == 0 ? 3.0 : 7.5 * step; }

int32_t CJGeoCellCode(int32_t index, int32_t step) {
  return int32_t(std::trunc(index * CJGeoCellSeconds(step) * 2 + 0.5)) * 50;
}

int32_t CJGeoRowHeight(int32_t row, int32_t step) {
  const double south = row * CJGeoCellSeconds(step) / 3600 * M_PI / 180;
  return int32_t(std::trunc(kCellPixels / std::cos(south)));
}

KwString CJGeoCacheName(KwStringView plainPath) {
  KwSha1 sha;
  for (char16_t c : plainPath) {
    const uint8_t bytes[2] = {uint8_t(c & 0xFF), uint8_t(c >> 8)};
    sha.Add(bytes, 2);
  }
  uint8_t digest[KwSha1::kLength] = {};
  if (!sha.Finish(digest)) return KwString();
  KwString out;
  for (uint8_t b : digest) out += KwFormat(u"%02x", b);
  return out;
}

void VltPaint::DrawCJGeoGridTiles() {
  if (CheckCancel()) return;
  VltCJBK* layer = GetCJBK();
  if (!m_dispMode || m_dispMode->Block()[DispModeBlockAt::AgencyTileMode] == 0 || !layer) return;
  if (!CJTileLayerInScale(*this, *layer)) return;

  const bool offline = layer->IsLocalMode() != 0;
  KwString root;
  if (offline) {
    root = layer->GetLocalFolder();
    if (!root.empty() && root.back() != u'/') root += u'/';
    if (!(layer->IsLocalMode() & VltCJBK::kLocalRootIsFolder)) root += u"CJ3/";
  } else {
    root = CJCacheFolder3(nullptr);
    if (!root.empty() && root.back() != u'/') root += u'/';
    KwCreateDirectories(root);
  }
  const uint64_t maxBytes =
      m_scale > kScaleWithoutComposition ? 0 : uint64_t(KwGetProfileInt(u"SystemEnvMgr", u"CJMaxDib", 64)) * 1048576;
  const int32_t grid = KwGetProfileInt(u"CJTILE", u"GRID", 0);

  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  if (BeginLayerCoordConversion(&degrees, 1, nullptr) < 0) return;
  CJViewRestore restore{*this};
  const _FRECT extent = CJDeviceExtent(*this);
  if (!FitsCJPrintLimit()) return;
  const bool forScreen = m_screenMode != 0 && !m_printing;

  double pixels = m_device.maxx - m_device.minx;
  const int32_t outputDpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  if (m_settings.cjbkDpi < outputDpi) pixels *= double(m_settings.cjbkDpi) / outputDpi;
  int32_t step = layer->SelectTileScale(int(pixels), extent.maxx - extent.minx);
  if (step < 0) return;
  if (m_settings.cjBkFixLevel > 0) step = layer->ClampScale(step);

  const int32_t pool = KwGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  const bool queued = pool > 1 && layer->BeginDownloads(pool);
  CJTileFetch fetch(*this, *layer, kCJGeoGridTraits, {});
  fetch.SetQueued(queued);
  const KwString urlBase = CJBKGetUrlBase(kCJUrlBaseGrid, nullptr);

  int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  for (;;) {
    const double s = CJGeoCellSeconds(step);
    KwString folder, subFolder, kind, ext;
    if (CJOldTileName(layer, step, &folder, &subFolder, &kind, &ext) < 1) break;
    i0 = int32_t(std::floor(extent.minx * 3600 / s)), i1 = int32_t(std::ceil(extent.maxx * 3600 / s));
    j0 = int32_t(std::floor(extent.miny * 3600 / s)), j1 = int32_t(std::ceil(extent.maxy * 3600 / s));
    if (i1 <= i0 || j1 <= j0) break;
    if (!forScreen && int64_t(i1 - i0) * (j1 - j0) > kMaxPrintedCells) break;

    uint64_t height = 0;
    for (int32_t j = j0; j < j1; ++j) height += uint64_t(CJGeoRowHeight(j, step));
    const uint64_t bytes = uint64_t(i1 - i0) * kCellPixels * height * 3;
    std::vector<uint8_t> image;
    if ((m_settings.cjbkGp != 0 || bytes < maxBytes) && height < uint64_t(INT32_MAX / 4))
      image = CJNewComposition((i1 - i0) * kCellPixels, int32_t(height));
    const bool composing = !image.empty();
    bool holdsTile = false, drawn = false;

    const CJPlaceTile place = [&](const CJPlacedTile& t) {
      drawn = true;
      const int32_t i = t.tag[0], j = t.tag[1], running = t.tag[2];
      if (composing) {
        CJPasteTile(image, (i - i0) * kCellPixels, int32_t(height) - running, *t.drawn);
        holdsTile = true;
        return;
      }
      const double w = i * s / 3600, e = (i + 1) * s / 3600, so = j * s / 3600, n = (j + 1) * s / 3600;
      const _FPOINT c[4] = {{w, so, 0}, {w, n, 0}, {e, n, 0}, {e, so, 0}};
      SuspendGdiContext();
      DrawDib(t.drawn, c, kCJWhite, nullptr, 0, 0, 0, 0, 1);
      ResumeGdiContext();
    };

    bool coarser = false, cancelled = false;
    int32_t running = 0;
    const KwString stepFolder = KwFormat(u"%s%d/", root, step);
    if (!offline) KwCreateDirectories(stepFolder);
    for (int32_t j = j0; j < j1 && !cancelled && !coarser; ++j) {
      running += CJGeoRowHeight(j, step);
      const int32_t latCode = CJGeoCellCode(j, step);
      for (int32_t i = i0; i < i1; ++i) {
        if (CheckCancel()) {
          cancelled = true;
          break;
        }
        const int32_t lonCode = CJGeoCellCode(i, step);
        KwString plainFolder = root + folder + u"/";
        if (!subFolder.empty()) plainFolder += subFolder + u"/";
        plainFolder += KwFormat(u"%d/", lonCode);
        const KwString plainPath = KwFormat(u"%s%d-%d-%s%s", plainFolder, lonCode, latCode, kind, ext);
        const KwString path = offline ? plainPath : stepFolder + CJGeoCacheName(plainPath);
        auto url = [&] {
          KwString u = urlBase + folder + u"/";
          if (!subFolder.empty()) u += subFolder + u"/";
          return u + KwFormat(u"%d/%d-%d-%s%s", lonCode, lonCode, latCode, kind, ext);
        };
        bool failed = false;
        fetch.Fetch(path, ext, url, i, j, running, place, step <= 1 ? &failed : nullptr);
        if (failed) {
          coarser = true;
          break;
        }
      }
    }
    if (coarser) {
      ++step;
      continue;
    }
    if (queued) fetch.Drain(place);
    if (holdsTile) {
      const double w = i0 * s / 3600, e = i1 * s / 3600, so = j0 * s / 3600, n = j1 * s / 3600;
      const _FPOINT c[4] = {{w, so, 0}, {w, n, 0}, {e, n, 0}, {e, so, 0}};
      DrawDib(&image, c, kCJWhite, nullptr, 0, 0, 0, 0, 1);
    }
    if (drawn || step > 1 || cancelled) break;
    ++step;
  }
  layer->EndDownloads();

  if (m_settings.cjbkGp == 0 && grid != 0 && i1 > i0 && m_dc) {
    const double s = CJGeoCellSeconds(step);
    const gfx::Pen old = m_dc->SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, 0));
    for (int32_t j = j0; j < j1; ++j)
      for (int32_t i = i0; i < i1; ++i) {
        const double w = i * s / 3600, e = (i + 1) * s / 3600, so = j * s / 3600, n = (j + 1) * s / 3600;
        SetCurrentPos({w, so, 0});
        LineToIfMoved({w, n, 0});
        LineToIfMoved({e, n, 0});
        LineToIfMoved({e, so, 0});
        LineToClipped({w, so, 0});
        FlushLineBuffer();
      }
    m_dc->SelectObject(old);
  }
}
