// VltPaint::DrawDibRotated: a background picture placed by its world rectangle and turned
// about its centre. It shares the visible-part search, the colour preparation and most
// paths with DrawDib; its world-transform path draws at device resolution (the transform
// only turns and places), and mode 2 composes in 24-bit surfaces through the
// parallelogram blit.
#include <algorithm>
#include <cmath>

#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawer.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr double kSkewTolerance = 1e-12;

// The world-transform path of a turned picture: the placement's linear part divided by
// the scale s0, so that the device context draws in device pixels and only turns and
// places; mode 1 with a transparent colour goes to the anti-aliased context under the same
// transform, sampling the nearest pixel. The destination ends where the visible part ends
// (x1 s0, y1 s0) and the source at its last whole pixel, as in DrawDib's world path: the
// device rectangle of the last visible pixel's start would squeeze the picture by a pixel.
bool DrawRotatedWorld(ImageJob& job, double s0) {
  const ImageSourceRect& r = job.raw;
  const KwMatrix3& f = job.placement;
  const double m11 = f.m[0] / s0, m12 = f.m[1] / s0, m21 = f.m[3] / s0, m22 = f.m[4] / s0;
  gfx::DC& dc = *job.dc;
  dc.SaveDC();
  dc.SetWorldTransform(gfx::Xform{m11, m12, m21, m22, f.m[6], f.m[7]});
  const int l = int(std::floor(r.x0 * s0 + 1e-10)), t = int(std::floor(r.y0 * s0 + 1e-10));
  const int rt = int(std::ceil(r.x1 * s0 - 1e-10)) - 1, bt = int(std::ceil(r.y1 * s0 - 1e-10)) - 1;
  bool ok;
  if (job.mode == kImageAlpha && job.transparency != 0 && job.gdip) {
    KwGdiContext& g = *job.gdip;
    const int saved = g.GetInterpolationMode();
    g.SetInterpolationMode(gfx::InterpolationModeNearestNeighbor);
    g.SetTransform(float(m11), float(m12), float(m21), float(m22), float(f.m[6]), float(f.m[7]));
    ok = g.DrawDib(&job.Dib(), l, t, rt - l + 1, bt - t + 1, int(r.x0), int(r.y0), int(r.x1 - r.x0), int(r.y1 - r.y0),
                   job.PassedAlpha(), job.KeyArgb(), job.colour);
    g.ResetTransform();
    g.SetInterpolationMode(saved);
  } else {
    ok = DrawVisibleUnderTransform(job, l, t, rt, bt);
  }
  dc.RestoreDC(-1);
  return ok;
}

}  // namespace

void VltPaint::DrawDibRotated(const std::vector<uint8_t>* dib, const _ROTRECT& rect, COLORREF colour,
                              const PaletteEdit* edit, int32_t transparency, COLORREF keyColour, int32_t mode,
                              uint8_t alpha, int32_t screenRelative, double angle, uint32_t flags) {
  if (!dib || !m_dc || !(rect.width > 0) || !(rect.height > 0)) return;
  const auto view = ViewDib(dib);
  if (!view || !IsDrawableDibHeader(view->header)) return;

  ImageJob job;
  job.dc = m_dc;
  job.gdip = m_gdip;
  job.width = view->Width(), job.height = view->Height(), job.bits = view->BitCount();
  job.placement = PlacementByRect(*this, rect, screenRelative, angle, job.width, job.height, false);
  PreparedImage image(*dib);
  if (!PrepareImageJob(*this, job, image, edit, colour, transparency, keyColour, mode, alpha,
                       flags & (kDrawDibNearest | kDrawDibOwnAlpha)))
    return;
  const ImageSourceRect& r = job.snapped;
  const _FPOINT a = job.placement.Apply({r.x0, r.y0}), b = job.placement.Apply({r.x1, r.y0});
  const double s0 = std::hypot(b.x - a.x, b.y - a.y) / (r.x1 - r.x0);
  job.scale = m_printing ? 1 : s0;                       // no snapping of values near 1 here
  if (job.mode == kImageMultiply && alpha == 0) return;  // multiplying by nothing leaves the map

  KwGdiLib* lib = KwGdiLib::GetInstance();
  const bool g = m_gdip && lib->UseForImages();
  const bool p31 = lib->GetParam(31) != 0;
  const bool skew = job.placement.IsSkewed(kSkewTolerance);
  const bool m2 = job.mode == kImageMultiply && g && (job.scale <= 1 || !p31);
  const bool opaque = job.mode == kImageOpaque || alpha == 0 || alpha == 255;
  if (!job.Tolerant() && !(job.flags & kDrawDibOwnAlpha) && g && job.mode != kImageMultiply &&
      !(job.scale > 1 && opaque && p31) && DrawImageGdiPlus(job, true))
    return;
  if (!skew && !m2)
    DrawImageGdiDirect(job);
  else if (job.mode != kImageMultiply)
    DrawRotatedWorld(job, s0);
  else
    DrawImageMultiplied(job, true);
}
