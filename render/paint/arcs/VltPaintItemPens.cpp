// The pens of one item: the status pens of selected, marked and blank items, the default
// pen, or the pens its render code selects, with the per-item width, colour, side distance
// and opacity from its attribute values.
#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/style/VltCmyk.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayerItems.h"
#include "model/render/RenderParams.h"
#include "render/paint/VltPaint.h"
#include "render/paint/arcs/ArcMarks.h"
#include "render/paint/arcs/LayerPaintFields.h"

namespace {

constexpr int kMaxPens = 100;
constexpr uint32_t kSelected = 0x1, kMarked = 0x20000, kStatusPen = 0x4, kBlank = 0x10000000;
constexpr int32_t kPenStatus = 102, kPenSelected = 101, kPenSelectedBackground = 103, kBlankBrush = 200;
constexpr uint32_t kStyleNull = 5;
constexpr int32_t kNoScaleAdjust = 2;

bool IsCatchAll(const ArcPen* p) { return p->Range0 == INT32_MIN && p->Range1 == INT32_MAX; }

bool ReadDouble(VltDb* db, int32_t field, int32_t row, double& out) {
  _DBFIELD_DATA ref;
  if (field < 0 || !db || !db->GetValueRef(field, row, ref, 10) || ref.IsNull || !ref.ValuePtr) return false;
  out = db->GetDouble(field, row);
  return true;
}

}  // namespace

LayerPaintFields::LayerPaintFields(const RenderParams* p, VltDb* d, const ArcPen* pen, int32_t bg, int32_t only,
                                   int32_t mark, int32_t noStatus)
    : params(p), db(d), defaultPenOnly(only), background(bg), noMark(mark), noStatusPen(noStatus) {
  if (pen) defaultPen = *pen;
}

void LayerPaintFields::FindFields(const std::vector<uint8_t>& flags) {
  if (!db) return;
  int32_t out[6];
  db->FindPaintFields(flags, out);
  codeField = out[0], widthField = out[1], colourField = out[2], flagField = out[3];
  sideDistanceField = out[4], opacityField = out[5];
}

bool ComparePenPriority(const ArcPen* a, const ArcPen* b) {
  if (a->OverlayOrder != b->OverlayOrder) return a->OverlayOrder < b->OverlayOrder;
  return a > b;
}

int32_t VltPaint::GetItemPens(ArcPen* out, LayerPaintFields& c, int32_t flags) {
  const uint32_t s = c.item ? c.item->Flags : 0;
  auto system = [&](int32_t code) -> const ArcPen* {
    return m_defaultParams ? const_cast<RenderParams*>(m_defaultParams)->GetArcPen(code, 1, nullptr) : nullptr;
  };
  const PolBrush* blankBrush = GetDefaultPolBrush(kBlankBrush);
  auto makeBlank = [&](ArcPen& pen) {
    if (blankBrush) pen.Color = blankBrush->Color;
  };
  const bool selectedOrMarked = (s & (kSelected | kMarked)) != 0;

  // Status pens replace everything the code would give.
  const ArcPen* status = nullptr;
  bool statusRule = false;
  if (c.background == 0 && !c.noStatusPen && (s & kStatusPen)) {
    statusRule = true;
    status = system(kPenStatus);
  } else if ((s & kMarked) || (!c.noMark && (s & kSelected))) {
    statusRule = true;
    status = c.background ? system(kPenSelectedBackground) : nullptr;
    if (!status) status = system(kPenSelected);
  }
  if (statusRule) {
    out[0] = status ? *status : c.defaultPen;
    if (s & kBlank) makeBlank(out[0]);
    c.defaultUsed = 1;
    return 1;
  }

  auto defaultPen = [&]() {
    c.defaultUsed = 1;
    out[0] = c.defaultPen;
    if (flags & kNoScaleAdjust) return 1;
    if (s & kBlank) {
      makeBlank(out[0]);
      if (selectedOrMarked)
        if (const ArcPen* sel = system(kPenSelected)) out[0].Width = sel->Width;
    } else if (selectedOrMarked && c.background == 0) {
      if (const ArcPen* sel = system(kPenSelected)) out[0] = *sel;
    }
    return 1;
  };
  int32_t code = 0;
  if (c.defaultPenOnly || !c.params || c.codeField < 0 || !GetRenderKeyValue(c.db, c.codeField, c.itemId, code))
    return defaultPen();
  c.renderCode = code;

  ArcPen* found[kMaxPens];
  const int n = const_cast<RenderParams*>(c.params)->FindArcPens(code, found, kMaxPens, nullptr);
  if (n <= 0) return defaultPen();
  ArcPen* kept[kMaxPens];
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (IsInScaleRange(found[i]->Scale)) kept[k++] = found[i];
  ArcPen* firstInRange = k > 0 ? kept[0] : nullptr;
  if (k > 1) k = int(std::remove_if(kept, kept + k, IsCatchAll) - kept);
  if (k > 1) {
    std::stable_sort(kept, kept + k, ComparePenPriority);
    int layered = 1;
    for (int i = 1; i < k; ++i)
      if (kept[i]->OverlayOrder != 0) kept[layered++] = kept[i];
    k = layered;
  }
  if (k == 0) {
    kept[0] = firstInRange ? firstInRange : found[0];
    k = 1;
  }

  const bool blank = !(flags & kNoScaleAdjust) && (s & kBlank);
  int32_t count = 0;
  for (int i = 0; i < k; ++i) {
    ArcPen& pen = out[count++];
    pen = *kept[i];
    c.defaultUsed = 0;
    pen.Caption.fill(0);
    pen.Range0 = pen.Range1 = 0;
    double v;
    if (ReadDouble(c.db, c.widthField, c.itemId, v)) pen.Width = float(v);
    if (i == 0 && c.colourField >= 0) {
      _DBFIELD_DATA ref;
      if (c.db->GetValueRef(c.colourField, c.itemId, ref, 10) && !ref.IsNull && ref.ValuePtr) {
        const uint32_t raw = uint32_t(c.db->GetInt(c.colourField, c.itemId));
        pen.Color = ref.SrcField && ref.SrcField->CmykMode ? VltCmykToRgb(raw) : (raw & 0xFFFFFF);
      }
    }
    if (ReadDouble(c.db, c.sideDistanceField, c.itemId, v)) pen.SideLineDistance = float(v);
    if (ReadDouble(c.db, c.opacityField, c.itemId, v)) {
      const int alpha = std::clamp(int(std::lround(v * 255 / 100)), 0, 255);
      pen.Alpha = pen.Alpha2 = uint8_t(alpha);
      if (alpha == 0) pen.Style = (pen.Style & ~0xFu) | kStyleNull;
    }
    if (blank) {
      c.defaultUsed = 1;
      makeBlank(pen);
      if (selectedOrMarked)
        if (const ArcPen* sel = system(kPenSelected)) pen.Width = sel->Width;
      return 1;
    }
    if (i == 0 && pen.HasVectorPattern() && !pen.WidthCtrl) {
      double w = 0, h = 0;
      if (VectorPatternExtent(pen, w, h)) pen.Width = float(h * (pen.VpatFactor > 0 ? pen.VpatFactor : 1.0));
    }
  }
  return count;
}
