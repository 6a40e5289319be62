#pragma once
// The state that the sections of one arc painter call share: the layer, its display
// block, switches and keys, the pen context and the pens of the arc in hand.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/LayerDisp.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/layer/VltLayerItems.h"
#include "render/paint/VltPaint.h"
#include "render/paint/arcs/LayerPaintFields.h"

enum : uint32_t {
  kArcSelected = 0x1,
  kArcHidden = 0x2,
  kArcMarked = 0x20000,
  kArcBlank = 0x10000000,
  kArcLayersOnly = 0x20000000,
  kArcLayersOnlyMark = 0x40000000,
};
enum : int32_t {
  kArcStepShapes = 101,
  kArcStepMarks = 111,
  kArcStepLabels = 121,
  kMaxItemPens = 100,
  kPenDefaultCurrent = 100,
  kPenDefaultBackground = 113,
  kPenVertexCurrent = 111,
  kPenVertexBackground = 114,
  kPenArrowCurrent = 112,
  kPenArrowBackground = 115,
  kPenHaloCurrent = 131,
  kPenHaloBackground = 132,
  kBrushBackground = 200,
};

struct VltPaint::ArcPass {
  const uint8_t* flags = nullptr;
  int32_t set = 0, step = 0;
  VltLayer* layer = nullptr;
  int32_t n = 0;
  LayerDisp* disp = nullptr;
  bool lines = false, vertices = false, arrows = false, dots = false, lineAlign = false;
  int32_t noArrowAtJoins = 0, noDefaultArrow = 0, noTextAlign = 0, textInScreen = 0;
  int32_t aaOptLine = 0;
  const RenderParams* params = nullptr;
  VltDb* db = nullptr;
  ArcPen defaultPen;
  std::unique_ptr<LayerPaintFields> context;
  int32_t penFlags = 0;
  std::unique_ptr<std::array<ArcPen, kMaxItemPens>> pens = std::make_unique<std::array<ArcPen, kMaxItemPens>>();

  // The pens of arc j (its record in `arc`), into `pens`.
  int32_t PensOf(VltPaint& paint, int32_t j, const VltArc* arc) {
    context->itemId = j;
    context->item = arc;
    return paint.GetItemPens(pens->data(), *context, penFlags);
  }
};

// The scale ratio by which sizes at the layer's reference scale shrink or grow at the view
// scale; 1 when either scale is unknown.
inline double ArcScaleRatio(double layerScale, double viewScale) {
  return viewScale > 0 && layerScale > 0 ? layerScale / viewScale : 1.0;
}

inline bool OutsideRect(const _FRECT& a, const _FRECT& r) {
  return a.maxx < r.minx || a.minx > r.maxx || a.maxy < r.miny || a.miny > r.maxy;
}
inline bool PointInRect(const _FPOINT& p, const _FRECT& r) {
  return p.x >= r.minx && p.x <= r.maxx && p.y >= r.miny && p.y <= r.maxy;
}

// The drawability test every arc pass applies before anything else: live, not hidden, in
// layers-only mode flagged for it, not wholly outside the world view rectangle, and
// passed by the element display filter.
inline bool ArcDrawable(const VltPaint& paint, const VltArc* a, VltDb* db, int32_t id) {
  if (!a || !a->IsLive() || (a->Flags & kArcHidden)) return false;
  if (paint.IsLayersOnly() && !(a->Flags & kArcLayersOnly)) return false;
  if (OutsideRect(a->Bounds, paint.GetWorldViewRect())) return false;
  return paint.IsItemShown(paint.GetElmDispFlags(), db, id);
}

// The label field table and value fields of the arcs, with the display mode's per-field
// switches of the drawing set when it has them; returns the number of value fields.
int32_t SelectArcAttrFields(VltPaint& paint, VltLayer* layer, AttrFieldSlots& slots, int32_t* list, int32_t room,
                            int32_t set);
