#pragma once
// The painter's calls into subsystems that sit beside or above it (web tiles and online
// services, background layers and decorations, raster images, grid and print layout, line
// symbols, 3D, rich text, the window's cancel poller). Each is one entry of this table with
// a safe default: draw nothing, report unavailable. The subsystems that provide them fill
// the table at start-up; tests install a recording table.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltDb;
class VltPaint;
class VltPaintWideArea;
class VltPaintChart;
namespace gfx {
class CancelPoller;
}

// One outline entry of a point symbol drawn by the line-symbol renderer: kind 16 draws an
// outline of the entry's colour and width, 0 none and none of the symbol's decorations.
struct LineSymbolOutline {
  int32_t kind = 0;
  int32_t colorOverride = -1;
  int32_t color = 0;
  double width1 = 0, width2 = -1.0;
  double outlineWidth = 0;
};

// One curved annotation of an arc: its world points, text, spacing and offset values and
// the display-position text of its fields.
struct VltCurvedAnnotation {
  const _FPOINT* points = nullptr;
  int32_t count = 0;
  KwStringView text;
  double spacing = 0, offset = 0;
  KwStringView position;
  int32_t arcId = 0;
  const LOGFONTW* font = nullptr;
};

struct VltPaintHooks {
  // Grid and axis labels (print layout).
  std::function<void(VltPaint&)> drawGrid;
  std::function<void(VltPaint&)> drawAxisLabels;
  std::function<void(VltPaint&)> drawAxisLabelsXY;
  // Decorations and background layers.
  std::function<void(VltPaint&, int32_t mode)> drawScaleBar;
  std::function<void(VltPaint&)> drawQRMap;
  std::function<void(VltPaint&)> drawLayerOverlay;
  std::function<void(VltPaint&)> drawFlagMarks;
  std::function<void(VltPaint&)> drawHMeshes;
  std::function<void(VltPaint&)> drawTins;
  std::function<void(VltPaint&)> drawLasPointClouds;
  // The project's LAS display switch (1: its LAS clouds are drawn at step 61).
  std::function<int32_t(VltPaint&)> lasDisplayFlag;
  // Wide-area point clouds (3D).
  std::function<void(VltPaint&)> drawPointClouds;
  // The line-symbol renderer; none present is a supported state.
  std::function<bool()> lineSymbolAvailable;
  std::function<void(int32_t useGdiPlus)> lineSymbolSetGdiPlus;
  std::function<void(VltPaint&)> lineSymbolBeginPaint;
  // Arc line symbols: whether a code draws, and drawing one along an arc of the painter's
  // current layer (false: nothing drawn). Curved annotations of an arc along its world
  // points; the vertex mark at a world point (blank 1: in the background colour).
  std::function<bool(int32_t code)> lineSymbolIsCode;
  std::function<bool(VltPaint&, int32_t code, int32_t arcId, uint32_t colour)> lineSymbolDrawArc;
  std::function<void(VltPaint&, const VltCurvedAnnotation&)> drawCurvedAnnotation;
  std::function<void(VltPaint&, double x, double y, int32_t blank)> drawVertexMark;
  // Point symbols of the line-symbol renderer: their world bounds at a point (1 when it
  // has them); drawn at a point turned by degrees with an outline entry (null: the
  // symbol's own) and a colour (negative: the entry's or its own); 1 when drawn.
  std::function<int32_t(int32_t code, const _FPOINT& world, _FRECT& bounds)> lineSymbolPointBounds;
  std::function<int32_t(int32_t code, const _FPOINT& world, double angle, const LineSymbolOutline* outline,
                        int32_t colour)>
      lineSymbolDrawPoint;
  // An item's circle-display value of one field drawn round its world position (1 drawn
  // or culled, 0 no such value).
  std::function<int32_t(VltPaint&, int32_t item, const _FPOINT& world, VltDb* db, int32_t field)> drawCircleField;
  // The QR encoder: a 24-bit packed DIB, one pixel per module, `margin` modules of white
  // round it; null when the text cannot be encoded.
  std::function<std::shared_ptr<std::vector<uint8_t>>(KwStringView text, int32_t level, int32_t margin)> makeQRCodeDib;
  // Drawing one polygon with a line symbol (its boundary arcs are checked by the caller).
  std::function<void(VltPaint&, int32_t code, int32_t polygon, COLORREF colour)> lineSymbolDrawPolygon;
  // The background and decoration steps drawn by neighbours, by their routine name
  // ("DrawWaiLayers", "DrawWebMapLayers", "DrawRangePolygon", ...) with one argument.
  std::function<void(VltPaint&, const char* routine, int32_t arg)> drawNeighbourStep;
  // The wide-area vector set of the painter's project (null: none).
  std::function<VltPaintWideArea*(VltPaint&)> wideAreaSet;
  // Expands the placeholders of a frame or credit text for the painter's project and scale
  // (null: the text as it is).
  std::function<KwString(VltPaint&, KwStringView)> expandFrameText;
  // A chart painter for the attribute charts at items (null: charts are not drawn).
  std::function<std::unique_ptr<VltPaintChart>()> makeChartPainter;
  // The window's Escape key and safe event pump; null means a poller that never cancels.
  std::function<gfx::CancelPoller*()> cancelPoller;
};

// The table in force (defaults until a subsystem fills an entry).
VltPaintHooks& PaintHooks();
// Puts every entry back to its default.
void ResetPaintHooks();
