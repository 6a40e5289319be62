// The drawing paths of one placed image: the anti-aliased context under the placement
// transform, and the device context either straight into the placed device rectangle or
// under the placement as its world transform. Each reports whether it drew, so that the
// drawer can hand the image to the next path.
#include <algorithm>
#include <cmath>

#include "foundation/KwTypes.h"
#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawer.h"

namespace {

constexpr int kDirectTile = 4096;  // device drawers that fail on larger rectangles are retried in tiles
constexpr int kWorldTile = 1000;

}  // namespace

uint32_t ImageJob::DeviceKey() const {
  if (transparency == 0) return 0;
  if (Tolerant()) return (keyColour & 0xFFFFFF) | (uint32_t(0xC0 | (transparency & 0x3F)) << 24);
  return (keyColour & 0xFFFFFF) | 0x80000000;
}

uint32_t ImageJob::KeyArgb() const { return transparency ? KwColorRefAToArgb(keyColour & 0xFFFFFF) : 0; }

bool DrawImageGdiPlus(ImageJob& job, bool truncated) {
  KwGdiContext& g = *job.gdip;
  const int savedInterpolation = g.GetInterpolationMode();
  if (job.scale >= 2 || (job.flags & kDrawDibNearest))
    g.SetInterpolationMode(gfx::InterpolationModeNearestNeighbor);
  else if (job.scale < 1)
    g.SetInterpolationMode(gfx::InterpolationModeBilinear);  // reductions are resampled bilinearly
  const KwMatrix3& f = job.placement;
  g.SetTransform(float(f.m[0]), float(f.m[1]), float(f.m[3]), float(f.m[4]), float(f.m[6]), float(f.m[7]));
  const ImageSourceRect& r = job.snapped;
  int x, y, w, h;
  if (truncated) {
    x = int(r.x0), y = int(r.y0), w = int(r.x1 - r.x0), h = int(r.y1 - r.y0);
  } else {
    x = KwRound(r.x0), y = KwRound(r.y0), w = int(KwRound(r.x1) - r.x0), h = KwRound(r.y1 - r.y0);
  }
  if (job.scale <= 1) ++w, ++h;
  const bool ok = g.DrawDib(&job.Dib(), x, y, w, h, int(r.x0), int(r.y0), KwRound(r.x1 - r.x0), KwRound(r.y1 - r.y0),
                            job.PassedAlpha(), job.KeyArgb(), job.colour);
  g.ResetTransform();
  g.SetInterpolationMode(savedInterpolation);
  return ok;
}

// A plain picture (8 bits or more, no 32-bit alpha, no transparent colour, opaque, not
// multiplied) is stretched by the device context itself over whole source pixels, nearest
// pixel: each device pixel takes the source pixel its centre falls in, with no drift where
// a clip cuts the picture and no resampled copy of a magnified one.
bool DrawPlain(ImageJob& job) {
  const auto v = ViewDib(&job.Dib());
  if (!v) return false;
  const ImageSourceRect& r = job.raw;
  const double x0 = std::floor(r.x0), y0 = std::floor(r.y0);
  const double x1 = std::min(std::ceil(r.x1), double(job.width)), y1 = std::min(std::ceil(r.y1), double(job.height));
  if (x1 <= x0 || y1 <= y0) return false;
  const _FPOINT a = job.placement.Apply({x0, y0}), b = job.placement.Apply({x1, y1});
  const int l = KwRound(a.x), t = KwRound(a.y), w = KwRound(b.x) - l, h = KwRound(b.y) - t;
  if (w <= 0 || h <= 0) return false;
  const int previous = job.dc->SetStretchBltMode(gfx::COLORONCOLOR);
  const int rows =
      job.dc->StretchDIBits(l, t, w, h, int(x0), int(job.height - y1), int(x1 - x0), int(y1 - y0), *v, gfx::SRCCOPY);
  job.dc->SetStretchBltMode(previous);
  return rows > 0;
}

bool DrawImageGdiDirect(ImageJob& job) {
  const uint8_t alpha = job.PassedAlpha();
  if (job.bits >= 8 && job.bits != 32 && !(job.flags & kDrawDibOwnAlpha) && job.DeviceKey() == 0 &&
      (alpha == 0 || alpha == 255) && job.mode != kImageMultiply && DrawPlain(job))
    return true;
  const ImageSourceRect& r = job.raw;
  const double c = std::min(r.x1, job.width - 1.0), d = std::min(r.y1, job.height - 1.0);
  const _FPOINT a = job.placement.Apply({r.x0, r.y0}), b = job.placement.Apply({c + 1, d + 1});
  // The device drawers take inclusive rectangles: the image ends a pixel before the rounded
  // device point of its far corner, where a neighbouring tile begins, so that tiles meet
  // without a gap or an overlap and an image keeps its size.
  const int l = KwRound(a.x), t = KwRound(a.y);
  const int rt = std::max(l, KwRound(b.x) - 1), bt = std::max(t, KwRound(b.y) - 1);
  const double H = job.height;
  COLORREF ink = job.colour;
  PackedDib* dib = job.image->ForDeviceDrawers(ink);
  const uint32_t key = job.DeviceKey();
  const int flags = job.mode == kImageMultiply ? kDibMultiply : 0;
  // Source rectangles here count rows from the bottom of the image.
  auto draw = [&](int dl, int dt, int dr, int db, double sx0, double sy0, double sx1, double sy1) {
    if (job.flags & kDrawDibOwnAlpha)
      return DrawDibCmyk(job.dc, dl, dt, dr, db, dib, sx0, H - 1 - sy1, sx1, H - 1 - sy0, 0) != 0;
    return DrawDibBlend(job.dc, dl, dt, dr, db, dib, sx0, H - 1 - sy1, sx1, H - 1 - sy0, job.PassedAlpha(), key, ink,
                        flags) != 0;
  };
  if (draw(l, t, rt, bt, r.x0, r.y0, c, d)) return true;
  if (rt - l <= kDirectTile || bt - t <= kDirectTile) return false;
  return DrawInTiles(l, t, rt, bt, r.x0, r.y0, c, d, kDirectTile, draw);
}

bool DrawVisibleUnderTransform(ImageJob& job, int l, int t, int rt, int bt) {
  const ImageSourceRect& r = job.raw;
  const double H = job.height;
  COLORREF ink = job.colour;
  PackedDib* dib = job.image->ForDeviceDrawers(ink);
  const uint32_t key = job.DeviceKey();
  // Source rectangles here count rows from the bottom of the image, ends inclusive.
  auto draw = [&](int dl, int dt, int dr, int db, double sl, double st, double sr, double sb) {
    if (job.flags & kDrawDibOwnAlpha) return DrawDibCmyk(job.dc, dl, dt, dr, db, dib, sl, st, sr, sb, 0) != 0;
    return DrawDibAlpha(job.dc, dl, dt, dr, db, dib, sl, st, sr, sb, job.PassedAlpha(), key, ink, 0) != 0;
  };
  if (draw(l, t, rt, bt, r.x0, H - r.y1, r.x1 - 1, H - r.y0 - 1)) return true;
  if (rt - l <= kWorldTile || bt - t <= kWorldTile) return false;
  return DrawInTiles(l, t, rt, bt, r.x0, r.y0, r.x1, r.y1, kWorldTile,
                     [&](int dl, int dt, int dr, int db, double sx0, double sy0, double sx1, double sy1) {
                       return draw(dl, dt, dr, db, sx0, H - sy1, sx1, H - sy0);
                     });
}

bool DrawImageGdiWorld(ImageJob& job) {
  const ImageSourceRect& r = job.raw;
  const double c = std::min(r.x1, job.width - 1.0), d = std::min(r.y1, job.height - 1.0);
  const KwMatrix3& f = job.placement;
  job.dc->SaveDC();
  job.dc->SetWorldTransform(gfx::Xform{f.m[0], f.m[1], f.m[3], f.m[4], f.m[6], f.m[7]});
  const bool ok = DrawVisibleUnderTransform(job, int(std::floor(r.x0 + 1e-10)), int(std::floor(r.y0 + 1e-10)),
                                            int(std::ceil(c - 1e-10)), int(std::ceil(d - 1e-10)));
  job.dc->RestoreDC(-1);
  return ok;
}
