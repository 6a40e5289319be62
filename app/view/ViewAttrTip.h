#pragma once
// The map view's attribute tooltip on hover: what lies under the cursor (the user's drawing
// elements when their pop-ups are on, else the items of the layers in the order of the
// system environment's item kinds), its text, its look and where it is shown.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"
#include "platform/KwRecords.h"

class CTrHoundView;
class KwToolTip;
class TRShape;
class VltMgr;

// A drawing element under the cursor: the set's index and the 1-based element number.
struct DrawingHit {
  int32_t set = 0;
  int32_t element = 0;
};

// The elements of one drawing set near the world point (aperture half sizes ax, ay in world
// units); `best` carries the nearest distance across sets. `toDevice` turns a world point
// into device pixels for circle markers. The elements are in degrees: `project`'s current
// layer converts them to the world (none: the world is in degrees).
void HitTestShapeElements(const _FPOINT& p, double ax, double ay, TRShape& set, int32_t setIndex,
                          std::vector<DrawingHit>& hits, double& best, POINT (*toDevice)(void*, const _FPOINT&),
                          void* context, VltMgr* project = nullptr);

// The gated hover entry: 1 when a tooltip was shown.
int32_t ShowAttrTipOnHover(CTrHoundView& view, KwToolTip& tip, POINT client, int screenDpi);
// Finds and shows; 1 when a tooltip was shown. Several features under the cursor start the
// multi-feature chooser instead (1 as well).
int32_t ShowAttrTipAt(CTrHoundView& view, KwToolTip& tip, POINT client, int screenDpi);
// The chooser over the candidates around the world point; 1 when it started.
int32_t StartMultiAttrChooser(CTrHoundView& view, const _FPOINT& world, const std::vector<_ITEMID>& items);
// The tip of one feature at a screen point: a drawing-shape element (kind byte 255, the
// shape's id in the layer word) or a layer item; 1 when shown.
int32_t ShowAttrTipForItem(CTrHoundView& view, KwToolTip& tip, POINT screen, const _ITEMID& item);
