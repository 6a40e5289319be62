// Mesh-cell labels (per-layer step 523): the column and row and the attribute values of
// every visible cell of the drawing layer's regular grid, written at the cell's centre,
// with an optional dot there and a circle round selected cells. Only drawn when the cells
// are large enough on the screen.
#include <algorithm>
#include <array>
#include <cmath>

#include "model/base/CoordInfo.h"
#include "model/base/LayerDisp.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/layer/VltLayerItems.h"
#include "platform/gfx/DC.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/paint/VltPaint.h"
#include "render/paint/points/ItemPassCommon.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr int32_t kStepMeshCells = 523;
constexpr COLORREF kMarkColour = 0x800080;

}  // namespace

void DrawMeshCellLabels(VltPaint& paint, int32_t elementFlag, int32_t other, int32_t code) {
  VltLayer* layer = paint.GetCurrentDrawLayer();
  VltPaintProject* project = paint.GetProject();
  if (paint.CheckCancel() || elementFlag == 0 || !layer || !project || !paint.GetDC()) return;
  const int32_t cellCount = layer->CountMeshCells();
  const int32_t columns = layer->GetMeshColumns(), rows = layer->GetMeshRows();
  if (cellCount <= 0 || columns <= 0 || rows <= 0) return;
  const int32_t selection = paint.GetSelectionMode();
  const bool selectedOnly = selection == 1 || (selection == 2 && layer == project->GetCurrentLayer());
  const LayerDisp* q = paint.GetLayerDisp(layer, kVltKindMeshCell, other);
  if (!q || !paint.IsInScaleRange(LayerDispScale(*q)) || code != kStepMeshCells) return;

  // The share of the frame in view, the frame taken as an image of 1000 x 1000 units.
  _ROTRECT frame;
  if (!layer->GetFrame(frame) || frame.width <= 0 || frame.height <= 0) return;
  const uint32_t option = layer->Data().Projection == 0 && paint.ViewTransform().IsWebMercator() ? 1u : 0u;
  ImageSourceRect visible;
  double scale = 1;
  if (!paint.PlaceImageByRect(frame, 0, 0, _FRECT{0, 0, 1000, 1000}, visible, &scale, option)) return;
  const int32_t nx = int32_t(columns * (visible.x1 - visible.x0) / 1000);
  const int32_t ny = int32_t(rows * (visible.y1 - visible.y0) / 1000);
  const _FRECT& device = paint.GetDeviceRect();
  const VltPaintSettings& settings = paint.Settings();
  if (nx < 1 || ny < 1 || settings.hMeshTextPX <= 0 || settings.hMeshTextPY <= 0) return;
  if (nx > (device.maxx - device.minx) / settings.hMeshTextPX || ny >= (device.maxy - device.miny) / settings.hMeshTextPY)
    return;

  AttrFieldSlots slots;
  std::array<int32_t, itempass::kMaxLabelFields + 1> fields;
  fields.fill(-1);
  const int32_t n = itempass::SelectLabelFields(paint, layer, kVltKindMeshCell, other, slots, fields.data());
  fields[size_t(std::clamp(n, 0, itempass::kMaxLabelFields))] = -1;
  const bool showIndex = q->LDAttrib[7] != 0, dots = q->LDShape[3] != 0;
  if (!showIndex && n <= 0 && !dots) return;

  gfx::DC& dc = *paint.GetDC();
  const gfx::Brush purple = gfx::Brush::Solid(kMarkColour);
  const gfx::Pen purplePen = gfx::Pen::Create(gfx::PS_SOLID, 1, kMarkColour);
  const gfx::Font oldFont = dc.SelectObject(gfx::Font(q->Font));
  const gfx::Brush oldBrush = dc.SelectObject(purple);
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  dc.SetTextColor(q->FontColor);

  // The range of cells in the view's bounding box.
  _FRECT extent;
  layer->GetExtent(extent);
  const double cw = (extent.maxx - extent.minx) / columns, ch = (extent.maxy - extent.miny) / rows;
  const _FRECT view = paint.GetViewRect().GetBounds();
  auto first = [](double v) { return std::isfinite(v) ? std::max(std::floor(v), 0.0) : 0.0; };
  const double c0 = first((view.minx - extent.minx) / cw), r0 = first((view.miny - extent.miny) / ch);
  const double c1 = std::min(std::floor((view.maxx - extent.minx) / cw), double(columns - 1));
  const double r1 = std::min(std::floor((view.maxy - extent.miny) / ch), double(rows - 1));
  VltDb* db = layer->GetDb(kVltKindMeshCell);
  const KwString separator = paint.GetSysEnv().labelSeparator;
  for (int32_t i = 1; i <= cellCount; ++i) {
    const VltMeshCell* cell = layer->GetMeshCell(i);
    if (!cell || cell->Column < c0 || cell->Column > c1 || cell->Row < r0 || cell->Row > r1) continue;
    const bool selected = db && db->IsSelected(i);
    if (selectedOnly && !selected) continue;
    const _FPOINT centre{extent.minx + cw * (cell->Column + 0.5), extent.miny + ch * (cell->Row + 0.5), 0};
    KwString text;
    if (!layer->MeshCellAttrText(i, centre, showIndex, false, fields.data(), nullptr,
                                 q->Horzontal ? separator.c_str() : nullptr, text) ||
        text.empty())
      continue;
    POINT p;
    paint.WorldToDevicePt(centre, p);
    if (!selectedOnly && selected) {
      dc.SelectObject(purplePen);
      dc.SelectObject(gfx::Stock::NullBrush());
      dc.Ellipse(p.x - 5, p.y - 5, p.x + 6, p.y + 6);
      dc.SelectObject(gfx::Stock::NullPen());
      dc.SelectObject(purple);
    }
    if (dots) dc.Ellipse(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
    RECT box{0, 0, 0, 0};
    dc.DrawText(text, box, gfx::DT_CALCRECT);
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    box = RECT{p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h};
    dc.DrawText(text, box, gfx::DT_NOCLIP);
  }
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBrush);
}
