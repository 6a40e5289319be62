// VltPaint::DrawDib: every raster of the map (web tiles, web maps, wide-area images,
// height-mesh and TIN images, pictures) reaches the device here. The image is placed by
// an affine fit of its four world corners, cut to the part the clip shows, its colours
// prepared, and drawn by the first path that suits its scale, rotation, transparency and
// draw mode: the anti-aliased context (smooth when reducing), the device context directly
// (sharp pixels for magnified opaque images), the device context under a world transform,
// or the off-screen multiply composition.
#include <algorithm>
#include <cmath>

#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawer.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr double kSkewTolerance = 1e-12;
constexpr uint32_t kOutlineColour = 0xFF00FF;
constexpr int kOutlineWidth = 3;

}  // namespace

bool IsDrawableDibHeader(const BITMAPINFOHEADER& h) {
  return h.biSize == BITMAPINFOHEADER::kSize && h.biWidth >= 1 && h.biWidth <= 1000000 && h.biHeight >= 1 &&
         h.biHeight <= 1000000;
}

void DrawImageOutline(VltPaint& paint, const _FPOINT corners[4]) {
  gfx::DC* dc = paint.GetDC();
  if (!dc) return;
  POINT p[5];
  for (int i = 0; i < 4; ++i) paint.WorldToDevicePt(corners[i], p[i]);
  p[4] = p[0];
  const gfx::Pen old = dc->SelectObject(gfx::Pen::Create(gfx::PS_SOLID, kOutlineWidth, kOutlineColour));
  dc->Polyline(p, 5);
  dc->SelectObject(old);
}

void VltPaint::DrawDib(const std::vector<uint8_t>* dib, const _FPOINT corners[4], COLORREF colour,
                       const PaletteEdit* edit, int32_t transparency, COLORREF keyColour, int32_t mode, uint8_t alpha,
                       uint32_t flags) {
  if (!dib || !m_dc || !corners) return;
  const auto view = ViewDib(dib);
  if (!view || !IsDrawableDibHeader(view->header)) return;

  const bool webMercator = m_transform->IsWebMercator() != 0;
  if (((flags & kDrawDibLatitudeRows) && webMercator) || ((flags & kDrawDibMercatorRows) && !webMercator)) {
    if (DrawDibReprojected(*this, *dib, corners, colour, edit, transparency, keyColour, mode, alpha, flags)) return;
  }

  ImageJob job;
  job.dc = m_dc;
  job.gdip = m_gdip;
  job.width = view->Width(), job.height = view->Height(), job.bits = view->BitCount();
  if (!PlacementByPoints(*this, corners, job.width, job.height, false, job.placement)) return;
  PreparedImage image(*dib);
  if (!PrepareImageJob(*this, job, image, edit, colour, transparency, keyColour, mode, alpha, flags)) return;
  const ImageSourceRect& r = job.snapped;
  const _FPOINT a = job.placement.Apply({r.x0, r.y0}), b = job.placement.Apply({r.x1, r.y0});
  job.scale = std::hypot(b.x - a.x, b.y - a.y) / (r.x1 - r.x0);
  if (job.scale > 0.999 && job.scale < 1.001) job.scale = 1;
  if (m_printing) job.scale = 1;

  // Multiplying with alpha 0 leaves every pixel of the map as it is.
  if (!(job.mode == kImageMultiply && alpha == 0)) {
    KwGdiLib* lib = KwGdiLib::GetInstance();
    const bool g = m_gdip && lib->UseForImages();
    const bool p31 = lib->GetParam(31) != 0;
    const bool skew = job.placement.IsSkewed(kSkewTolerance);
    const bool m2 = job.mode == kImageMultiply && g && (job.scale <= 1 || !p31);
    const bool ownAlpha = (flags & kDrawDibOwnAlpha) != 0;
    const bool opaque = job.mode == kImageOpaque || alpha == 0 || alpha == 255;
    bool drawn = false;
    if ((!job.Tolerant() || skew) && !ownAlpha && g && job.mode != kImageMultiply && !(job.scale > 1 && opaque && p31))
      drawn = DrawImageGdiPlus(job, false);
    if (!drawn) {
      if (!skew && !m2) {
        drawn = DrawImageGdiDirect(job);
      } else if (job.mode != kImageMultiply) {
        drawn = DrawImageGdiWorld(job);
      } else {
        DrawImageMultiplied(job, false);
        drawn = true;
      }
      // The last resort, whatever the images setting says.
      if (!drawn && !ownAlpha && m_gdip && job.mode != kImageMultiply) DrawImageGdiPlus(job, false);
    }
  }
  if (flags & kDrawDibOutline) DrawImageOutline(*this, corners);
}
