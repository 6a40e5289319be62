#include "render/background/decorations/VltLayerOverlay.h"

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace {

// Device pixels per ground unit at the map scale.
double PixelsPerUnit(int32_t dpi, double scale) { return scale > 0 ? dpi * 1000.0 / (25.4 * scale) : 0; }

struct LayerSize {
  _FRECT extent;
  double w = 0, h = 0;
};

LayerSize SizeOf(const VltLayer& layer, double k) {
  LayerSize s;
  layer.GetExtent(s.extent);
  s.w = (s.extent.maxx - s.extent.minx) * k;
  s.h = (s.extent.maxy - s.extent.miny) * k;
  return s;
}

}  // namespace

int32_t VltLayerOverlay::Draw(gfx::DC& dc, const _FRECT& view, int32_t dpi, int32_t anchor, double scale) {
  VltLayer* layer = ChooseLayer(view, dpi, scale);
  if (!layer) return 0;
  layer->LoadLinked(0, nullptr);
  PlaceLayer(dc, layer, view, dpi, anchor, scale);
  return 1;
}

VltLayer* VltLayerOverlay::ChooseLayer(const _FRECT& view, int32_t dpi, double scale) const {
  if (!project) return nullptr;
  const double tw = (view.maxx - view.minx) / 3, th = (view.maxy - view.miny) / 3;
  const double k = PixelsPerUnit(dpi, scale);
  VltLayer* best = nullptr;
  double bestDistance = 0;
  for (int32_t n = project->GetLayerCount() - 1; n >= 0; --n) {
    VltLayer* layer = project->GetLayerBy(n);
    if (!layer || !layer->IsVisibleAtScale(scale)) continue;
    const LayerSize s = SizeOf(*layer, k);
    const double d = std::hypot(s.w - tw, s.h - th);
    // Walking from the end with a strict test keeps the later layer of a tie.
    if (!best || d < bestDistance) {
      best = layer;
      bestDistance = d;
    }
  }
  return best;
}

void VltLayerOverlay::PlaceLayer(gfx::DC& dc, VltLayer* layer, const _FRECT& view, int32_t dpi, int32_t anchor,
                                 double scale) {
  const LayerSize s = SizeOf(*layer, PixelsPerUnit(dpi, scale));
  const double x0 = view.minx, y0 = view.miny, x1 = view.maxx, y1 = view.maxy;
  double gx = 0, gy = 0;
  const int32_t column = anchor & 3, row = anchor >> 2;
  if (column != 3 && row <= 2) {
    gx = column == 0 ? x0 : column == 1 ? x0 + (x1 - x0 - s.w) / 2 : x1 - s.w;
    gy = row == 0 ? y0 : row == 1 ? y0 + (y1 - y0 - s.h) / 2 : y1 - s.h;
  }
  gx = std::trunc(gx);
  gy = std::trunc(gy);
  DrawLayerAt(dc, layer, POINT{int32_t(gx + s.w / 2), int32_t(gy + s.h / 2)}, dpi, scale);
}

void VltLayerOverlay::DrawLayerAt(gfx::DC& dc, VltLayer* layer, POINT centre, int32_t dpi, double scale) {
  const double k = PixelsPerUnit(dpi, scale);
  const LayerSize s = SizeOf(*layer, k);
  const int32_t left = int32_t(centre.x - s.w / 2), top = int32_t(centre.y - s.h / 2);
  const int32_t penWidth = lineWidth * dpi / 96;

  std::unique_ptr<KwGdiContext> gp;
  std::unique_ptr<gfx::GpPen> gpPen;
  KwGdiLib* lib = KwGdiLib::GetInstance();
  if (rasterMode != kRopNot && rasterMode != kRopXorPen && lib && lib->IsEnabled() && lib->UseForLines()) {
    gp = KwGdiLib::CreateContext(dc);
    if (gp) {
      const uint32_t a = alpha ? alpha : 255;
      const uint32_t argb = (a << 24) | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
      gpPen = CreateGdipPen(argb, float(penWidth), 0x2200);
    }
  }
  if (!gpPen) {
    gp.reset();
    dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, penWidth, color & 0xFFFFFF));
  }
  std::vector<POINT> pts;
  for (int32_t id = 1; id <= layer->Arcs().Count; ++id) {
    const VltArc* arc = layer->GetArc(id, true);
    if (!arc || !arc->IsLive() || !arc->Points || arc->PointCount < 2) continue;
    pts.resize(size_t(arc->PointCount));
    for (int32_t i = 0; i < arc->PointCount; ++i) {
      const _FPOINT& p = arc->Points[i];
      pts[size_t(i)] = POINT{int32_t((p.x - s.extent.minx) * k + left), int32_t(s.h - (p.y - s.extent.miny) * k + top)};
    }
    if (gp)
      gp->DrawPolylineWith(gpPen.get(), pts.data(), int(pts.size()));
    else
      dc.Polyline(pts.data(), int(pts.size()));
  }
  if (gp) {
    gp->Flush();
  } else {
    dc.SelectObject(gfx::Stock::BlackPen());
  }
}

void DrawPaintLayerOverlay(VltPaint& paint) {
  VltLayerOverlay* overlay = paint.GetLayerOverlay();
  VltDispMode* mode = paint.GetDispMode();
  gfx::DC* dc = paint.GetDC();
  if (paint.CheckCancel() || !overlay || !mode || paint.IsLayersOnly() || !dc) return;
  const uint8_t flags = mode->Block()[DispModeBlockAt::OverlayFlags];
  if (!(flags & 0x10)) return;
  overlay->Draw(*dc, paint.GetDeviceRect(), paint.GetLogicalDpi(), flags & 0x0F, paint.GetScale());
}
