#pragma once
// The pieces the painter's image drawers share: placement matrices from image pixels to
// device pixels, the visible part of a placed image, and the drawing paths one image
// takes (the anti-aliased context, the device context directly or under a world
// transform, and the multiply composition). Used by the drawers of this folder only.
#include <cmath>
#include <cstdint>

#include "geometry/fit/KwMatrix3.h"
#include "graphics/KwDib.h"
#include "render/background/images/ImageColorPrep.h"
#include "render/background/images/ImageDrawTypes.h"

class KwGdiContext;
class VltPaint;

// The view's rotation in radians: the view rectangle's plus the painter's own.
double ViewRotation(const VltPaint& paint);

// The placement of a world rectangle turned about its centre by `angle` (radians,
// counter-clockwise on the screen; relative to the screen when `screenRelative`), for an
// image of imageW x imageH pixels. `affineCentre`: the centre's device point from the
// view's affine matrix instead of the view projection.
KwMatrix3 PlacementByRect(VltPaint& paint, const _ROTRECT& rect, int32_t screenRelative, double angle, double imageW,
                          double imageH, bool affineCentre);
// The affine least-squares placement of an image of w x h pixels whose corners (0, h),
// (0, 0), (w, 0), (w, h) lie at the four world corners. False when no usable (invertible)
// placement results.
bool PlacementByPoints(VltPaint& paint, const _FPOINT corners[4], double w, double h, bool affine, KwMatrix3& out);

// The device rectangle clip mapped back through `inverse` into pixels, its bounding box
// grown by `margin`, intersected as closed intervals with [x0, x1] x [y0, y1]. False when
// they do not meet (an intersection of zero width still counts).
bool VisiblePart(const KwMatrix3& inverse, const _FRECT& clip, double margin, const _FRECT& image,
                 ImageSourceRect& out);

// One image on its way to the device: the prepared pixels, the placement, the visible
// rectangles and the drawing arguments.
struct ImageJob {
  gfx::DC* dc = nullptr;
  KwGdiContext* gdip = nullptr;
  PreparedImage* image = nullptr;
  int width = 0, height = 0, bits = 0;
  KwMatrix3 placement;      // image pixels to device pixels
  ImageSourceRect raw;      // the visible rectangle as found
  ImageSourceRect snapped;  // the rectangle the anti-aliased path draws
  double scale = 1;         // device pixels per image pixel
  COLORREF colour = 0;
  int32_t transparency = 0;
  COLORREF keyColour = 0;
  int32_t mode = 0;
  uint8_t alpha = 255;
  uint32_t flags = 0;

  const PackedDib& Dib() const { return image->Dib(); }
  // The key the device drawers decode: bit 31 an exact key, a top byte of 0xC0 and more
  // a tolerant one; 0 without a transparent colour.
  uint32_t DeviceKey() const;
  // The key of the anti-aliased path: the colour as opaque ARGB, matched exactly.
  uint32_t KeyArgb() const;
  // The alpha the drawers receive: 255 for opaque images.
  uint8_t PassedAlpha() const { return mode == kImageOpaque ? 255 : alpha; }
  bool Tolerant() const { return transparency != 0 && (transparency & kTransparencyTolerant) != 0; }
};

// Everything between the placement and the path choice: the visible part of the placed
// image (the clip of a memory context limited to its bitmap), the snapped rectangle, the
// colour preparation (palette edit, gray mode, the colour filter, the fade of mode 3) and
// the drawing arguments. False when nothing is to be drawn.
bool PrepareImageJob(VltPaint& paint, ImageJob& job, PreparedImage& image, const PaletteEdit* edit, COLORREF colour,
                     int32_t transparency, COLORREF keyColour, int32_t mode, uint8_t alpha, uint32_t flags);

// The anti-aliased path under the placement transform; `truncated` places the
// destination by truncation (rotated pictures) instead of rounding. False when it failed.
bool DrawImageGdiPlus(ImageJob& job, bool truncated);
// The device context directly into the placed device rectangle (axis-aligned placements).
bool DrawImageGdiDirect(ImageJob& job);
// The device context under the placement as world transform, in image pixel units.
bool DrawImageGdiWorld(ImageJob& job);
// The device drawers under a world transform already set: the raw visible rectangle into
// the logical rectangle [l, r] x [t, b] (ends inclusive), in tiles of 1000 pixels when
// that fails on a large one.
bool DrawVisibleUnderTransform(ImageJob& job, int l, int t, int r, int b);
// Mode 2 for rotated placements: the map below the image's device box and the image
// rendered on white are multiplied off-screen and the box copied back. `rotatedDrawer`:
// 24-bit work surfaces, the parallelogram blit only and no smaller retries. Any surface
// that cannot be made leaves the map as it was.
void DrawImageMultiplied(ImageJob& job, bool rotatedDrawer);

// The selection outline round an image's four world corners.
void DrawImageOutline(VltPaint& paint, const _FPOINT corners[4]);
// The reprojection pre-pass of VltPaint::DrawDib; false when the image spans too little
// latitude for it, and DrawDib goes on with its own steps.
bool DrawDibReprojected(VltPaint& paint, const PackedDib& dib, const _FPOINT corners[4], COLORREF colour,
                        const PaletteEdit* edit, int32_t transparency, COLORREF keyColour, int32_t mode, uint8_t alpha,
                        uint32_t flags);

// Splits a failed device drawing into n x m tiles (limit pixels each way) of the device
// rectangle [l, r] x [t, b] and the matching shares of the source [sx0, sx1] x [sy0, sy1];
// `draw` gets each tile's device and source rectangles and stops the walk when it fails.
template <class Draw>
bool DrawInTiles(int l, int t, int r, int b, double sx0, double sy0, double sx1, double sy1, int limit, Draw draw) {
  const int n = (r - l) / limit + 1, m = (b - t) / limit + 1;
  const double dw = double(r - l) / n, dh = double(b - t) / m, sw = (sx1 - sx0) / n, sh = (sy1 - sy0) / m;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      const int tl = int(l + i * dw), tt = int(t + j * dh);
      const int tr = int(std::ceil(l + (i + 1) * dw)), tb = int(std::ceil(t + (j + 1) * dh));
      if (!draw(tl, tt, tr, tb, sx0 + i * sw, sy0 + j * sh, sx0 + (i + 1) * sw, sy0 + (j + 1) * sh)) return false;
    }
  return true;
}
