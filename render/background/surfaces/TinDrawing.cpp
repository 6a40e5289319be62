// TIN surfaces: the triangle edges as a wire net (step 32), the flat triangles as filled
// areas (step 33) and the height of every point (step 34).
#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/core/RectOutcode.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/base/CoordInfo.h"
#include "model/base/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/surfaces/SurfaceCommon.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/background/surfaces/SurfaceSources.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr int32_t kStepEdges = 32, kStepFlat = 33, kStepHeights = 34;
constexpr int32_t kFlatBrush = 203, kEdgePen = 143;
constexpr int32_t kKindMesh = 5;
constexpr double kFlatTolerance = 1e-10;
constexpr int kSmoothingNone = 3;

// The painter's view transform and world clip rectangle, put back on every return.
class TinScope {
 public:
  explicit TinScope(VltPaint& paint) : m_paint(paint), m_clip(paint.GetWorldViewRect()) {}
  ~TinScope() {
    m_paint.RestoreViewTransform();
    m_paint.SetWorldViewRect(m_clip);
  }
  TinScope(const TinScope&) = delete;
  TinScope& operator=(const TinScope&) = delete;

 private:
  VltPaint& m_paint;
  _FRECT m_clip;
};

// The triangles the parts use, with their three corners; `each` returns false to stop.
template <class F>
bool ForEachTriangle(VltPaint& paint, VltPaintTin& tin, F&& each) {
  const _FRECT clip = paint.GetWorldViewRect();
  const int32_t n = tin.GetTriangleCount();
  for (int32_t k = 1; k <= n; ++k) {
    if ((k & 4095) == 1 && paint.CheckCancel()) return false;
    const int32_t* t = tin.GetTriangle(k);
    if (!t || t[0] <= 0) continue;
    _FRECT box;
    if (!tin.GetTriangleBounds(k, box) || RectOutsideRect(box, clip) != 0) continue;
    const _FPOINT* v[3] = {tin.GetPoint(t[2]), tin.GetPoint(t[3]), tin.GetPoint(t[4])};
    each(k, t, v);
  }
  return true;
}

bool IsFlat(const _FPOINT* const v[3]) {
  return std::fabs(v[0]->z - v[1]->z) < kFlatTolerance && std::fabs(v[1]->z - v[2]->z) < kFlatTolerance;
}

int32_t Dpi(VltPaint& paint) { return paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96; }

// The project's default style of a code at the painter's scale (the last matching record).
PolBrush* DefaultBrush(VltPaint& paint, int32_t code) {
  auto* params = const_cast<RenderParams*>(paint.GetProject()->GetDefaultRenderParams());
  const double scale = paint.GetScale();
  return params ? params->GetPolBrush(code, 1, &scale) : nullptr;
}
ArcPen* PenOf(VltPaint& paint, const RenderParams* p, int32_t code) {
  const double scale = paint.GetScale();
  return p ? const_cast<RenderParams*>(p)->GetArcPen(code, 1, &scale) : nullptr;
}

void DrawFlatTriangles(VltPaint& paint, VltPaintTin& tin) {
  PolBrush* brush = DefaultBrush(paint, kFlatBrush);
  if (!brush) return;
  ArcPen* pen = PenOf(paint, paint.GetProject()->GetDefaultRenderParams(), kEdgePen);
  gfx::DC& dc = *paint.GetDC();
  KwGdiContext* gdip = paint.GetGdiContext();
  auto devicePoints = [&](const _FPOINT* const v[3], POINT pts[3]) {
    for (int i = 0; i < 3; ++i) paint.WorldToDevicePt(*v[i], pts[i]);
  };
  // Polygon with whatever pen and brush are selected.
  auto polygonEach = [&] {
    ForEachTriangle(paint, tin, [&](int32_t, const int32_t*, const _FPOINT* const v[3]) {
      if (!IsFlat(v)) return;
      POINT pts[3];
      devicePoints(v, pts);
      dc.Polygon(pts, 3);
    });
  };
  if (gdip && KwGdiLib::GetInstance()->UseForPolygons() && !(brush->GdiplusFlag & 1)) {
    std::unique_ptr<gfx::GpBrush> gp = brush->CreateGdipBrush(nullptr, 0, nullptr, paint.GetScale());
    const int savedSmoothing = gdip->GetSmoothingMode();
    if (brush->GdiplusFlag & 2) gdip->SetSmoothingMode(kSmoothingNone);
    const bool whole = ForEachTriangle(paint, tin, [&](int32_t, const int32_t*, const _FPOINT* const v[3]) {
      if (!IsFlat(v)) return;
      POINT pts[3];
      devicePoints(v, pts);
      gdip->FillPolygonWith(gp.get(), pts, 3);
    });
    gdip->SetSmoothingMode(savedSmoothing);
    gp.reset();
    if (!whole || !pen) return;
    const gfx::Pen gdiPen = pen->CreateGdiPen(Dpi(paint));
    dc.SelectObject(gfx::Stock::NullBrush());
    dc.SelectObject(gdiPen);
    dc.SetBkMode(gfx::TRANSPARENT);
    polygonEach();
    dc.SelectObject(gfx::Stock::BlackPen());
    return;
  }
  std::optional<gfx::Brush> gdiBrush = PolBrush::CreateGdiBrush(brush, 0, 0);
  const gfx::Brush previous = dc.SelectObject(gdiBrush ? *gdiBrush : gfx::Stock::NullBrush());
  dc.SelectObject(gfx::Stock::NullPen());
  if (pen) {
    dc.SelectObject(pen->CreateGdiPen(Dpi(paint)));
    dc.SetBkMode(gfx::TRANSPARENT);
  }
  polygonEach();
  dc.SelectObject(previous);
  dc.SelectObject(gfx::Stock::BlackPen());
}

void DrawEdges(VltPaint& paint, VltPaintTin& tin) {
  VltPaintProject* project = paint.GetProject();
  ArcPen* pen = PenOf(paint, project->FindRenderParams(u"@TIN"), kEdgePen);
  if (!pen) pen = PenOf(paint, project->GetDefaultRenderParams(), kEdgePen);
  if (!pen) return;
  gfx::DC& dc = *paint.GetDC();
  dc.SelectObject(pen->CreateGdiPen(Dpi(paint)));
  dc.SetBkMode(gfx::TRANSPARENT);
  // The edges go through the painter's clipped line batch, which draws in the current
  // layer's system: a stand-in layer with the TIN's descriptor is current meanwhile.
  VltLayer* const previous = paint.GetCurrentDrawLayer();
  VltLayer stand;
  CoordInfoData data;
  stand.SetCoordParam(tin.GetCoordInfo().GetCoordParam(data));
  paint.SetCurrentLayer(&stand);
  paint.ClearLineBuffer();
  paint.ResetCurrentPos();
  ForEachTriangle(paint, tin, [&](int32_t k, const int32_t* t, const _FPOINT* const v[3]) {
    for (int i = 0; i < 3; ++i) {
      const int32_t neighbour = t[5 + i];
      // A shared edge is drawn once, by the lower-numbered of its two triangles.
      if (neighbour >= 1 && neighbour <= k) continue;
      paint.SetCurrentPos(*v[i]);
      paint.LineToClipped(*v[(i + 1) % 3]);
    }
  });
  paint.FlushLineBuffer();
  if (previous) paint.SetCurrentLayer(previous);
  dc.SelectObject(gfx::Stock::BlackPen());
}

void DrawPointHeights(VltPaint& paint, VltPaintTin& tin) {
  LayerDisp* disp = paint.GetLayerDisp(paint.GetCurrentDrawLayer(), kKindMesh, 0);
  if (!disp) return;
  gfx::DC& dc = *paint.GetDC();
  LOGFONTW lf = disp->Font;
  lf.lfHeight = lf.lfHeight * Dpi(paint) / 96;
  lf.lfWidth = lf.lfWidth * Dpi(paint) / 96;
  dc.SelectObject(gfx::Font(lf));
  dc.SetTextColor(disp->FontColor);
  dc.SetTextAlign(gfx::TA_BASELINE);
  dc.SetBkMode(gfx::TRANSPARENT);
  const _FRECT clip = paint.GetWorldViewRect();
  const int32_t n = tin.GetPointCount();
  for (int32_t p = 1; p <= n; ++p) {
    if ((p & 255) == 1 && paint.CheckCancel()) break;
    const _FPOINT* pt = tin.GetPoint(p);
    if (!pt || PointRectOutcode(*pt, clip) != 0) continue;
    POINT d;
    paint.WorldToDevicePt(*pt, d);
    dc.TextOut(d.x, d.y, KwFormat(u"%.2f", pt->z));
  }
  dc.SelectObject(gfx::Stock::SystemFont());
}

}  // namespace

bool VltPaintTin::GetTriangleBounds(int32_t k, _FRECT& out) const {
  const int32_t* t = GetTriangle(k);
  if (!t) return false;
  for (int i = 0; i < 3; ++i) {
    const _FPOINT* p = GetPoint(t[2 + i]);
    if (!p) return false;
    if (i == 0) {
      out = {p->x, p->y, p->x, p->y};
    } else {
      out.minx = std::min(out.minx, p->x);
      out.miny = std::min(out.miny, p->y);
      out.maxx = std::max(out.maxx, p->x);
      out.maxy = std::max(out.maxy, p->y);
    }
  }
  return true;
}

void DrawTins(VltPaint& paint, VltPaintSurfaceProject& surfaces) {
  for (int32_t n = surfaces.GetTinCount() - 1; n >= 0; --n) {
    if (paint.CheckCancel()) return;
    DrawTin(paint, surfaces, n);
  }
}

void DrawTin(VltPaint& paint, VltPaintSurfaceProject& surfaces, int32_t index) {
  VltPaintProject* project = paint.GetProject();
  VltPaintTin* tin = surfaces.GetTinAt(index);
  if (paint.CheckCancel() || !tin || !project || !paint.GetDC()) return;
  const int32_t sync = SyncLayerState(paint, u"@TinDispSyncLayer", tin->GetName());
  if (sync < 0) return;
  const int32_t m = sync | tin->GetDispMode();
  if (m == 0 || !InOwnScaleRange(paint, tin->GetScaleDispControl())) return;
  CoordInfo& coords = tin->GetCoordInfo();
  _ROTRECT frame;
  if (!coords.GetFrame(frame) || frame.width <= 0 || frame.height <= 0) return;

  TinScope scope(paint);
  paint.BeginLayerCoordConversion(&coords, 0, nullptr);
  _FRECT deviceWorld;
  paint.ComputeWorldBounds(paint.GetDeviceRect(), deviceWorld, nullptr);
  paint.SetWorldViewRect(deviceWorld);
  const uint32_t option = paint.ViewTransform().IsWebMercator() && coords.Data().Projection == 0 ? 1u : 0u;
  ImageSourceRect visible;
  double scale = 1;
  if (!paint.PlaceImageByRect(frame, 0, 0, _FRECT{0, 0, 1000, 1000}, visible, &scale, option)) return;
  switch (paint.GetCurrentStep()) {
    case kStepFlat:
      if (m & 2) DrawFlatTriangles(paint, *tin);
      break;
    case kStepEdges:
      if (m & 1) DrawEdges(paint, *tin);
      break;
    case kStepHeights:
      if (m & 4) DrawPointHeights(paint, *tin);
      break;
    default:
      break;
  }
}
