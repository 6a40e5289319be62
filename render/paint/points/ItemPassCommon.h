#pragma once
// Small pieces the node and point painters share: the item tests, the view tests, the
// mark pens and the label field table of a layer.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class VltDb;
class VltLayer;
class VltPaint;

namespace itempass {

constexpr uint32_t kFlagMark = 0x1, kFlagHidden = 0x2, kFlagPen102 = 0x4, kFlagMarked = 0x20000;
constexpr uint32_t kFlagBlank = 0x10000000, kFlagLayersOnly = 0x20000000, kFlagVertexMark = 0x40000000;
constexpr uint32_t kFlagNoHalo = kFlagMark | kFlagPen102 | kFlagMarked | kFlagBlank;
constexpr int32_t kMaxLabelFields = 100;

inline bool InWorld(const _FRECT& r, const _FPOINT& p) {
  return p.x >= r.minx && p.x <= r.maxx && p.y >= r.miny && p.y <= r.maxy;
}
inline bool InDevice(const _FRECT& r, POINT p) {
  return p.x >= r.minx && p.x <= r.maxx && p.y >= r.miny && p.y <= r.maxy;
}

// The usual item tests: live, not hidden, and in layers-only mode flagged for it.
inline bool Drawable(uint8_t state, uint32_t flags, bool layersOnly) {
  return state == 1 && !(flags & kFlagHidden) && (!layersOnly || (flags & kFlagLayersOnly));
}

// The fast-drawing and clip-to-view tests in world units.
bool PassesViewTests(const VltPaint& paint, const _FPOINT& world);

// The paint's item filter (the element display flags of the pass) for an item.
bool IsItemShownOf(const VltPaint& paint, VltDb* db, int32_t item);

// A GDI pen made from a default ArcPen; `width` and `colour` replace the pen's own when
// given. None when the code has no pen.
std::optional<gfx::Pen> MakeDefaultPen(const VltPaint& paint, int32_t code);
std::optional<gfx::Pen> MakePenFrom(const ArcPen& base, float width, COLORREF colour, int32_t dpi);

// The pens of a mark pass, the paint's line buffer emptied and its position reset. A pen
// is selected only when it differs from the last one, the buffer flushed first; a missing
// pen selects the stock black pen.
class MarkPenSet {
 public:
  MarkPenSet(VltPaint& paint, size_t count);
  std::optional<gfx::Pen>& operator[](size_t i) { return m_pens[i]; }
  void Use(size_t which);

 private:
  VltPaint& m_paint;
  std::vector<std::optional<gfx::Pen>> m_pens;
  size_t m_selected = size_t(-1);
};

// The label field table of the layer's item kind for the drawing set (or selector 2):
// the display mode's per-field switches when it has the layer, else the database's own.
int32_t SelectLabelFields(const VltPaint& paint, VltLayer* layer, int32_t kind, int32_t set, AttrFieldSlots& slots,
                          int32_t* list);

}  // namespace itempass
