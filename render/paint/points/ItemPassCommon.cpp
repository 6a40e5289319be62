#include "render/paint/points/ItemPassCommon.h"

#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "render/paint/VltPaint.h"
#include "render/paint/points/PointSymbolPass.h"
#include "render/paint/points/VltPaintItemSteps.h"

namespace itempass {

bool PassesViewTests(const VltPaint& paint, const _FPOINT& world) {
  if (paint.GetFastPaint() && !InWorld(paint.GetGrownWorldViewRect(), world)) return false;
  if ((paint.GetClipToViewFlag() & 1) && !InWorld(paint.GetWorldViewRect(), world)) return false;
  return true;
}

bool IsItemShownOf(const VltPaint& paint, VltDb* db, int32_t item) {
  return paint.IsItemShown(paint.GetElmDispFlags(), db, item);
}

std::optional<gfx::Pen> MakeDefaultPen(const VltPaint& paint, int32_t code) {
  const RenderParams* params = paint.GetDefaultRenderParams();
  const ArcPen* pen = params ? const_cast<RenderParams*>(params)->GetArcPen(code, 1, nullptr) : nullptr;
  if (!pen) return std::nullopt;
  return pen->CreateGdiPen(paint.GetLogicalDpi());
}

std::optional<gfx::Pen> MakePenFrom(const ArcPen& base, float width, COLORREF colour, int32_t dpi) {
  ArcPen pen = base;  // shares the pattern images, which stay unchanged
  pen.Width = width;
  pen.Color = colour;
  return pen.CreateGdiPen(dpi);
}

MarkPenSet::MarkPenSet(VltPaint& paint, size_t count) : m_paint(paint), m_pens(count) {
  paint.GetDC()->SelectObject(gfx::Stock::NullBrush());
  paint.ClearLineBuffer();
  paint.ResetCurrentPos();
}

void MarkPenSet::Use(size_t which) {
  if (which == m_selected) return;
  m_paint.FlushLineBuffer();
  m_paint.GetDC()->SelectObject(m_pens[which] ? *m_pens[which] : gfx::Stock::BlackPen());
  m_selected = which;
}

int32_t SelectLabelFields(const VltPaint& paint, VltLayer* layer, int32_t kind, int32_t set, AttrFieldSlots& slots,
                          int32_t* list) {
  if (!layer) return 0;
  const std::vector<uint8_t> switches =
      set == 2 ? std::vector<uint8_t>{} : paint.SelectItemAttrSwitches(layer, kind, set);
  return layer->SelectAttrFields(kind, slots, list, kMaxLabelFields, set, switches.empty() ? nullptr : switches.data(),
                                 paint.IsPrinting(), -1);
}

}  // namespace itempass

using namespace itempass;

bool ItemStepContext::Init(VltPaint& paint, const uint8_t* flags, int32_t kind, int32_t s, int32_t itemCount) {
  set = s;
  layer = paint.GetCurrentDrawLayer();
  count = itemCount;
  if (!layer || !flags || !paint.GetDC() || count < 1) return false;
  disp = paint.GetLayerDisp(layer, kind, set);
  if (!disp || !paint.IsInScaleRange(LayerDispScale(*disp))) return false;
  const VltDispMode* mode = paint.GetDispMode();
  collect = mode && (mode->Block()[DispModeBlockAt::ItemOptionBits] & 1);
  params = paint.GetLayerRenderParams(layer, kind);
  db = layer->GetDb(kind);
  std::vector<uint8_t> keyFlags;
  paint.GetRenderKeyFlags(layer, kind, keyFlags);
  if (db) FindRenderSubKeyFields(*db, keyFlags, keys);
  paint.SetElmDispFlags(paint.FindElmDispFlags(layer, kind));
  paint.GetDC()->SetBkMode(gfx::TRANSPARENT);
  return valid = true;
}

bool ItemStepContext::Highlighted(uint32_t flags, bool bySwitch) const {
  const bool rule = !disp->NoMark && (flags & (kFlagMark | kFlagMarked));
  return bySwitch ? rule : rule || (flags & kFlagMarked);
}

size_t ItemStepContext::MarkPen(uint32_t flags, size_t blank, size_t highlight, size_t flag4, size_t own) const {
  if (flags & kFlagBlank) return blank;
  if (Highlighted(flags, true)) return highlight;
  if (set == 0 && (flags & kFlagPen102)) return flag4;
  return own;
}

void ItemStepContext::MarkOrVertexMark(VltPaint& paint, int32_t kind, uint32_t flags, POINT device,
                                       const _FPOINT& world) const {
  if (collect && (flags & (kFlagMark | kFlagMarked)))
    paint.SelectionMarks(kind).push_back(device);
  else if (paint.IsLayersOnly() && (flags & kFlagVertexMark))
    paint.Neighbours().Decorations().DrawVertexMark(paint, world.x, world.y, 1);
}

bool ItemStepContext::PatternOutOfScale(VltPaint& paint, int32_t item) const {
  const int32_t key = keys.field[RenderSubKeyFields::kKey];
  if (!params || key < 0) return false;
  const PntPat* p = paint.FindItemPntPat(db, key, item, params);
  return p && PntPat::GetImageKind(p) && !paint.IsInScaleRange(p->Scale);
}

SymbolItem BeginSymbolItem(VltPaint& paint, const ItemStepContext& c, int32_t kind, int32_t id, const _FPOINT& world,
                           uint32_t flags) {
  SymbolItem item;
  item.record = id;
  item.world = world;
  item.flags = flags;
  item.highlighted = c.Highlighted(flags, false);
  item.switchHighlighted = c.Highlighted(flags, true);
  paint.WorldToDevicePt(world, item.device);
  if (c.collect && (flags & (kFlagMark | kFlagMarked)) && InWorld(paint.GetWorldViewRect(), world))
    paint.SelectionMarks(kind).push_back(item.device);
  return item;
}
