#include "app/layers/grid/GridPenRows.h"

#include "graphics/style/StyleRecords.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/engine/FittedLine.h"

namespace {

// Geometric pen with flat ends.
constexpr uint32_t kSampleStyle = 0x10200;

void FillBox(gfx::DC& dc, const RECT& r, COLORREF colour) {
  const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, colour));
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(colour));
  dc.Rectangle(r.left, r.top, r.right, r.bottom);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void FillRow(gfx::DC& dc, const RECT& row, int32_t item, int32_t chosen, bool highlighted, bool inList) {
  FillBox(dc, row, RGB(255, 255, 255));
  if (!inList) return;
  if (item == chosen)
    FillBox(dc, RECT{row.left + 1, row.top + 1, row.right - 1, row.bottom - 1},
            highlighted ? RGB(255, 128, 0) : RGB(255, 192, 0));
  else if (highlighted)
    FillBox(dc, RECT{row.left + 1, row.top + 1, row.right - 1, row.bottom - 1}, RGB(255, 192, 128));
}

}  // namespace

void DrawGridPenStyleRow(gfx::DC& dc, const RECT& row, int32_t item, int32_t chosen, bool highlighted, bool inList) {
  FillRow(dc, row, item, chosen, highlighted, inList);
  ArcPen pen;
  pen.Style = uint32_t(item) | kSampleStyle;
  pen.Width = 0.3f;
  pen.Color = RGB(0, 0, 0);
  DrawArcPenSample(nullptr, dc, pen, row);
}

void DrawGridPenWidthRow(gfx::DC& dc, const RECT& row, int32_t item, int32_t chosen, bool highlighted, bool inList) {
  FillRow(dc, row, item, chosen, highlighted, inList);
  const double w = item < 0 ? 0.1 : item * 0.1;
  const gfx::Font old = dc.SelectObject(gfx::Stock::DefaultGuiFont());
  dc.SetBkMode(gfx::TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  RECT text{inList ? row.left + 6 : row.left, row.top, row.right, row.bottom};
  dc.DrawText(KwFormat(u"%3.1f mm", w), text,
              gfx::DT_SINGLELINE | gfx::DT_VCENTER | (inList ? gfx::DT_LEFT : gfx::DT_CENTER));
  dc.SelectObject(old);
  if (!inList) return;
  ArcPen pen;
  pen.Style = kSampleStyle;
  pen.Width = float(w);
  pen.Color = RGB(0, 0, 0);
  DrawArcPenSample(nullptr, dc, pen, RECT{row.left + 50, row.top, row.right, row.bottom});
}
