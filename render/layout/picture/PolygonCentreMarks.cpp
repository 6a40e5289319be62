#include "render/layout/picture/PolygonCentreMarks.h"

#include <cmath>
#include <optional>

#include "foundation/KwTypes.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/base/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"
#include "render/paint/VltPaint.h"

namespace picture_paint {

namespace {

constexpr int32_t kPolygons = 3;
constexpr uint32_t kFlagExcluded = 0x2 | 0x8, kFlagHighlighted = 0x10000000, kFlagLayersOnly = 0x20000000;

}  // namespace

void DrawPolygonCentreMarks(VltPaint& paint, int32_t set) {
  VltLayer* layer = paint.GetCurrentDrawLayer();
  gfx::DC* dc = paint.GetDC();
  if (!layer || !dc || !layer->HasPols()) return;
  if (paint.IsLayersOnly() && !layer->AnyPolFlagged(kFlagLayersOnly)) return;
  const LayerDisp* disp = paint.GetLayerDisp(layer, kPolygons, set);
  if (!disp || !disp->LDShape[3] || paint.CheckCancel()) return;

  const int dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;
  const int c = int(paint.GetSysEnv().arrowMetric / 2 / 25.4 * dpi + 0.5);
  // Colours from the project's default parameters (the system's when it has none).
  auto* params = const_cast<RenderParams*>(paint.GetDefaultRenderParams() ? paint.GetDefaultRenderParams()
                                                                          : paint.GetSystemRenderParams());
  const ArcPen* pen = params ? params->GetArcPen(set == 0 ? 112 : 115, 1, nullptr) : nullptr;
  const PolBrush* highlight = params ? params->GetPolBrush(200, 1, nullptr) : nullptr;
  const COLORREF normalColour = pen ? pen->Color : 0;
  const COLORREF highlightColour = highlight ? highlight->Color : 0x0000FF;

  KwGdiContext* gdip = paint.GetGdiContext();
  const bool anti = gdip && !(pen && (pen->GdiplusFlag & 1)) && KwGdiLib::GetInstance()->UseForLines();
  const gfx::GpBrush normalGp = gfx::GpBrush::Solid(KwColorRefAToArgb(normalColour));
  const gfx::GpBrush highlightGp = gfx::GpBrush::Solid(KwColorRefAToArgb(highlightColour));
  const gfx::Brush normalBrush = gfx::Brush::Solid(normalColour & 0xFFFFFF);
  const gfx::Brush highlightBrush = gfx::Brush::Solid(highlightColour & 0xFFFFFF);
  gfx::Pen previousPen;
  if (!anti) previousPen = dc->SelectObject(gfx::Stock::NullPen());

  const _FRECT& clip = paint.GetWorldViewRect();
  const int32_t n = layer->MaxPolId();
  for (int32_t id = 1; id <= n; ++id) {
    if ((id & 255) == 0 && paint.CheckCancel()) break;
    const VltPol* pol = layer->GetPol(id);
    if (!pol || (pol->Flags & kFlagExcluded) || pol->Label.z == 0) continue;
    const _FPOINT& at = pol->Label;
    if (at.x < clip.minx || at.x > clip.maxx || at.y < clip.miny || at.y > clip.maxy) continue;
    const bool lit = (pol->Flags & kFlagHighlighted) != 0;
    POINT d;
    paint.WorldToDevicePt(at, d);
    if (anti) {
      gdip->FillEllipseWith(lit ? &highlightGp : &normalGp, d.x - c, d.y - c, 2 * c, 2 * c);
    } else {
      dc->SelectObject(lit ? highlightBrush : normalBrush);
      dc->Ellipse(d.x - c, d.y - c, d.x + c + 1, d.y + c + 1);
    }
  }
  if (!anti) {
    dc->SelectObject(gfx::Stock::NullBrush());
    dc->SelectObject(previousPen);
  }
}

}  // namespace picture_paint
