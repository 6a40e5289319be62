// Height meshes as colour images (step 31): each manager renders the visible part of its
// area plus one cell into an image, which is drawn like any raster, pre-magnified when the
// view shows each image pixel two or more device pixels wide.
#include <algorithm>
#include <cmath>

#include "model/base/CoordInfo.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/images/MagnifiedCutOut.h"
#include "render/background/surfaces/SurfaceCommon.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/background/surfaces/SurfaceSources.h"
#include "render/background/surfaces/VltViewRect.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

// The pre-magnified block is kept within this many pixels a side.
constexpr int32_t kMaxMagnifiedSide = 4096;
constexpr double kMaxMagnification = 256;

}  // namespace

void DrawHMeshes(VltPaint& paint, VltPaintSurfaceProject& surfaces) {
  VltOverPrintScope scope(paint, nullptr, kOverPrintHMesh, 1);
  for (int32_t n = surfaces.GetHMeshMgrCount() - 1; n >= 0; --n) {
    if (paint.CheckCancel()) return;
    DrawHMesh(paint, surfaces, n);
  }
}

void DrawHMesh(VltPaint& paint, VltPaintSurfaceProject& surfaces, int32_t index) {
  VltPaintHMeshMgr* mgr = surfaces.GetHMeshMgrAt(index);
  if (paint.CheckCancel() || !mgr || !mgr->HasData() || !paint.GetDC()) return;
  const int32_t sync = SyncLayerState(paint, u"@HMeshDispSyncLayer", mgr->GetName());
  if (sync < 0 || (sync | mgr->GetDrawImage()) == 0) return;
  if (!InOwnScaleRange(paint, mgr->GetScaleDispControl())) return;

  CoordInfo d;
  CoordInfoData data;
  d.SetCoordParam(mgr->GetCoordInfo().GetCoordParam(data));
  _ROTRECT frame;
  _FPOINT corners[4];
  if (!paint.PrepareCoordConversion(&d, frame, corners) || frame.width <= 0 || frame.height <= 0) return;
  const bool mercatorView = paint.ViewTransform().IsWebMercator() != 0;
  const uint32_t o = mercatorView && d.Data().Projection == 0 ? 1u : 0u;
  ImageSourceRect visible;
  double s = 1;
  if (!paint.PlaceImageByRect(frame, 0, 0, _FRECT{0, 0, 1000, 1000}, visible, &s, o)) return;

  // The visible share of the extent, grown by one cell on every side within the extent.
  _FRECT e;
  d.GetExtent(e);
  double cx = mgr->GetMaxCellWidth(), cy = cx;
  if (d.IsDegree()) {
    d.MetresToNativeLengthAxis(mgr->GetMaxCellWidth(), &cx, true);
    d.MetresToNativeLengthAxis(mgr->GetMaxCellWidth(), &cy, false);
  }
  const double u0 = visible.x0 / 1000, u1 = visible.x1 / 1000;
  const double v0 = 1 - visible.y1 / 1000, v1 = 1 - visible.y0 / 1000;
  _FRECT r{e.minx + u0 * (e.maxx - e.minx) - cx, e.miny + v0 * (e.maxy - e.miny) - cy,
           e.minx + u1 * (e.maxx - e.minx) + cx, e.miny + v1 * (e.maxy - e.miny) + cy};
  r.minx = std::max(r.minx, e.minx);
  r.maxx = std::min(r.maxx, e.maxx);
  r.miny = std::max(r.miny, e.miny);
  r.maxy = std::min(r.maxy, e.maxy);

  auto frameOf = [&](const _FRECT& rect) {
    _ROTRECT f;
    VltViewRect::FromExtent(f, rect);
    d.SetFrame(f);
    return paint.PrepareCoordConversion(&d, frame, corners) != 0;
  };
  if (!frameOf(r)) return;
  _FPOINT p0, p1, p3;
  paint.ViewTransform().WorldToDevice(corners[0], p0);
  paint.ViewTransform().WorldToDevice(corners[1], p1);
  paint.ViewTransform().WorldToDevice(corners[3], p3);
  if (KwRound(std::hypot(p3.x - p0.x, p3.y - p0.y)) <= 0 || KwRound(std::hypot(p1.x - p0.x, p1.y - p0.y)) <= 0)
    return;

  const PackedDib image = mgr->RenderRectValues(r);
  const BITMAPINFOHEADER h = image.empty() ? BITMAPINFOHEADER{} : DibHeader(image);
  const int32_t w = h.biWidth, ih = std::abs(h.biHeight);
  if (image.empty() || w < 1 || ih < 1 || !frameOf(r)) return;

  const int32_t transparency = mgr->GetTransparent();
  const COLORREF key = mgr->GetTransparentColor();
  const int32_t mode = mgr->GetAlphaMode();
  const uint8_t alpha = uint8_t(mgr->GetAlpha());
  const uint32_t flags = o ? uint32_t(kDrawDibLatitudeRows) : 0u;
  if (paint.Settings().imageDrawMode != 0 && !paint.IsPrinting()) {
    ImageSourceRect part;
    double scale = 1;
    if (!paint.PlaceImageByPoints(corners, _FRECT{0, 0, double(w), double(ih)}, part, &scale, o)) return;
    scale = std::min({scale, kMaxMagnification, double(kMaxMagnifiedSide / w), double(kMaxMagnifiedSide / ih)});
    MagnifiedCutOut block;
    if (scale >= 2 &&
        MakeMagnifiedCutOut(image, part, scale, corners, d,
                            mercatorView && d.Data().Projection == 1 ? &paint.ViewTransform().Projector() : nullptr,
                            block, KwRound(scale))) {
      paint.DrawDib(&block.dib, block.corners, 0, nullptr, transparency, key, mode, alpha, flags);
      return;
    }
  }
  _FPOINT frameCorners[4];
  frame.GetCorners(frameCorners);
  paint.DrawDib(&image, frameCorners, 0, nullptr, transparency, key, mode, alpha, flags);
}
