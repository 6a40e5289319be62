#include "render/background/images/MagnifiedCutOut.h"

#include <algorithm>
#include <cmath>

#include "geometry/projection/WebMercator.h"
#include "model/base/CoordInfo.h"
#include "render/background/images/DibCropMagnify.h"

bool MakeMagnifiedCutOut(const PackedDib& dib, const ImageSourceRect& visible, double scale, const _FPOINT frame[4],
                         CoordInfo& coords, const WebMercator* mercator, MagnifiedCutOut& out, int factor) {
  const BITMAPINFOHEADER h = DibHeader(dib);
  const int32_t W = h.biWidth, H = std::abs(h.biHeight);
  if (W < 1 || H < 1) return false;
  const int32_t k = factor > 0 ? factor : int32_t(std::floor(std::min(scale, 256.0)));
  const int32_t x0 = std::max(int32_t(std::floor(visible.x0)), 0);
  const int32_t y0 = std::max(int32_t(std::floor(visible.y0)), 0);
  const int32_t x1 = std::min(int32_t(std::ceil(visible.x1)), W - 1);
  const int32_t y1 = std::min(int32_t(std::ceil(visible.y1)), H - 1);
  if (k < 1 || x1 < x0 || y1 < y0) return false;
  // Stored rows run bottom-up.
  out.dib = DibCropMagnify(x0, H - 1 - y1, x1 - x0 + 1, y1 - y0 + 1, k, &dib);
  if (out.dib.empty()) return false;
  const double u0 = double(x0) / W, u1 = double(x1 + 1) / W;
  const double v0 = 1 - double(y1 + 1) / H, v1 = 1 - double(y0) / H;
  InterpolateFrameCorners(frame, coords, mercator, u0, v0, u1, v1, out.corners);
  return true;
}

void InterpolateFrameCorners(const _FPOINT frame[4], CoordInfo& coords, const WebMercator* mercator, double u0,
                             double v0, double u1, double v1, _FPOINT out[4]) {
  _FPOINT q[4];
  for (int i = 0; i < 4; ++i) {
    q[i] = frame[i];
    if (mercator) {
      _FPOINT ll;
      coords.NativeToLonLat(frame[i], ll);
      q[i] = {mercator->LonToX(ll.x), mercator->LatToY(ll.y), 0};
    }
  }
  auto at = [&](double u, double v) {
    _FPOINT r{(1 - v) * ((1 - u) * q[0].x + u * q[3].x) + v * ((1 - u) * q[1].x + u * q[2].x),
              (1 - v) * ((1 - u) * q[0].y + u * q[3].y) + v * ((1 - u) * q[1].y + u * q[2].y), 0};
    if (mercator) {
      const _FPOINT ll{r.x * 180 / mercator->xScale, mercator->YToLat(r.y), 0};
      coords.LonLatToNative(ll, r);
    }
    return r;
  };
  out[0] = at(u0, v0);
  out[1] = at(u0, v1);
  out[2] = at(u1, v1);
  out[3] = at(u1, v0);
}
