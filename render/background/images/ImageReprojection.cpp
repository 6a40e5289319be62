// The reprojection pre-pass of VltPaint::DrawDib. A geographic image (rows equally spaced
// in latitude) on a Web Mercator view, or a web tile (rows equally spaced in Web Mercator
// y) on another view, would be stretched linearly between its corners; its rows are moved
// into the view's spacing first and the result drawn through DrawDib again. Images spanning
// less than 0.4 degrees of latitude are left to the corner fit, whose error is invisible
// at that size.
#include <algorithm>
#include <cmath>

#include "geometry/projection/WebMercator.h"
#include "render/background/images/ImageDrawer.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr double kStripDegrees = 0.2;  // latitude per strip; fewer than two strips: no pre-pass
constexpr int kMaxStrips = 10;
constexpr double kReduceBelow = 0.3;  // images shown smaller than this are reduced first

_FPOINT Mix(const _FPOINT& a, const _FPOINT& b, double f) {
  return {(1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y, 0};
}

}  // namespace

bool DrawDibReprojected(VltPaint& paint, const PackedDib& dib, const _FPOINT corners[4], COLORREF colour,
                        const PaletteEdit* edit, int32_t transparency, COLORREF keyColour, int32_t mode, uint8_t alpha,
                        uint32_t flags) {
  const double span = std::max(std::fabs(corners[0].y - corners[1].y), std::fabs(corners[2].y - corners[3].y));
  int n = int(span / kStripDegrees);
  if (n <= 1) return false;
  const bool toMercator = (flags & kDrawDibLatitudeRows) && paint.ViewTransform().IsWebMercator();
  const uint32_t passOn = flags & ~(kDrawDibOutline | (toMercator ? kDrawDibLatitudeRows : kDrawDibMercatorRows));
  const auto v = ViewDib(&dib);
  const int W = v->Width(), H = v->Height();

  ImageSourceRect visible;
  double s = 0;
  paint.PlaceImageByPoints(corners, _FRECT{0, 0, double(W), double(H)}, visible, &s, kPlaceAffineCentre);
  PackedDib reduced;
  const PackedDib* source = &dib;
  if (s < kReduceBelow) {
    const int w = int(W * s + 0.5), h = int(H * s + 0.5);
    if (w > 0 && h > 0) reduced = ResampleDibAreaInt(w, h, 0, 0, W, H, &dib);
    if (!reduced.empty()) source = &reduced;
  }

  const double bottom = corners[0].y, top = corners[1].y;
  const std::vector<uint8_t> moved = toMercator ? DibRowsToMercator(source->data(), source->size(), bottom, top)
                                                : DibRowsFromMercator(source->data(), source->size(), bottom, top);
  if (!moved.empty()) {
    paint.DrawDib(&moved, corners, colour, edit, transparency, keyColour, mode, alpha, passOn);
  } else {
    // Short of memory: at most ten linearly placed strips approximate the reprojection.
    // Strip U takes the rows from trunc(H - f1 H) to trunc(H - f0 H) - 1 (f0 = U / n,
    // f1 = (U + 1) / n), so that the strips meet without a row left out, and its corners
    // lie at the fractions of the image height where those rows begin and end.
    n = std::min(n, kMaxStrips);
    const auto sv = ViewDib(source);
    const int w = sv->Width(), h = sv->Height();
    const WebMercator& projector = paint.ViewTransform().Projector();
    _FPOINT c[4];
    for (int i = 0; i < 4; ++i) {
      c[i] = corners[i];
      if (!toMercator) projector.Forward(corners[i], c[i]);
    }
    for (int u = n - 1; u >= 0; --u) {
      const int first = int(h - double(u + 1) / n * h), last = int(h - double(u) / n * h) - 1;
      if (last < first) continue;
      const double g0 = double(h - last - 1) / h, g1 = double(h - first) / h;
      _FPOINT strip[4] = {Mix(c[0], c[1], g0), Mix(c[0], c[1], g1), Mix(c[3], c[2], g1), Mix(c[3], c[2], g0)};
      if (!toMercator)
        for (_FPOINT& p : strip) projector.Inverse(_FPOINT(p), p);
      const PackedDib rows = DibCopyRect(source, 0, first, w, last - first + 1);
      if (!rows.empty()) paint.DrawDib(&rows, strip, colour, edit, transparency, keyColour, mode, alpha, passOn);
    }
  }
  if (flags & kDrawDibOutline) DrawImageOutline(paint, corners);
  return true;
}
