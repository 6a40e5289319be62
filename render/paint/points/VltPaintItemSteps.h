#pragma once
// The steps of the node and point painters (symbols, marks, circle fields, union lines,
// labels) and what each call works out once before them.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "render/paint/PointSymbolHelpers.h"

class LayerDisp;
class RenderParams;
class VltDb;
class VltLayer;
class VltPaint;

// What every node and point step works out first: the layer's display block (none when
// its scale range hides the kind), rendering parameters, database and render sub-keys.
struct ItemStepContext {
  // False when the step draws nothing.
  bool Init(VltPaint& paint, const uint8_t* flags, int32_t kind, int32_t set, int32_t itemCount);
  // Highlighted by the switch rule (`bySwitch`), or by it or flag bit 17.
  bool Highlighted(uint32_t flags, bool bySwitch) const;
  // The mark pass's pen for an item's flags, first match: blank, highlighted by the switch
  // rule, flag bit 2 on the current layer, else the item's own.
  size_t MarkPen(uint32_t flags, size_t blank, size_t highlight, size_t flag4, size_t own) const;
  // A marked item joins the selection marks when they are collected; otherwise an item
  // flagged for it gets a vertex mark in layers-only mode.
  void MarkOrVertexMark(VltPaint& paint, int32_t kind, uint32_t flags, POINT device, const _FPOINT& world) const;
  // True when the item's pattern has an image and is out of its own scale range.
  bool PatternOutOfScale(VltPaint& paint, int32_t item) const;

  bool valid = false;
  int32_t set = 0, count = 0;
  VltLayer* layer = nullptr;
  LayerDisp* disp = nullptr;
  const RenderParams* params = nullptr;
  VltDb* db = nullptr;
  RenderSubKeyFields keys;
  bool collect = false;
};

struct NodeStepContext : ItemStepContext {
  NodeStepContext(VltPaint& paint, const uint8_t* flags, int32_t set);
  bool markEnd = false, markJunction = false, symbolEnd = false, symbolJunction = false;
  int32_t junctionHalf = 0, endHalf = 0;  // J and T
};

struct PointStepContext : ItemStepContext {
  PointStepContext(VltPaint& paint, const uint8_t* flags, int32_t set);
  // The i-th point of a loop (from 1) in the iteration order.
  int32_t At(int32_t i) const { return reverse ? count + 1 - i : i; }
  bool marks = false, symbols = false, reverse = false;
  int32_t radius = 0, arm = 0;  // R and C of the point mark
};

struct SymbolItem;
// An item of a symbol pass at its device point; a marked item inside the view joins the
// kind's selection marks when the display mode collects them.
SymbolItem BeginSymbolItem(VltPaint& paint, const ItemStepContext& c, int32_t kind, int32_t id, const _FPOINT& world,
                           uint32_t flags);

// The label offset of an item: the start value, pushed out to half the symbol box that the
// symbol pass would draw (before the size limits; none without `symbols`), under the label
// limits (when `limits`), times 1 + "TextOffsetMargin".
POINT ItemLabelOffset(VltPaint& paint, ItemStepContext& c, int32_t kind, int32_t id, POINT device, POINT start,
                      bool symbols, bool limits);

int32_t DrawNodeSymbols(VltPaint& paint, NodeStepContext& c);
void DrawNodeMarks(VltPaint& paint, NodeStepContext& c);
void DrawNodeCircleFields(VltPaint& paint, NodeStepContext& c);
void DrawNodeLabels(VltPaint& paint, NodeStepContext& c);

int32_t DrawPointSymbols(VltPaint& paint, PointStepContext& c, PointDupCheck& dups);
void DrawPointMarks(VltPaint& paint, PointStepContext& c, PointDupCheck& dups);
void DrawPointCircleFields(VltPaint& paint, PointStepContext& c);
void DrawPointUnionLines(VltPaint& paint, PointStepContext& c);
void DrawPointLabels(VltPaint& paint, PointStepContext& c, PointDupCheck& dups);
