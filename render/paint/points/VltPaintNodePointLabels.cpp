// Labels of nodes (step 221) and points (step 421): which items are labelled, how far a
// label is pushed off the item's mark and symbol, the members of a union sharing one set
// of texts, and the points' attribute tables ("@HtmlAttr").
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "geometry/core/PointInPolygon.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/points/HtmlTableKey.h"
#include "render/paint/points/ItemPassCommon.h"
#include "render/paint/points/PointSymbolPass.h"
#include "render/paint/points/VltPaintItemSteps.h"
#include "render/paint/text/VltLabelText.h"

using namespace itempass;

namespace {

constexpr int32_t kKindNode = 2, kKindPoint = 4;
constexpr int32_t kTypeTextAlign = 15;

// What a label step of either kind works with.
struct LabelStep {
  VltPaint& paint;
  ItemStepContext& c;
  int32_t kind;
  AttrFieldSlots slots{};
  int32_t fields[kMaxLabelFields + 1]{};
  int32_t fieldCount = 0;
  int32_t showId = 0, showXY = 0, showZ = 0;
  int32_t noTextAlign = 0;
  bool grouping = false;
  bool clipSet = false;
  KwString separator;
  bool hasSeparator = false;
  std::map<int32_t, std::vector<UnionLabelPos>> unions;

  LabelStep(VltPaint& p, ItemStepContext& ctx, int32_t k) : paint(p), c(ctx), kind(k) {
    const LayerDisp& d = *c.disp;
    showId = d.LDAttrib[7];
    showXY = d.LDAttrib[0];
    showZ = d.LDAttrib[1];
    noTextAlign = c.layer->GetKeyInt(k == kKindNode ? u"@NoNodeTextAlign" : u"@NoPntTextAlign", c.layer->NoTextAlign);
    if (d.Horzontal) {
      separator = paint.GetSysEnv().labelSeparator;
      hasSeparator = true;
    }
  }
  void SelectFields(int32_t selector) { fieldCount = SelectLabelFields(paint, c.layer, kind, selector, slots, fields); }
  // Whether the step draws anything: a show switch, or some label source of a size that
  // can be drawn.
  bool Draws() const {
    if (showId || showXY || showZ) return true;
    const bool sources =
        fieldCount > 0 || slots.v[AttrFieldSlots::kNoteCount] > 0 || slots.v[AttrFieldSlots::kNoteBCount] > 0;
    return sources && paint.IsLabelSizeDrawable(slots, c.disp->SizeFix, c.disp->Font);
  }
  // Screen text, the label colour and alignment, union grouping.
  void Begin() {
    const _LRECT* screen = paint.GetScreenTextRect();
    if (c.layer->TextInScreen && screen) {
      paint.TextPainter().SetFrameRect(*screen);
      clipSet = true;
    }
    gfx::DC& dc = *paint.GetDC();
    dc.SetTextColor(c.disp->FontColor);
    dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
    dc.SetBkMode(gfx::TRANSPARENT);
    const VltDispMode* mode = paint.GetDispMode();
    grouping = c.disp->LDAttrib[6] && mode && mode->Block()[DispModeBlockAt::Union] && c.layer->HasUnions(kind);
  }
  void End() {
    if (clipSet) paint.TextPainter().ClearFrameRect();
  }
  // The view tests of a label: fast drawing, clip to view and the clip quadrilateral.
  bool InLabelView(const _FPOINT& p) const {
    if (!PassesViewTests(paint, p)) return false;
    return !(paint.GetClipToViewFlag() & 1) || InClipQuad(p);
  }
  bool InClipQuad(const _FPOINT& p) const {
    const _FPOINT* quad = paint.GetViewPolygon();
    return quad[0].z <= 0 || PointInPolygonXY(p, quad, 5) >= 0;
  }
  bool OutsideForOverPrint(const _FPOINT& p) const {
    return paint.IsOverPrintActive() && (!InWorld(paint.GetWorldViewRect(), p) || !InClipQuad(p));
  }
  bool PassesScale(int32_t id, int32_t controlled) const {
    const int32_t bits = paint.GetItemScaleFlags(c.db, slots, id, fieldCount, 1);
    if (bits & controlled) return (bits & 0x26) != 0;
    return !c.PatternOutOfScale(paint, id);
  }
  VltPaint::ItemLabelArgs Args(int32_t id, const _FPOINT& at, uint32_t flags, const POINT* offset) const {
    VltPaint::ItemLabelArgs a;
    a.itemId = id;
    a.anchor[0] = at.x;
    a.anchor[1] = at.y;
    a.anchor[2] = at.z;
    a.showId = showId;
    a.showXY = showXY;
    a.showZ = showZ;
    a.db = c.db;
    a.valueFields = fields;
    a.table = &slots;
    a.noGdiplus = c.disp->NoGdiplus;
    a.separator = hasSeparator ? separator.c_str() : nullptr;
    a.font = c.disp->Font;
    a.sizeFix = c.disp->SizeFix;
    a.blankFlag = (flags & kFlagBlank) ? 1 : 0;
    a.noViewRotation = c.disp->LDAttrib[5];
    a.params = c.params;
    a.noTextAlign = noTextAlign;
    a.pixelOffset = offset;
    return a;
  }
  // Collects a union member (false: the item is no union member).
  bool Collect(int32_t id, const _FPOINT& at, uint32_t flags, POINT offset) {
    if (!grouping) return false;
    int32_t pilot = 0;
    const int32_t u = c.layer->FindUnionOfMember(kind, id, &pilot);
    if (u <= 0) return false;
    if (!InWorld(paint.GetWorldViewRect(), at)) return true;
    UnionLabelPos m;
    m.item = id;
    m.flags = int32_t(flags);
    m.pilot = pilot;
    m.x = at.x;
    m.y = at.y;
    m.z = at.z;
    m.offsetX = offset.x;
    m.offsetY = offset.y;
    unions[u].push_back(m);
    return true;
  }
  // Every collected member at its own place; the texts of the union only at its anchor.
  void LabelUnions(bool keepShowSwitches) {
    static const int32_t kNoFields[1] = {-1};
    for (auto& [id, members] : unions) {
      const VltUnion* un = c.layer->GetUnion(kind, id);
      if (!un) continue;
      const int32_t anchor = VltPaint::PickLabelAnchor(members.data(), int32_t(members.size()), un->Pilot);
      for (size_t k = 0; k < members.size(); ++k) {
        const UnionLabelPos& m = members[k];
        const POINT offset{int32_t(m.offsetX), int32_t(m.offsetY)};
        const bool stored = offset.x >= 1 && offset.y >= 1;
        VltPaint::ItemLabelArgs a = Args(m.item, _FPOINT{m.x, m.y, m.z}, uint32_t(m.flags), stored ? &offset : nullptr);
        const bool chosen = int32_t(k) == anchor;
        if (!keepShowSwitches) a.showId = a.showXY = a.showZ = 0;
        if (!chosen) a.valueFields = kNoFields;
        a.drawExtra = chosen ? 1 : 0;
        paint.DrawItemLabels(a);
      }
    }
    unions.clear();
  }
};

}  // namespace

POINT ItemLabelOffset(VltPaint& paint, ItemStepContext& c, int32_t kind, int32_t id, POINT device, POINT start,
                      bool symbols, bool applyLimits) {
  double w = 0, h = 0;
  const int32_t key = c.keys.field[RenderSubKeyFields::kKey];
  const PntPat* p = symbols && c.params && key >= 0 ? paint.FindItemPntPat(c.db, key, id, c.params) : nullptr;
  if (p && PntPat::GetImageKind(p) && paint.IsInScaleRange(p->Scale)) {
    PointSymbolPass pass(paint, kind, c.set, *c.disp, c.params, c.db, c.keys);
    SymbolItemValues v;
    pass.ReadSizeValues(id, v);
    SymbolExtent e;
    if (pass.Extent(*p, v, device, e)) {
      w = e.vector ? e.rect.right - e.rect.left : std::trunc(e.width);
      h = e.vector ? e.rect.bottom - e.rect.top : std::trunc(e.height);
    }
  }
  const double margin = c.db ? c.db->GetKeyDouble(u"TextOffsetMargin", 0) : 0;
  return LabelOffsetFor(start, w, h, paint, margin, applyLimits);
}

void DrawNodeLabels(VltPaint& paint, NodeStepContext& c) {
  LabelStep s(paint, c, kKindNode);
  s.SelectFields(c.set);
  if (!s.Draws()) return;
  s.Begin();
  const bool offsets = c.disp->LDShape[3] != 0;
  const int32_t j = c.markEnd || c.markJunction ? c.junctionHalf : 0;
  for (int32_t i = 1; i <= c.count; ++i) {
    if ((i & 127) == 1 && paint.CheckCancel()) break;
    const VltNode* node = c.layer->GetNode(i, true);
    if (!node || !Drawable(node->State, node->Flags, paint.IsLayersOnly()) || !s.InLabelView(node->Pos)) continue;
    if (!paint.IsLabelEnabled(paint.GetElmDispFlags(), c.db, i, nullptr) || !s.PassesScale(i, 0x11)) continue;
    if (s.OutsideForOverPrint(node->Pos)) continue;
    POINT offset{0, 0};
    if (offsets) {
      POINT d;
      paint.WorldToDevicePt(node->Pos, d);
      offset = ItemLabelOffset(paint, c, kKindNode, i, d, POINT{j, j}, c.symbolEnd || c.symbolJunction, true);
    }
    if (s.Collect(i, node->Pos, node->Flags, offset)) continue;
    paint.DrawItemLabels(s.Args(i, node->Pos, node->Flags, offsets ? &offset : nullptr));
  }
  s.LabelUnions(false);
  paint.GetDC()->SelectObject(gfx::Stock::SystemFont());
  s.End();
}

void DrawPointLabels(VltPaint& paint, PointStepContext& c, PointDupCheck& dups) {
  LabelStep s(paint, c, kKindPoint);
  // "@HtmlAttr": the labels become attribute tables; with its QD value 1 and a text
  // alignment field marked for it, the table takes the fields marked for tables.
  KwString html = c.db ? c.db->GetKey(u"@HtmlAttr", u"") : KwString();
  HtmlTableSpec table;
  int32_t selector = c.set;
  if (!html.empty()) {
    ParseHtmlTableKey(html, table);
    if (table.QD == 1)
      for (int32_t f = c.db->GetFieldCount() - 1; f >= 0; --f) {
        const VltDbField* field = c.db->GetField(f);
        if (field && field->Qdisp && c.db->GetFieldType(f, false, 10) == kTypeTextAlign) {
          selector = 2;
          break;
        }
      }
  }
  s.SelectFields(selector);
  if (!s.Draws()) return;
  if (s.slots.v[AttrFieldSlots::kAlign] >= 0 && !html.empty()) {
    s.separator = ScaleHtmlTableText(html, c.disp->SizeFix, paint.GetLayerScale(), paint.GetSymbolScale());
    s.hasSeparator = true;
  }
  s.Begin();
  dups.Reset();
  const bool offsets = c.disp->LDShape[3] != 0;
  const int32_t r = c.marks ? std::max(c.radius, 0) : 0;
  VltTextPainter& text = paint.TextPainter();
  for (int32_t i = 1; i <= c.count; ++i) {
    if ((i & 127) == 1 && paint.CheckCancel()) break;
    const int32_t id = c.At(i);
    const VltPnt* pnt = c.layer->GetPnt(id, true);
    if (!pnt || !Drawable(pnt->State, pnt->Flags, paint.IsLayersOnly()) || !s.InLabelView(pnt->Pos)) continue;
    if (!s.PassesScale(id, 0x33) || !paint.IsLabelEnabled(paint.GetElmDispFlags(), c.db, id, nullptr)) continue;
    POINT d;
    paint.WorldToDevicePt(pnt->Pos, d);
    if (c.reverse && !s.grouping && dups.TestAndAdd(d)) continue;
    if (s.OutsideForOverPrint(pnt->Pos)) continue;
    text.SetCallout(0, d);
    POINT offset{0, 0};
    if (offsets) {
      offset = ItemLabelOffset(paint, c, kKindPoint, id, d, POINT{r, r}, c.symbols, c.symbols);
      text.SetCallout(id, d);
    }
    if (s.Collect(id, pnt->Pos, pnt->Flags, offset)) continue;
    if (paint.DrawItemLabels(s.Args(id, pnt->Pos, pnt->Flags, offsets ? &offset : nullptr)) < 0) break;
  }
  s.LabelUnions(true);
  paint.GetDC()->SelectObject(gfx::Stock::SystemFont());
  text.SetCallout(0, POINT{0, 0});
  s.End();
  paint.CheckCancel();
}
