// Blended polygon fills through an off-screen bitmap cut to the polygon's box. What is
// drawn is decided by the polygon's coverage, so white fills and white parts of patterns
// are blended like any colour, while pixels outside the polygon and in its holes keep the
// map as it was.
#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/CoverageBlend.h"

namespace polygon_fill {

bool VertexBox(const POINT* pts, int32_t n, RECT& box) {
  if (n <= 0) return false;
  box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int32_t i = 0; i < n; ++i) {
    box.left = std::min(box.left, pts[i].x);
    box.top = std::min(box.top, pts[i].y);
    box.right = std::max(box.right, pts[i].x);
    box.bottom = std::max(box.bottom, pts[i].y);
  }
  return true;
}

bool LimitBox(const POINT* pts, int32_t n, const _FRECT& clip, const _FRECT& device, bool printing, bool outerOnPrint,
              RECT& box) {
  if (!VertexBox(pts, n, box)) return false;
  if (box.left > clip.maxx || box.right < clip.minx || box.top > clip.maxy || box.bottom < clip.miny) return false;
  if (!printing) {
    box.left = std::max(box.left, int32_t(clip.minx));
    box.top = std::max(box.top, int32_t(clip.miny));
    box.right = std::min(box.right, int32_t(clip.maxx));
    box.bottom = std::min(box.bottom, int32_t(clip.maxy));
  } else {
    const double l = std::min(clip.minx, device.minx), t = std::min(clip.miny, device.miny);
    const double r = std::max(clip.maxx, device.maxx), b = std::max(clip.maxy, device.maxy);
    if (box.left < l) box.left = int32_t(outerOnPrint ? l : device.minx);
    if (box.top < t) box.top = int32_t(outerOnPrint ? t : device.miny);
    if (box.right > r) box.right = int32_t(outerOnPrint ? r : device.maxx);
    if (box.bottom > b) box.bottom = int32_t(outerOnPrint ? b : device.maxy);
  }
  return box.right - box.left > 0 && box.bottom - box.top > 0;
}

int32_t BlendCovered(gfx::DC& dc, const RECT& box, uint8_t alpha, const std::function<bool(gfx::DC&)>& paint,
                     const std::function<bool(gfx::DC&)>& cover, int64_t key) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  std::unique_ptr<gfx::DC> fillDc = dc.CreateCompatibleDC();
  std::unique_ptr<gfx::DC> coverDc = dc.CreateCompatibleDC();
  std::unique_ptr<gfx::DC> outDc = dc.CreateCompatibleDC();
  if (!fillDc || !coverDc || !outDc) return 0;
  auto fillBmp = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  auto coverBmp = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  auto outBmp = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Argb32);
  if (fillBmp->IsNull() || coverBmp->IsNull() || outBmp->IsNull()) return 0;
  fillDc->SelectBitmap(fillBmp);
  coverDc->SelectBitmap(coverBmp);
  outDc->SelectBitmap(outBmp);
  if (!fillDc->PatBlt(0, 0, w, h, gfx::WHITENESS) || !coverDc->PatBlt(0, 0, w, h, gfx::BLACKNESS)) return 0;
  if (!paint(*fillDc) || !cover(*coverDc)) return 0;
  const uint32_t a = alpha ? alpha : 255;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((coverBmp->GetPixel(x, y) & 0xFFFFFF) == 0) continue;
      if (key >= 0 && (fillBmp->GetPixel(x, y) & 0xFFFFFF) == COLORREF(key)) continue;
      outBmp->SetArgb(x, y, (a << 24) | (fillBmp->GetArgb(x, y) & 0xFFFFFF));
    }
  outBmp->MarkDirty();
  return dc.AlphaBlend(box.left, box.top, w, h, *outDc, 0, 0, w, h, 255, true) ? 1 : 0;
}

}  // namespace polygon_fill

namespace {

using polygon_fill::BlendCovered;
using polygon_fill::LimitBox;

std::vector<POINT> Shifted(const POINT* pts, int32_t n, const RECT& box) {
  std::vector<POINT> out(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out[size_t(i)] = {pts[i].x - box.left, pts[i].y - box.top};
  return out;
}

}  // namespace

int32_t VltPaint::FillPolygonAlpha(const gfx::Brush& brush, const POINT* points, int32_t n, uint8_t alpha) {
  const int32_t count = n;
  return FillPolyPolygonAlpha(brush, points, &count, 1, alpha);
}

int32_t VltPaint::FillPolyPolygonAlpha(const gfx::Brush& brush, const POINT* points, const int32_t* counts,
                                       int32_t rings, uint8_t alpha) {
  if (!m_dc || rings <= 0) return 0;
  int32_t total = 0;
  for (int32_t i = 0; i < rings; ++i) total += std::max(counts[i], 0);
  RECT box;
  if (!LimitBox(points, total, m_clipDevice, m_device, m_printing != 0, false, box)) return 0;
  const std::vector<POINT> local = Shifted(points, total, box);
  const std::vector<int> ringCounts(counts, counts + rings);
  auto draw = [&](gfx::DC& mem, const gfx::Brush& b) {
    mem.SelectObject(b);
    mem.SelectObject(gfx::Stock::NullPen());
    return rings == 1 ? mem.Polygon(local.data(), total) : mem.PolyPolygon(local.data(), ringCounts.data(), rings);
  };
  return BlendCovered(
      *m_dc, box, alpha, [&](gfx::DC& mem) { return draw(mem, brush); },
      [&](gfx::DC& mem) { return draw(mem, gfx::Brush::Solid(0xFFFFFF)); });
}

int32_t VltPaint::FillPolygonAlphaGdip(const gfx::GpBrush* brush, const POINT* points, int32_t n, int32_t winding,
                                       uint8_t alpha) {
  if (!m_dc) return 0;
  RECT box;
  if (!LimitBox(points, n, m_clipDevice, m_device, m_printing != 0, true, box)) return 0;
  const std::vector<POINT> local = Shifted(points, n, box);
  return BlendCovered(
      *m_dc, box, alpha,
      [&](gfx::DC& mem) {
        std::unique_ptr<KwGdiContext> gp = KwGdiLib::CreateContext(mem);
        return gp && gp->FillPolygonWithMode(brush, local.data(), n, winding);
      },
      [&](gfx::DC& mem) {
        mem.SetPolyFillMode(winding ? gfx::WINDING : gfx::ALTERNATE);
        mem.SelectObject(gfx::Brush::Solid(0xFFFFFF));
        mem.SelectObject(gfx::Stock::NullPen());
        return mem.Polygon(local.data(), n);
      });
}
