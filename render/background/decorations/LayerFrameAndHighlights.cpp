#include "render/background/decorations/LayerFrameAndHighlights.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "geometry/core/RectOutcode.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/style/StyleRecords.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "render/background/decorations/EllipseSymbol.h"
#include "render/engine/EngineSupport.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintProject.h"

namespace {

constexpr int32_t kCurrentFramePen = 141, kOtherFramePen = 142, kRangeScanPen = 103, kHighlightBrush = 201;

ArcPen* DefaultArcPen(const VltPaint& paint, int32_t code) {
  const RenderParams* params = paint.GetDefaultRenderParams();
  return params ? const_cast<RenderParams*>(params)->GetArcPen(code, 1, nullptr) : nullptr;
}

// The points' world box lies wholly on one outer side of the view.
bool OutsideView(const VltPaint& paint, const _FRECT& box) {
  const _FRECT& clip = paint.GetWorldViewRect();
  return (PointRectOutcode(_FPOINT(box.minx, box.miny), clip) & PointRectOutcode(_FPOINT(box.maxx, box.maxy), clip)) !=
         0;
}

// Fills one world polygon with the builder as prepared; false when it lies outside the view.
bool FillWorldPolygon(VltPaint& paint, const std::vector<_FPOINT>& points) {
  paint.ResetPolygonBuffer();
  _FRECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const _FPOINT& p : points) {
    paint.AddPolygonPoint(p, 0);
    box.minx = std::min(box.minx, p.x), box.maxx = std::max(box.maxx, p.x);
    box.miny = std::min(box.miny, p.y), box.maxy = std::max(box.maxy, p.y);
  }
  if (OutsideView(paint, box)) return false;
  paint.FlushPolygon();
  return true;
}

// The polygon builder set for a plain fill with the highlight style; the caller's
// builder comes back when this goes.
class HighlightFill {
 public:
  explicit HighlightFill(VltPaint& paint) : m_paint(paint), m_saved(paint.PolygonBuilder()) {
    VltPolygonBuilder& b = paint.PolygonBuilder();
    b.brush = paint.GetDefaultPolBrush(kHighlightBrush);
    b.fillFlag = b.brush ? 1 : 0;
    b.labelFlag = 0;
    b.labelPassFlag = 0;
    b.holesFlag = 0;
    b.gdipOff = 0;
    if (gfx::DC* dc = paint.GetDC()) dc->SelectObject(gfx::Stock::NullPen());
  }
  ~HighlightFill() { m_paint.PolygonBuilder() = m_saved; }

 private:
  VltPaint& m_paint;
  VltPolygonBuilder m_saved;
};

}  // namespace

void DrawLayerFrame(VltPaint& paint, uint8_t frameFlag, int32_t set) {
  if (paint.CheckCancel() || !frameFlag) return;
  gfx::DC* dc = paint.GetDC();
  const ArcPen* style = DefaultArcPen(paint, set == 0 ? kCurrentFramePen : kOtherFramePen);
  VltLayer* layer = paint.GetCurrentDrawLayer();
  if (!dc || !style || !layer) return;
  _FPOINT corners[4];
  if (!layer->GetCorners(corners)) return;
  _FPOINT device[4];
  for (int k = 0; k < 4; ++k) paint.WorldToDevice(corners[k], device[k]);
  paint.ClearLineBuffer();
  paint.ResetCurrentPos();
  KwGdiContext* gp = paint.GetGdiContext();
  const bool gdip = gp && !(style->Line2D & 1) && engine::DrawsLines(gp);
  std::unique_ptr<gfx::GpPen> gpPen;
  gfx::Pen oldPen;
  if (gdip) {
    gpPen = style->CreateGdipPen(paint.GetLogicalDpi(), true);
    gp->SelectPen(gpPen.get());
    paint.LineBuffer().useGdiPlus = 1;
  } else {
    oldPen = dc->SelectObject(style->CreateGdiPen(paint.GetLogicalDpi()));
    dc->SetBkMode(gfx::TRANSPARENT);
  }
  for (int k = 0; k < 4; ++k) paint.AddClippedDeviceSegment(device[k], device[(k + 1) % 4], nullptr);
  paint.FlushLineBuffer();
  if (gdip) {
    paint.LineBuffer().useGdiPlus = 0;
    gp->SelectPen(nullptr);
  } else {
    dc->SelectObject(gfx::Stock::BlackPen());
  }
}

void DrawHighlightShape(VltPaint& paint) {
  if (paint.CheckCancel()) return;
  VltPaintHighlights& h = paint.Highlights();
  if (h.mode == VltPaintHighlights::kPolygon && !h.points.empty()) {
    VltLayer* layer = paint.GetProject() ? paint.GetProject()->GetCurrentLayer() : nullptr;
    if (!layer) return;
    VltLayer* previous = paint.GetCurrentDrawLayer();
    paint.SetCurrentLayer(layer);
    {
      HighlightFill fill(paint);
      FillWorldPolygon(paint, h.points);
    }
    paint.SetCurrentLayer(previous);
  } else if (h.mode == VltPaintHighlights::kEllipse) {
    const _FPOINT a(h.rect.minx, h.rect.miny), b(h.rect.maxx, h.rect.maxy);
    const _FRECT& clip = paint.GetWorldViewRect();
    if (PointRectOutcode(a, clip) & PointRectOutcode(b, clip)) return;
    POINT da, db;
    paint.WorldToDevicePt(a, da);
    paint.WorldToDevicePt(b, db);
    DrawEllipseSymbol(paint, POINT{std::min(da.x, db.x), std::min(da.y, db.y)},
                      POINT{std::max(da.x, db.x), std::max(da.y, db.y)}, paint.GetDefaultPolBrush(kHighlightBrush),
                      nullptr);
  }
}

void DrawRangeScanVertices(VltPaint& paint) {
  if (paint.CheckCancel()) return;
  const std::vector<_FPOINT>& pts = paint.Highlights().rangeScan;
  gfx::DC* dc = paint.GetDC();
  if (pts.size() < 2 || !dc) return;
  paint.ClearLineBuffer();
  const std::optional<gfx::Pen> pen = paint.SelectArcPen(kRangeScanPen);
  for (size_t i = 0; i + 1 < pts.size(); ++i) paint.DrawLineClipped(pts[i], pts[i + 1]);
  paint.FlushLineBuffer();
  const int32_t circles = paint.GetProject() ? paint.GetProject()->GetKeyInt(u"@RangeScanVertex", 0) : 0;
  if (circles > 0) {
    dc->SelectObject(gfx::Stock::NullBrush());
    const int r = int(paint.GetSysEnv().nodeMetric / 2 / 25.4 * paint.GetLogicalDpi() + 0.5);
    const _FRECT& clip = paint.GetWorldViewRect();
    for (const _FPOINT& p : pts) {
      if (PointRectOutcode(p, clip) != 0) continue;
      POINT d;
      paint.WorldToDevicePt(p, d);
      dc->Ellipse(d.x - r, d.y - r, d.x + r + 1, d.y + r + 1);
    }
  }
  dc->SelectObject(gfx::Stock::BlackPen());
}

void DrawHighlightPolygons(VltPaint& paint) {
  if (paint.CheckCancel()) return;
  const std::vector<std::vector<_FPOINT>>& polygons = paint.Highlights().polygons;
  if (polygons.empty()) return;
  paint.SetCurrentLayer(paint.GetCurrentDrawLayer());
  HighlightFill fill(paint);
  for (const std::vector<_FPOINT>& polygon : polygons)
    if (!polygon.empty()) FillWorldPolygon(paint, polygon);
}
