#pragma once
// An ellipse inscribed in a device rectangle, filled with a fill style in any of its modes
// (aurora band, gradients, transparent hatch, partial alpha) and outlined with a line style,
// through the painter's anti-aliased context when it fills polygons, else on its device
// context. Circle-display values of items and the highlight ellipse are drawn with it.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class VltPaint;
class VltDb;
struct PolBrush;
struct ArcPen;

// Inclusive rectangle (tl to br); either style may be null. Always 1.
int32_t DrawEllipseSymbol(VltPaint& paint, POINT tl, POINT br, const PolBrush* fill, const ArcPen* line);

// The circle of an item's circle-display value of `field` round its world position: 0 when
// the cell holds no such value or its radius cannot be converted, else 1 (also when the
// circle lies outside the view and nothing is drawn).
int32_t DrawCircleField(VltPaint& paint, int32_t record, const _FPOINT& world, VltDb* db, int32_t field);
