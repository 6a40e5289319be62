#pragma once
// An overlay of outline layers of another project drawn over the map at one of nine
// anchors of the view: the layer whose size at the map's scale is nearest a third of the
// view is drawn at the map's scale in one colour. The painter only holds a reference.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class VltLayer;
class VltMgr;
class VltPaint;
namespace gfx {
class DC;
}

class VltLayerOverlay {
 public:
  VltMgr* project = nullptr;  // the candidate layers (none: nothing drawn)
  int32_t lineWidth = 1;      // pixels at 96 dpi
  COLORREF color = 0;
  uint8_t alpha = 0;  // under anti-aliased drawing; 0 is opaque
  // The caller's raster mode (R2_NOT or R2_XORPEN draw plainly so that the caller can draw
  // and erase the overlay as a rubber band).
  int32_t rasterMode = 13;

  static constexpr int32_t kRopNot = 6, kRopXorPen = 7;

  // 1 when a layer was drawn.
  int32_t Draw(gfx::DC& dc, const _FRECT& view, int32_t dpi, int32_t anchor, double scale);
  VltLayer* ChooseLayer(const _FRECT& view, int32_t dpi, double scale) const;
  void PlaceLayer(gfx::DC& dc, VltLayer* layer, const _FRECT& view, int32_t dpi, int32_t anchor, double scale);
  void DrawLayerAt(gfx::DC& dc, VltLayer* layer, POINT centre, int32_t dpi, double scale);
};

// Draw step of the painter's overlay: nothing without an overlay, in layers-only paints, or
// while the display mode leaves it off.
void DrawPaintLayerOverlay(VltPaint& paint);
