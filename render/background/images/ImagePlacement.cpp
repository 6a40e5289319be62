// Where an image lands on the device: its placement matrix from image pixels to device
// pixels (by a turned world rectangle or by four world corners), the part of it that the
// clip rectangle shows, and the scale at which it is shown.
#include <algorithm>
#include <cmath>

#include "geometry/fit/KwTransform2D.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawer.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

_FPOINT DevicePoint(VltPaint& paint, const _FPOINT& world, bool affine) {
  if (affine) return paint.ViewTransform().ViewMatrix().forward.Apply(world);
  _FPOINT d;
  paint.WorldToDevice(world, d);
  return d;
}

_FRECT GrownClip(const _FRECT& c, bool grow) {
  if (!grow) return c;
  const double hw = (c.maxx - c.minx) * 0.6, hh = (c.maxy - c.miny) * 0.6;
  const _FPOINT m = c.GetCenter();
  return {m.x - hw, m.y - hh, m.x + hw, m.y + hh};
}

bool Inverted(const KwMatrix3& m, KwMatrix3& inverse) {
  inverse = m;
  return inverse.Invert() != 0;
}

}  // namespace

double ViewRotation(const VltPaint& paint) { return paint.GetViewRect().angle + paint.GetRotation(); }

KwMatrix3 PlacementByRect(VltPaint& paint, const _ROTRECT& rect, int32_t screenRelative, double angle, double imageW,
                          double imageH, bool affineCentre) {
  const double theta = screenRelative ? ViewRotation(paint) - angle : -angle;
  const _FPOINT c = DevicePoint(paint, {rect.cx, rect.cy, 0}, affineCentre);
  const KwViewMatrix& view = paint.ViewTransform().ViewMatrix();
  // The image turns about its own centre in world proportions (U, then A), so that a view
  // whose x and y scales differ does not shear it.
  return KwMatrix3::Chain({KwMatrix3::Scaling(rect.width / imageW, -rect.height / imageH),
                           KwMatrix3::Translation(rect.cx - rect.width / 2, rect.cy + rect.height / 2), view.forward,
                           KwMatrix3::Translation(-c.x, -c.y), view.inverseScale, KwMatrix3::Rotation(theta),
                           view.scale, KwMatrix3::Translation(c.x, c.y)});
}

bool PlacementByPoints(VltPaint& paint, const _FPOINT corners[4], double w, double h, bool affine, KwMatrix3& out) {
  KwArray<_FPOINT> pixels, device;
  const _FPOINT pixelCorners[4] = {{0, h}, {0, 0}, {w, 0}, {w, h}};
  for (int i = 0; i < 4; ++i) {
    pixels.Add(pixelCorners[i]);
    device.Add(DevicePoint(paint, corners[i], affine));
  }
  KwTransform2D fit;
  if (!fit.FitAffine(pixels, device, nullptr, 0)) return false;
  out.SetIdentity();
  out.m[0] = fit.a, out.m[3] = fit.b, out.m[6] = fit.c;
  out.m[1] = fit.d, out.m[4] = fit.e, out.m[7] = fit.f;
  KwMatrix3 inverse;
  // Coincident or collinear corners give a placement with no inverse: nothing to draw.
  return std::isfinite(fit.a + fit.b + fit.c + fit.d + fit.e + fit.f) && Inverted(out, inverse);
}

bool VisiblePart(const KwMatrix3& inverse, const _FRECT& clip, double margin, const _FRECT& image,
                 ImageSourceRect& out) {
  const _FPOINT corners[4] = {
      {clip.minx, clip.miny}, {clip.maxx, clip.miny}, {clip.maxx, clip.maxy}, {clip.minx, clip.maxy}};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    const _FPOINT p = inverse.Apply(corners[i]);
    x0 = i ? std::min(x0, p.x) : p.x, x1 = i ? std::max(x1, p.x) : p.x;
    y0 = i ? std::min(y0, p.y) : p.y, y1 = i ? std::max(y1, p.y) : p.y;
  }
  out.x0 = std::max(x0 - margin, image.minx), out.x1 = std::min(x1 + margin, image.maxx);
  out.y0 = std::max(y0 - margin, image.miny), out.y1 = std::min(y1 + margin, image.maxy);
  return out.x0 <= out.x1 && out.y0 <= out.y1;
}

bool PrepareImageJob(VltPaint& paint, ImageJob& job, PreparedImage& image, const PaletteEdit* edit, COLORREF colour,
                     int32_t transparency, COLORREF keyColour, int32_t mode, uint8_t alpha, uint32_t flags) {
  KwMatrix3 inverse;
  if (!Inverted(job.placement, inverse)) return false;
  // A memory context draws nowhere beyond its bitmap (and a margin for the edges).
  _FRECT clip = paint.GetClipDeviceRect();
  if (const gfx::Bitmap* b = paint.GetDC()->SelectedBitmap()) {
    clip.minx = std::max(clip.minx, -2.0), clip.miny = std::max(clip.miny, -2.0);
    clip.maxx = std::min(clip.maxx, b->Width() + 2.0), clip.maxy = std::min(clip.maxy, b->Height() + 2.0);
  }
  const _FRECT whole{0, 0, double(job.width), double(job.height)};
  if (!VisiblePart(inverse, clip, 0, whole, job.raw)) return false;
  job.snapped = job.raw;
  if (paint.Settings().imageDrawMode == 0) {  // "ImageUltraFine" off: whole pixels
    job.snapped.x0 = std::floor(job.raw.x0), job.snapped.y0 = std::floor(job.raw.y0);
    job.snapped.x1 = std::min(std::ceil(job.raw.x1), job.width - 1.0);
    job.snapped.y1 = std::min(std::ceil(job.raw.y1), job.height - 1.0);
  }
  if (job.snapped.x0 >= job.snapped.x1 || job.snapped.y0 >= job.snapped.y1) return false;

  job.image = &image;
  image.ApplyPaletteEdit(edit);
  image.ApplyGrayMode(colour);
  if (colour < 0x1000000 && paint.FilterColor(colour)) return false;  // hidden by the colour filter
  job.mode = mode == kImageOpaque || mode == kImageMultiply || mode == kImageFaded ? mode : kImageAlpha;
  job.colour = colour, job.transparency = transparency, job.keyColour = keyColour;
  job.alpha = alpha, job.flags = flags;
  if (job.mode == kImageFaded) {
    image.Fade(alpha, transparency ? (keyColour & 0xFFFFFF) | 0x80000000 : 0);
    job.mode = kImageOpaque;
  }
  return true;
}

int32_t VltPaint::PlaceImageByRect(const _ROTRECT& rect, int32_t screenRelative, double angle, const _FRECT& imageRect,
                                   ImageSourceRect& visible, double* scale, uint32_t options) {
  const double w = imageRect.maxx - imageRect.minx, h = imageRect.maxy - imageRect.miny;
  if (!(w != 0) || !(h != 0)) return 0;
  const KwMatrix3 m = PlacementByRect(*this, rect, screenRelative, angle, w, h, options & kPlaceAffineCentre);
  if (scale) {
    const _FPOINT a = m.Apply({imageRect.minx, imageRect.miny}), b = m.Apply({imageRect.maxx, imageRect.miny});
    *scale = std::hypot(b.x - a.x, b.y - a.y) / std::fabs(w);
  }
  KwMatrix3 inverse;
  if (!Inverted(m, inverse)) return 0;
  return VisiblePart(inverse, GrownClip(m_clipDevice, options & kPlaceGrownClip), 2, imageRect, visible) ? 1 : 0;
}

int32_t VltPaint::PlaceImageByPoints(const _FPOINT corners[4], const _FRECT& imageRect, ImageSourceRect& visible,
                                     double* scale, uint32_t options) {
  const double w = imageRect.maxx, h = imageRect.maxy;
  KwMatrix3 m;
  if (!PlacementByPoints(*this, corners, w, h, options & kPlaceAffineCentre, m)) {
    if (scale) *scale = 0;
    return 0;
  }
  if (scale) {
    const _FPOINT p[4] = {m.Apply({0, h}), m.Apply({0, 0}), m.Apply({w, 0}), m.Apply({w, h})};
    double edges = 0;
    for (int i = 0; i < 4; ++i) edges += std::hypot(p[(i + 1) % 4].x - p[i].x, p[(i + 1) % 4].y - p[i].y);
    *scale = edges / (2 * (w + h));
  }
  KwMatrix3 inverse;
  Inverted(m, inverse);
  return VisiblePart(inverse, GrownClip(m_clipDevice, options & kPlaceGrownClip), 2, imageRect, visible) ? 1 : 0;
}
