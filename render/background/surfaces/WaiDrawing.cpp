// Wide-area raster sets: which layers are drawn at steps 21 and 22, how each image is
// placed, read whole or in pieces and drawn, and the loading of the tiles of tiled images
// before the drawing pass.
#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/projection/WebMercator.h"
#include "graphics/KwDibEnlarge.h"
#include "model/base/CoordInfo.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/render/VltDispMode.h"
#include "raster/widearea/VltWImage.h"
#include "raster/widearea/VltWai.h"
#include "raster/widearea/VltWaiLayer.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/images/MagnifiedCutOut.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/background/surfaces/SurfaceSources.h"
#include "render/background/surfaces/VltViewRect.h"
#include "render/background/surfaces/WaiImageDrawing.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/background/webmaps/OffsetLayer.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr int64_t kMaxRotatedWholePixels = 100000000;
constexpr int32_t kMaxEnlargedSide = 10000;
constexpr int32_t kMaxEnlargement = 256;
constexpr int32_t kSortByWE = 5;
constexpr int32_t kToleranceKey = 0xC0;

bool DrawableRecord(const _VltWaiImage* r) { return r && r->Hide != 1 && r->header.biSize == 40; }

int32_t Width(const _VltWaiImage& r) { return r.header.biWidth; }
int32_t Height(const _VltWaiImage& r) { return std::abs(r.header.biHeight); }

bool DibSize(const PackedDib* dib, int32_t& w, int32_t& h) {
  if (!dib || dib->size() < 40) return false;
  const BITMAPINFOHEADER hd = DibHeader(*dib);
  w = hd.biWidth, h = std::abs(hd.biHeight);
  return w > 0 && h > 0;
}

PaletteEdit EditOf(const VltWaiLayer& layer) {
  PaletteEdit e;
  e.hideMask = layer.GetBitMask().BitMask;
  e.planeMask = layer.GetBitMask().BitMaskC;
  e.planeColours = layer.GetBitMask().Colors;
  return e;
}

// The layers listed for drawing or preloading; empty when there are none.
std::vector<int32_t> ListLayers(VltPaint& paint, VltWai& set, bool drawing) {
  std::vector<int32_t> list;
  VltPaintProject* project = paint.GetProject();
  if (set.GetDrawAllLayer()) {
    const int32_t order = drawing && project ? project->GetKeyInt(u"@WaiLayerOrderMode", 0) : 0;
    set.CollectLayers(paint.GetScale(), nullptr, list, 2 * order);
    return list;
  }
  VltLayer* current = project ? project->GetCurrentLayer() : nullptr;
  CoordInfo fallback;
  CoordInfo& view = current ? static_cast<CoordInfo&>(*current) : fallback;
  const _FRECT& d = paint.GetDeviceRect();
  const RECT device{int32_t(d.minx), int32_t(d.miny), int32_t(d.maxx), int32_t(d.maxy)};
  const int32_t index = set.SelectLayerForView(view, paint.GetWorldViewRect(), device, paint.GetScale(), nullptr, 0,
                                               drawing ? &paint.LayerVisibilityOverrides() : nullptr);
  if (index >= 0) list.push_back(index);
  return list;
}

// Whether a layer that follows the project layer of its name may be drawn.
bool LinkAllows(VltPaint& paint, VltWaiLayer& layer) {
  if (!layer.GetFollowProjectLayer()) return true;
  VltPaintProject* project = paint.GetProject();
  VltDispModeProject* tree = project ? project->GetLayerTree() : nullptr;
  const KwString name = layer.GetName();
  VltLayer* namesake = tree ? tree->FindLayer(name) : nullptr;
  if (!namesake) return true;
  const auto& overrides = paint.LayerVisibilityOverrides();
  const auto it = overrides.find(namesake->GetId());
  const bool shown = it != overrides.end() ? it->second != 0 : namesake->GetStatus() != 0;
  if (!shown) return false;
  return !paint.GetScaleRangeControl() || paint.IsInScaleRange(namesake->GetScaleDispControl());
}

void PreloadWaiImageTiles(VltPaint& paint, VltWaiLayer& layer, int32_t index) {
  _VltWaiImage* r = layer.GetImage(index);
  if (!DrawableRecord(r)) return;
  CoordInfo info;
  info.SetCoordParam(r->placement);
  _ROTRECT frame;
  _FPOINT corners[4];
  if (!paint.PrepareCoordConversion(&info, frame, corners) || frame.width <= 0 || frame.height <= 0) return;
  const double a = frame.angle;
  frame.angle = 0;
  const int32_t W = Width(*r), H = Height(*r);
  const uint32_t option = paint.ViewTransform().IsWebMercator() && info.Data().Projection == 0 ? 1u : 0u;
  ImageSourceRect v;
  double s = 1;
  if (!paint.PlaceImageByRect(frame, 0, a, _FRECT{0, 0, double(W), double(H)}, v, &s, option)) return;
  if (layer.GetAccessKind(index) < 3) return;
  VltWImage* image = layer.OpenTiledImage(index);
  if (!image) return;
  _LRECT area{std::max(int32_t(std::floor(v.x0)), 0), std::max(int32_t(std::floor(v.y0)), 0),
              std::min(int32_t(std::ceil(v.x1)), W - 1), std::min(int32_t(std::ceil(v.y1)), H - 1)};
  image->PreloadArea(area, s, 0);
}

}  // namespace

_VltWaiImage* WaiLayerReader::GetImage(int32_t index) { return m_layer.GetImage(index); }
int32_t WaiLayerReader::GetAccessKind(int32_t index) { return m_layer.GetAccessKind(index); }
const PackedDib* WaiLayerReader::LoadImage(int32_t index, double scale) {
  if (!m_layer.LoadImage(index, scale)) return nullptr;
  _VltWaiImage* r = m_layer.GetImage(index);
  return r && r->dib ? r->dib.get() : nullptr;
}
const PackedDib* WaiLayerReader::LoadImageRegion(int32_t index, _LRECT& rect, double factor) {
  return m_layer.LoadImageRegion(index, rect, factor);
}

WaiDibSink PaintDibSink(VltPaint& paint) {
  return [&paint](const WaiDibCall& c) {
    paint.DrawDib(c.dib, c.corners, c.colour, c.edit, c.transparency, c.key, c.mode, c.alpha, c.flags);
  };
}

std::vector<_LRECT> WaiPieces(int32_t x0p, int32_t y0p, int32_t x1p, int32_t y1p, int32_t n) {
  std::vector<_LRECT> out;
  if (n < 1 || x1p < x0p || y1p < y0p) return out;
  const int32_t sx = (x1p - x0p + 1) / n, sy = (y1p - y0p + 1) / n;
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) {
      _LRECT p;
      p.left = x0p + c * sx;
      p.top = y0p + r * sy;
      p.right = c == n - 1 ? x1p : std::min(p.left + sx, x1p);
      p.bottom = r == n - 1 ? y1p : std::min(p.top + sy, y1p);
      out.push_back(p);
    }
  return out;
}

int32_t WaiPieceCount(double s, double w, double h, uint64_t budget, int32_t blockW, int32_t blockH) {
  const double estimate = s * w * s * h * 4 * 2;
  // The estimate is a count of bytes: beyond 2^63 (or not a number) it is as large as can be.
  const uint64_t bytes = !(estimate > 0) ? 0 : estimate >= 9.2e18 ? UINT64_MAX : uint64_t(estimate);
  uint64_t n = (budget ? bytes / budget : bytes) + 1;
  if (n > 1) n = uint64_t(std::sqrt(double(n)) + 1);
  // A piece keeps at least one pixel a side.
  const int64_t most = std::max<int64_t>(1, std::min(blockW, blockH));
  return int32_t(std::min<uint64_t>(n, uint64_t(most)));
}

int32_t WaiEnlargeFactor(double s, int32_t w, int32_t h) {
  if (!(s >= 2) || w < 1 || h < 1) return 1;
  const int32_t k = int32_t(std::min(std::floor(s + 1e-10), double(kMaxEnlargement)));
  const int32_t m = std::min({k, kMaxEnlargedSide / w, kMaxEnlargedSide / h});
  return m >= 2 ? m : 1;
}

void DrawWaiImage(VltPaint& paint, VltWaiLayer& layer, int32_t index, int32_t transparency, WaiImageReader* reader,
                  const WaiDibSink& sink) {
  WaiLayerReader own(layer);
  WaiImageReader& read = reader ? *reader : own;
  const WaiDibSink draw = sink ? sink : PaintDibSink(paint);
  _VltWaiImage* r = read.GetImage(index);
  if (!DrawableRecord(r) || paint.CheckCancel()) return;
  CoordInfo info;
  info.SetCoordParam(r->placement);
  const int32_t W = Width(*r), H = Height(*r);
  if (W < 1 || H < 1) return;
  _ROTRECT frame;
  _FPOINT c[4];
  if (!paint.PrepareCoordConversion(&info, frame, c) || frame.width <= 0 || frame.height <= 0) return;

  VltCoordConversionScope scope(paint);
  const int32_t semi = paint.Settings().semiCoordConv;
  scope.Begin(info, semi);
  info.GetFrame(frame);
  info.GetCorners(c);
  const double a = frame.angle;
  frame.angle = 0;
  VltViewTransform& transform = paint.ViewTransform();
  const bool mercatorView = transform.IsWebMercator() != 0;
  const uint32_t option1 = mercatorView && info.Data().Projection == 0 ? 1u : 0u;
  const uint32_t options = option1 | (paint.GetRotationDeg() != 0 ? 2u : 0u);
  _FPOINT shift;
  if (FindOffsetLayerShift(paint.GetProject(), u"@WAIOFFSET", shift)) {
    for (_FPOINT& p : c) p.x += shift.x, p.y += shift.y;
    info.SetCorners(c);
    info.GetFrame(frame);
    scope.Begin(info, semi);
  }
  ImageSourceRect v;
  double s = 1;
  if (!paint.PlaceImageByPoints(c, _FRECT{0, 0, double(W), double(H)}, v, &s, options)) return;

  WaiDibCall call;
  call.colour = layer.GetColor() | (layer.GetGrayed() ? 0xFE000000u : 0u);
  const PaletteEdit edit = EditOf(layer);
  call.edit = &edit;
  call.transparency = transparency;
  call.key = layer.GetColorTP();
  call.mode = layer.GetBlend();
  call.alpha = uint8_t(layer.GetAlpha());
  const int32_t k = read.GetAccessKind(index);
  auto drawAt = [&](const PackedDib* dib, const _FPOINT corners[4], uint32_t flags) {
    call.dib = dib;
    std::copy(corners, corners + 4, call.corners);
    call.flags = flags;
    draw(call);
  };

  // A rotated plain image is drawn whole when it is not too large.
  // The rotation flag: a frame turned by an angle, or given by free corners.
  const bool rotated = info.GetFrameMode() != 0 || info.Data().FreeCorners != 0;
  if (k == 0 && rotated) {
    if (const PackedDib* whole = read.LoadImage(index, s)) {
      if (paint.CheckCancel()) return;
      int32_t w = 0, h = 0;
      if (DibSize(whole, w, h) && int64_t(w) * h <= kMaxRotatedWholePixels) {
        drawAt(whole, c, 0);
        return;
      }
    }
  }

  // Rows equally spaced in Web Mercator y: the visible part follows from the view's
  // bounds projected the same way.
  bool mercatorImage = false;
  WebMercator wm;
  _FRECT B{};
  if (info.Data().Type == CoordInfoData::kTypeDegrees && info.Data().Projection == 1 && std::fabs(a) <= 1e-6) {
    _FRECT view, V;
    paint.ComputeWorldBounds(paint.GetDeviceRect(), view, nullptr);
    wm.ForwardRect(view, V);
    wm.ForwardRect(frame.GetBounds(), B);
    const double bw = B.maxx - B.minx, bh = B.maxy - B.miny;
    if (V.maxx > V.minx && V.maxy > V.miny && bw > 0 && bh > 0) {
      const double fx0 = (V.minx - B.minx) / bw, fx1 = (V.maxx - B.minx) / bw;
      const double fy0 = (V.miny - B.miny) / bh, fy1 = (V.maxy - B.miny) / bh;
      v = ImageSourceRect{fx0 * W, (1 - fy1) * H, fx1 * W, (1 - fy0) * H};
      mercatorImage = true;
    }
  }
  const uint32_t flags = (r->Cmyk ? uint32_t(kDrawDibOwnAlpha) : 0u) |
                         (mercatorImage ? uint32_t(kDrawDibMercatorRows) : uint32_t(kDrawDibLatitudeRows));
  const VltPaintSettings& settings = paint.Settings();
  const bool ultraFine = settings.imageDrawMode != 0;
  const bool partial = v.x0 > 0 || v.x1 < W || v.y0 > 0 || v.y1 < H;
  const bool pieces = k == 2 || k == 3 || (k == 1 && (partial || s <= 0.5));

  if (!pieces) {
    const PackedDib* whole = read.LoadImage(index, s);
    if (!whole || paint.CheckCancel()) return;
    int32_t w = 0, h = 0;
    if (!DibSize(whole, w, h)) return;
    if (w != W || h != H) {
      if (!paint.PlaceImageByPoints(c, _FRECT{0, 0, double(w), double(h)}, v, &s, option1)) return;
    }
    if (ultraFine && s > 2) {
      s = std::min(s, double(kMaxEnlargement));
      MagnifiedCutOut block;
      if (MakeMagnifiedCutOut(*whole, v, s, c, info, mercatorView ? &transform.Projector() : nullptr, block,
                              KwRound(s))) {
        drawAt(&block.dib, block.corners, flags);
        return;
      }
    }
    drawAt(whole, c, flags);
    return;
  }

  // In pieces: each piece's device-size bitmap (8 bytes a pixel) stays within the budget.
  const uint64_t budget = uint64_t(std::max(settings.maxImageSize, 4)) * 1048576u;
  const int32_t dpi = paint.GetLogicalDpi();
  if (settings.maxImageLogPixels > 0 && settings.maxImageLogPixels < dpi)
    s = s / (double(dpi) / settings.maxImageLogPixels);
  const int32_t x0p = std::max(int32_t(std::floor(v.x0)), 0), y0p = std::max(int32_t(std::floor(v.y0)), 0);
  const int32_t x1p = std::min(int32_t(std::ceil(v.x1)), W - 1), y1p = std::min(int32_t(std::ceil(v.y1)), H - 1);
  if (x1p < x0p || y1p < y0p) return;
  const int32_t n = WaiPieceCount(s, v.x1 - v.x0, v.y1 - v.y0, budget, x1p - x0p + 1, y1p - y0p + 1);
  const bool magnify = s >= 2 && (ultraFine || settings.moireFix);
  for (const _LRECT& piece : WaiPieces(x0p, y0p, x1p, y1p, n)) {
    if (paint.CheckCancel()) return;
    _LRECT got = piece;
    const PackedDib* dib = read.LoadImageRegion(index, got, s <= 0.5 ? s : 1);
    if (!dib && s <= 0.5) {
      got = piece;
      dib = read.LoadImageRegion(index, got, 1);
    }
    int32_t pw = 0, ph = 0;
    if (!DibSize(dib, pw, ph)) continue;
    _FPOINT corners[4];
    if (mercatorImage) {
      const double fx0 = double(got.left) / W, fx1 = double(got.right + 1) / W;
      const double fy0 = double(got.top) / H, fy1 = double(got.bottom + 1) / H;
      const double bw = B.maxx - B.minx, bh = B.maxy - B.miny;
      _FPOINT lo, hi;
      wm.Inverse(_FPOINT{B.minx + bw * fx0, B.miny + bh * (1 - fy1), 0}, lo);
      wm.Inverse(_FPOINT{B.minx + bw * fx1, B.miny + bh * (1 - fy0), 0}, hi);
      _ROTRECT pf;
      VltViewRect::FromExtent(pf, _FRECT{lo.x, lo.y, hi.x, hi.y});
      pf.GetCorners(corners);
    } else {
      InterpolateFrameCorners(c, info, nullptr, double(got.left) / W, 1 - double(got.bottom + 1) / H,
                              double(got.right + 1) / W, 1 - double(got.top) / H, corners);
    }
    PackedDib enlarged;
    const int32_t m = magnify ? WaiEnlargeFactor(s, pw, ph) : 1;
    if (m >= 2) enlarged = EnlargeDib(dib, m, settings.moireFix);
    drawAt(enlarged.empty() ? dib : &enlarged, corners, flags);
  }
}

void DrawWaiLayers(VltPaint& paint, VltPaintSurfaceProject& surfaces, int32_t pass, const WaiImageFn& drawImage) {
  VltWai* set = surfaces.GetWai();
  if (paint.CheckCancel() || !set) return;
  const std::vector<int32_t> list = ListLayers(paint, *set, true);
  if (list.empty()) return;
  VltOverPrintScope overPrint(paint, nullptr, kOverPrintWideArea, 1);
  if (VltDispMode* mode = paint.GetDispMode())
    paint.SetScaleRangeControl(mode->Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ScaleCtrl]);
  for (int32_t index : list) {
    if (paint.CheckCancel()) return;
    VltWaiLayer* layer = set->GetLayer(index);
    if (!layer || !LinkAllows(paint, *layer)) continue;
    if ((pass == 1) != (layer->GetTopLevel() != 0)) continue;
    const VltGdiSuspendScope gdi(paint, layer->GetNoGdiplus() != 0);
    layer->SortImages(kSortByWE);
    int32_t t = layer->GetTransparent() || layer->GetTopLevel() ? 1 : 0;
    if (t == 1 && layer->GetTransparentEx() != 0) t = int32_t(layer->GetTransparentEx()) | kToleranceKey;
    for (int32_t i = 0; i < layer->GetImageCount(); ++i) {
      if (paint.CheckCancel()) return;
      if (drawImage)
        drawImage(*layer, i, t);
      else
        DrawWaiImage(paint, *layer, i, t);
    }
  }
}

void PreloadWaiTiles(VltPaint& paint, VltPaintSurfaceProject& surfaces) {
  VltWai* set = surfaces.GetWai();
  if (paint.CheckCancel() || !set) return;
  for (int32_t index : ListLayers(paint, *set, false)) {
    VltWaiLayer* layer = set->GetLayer(index);
    for (int32_t i = 0; layer && i < layer->GetImageCount(); ++i) PreloadWaiImageTiles(paint, *layer, i);
  }
}
