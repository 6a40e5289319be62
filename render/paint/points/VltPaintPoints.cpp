// Point drawing: the point symbols of the layer's point rendering parameters, the point
// marks (a circle with a diagonal cross), and (steps 411 and 421) their circle fields,
// union lines and labels.
#include <array>
#include <cmath>

#include "foundation/KwProfile.h"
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

constexpr int32_t kKindPoint = 4;

// The point mark: both diagonals of the cross, then the circle. `batched` sends the
// diagonals through the paint's line buffer.
void PointShape(VltPaint& paint, POINT p, int32_t r, int32_t arm, bool batched) {
  gfx::DC& dc = *paint.GetDC();
  if (batched) {
    paint.AddSegment(p.x - arm, p.y - arm, p.x + arm + 1, p.y + arm + 1);
    paint.AddSegment(p.x - arm, p.y + arm, p.x + arm + 1, p.y - arm - 1);
  } else {
    dc.MoveTo(p.x - arm, p.y - arm);
    dc.LineTo(p.x + arm + 1, p.y + arm + 1);
    dc.MoveTo(p.x - arm, p.y + arm);
    dc.LineTo(p.x + arm + 1, p.y - arm - 1);
  }
  dc.Ellipse(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
}

}  // namespace

PointStepContext::PointStepContext(VltPaint& paint, const uint8_t* flags, int32_t set) {
  VltLayer* l = paint.GetCurrentDrawLayer();
  if (l && paint.IsLayersOnly() && !l->AnyPntFlagged(kFlagLayersOnly)) return;
  if (!Init(paint, flags, kKindPoint, set, l ? l->Pnts().Count : 0)) return;
  marks = flags[0] && disp->LDShape[0];
  symbols = flags[0] && disp->LDShape[1];
  radius = int32_t(paint.GetSysEnv().pntMetric / 2 / 25.4 * paint.GetLogicalDpi() + 0.5);
  arm = int32_t(radius * 0.705);
  reverse = disp->LDAttrib[4] != 0;
}

void VltPaint::DrawPoints(const uint8_t* flags, int32_t set, int32_t step) {
  if (step != 401 && step != 411 && step != 421) return;
  PointStepContext c(*this, flags, set);
  if (!c.valid) return;
  PointDupCheck dups(c.reverse, KwGetProfileInt(u"SystemEnvMgr", u"DupCheckRange", 4));
  if (step == 401) {
    if (c.symbols && DrawPointSymbols(*this, c, dups) < 0) return;
    if (CheckCancel()) return;
    if (c.marks) DrawPointMarks(*this, c, dups);
    CheckCancel();
  } else if (step == 411) {
    DrawPointCircleFields(*this, c);
    DrawPointUnionLines(*this, c);
  } else {
    DrawPointLabels(*this, c, dups);
  }
}

int32_t DrawPointSymbols(VltPaint& paint, PointStepContext& c, PointDupCheck& dups) {
  gfx::DC& dc = *paint.GetDC();
  PointSymbolPass pass(paint, kKindPoint, c.set, *c.disp, c.params, c.db, c.keys);
  pass.SetBitmapFrameFactor(0.55);
  pass.highlightPen = paint.SelectArcPen(c.set == 0 ? 101 : 103);
  if (c.params && paint.CountsRenders(c.params->GetId())) pass.SetRenderCounting(c.params->GetId());
  paint.ClearLineBuffer();
  paint.ResetCurrentPos();
  auto highlightMark = [&](POINT d) {
    dc.SelectObject(gfx::Stock::NullBrush());
    dc.SelectObject(pass.highlightPen ? *pass.highlightPen : gfx::Stock::BlackPen());
    PointShape(paint, d, c.radius, c.arm, true);
    paint.FlushLineBuffer();
  };
  dups.Reset();
  int32_t result = 0;
  for (int32_t i = 1; i <= c.count; ++i) {
    if ((i & 1023) == 1 && paint.CheckCancel()) {
      result = -1;
      break;
    }
    const int32_t id = c.At(i);
    const VltPnt* pnt = c.layer->GetPnt(id, true);
    if (!pnt || !Drawable(pnt->State, pnt->Flags, paint.IsLayersOnly())) continue;
    if (!PassesViewTests(paint, pnt->Pos) || !IsItemShownOf(paint, c.db, id)) continue;
    SymbolItem item = BeginSymbolItem(paint, c, kKindPoint, id, pnt->Pos, pnt->Flags);
    if (dups.TestAndAdd(item.device)) continue;
    if (pass.DrawItemPatterns(item, [&] { highlightMark(item.device); }) == 0 && item.highlighted)
      highlightMark(item.device);
  }
  dc.SelectObject(gfx::Stock::NullPen());
  return result;
}

void DrawPointMarks(VltPaint& paint, PointStepContext& c, PointDupCheck& dups) {
  gfx::DC& dc = *paint.GetDC();
  dc.SelectObject(gfx::Stock::NullBrush());
  RenderParams* defaults = const_cast<RenderParams*>(paint.GetDefaultRenderParams());
  const ArcPen* markPen = defaults ? defaults->GetArcPen(c.set == 0 ? 131 : 132, 1, nullptr) : nullptr;
  if (!markPen || !paint.IsInScaleRange(markPen->Scale)) return;
  // Pens: highlight, mark, flag-4, blank, halo. The blank and halo pens are ArcPen 101 at
  // the mark pen's width; without ArcPen 101 they are made from the mark pen itself.
  enum { kHighlight, kMark, kFlag4, kBlank, kHalo, kPenCount };
  MarkPenSet pens(paint, kPenCount);
  pens[kHighlight] = MakeDefaultPen(paint, c.set == 0 ? 101 : 103);
  pens[kMark] = markPen->CreateGdiPen(paint.GetLogicalDpi());
  pens[kFlag4] = MakeDefaultPen(paint, 102);
  const ArcPen* pen101 = defaults->GetArcPen(101, 1, nullptr);
  const ArcPen& base = pen101 ? *pen101 : *markPen;
  const PolBrush* background = paint.GetDefaultPolBrush(200);
  pens[kBlank] = MakePenFrom(base, markPen->Width, background ? background->Color : 0xFFFFFF, paint.GetLogicalDpi());
  pens[kHalo] = MakePenFrom(base, markPen->Width, HaloColor(markPen->Color), paint.GetLogicalDpi());
  // The point marks' own mark-pattern word carries their halo switch.
  const bool halo = paint.GetSysEnv().pntPattern & 1;
  dups.Reset();
  for (int32_t i = 1; i <= c.count; ++i) {
    if ((i & 1023) == 1 && paint.CheckCancel()) break;
    const int32_t id = c.At(i);
    const VltPnt* pnt = c.layer->GetPnt(id, true);
    if (!pnt || !Drawable(pnt->State, pnt->Flags, paint.IsLayersOnly())) continue;
    if (!PassesViewTests(paint, pnt->Pos)) continue;
    if (c.PatternOutOfScale(paint, id)) continue;
    if (!IsItemShownOf(paint, c.db, id)) continue;
    POINT d;
    paint.WorldToDevicePt(pnt->Pos, d);
    if ((paint.GetClipToViewFlag() & 1) && !InDevice(paint.GetClipDeviceRect(), d)) continue;
    const uint32_t f = pnt->Flags;
    if (InWorld(paint.GetWorldViewRect(), pnt->Pos)) c.MarkOrVertexMark(paint, kKindPoint, f, d, pnt->Pos);
    if (dups.TestAndAdd(d)) continue;
    pens.Use(c.MarkPen(f, kBlank, kHighlight, kFlag4, kMark));
    if (!halo || (f & kFlagNoHalo)) {
      PointShape(paint, d, c.radius, c.arm, true);
      continue;
    }
    pens.Use(kHalo);
    for (const POINT o : {POINT{-1, 0}, POINT{1, 0}, POINT{0, -1}, POINT{0, 1}})
      PointShape(paint, POINT{d.x + o.x, d.y + o.y}, c.radius, c.arm, false);
    pens.Use(kMark);
    PointShape(paint, d, c.radius, c.arm, true);
  }
  paint.FlushLineBuffer();
  dc.SelectObject(gfx::Stock::BlackPen());
}
