#pragma once
// The per-layer context of pen selection: the item being drawn, its attribute database and
// rendering parameters, the default pen, and the attribute fields that carry an item's
// render code, width, colour, side distance and opacity, found once per layer pass.
#include <cstdint>
#include <vector>

#include "graphics/style/StyleRecords.h"

class RenderParams;
class VltDb;
struct VltItemHead;

class LayerPaintFields {
 public:
  LayerPaintFields(const RenderParams* params, VltDb* db, const ArcPen* defaultPen, int32_t background,
                   int32_t defaultPenOnly, int32_t noMark, int32_t noStatusPen);
  // Fills the six field indices from the render-key flags of the database's fields.
  void FindFields(const std::vector<uint8_t>& renderKeyFlags);

  int32_t itemId = 0;
  const VltItemHead* item = nullptr;
  const RenderParams* params = nullptr;
  VltDb* db = nullptr;
  int32_t defaultPenOnly = 0;
  int32_t background = 0;
  int32_t codeField = -1, widthField = -1, colourField = -1, flagField = -1, sideDistanceField = -1,
          opacityField = -1;
  int32_t noMark = 0;
  int32_t noStatusPen = 0;
  ArcPen defaultPen;
  int32_t renderCode = 0;
  int32_t defaultUsed = 0;
};

// Pen candidates in drawing order: lower OverlayOrder first; of equal orders, the one that
// stands later in the table (a higher address in the one table) first.
bool ComparePenPriority(const ArcPen* a, const ArcPen* b);
