// Node drawing: the node symbols of the layer's node rendering parameters, the end and
// junction node marks, and (steps 211 and 221) their circle fields and labels.
#include <array>
#include <cmath>

#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "render/paint/VltPaint.h"
#include "render/paint/arcs/ArcMarks.h"
#include "render/paint/points/ItemPassCommon.h"
#include "render/paint/points/PointSymbolPass.h"
#include "render/paint/points/VltPaintItemSteps.h"

using namespace itempass;

namespace {

constexpr int32_t kKindNode = 2;

// A node mark: a square (end node) or a circle of half size k.
void NodeShape(gfx::DC& dc, POINT p, int32_t k, bool square) {
  if (square)
    dc.Rectangle(p.x - k, p.y - k, p.x + k + 1, p.y + k + 1);
  else
    dc.Ellipse(p.x - k, p.y - k, p.x + k + 1, p.y + k + 1);
}

}  // namespace

NodeStepContext::NodeStepContext(VltPaint& paint, const uint8_t* flags, int32_t set) {
  VltLayer* l = paint.GetCurrentDrawLayer();
  if (!Init(paint, flags, kKindNode, set, l ? l->Nodes().Count : 0)) return;
  markEnd = flags[0] && disp->LDShape[0];
  markJunction = flags[1] && disp->LDShape[1];
  symbolEnd = flags[0] && disp->LDShape[2];
  symbolJunction = flags[1] && disp->LDShape[2];
  junctionHalf = int32_t(paint.GetSysEnv().nodeMetric / 2 / 25.4 * paint.GetLogicalDpi() + 0.5);
  endHalf = int32_t(junctionHalf * 2.5 / 3 + 0.5);
}

void VltPaint::DrawNodes(const uint8_t* flags, int32_t set, int32_t step) {
  NodeStepContext c(*this, flags, set);
  if (!c.valid) return;
  if (step == 201) {
    if ((c.symbolEnd || c.symbolJunction) && DrawNodeSymbols(*this, c) < 0) return;
    if (CheckCancel()) return;
    if (c.markEnd || c.markJunction) DrawNodeMarks(*this, c);
  } else if (step == 211) {
    DrawNodeCircleFields(*this, c);
  } else if (step == 221) {
    DrawNodeLabels(*this, c);
  }
}

int32_t DrawNodeSymbols(VltPaint& paint, NodeStepContext& c) {
  gfx::DC& dc = *paint.GetDC();
  PointSymbolPass pass(paint, kKindNode, c.set, *c.disp, c.params, c.db, c.keys);
  pass.highlightPen = paint.SelectArcPen(c.set == 0 ? 101 : 103);
  dc.SelectObject(gfx::Stock::NullBrush());
  paint.ClearLineBuffer();
  paint.ResetCurrentPos();
  auto highlightMark = [&](POINT d, bool end) {
    dc.SelectObject(gfx::Stock::NullBrush());
    dc.SelectObject(pass.highlightPen ? *pass.highlightPen : gfx::Stock::BlackPen());
    NodeShape(dc, d, end ? c.endHalf : c.junctionHalf, end);
    paint.FlushLineBuffer();
  };
  int32_t result = 0;
  for (int32_t i = 1; i <= c.count; ++i) {
    if ((i & 1023) == 1 && paint.CheckCancel()) {
      result = -1;
      break;
    }
    const VltNode* node = c.layer->GetNode(i, true);
    if (!node || !Drawable(node->State, node->Flags, paint.IsLayersOnly())) continue;
    const bool end = node->ArcCount == 1;
    if (end ? !c.symbolEnd : !c.symbolJunction) continue;
    if (!PassesViewTests(paint, node->Pos) || !IsItemShownOf(paint, c.db, i)) continue;
    SymbolItem item = BeginSymbolItem(paint, c, kKindNode, i, node->Pos, node->Flags);
    if (pass.DrawItemPatterns(item, [&] { highlightMark(item.device, end); }) == 0 && item.highlighted) {
      if ((paint.GetClipToViewFlag() & 1) && !InDevice(paint.GetClipDeviceRect(), item.device)) continue;
      highlightMark(item.device, end);
    }
  }
  dc.SelectObject(gfx::Stock::NullPen());
  return result;
}

void DrawNodeMarks(VltPaint& paint, NodeStepContext& c) {
  gfx::DC& dc = *paint.GetDC();
  RenderParams* defaults = const_cast<RenderParams*>(paint.GetDefaultRenderParams());
  const ArcPen* endPen = defaults ? defaults->GetArcPen(c.set == 0 ? 122 : 124, 1, nullptr) : nullptr;
  const ArcPen* junctionPen = defaults ? defaults->GetArcPen(c.set == 0 ? 121 : 123, 1, nullptr) : nullptr;
  bool markEnd = c.markEnd && endPen && paint.IsInScaleRange(endPen->Scale);
  bool markJunction = c.markJunction && junctionPen && paint.IsInScaleRange(junctionPen->Scale);
  if (!markEnd && !markJunction) return;
  paint.SyncPreviewDC();
  // Pens: highlight, flag-4, junction, end, blank, end halo, junction halo. The blank and
  // halo pens are ArcPen 101 at the junction pen's width; without ArcPen 101 they are made
  // from the mark pen itself.
  enum { kHighlight, kFlag4, kJunction, kEnd, kBlank, kEndHalo, kJunctionHalo, kPenCount };
  MarkPenSet pens(paint, kPenCount);
  pens[kHighlight] = MakeDefaultPen(paint, c.set == 0 ? 101 : 103);
  pens[kFlag4] = MakeDefaultPen(paint, 102);
  if (junctionPen) pens[kJunction] = junctionPen->CreateGdiPen(paint.GetLogicalDpi());
  if (endPen) pens[kEnd] = endPen->CreateGdiPen(paint.GetLogicalDpi());
  const ArcPen* pen101 = defaults ? defaults->GetArcPen(101, 1, nullptr) : nullptr;
  const ArcPen* base = pen101 ? pen101 : (junctionPen ? junctionPen : endPen);
  const float width = junctionPen ? junctionPen->Width : endPen->Width;
  const PolBrush* background = paint.GetDefaultPolBrush(200);
  pens[kBlank] = MakePenFrom(*base, width, background ? background->Color : 0xFFFFFF, paint.GetLogicalDpi());
  if (endPen) pens[kEndHalo] = MakePenFrom(*base, width, HaloColor(endPen->Color), paint.GetLogicalDpi());
  if (junctionPen)
    pens[kJunctionHalo] = MakePenFrom(*base, width, HaloColor(junctionPen->Color), paint.GetLogicalDpi());
  const bool halo = paint.GetSysEnv().tNodePattern & 1;
  for (int32_t i = 1; i <= c.count; ++i) {
    if ((i & 1023) == 1 && paint.CheckCancel()) break;
    const VltNode* node = c.layer->GetNode(i, true);
    if (!node || !Drawable(node->State, node->Flags, paint.IsLayersOnly())) continue;
    const bool end = node->ArcCount == 1;
    if (end ? !markEnd : !markJunction) continue;
    if (!InWorld(paint.GetWorldViewRect(), node->Pos)) continue;
    if (c.PatternOutOfScale(paint, i)) continue;
    if (!IsItemShownOf(paint, c.db, i)) continue;
    POINT d;
    paint.WorldToDevicePt(node->Pos, d);
    const uint32_t f = node->Flags;
    c.MarkOrVertexMark(paint, kKindNode, f, d, node->Pos);
    const int32_t own = end ? kEnd : kJunction;
    pens.Use(c.MarkPen(f, kBlank, kHighlight, kFlag4, size_t(own)));
    if ((paint.GetClipToViewFlag() & 1) && !InDevice(paint.GetClipDeviceRect(), d)) continue;
    const int32_t k = end ? c.endHalf : c.junctionHalf;
    if (!halo || (f & kFlagNoHalo)) {
      NodeShape(dc, d, k, end);
      continue;
    }
    pens.Use(end ? kEndHalo : kJunctionHalo);
    for (const POINT o : {POINT{-1, 0}, POINT{1, 0}, POINT{0, -1}, POINT{0, 1}})
      NodeShape(dc, POINT{d.x + o.x, d.y + o.y}, k, end);
    pens.Use(own);
    NodeShape(dc, d, k, end);
  }
  paint.FlushLineBuffer();
  dc.SelectObject(gfx::Stock::BlackPen());
}
