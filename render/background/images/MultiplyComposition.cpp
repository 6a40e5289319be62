// Draw mode 2 for placements the device drawers cannot multiply into directly (turned or
// skewed, or resampled by the anti-aliased path): the map under the image's device box is
// copied off-screen, the image is rendered onto white in a second surface of the same
// size, the two are multiplied (white leaves the map as it was, inside and outside the
// turned image) and the box is copied back.
#include <algorithm>
#include <cmath>

#include "foundation/KwTypes.h"
#include "graphics/KwDibBlend.h"
#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawer.h"

namespace {

constexpr int kHalvings = 10;  // attempts at the intermediate image, each half the size of the last

std::unique_ptr<gfx::DC> MemoryDC(gfx::DC& like, const std::shared_ptr<gfx::Bitmap>& bitmap) {
  auto mem = like.CreateCompatibleDC();
  mem->SelectBitmap(bitmap);
  return mem;
}

// Renders the visible image into `layer` (white, box-sized) by the anti-aliased path.
bool RenderGdiPlus(ImageJob& job, const std::shared_ptr<gfx::Bitmap>& layer, double minX, double minY) {
  auto context = KwGdiLib::CreateContextOnBitmap(layer);
  if (!context) return false;
  const KwMatrix3& f = job.placement;
  context->SetTransform(float(f.m[0]), float(f.m[1]), float(f.m[3]), float(f.m[4]), float(f.m[6] - minX),
                        float(f.m[7] - minY));
  const ImageSourceRect& r = job.snapped;
  const int x = int(r.x0), y = int(r.y0), w = int(r.x1 - r.x0), h = int(r.y1 - r.y0);
  return context->DrawDib(&job.Dib(), x, y, w, h, x, y, w, h, 255, job.KeyArgb(), job.colour);
}

// Renders the visible image into `layer` through an intermediate image of the visible
// source size, stretched or blitted onto the parallelogram of the placed corners.
bool RenderGdi(ImageJob& job, gfx::DC& layerDC, int bits, const POINT corners[3], bool rotatedDrawer) {
  const ImageSourceRect& r = job.snapped;
  // The visible source pixels; one more each way only where the image has them (a raw
  // visible rectangle reaching the image's far edge would otherwise take in a row and a
  // column of nothing, drawn black along the edge).
  const int sx = int(r.x0), sy = int(job.height - r.y1);
  int w = std::min(int(r.x1 - r.x0 + 1), job.width - sx), h = std::min(int(r.y1 - r.y0 + 1), job.height - sy), k = 1;
  DibSection inter;
  for (int attempt = 0; attempt < (rotatedDrawer ? 1 : kHalvings) && w > 0 && h > 0; ++attempt) {
    inter = CreateDibSection24(&layerDC, w, h, bits);
    if (inter.bitmap) break;
    w /= 2, h /= 2, k *= 2;
  }
  if (!inter.bitmap) return false;
  auto mem = MemoryDC(layerDC, inter.bitmap);
  COLORREF ink = job.colour;
  PackedDib* dib = job.image->ForDeviceDrawers(ink);
  (void)ink;  // the intermediate copy is drawn without an ink colour
  if (!DrawDibOrFallback(mem.get(), 0, 0, w, h, dib, sx, sy, w * k, h * k, 0)) return false;
  const POINT& ul = corners[0];
  const POINT& ur = corners[1];
  const POINT& ll = corners[2];
  if (!rotatedDrawer) {
    layerDC.SetStretchBltMode(gfx::COLORONCOLOR);
    if (ul.y == ur.y && ul.x == ll.x)
      return layerDC.StretchBlt(ul.x, ul.y, ur.x - ul.x + 1, ll.y - ul.y + 1, *mem, 0, 0, w, h, gfx::SRCCOPY);
  }
  return layerDC.PlgBlt(corners, *mem, 0, 0, w, h);
}

}  // namespace

void DrawImageMultiplied(ImageJob& job, bool rotatedDrawer) {
  gfx::DC& dc = *job.dc;
  const ImageSourceRect& r = job.snapped;
  const KwMatrix3& f = job.placement;
  const _FPOINT p[4] = {f.Apply({r.x0, r.y1}), f.Apply({r.x0, r.y0}), f.Apply({r.x1, r.y0}), f.Apply({r.x1, r.y1})};
  double minX = p[0].x, minY = p[0].y, maxX = p[0].x, maxY = p[0].y;
  for (const _FPOINT& q : p) {
    minX = std::min(minX, q.x), minY = std::min(minY, q.y);
    maxX = std::max(maxX, q.x), maxY = std::max(maxY, q.y);
  }
  const int bl = int(std::floor(minX)), bt = int(std::floor(minY));
  const int bw = int(std::ceil(maxX)) - bl, bh = int(std::ceil(maxY)) - bt;
  if (bw <= 0 || bh <= 0) return;
  const int bits = !rotatedDrawer && job.bits == 32 ? 32 : 24;

  // The map below the box, and the image layer starting white.
  DibSection below = CreateDibSection24(&dc, bw, bh, bits);
  DibSection layer = CreateDibSection24(&dc, bw, bh, bits);
  if (!below.bitmap || !layer.bitmap) return;
  auto belowDC = MemoryDC(dc, below.bitmap);
  const bool copied = dc.IsPrinting() ? belowDC->PatBlt(0, 0, bw, bh, gfx::WHITENESS)
                                      : belowDC->BitBlt(0, 0, bw, bh, dc, bl, bt, gfx::SRCCOPY);
  if (!copied) return;
  auto layerDC = MemoryDC(dc, layer.bitmap);
  layerDC->PatBlt(0, 0, bw, bh, gfx::WHITENESS);

  const bool gdiPlus = job.gdip && KwGdiLib::GetInstance()->UseForImages() &&
                       !(job.scale > 1 && KwGdiLib::GetInstance()->GetParam(31) != 0);
  bool rendered;
  if (gdiPlus) {
    layerDC.reset();  // the anti-aliased context draws on the bitmap itself
    rendered = RenderGdiPlus(job, layer.bitmap, minX, minY);
  } else {
    const POINT corners[3] = {{KwRound(p[1].x) - bl, KwRound(p[1].y) - bt},
                              {KwRound(p[2].x) - bl, KwRound(p[2].y) - bt},
                              {KwRound(p[0].x) - bl, KwRound(p[0].y) - bt}};
    rendered = RenderGdi(job, *layerDC, bits, corners, rotatedDrawer);
    layerDC.reset();
  }
  if (!rendered) return;

  // Multiplied into the copy of the map with white as the exact key, so that the white
  // round the turned image changes nothing; then the box goes back in one copy.
  PackedDib buffer = layer.bitmap->ToPackedDib(bits);
  layer.bitmap.reset();
  if (buffer.empty()) return;
  if (!DrawDibAlpha(belowDC.get(), 0, 0, bw - 1, bh - 1, &buffer, 0, 0, bw - 1, bh - 1, job.alpha, 0x80FFFFFF,
                    job.colour, kDibMultiply))
    return;
  dc.BitBlt(bl, bt, bw, bh, *belowDC, 0, 0, gfx::SRCCOPY);
}
