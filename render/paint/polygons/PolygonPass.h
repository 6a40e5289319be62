#pragma once
// Pieces the polygon pass, the drawing of one polygon and the polygon labels share.
#include <cstdint>
#include <map>
#include <vector>

#include "graphics/style/StyleRecords.h"

class VltDb;
class VltLayer;
class VltPaint;
struct AttrFieldSlots;
struct UnionLabelPos;

// A fill that lets what lies under it show: a non-plain mode, hollow, symbols, or partial
// alpha.
bool IsSeeThroughBrush(const PolBrush* brush);
// The render-key, colour and opacity fields of a polygon table from the display entry's
// field flags (bit 0 render key, bit 1 render sub-key); -1 for each one absent.
void FindPolPaintFields(VltDb* db, const std::vector<uint8_t>& flags, int32_t out[3]);
// The label field table and value fields (ended by -1) of the layer's polygons for the
// drawing set; the number of value fields.
int32_t SelectPolygonLabelFields(VltPaint& paint, VltLayer* layer, int32_t set, AttrFieldSlots& slots,
                                 std::vector<int32_t>& valueFields);
// The alpha byte of an opacity in percent, clamped to 0-100 first.
uint8_t OpacityToAlpha(int32_t percent);

// Whether the item filter lets the polygon be drawn (labelStep: its label).
bool PolygonPassesFilter(VltPaint& paint, VltDb* db, int32_t id, bool labelStep);
// Draws the label of one polygon at a device position (area and perimeter may be null).
void LabelPolygon(VltPaint& paint, int32_t id, const double position[3], const double* area,
                  const double* perimeter, uint32_t flags, int32_t labelMode);
// Labels each collected union once, after the pass.
void LabelPolygonUnions(VltPaint& paint, std::map<int32_t, std::vector<UnionLabelPos>>& unions);
