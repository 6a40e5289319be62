// The attribute steps of nodes and points that are no labels: circle-display fields (211
// and 411) and the union lines of points (411); and the item and label-scale tests the
// attribute and label steps share.
#include <algorithm>
#include <cmath>

#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "render/paint/VltPaint.h"
#include "render/paint/points/ItemPassCommon.h"
#include "render/paint/points/VltPaintItemSteps.h"

using namespace itempass;

namespace {

constexpr int32_t kKindNode = 2, kKindPoint = 4;
constexpr COLORREF kUnionColor = 0xC0C0FF;
constexpr uint32_t kPenNullStyle = 5;

// The label scale test: a per-item scale field or label scale control decides when there
// is one (`controlled` bits); otherwise an item whose pattern is out of its own scale range
// fails.
bool PassesLabelScale(VltPaint& paint, const ItemStepContext& c, const AttrFieldSlots& slots, int32_t record,
                      int32_t fieldCount, int32_t controlled) {
  const int32_t bits = paint.GetItemScaleFlags(c.db, slots, record, fieldCount, 1);
  if (bits & controlled) return (bits & 0x26) != 0;
  return !c.PatternOutOfScale(paint, record);
}

void DrawCircles(VltPaint& paint, const AttrFieldSlots& slots, VltDb* db, int32_t record, const _FPOINT& world) {
  VltPaintDecorations& decorations = paint.Neighbours().Decorations();
  for (int32_t k = 0; k < AttrFieldSlots::kCircleCount; ++k) {
    const int32_t field = slots.v[AttrFieldSlots::kCircleFirst + k];
    if (field < 0) break;
    decorations.DrawCircleField(paint, record, world, db, field);
  }
}

}  // namespace

namespace {

// Circle fields of every drawable item that passes the label scale test; `item` gives the
// item record of an id (any state) or null.
template <class Get>
void DrawCircleFieldsOf(VltPaint& paint, ItemStepContext& c, int32_t kind, int32_t controlled, Get item) {
  AttrFieldSlots slots;
  int32_t list[kMaxLabelFields];
  const int32_t fields = SelectLabelFields(paint, c.layer, kind, c.set, slots, list);
  if (slots.v[AttrFieldSlots::kCircleFirst] < 0) return;
  for (int32_t i = 1; i <= c.count; ++i) {
    if ((i & 1023) == 1 && paint.CheckCancel()) return;
    const auto* rec = item(i);
    if (!rec || !Drawable(rec->State, rec->Flags, paint.IsLayersOnly()) || !IsItemShownOf(paint, c.db, i)) continue;
    if (!PassesLabelScale(paint, c, slots, i, fields, controlled)) continue;
    DrawCircles(paint, slots, c.db, i, rec->Pos);
  }
}

}  // namespace

void DrawNodeCircleFields(VltPaint& paint, NodeStepContext& c) {
  DrawCircleFieldsOf(paint, c, kKindNode, 0x11, [&](int32_t i) { return c.layer->GetNode(i, true); });
}

void DrawPointCircleFields(VltPaint& paint, PointStepContext& c) {
  DrawCircleFieldsOf(paint, c, kKindPoint, 0x33, [&](int32_t i) { return c.layer->GetPnt(i, true); });
}

void DrawPointUnionLines(VltPaint& paint, PointStepContext& c) {
  if (!c.layer->GetKeyInt(u"@UnionLine", 0) || paint.IsPrinting() || !c.layer->HasUnions(kKindPoint)) return;
  const VltItemStore<VltUnion>* unions = c.layer->Unions(kKindPoint);
  if (!unions) return;
  const int32_t dpi = paint.GetLogicalDpi();
  int32_t r = 6 * dpi / 96;
  RenderParams* params = const_cast<RenderParams*>(c.params);
  const ArcPen* arcPen = params ? params->GetArcPen(-1, 1, nullptr) : nullptr;
  const PolBrush* polBrush = params ? params->GetPolBrush(-1, 1, nullptr) : nullptr;
  gfx::Pen pen = gfx::Pen::Create(gfx::PS_SOLID, 5, kUnionColor);
  if (arcPen) {
    if ((arcPen->Style & 0xF) == kPenNullStyle) return;
    pen = arcPen->CreateGdiPen(dpi);
    r = int32_t(std::max(0.5, arcPen->Width * 1.5) / 25.4 * dpi + 0.5);
  }
  std::optional<gfx::Brush> made = polBrush ? PolBrush::CreateGdiBrush(polBrush, 0, 0) : std::nullopt;
  const gfx::Brush brush = made ? *made : gfx::Brush::Solid(kUnionColor);
  gfx::DC& dc = *paint.GetDC();
  const gfx::Pen oldPen = dc.SelectObject(pen);
  const gfx::Brush oldBrush = dc.SelectObject(brush);
  std::vector<POINT> points;
  for (int32_t u = 1; u <= unions->Count; ++u) {
    if ((u & 1023) == 1 && paint.CheckCancel()) break;
    const VltUnion* un = c.layer->GetUnion(kKindPoint, u);
    if (!un || un->MemberCount < 2) continue;
    points.clear();
    for (int32_t m = 0; m < un->MemberCount; ++m) {
      const VltPnt* pnt = c.layer->GetPnt(un->Members[m], true);
      if (!pnt) continue;
      POINT d;
      paint.WorldToDevicePt(pnt->Pos, d);
      points.push_back(d);
    }
    if (points.empty()) continue;
    dc.SelectObject(pen);
    dc.MoveTo(points[0].x, points[0].y);
    for (size_t k = 1; k < points.size(); ++k) dc.LineTo(points[k].x, points[k].y);
    dc.SelectObject(gfx::Stock::NullPen());
    for (const POINT& d : points) dc.Ellipse(d.x - r, d.y - r, d.x + r + 1, d.y + r + 1);
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}
