// LAS point clouds over the painted view (step 61): the point-cloud manager draws into an
// image, not into a device context, so what has been painted so far is copied into a
// 24-bit image, the manager draws the visible points into it and the image goes back over
// the view.
#include <algorithm>
#include <cstring>

#include "graphics/KwDib.h"
#include "platform/gfx/DC.h"
#include "raster/image/VltImage.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/background/surfaces/SurfaceSources.h"
#include "render/background/webmaps/DcGdiObjectCache.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr size_t kHeaderReserve = 1064;  // header and room for a colour table
// Views larger than this are not copied (the image alone would pass 1 GiB).
constexpr int64_t kMaxViewBytes = int64_t(1) << 30;

}  // namespace

DcGdiObjectCache::~DcGdiObjectCache() {
  m_dc.SelectObject(gfx::Stock::NullBrush());
  m_objects.clear();
}

int32_t LasDisplayFlag(VltPaintSurfaceProject& surfaces) { return surfaces.GetPointCloudMode(); }

void DrawLasPointClouds(VltPaint& paint, VltPaintSurfaceProject& surfaces) {
  if (!paint.GetProject() || !paint.GetDC() || surfaces.GetPointCloudMode() == 0 || paint.CheckCancel()) return;
  VltPaintClpParams* params = surfaces.GetClpPrm();
  if (!params || params->IsDisplayOn() == 0) return;
  VltPaintClpMgr* mgr = params->GetUseCatalogDisp() ? surfaces.GetClpMgr2() : surfaces.GetClpMgr();
  if (!mgr) return;

  const _FRECT& device = paint.GetDeviceRect();
  const int32_t w = KwRound(device.maxx - device.minx), h = KwRound(device.maxy - device.miny);
  const uint32_t rowBytes = DibRowBytes(24u * uint32_t(std::max(w, 0)));
  if (w < 1 || h < 1 || int64_t(rowBytes) * h > kMaxViewBytes) return;
  gfx::DC& dc = *paint.GetDC();
  const DibSection section = CreateDibSection24(&dc, w, h, 24);
  if (!section.bitmap) return;
  {
    std::unique_ptr<gfx::DC> memory = dc.CreateCompatibleDC();
    if (!memory) return;
    memory->SelectBitmap(section.bitmap);
    memory->BitBlt(0, 0, w, h, dc, 0, 0, gfx::SRCCOPY);
  }
  const PackedDib copy = section.bitmap->ToPackedDib(24);
  if (copy.size() < 40) return;
  PackedDib buffer;
  buffer.reserve(size_t(rowBytes) * size_t(h) + kHeaderReserve);
  buffer.assign(copy.begin(), copy.end());
  VltImage image;
  image.SetDib(std::move(buffer));

  if (mgr->CLPDraw(paint, *params, image, paint.GetScale()) != 1) return;
  const PackedDib* drawn = image.GetDib();
  if (!drawn) return;
  // The device rectangle's right and bottom edges are exclusive: the image maps back onto
  // the pixels it was copied from, one for one.
  const int32_t x0 = std::max(int32_t(device.minx), 0), y0 = std::max(int32_t(device.miny), 0);
  const int32_t cw = std::min(int32_t(device.maxx - device.minx), w - x0);
  const int32_t chh = std::min(int32_t(device.maxy - device.miny), h - y0);
  if (cw < 1 || chh < 1) return;
  dc.SetStretchBltMode(gfx::COLORONCOLOR);
  DrawDibScaled(dc, x0, y0, cw, chh, x0, h - (y0 + chh), cw, chh, {}, drawn, DIB_RGB_COLORS);
}
