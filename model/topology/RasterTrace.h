#pragma once
// Raster-to-vector tracing of a two-colour, 1-bit raster: centre lines of one-pixel lines
// (after thinning) or outlines of dark areas, followed through the 8-neighbourhood and
// cut into straight segments that stay inside a corridor around each segment's start.
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/KwDib.h"

class KwProgress;
class VltLayer;

// What is traced: kCentreLines follows one-pixel lines; kFramedOutlines traces the outlines
// of a copy one pixel wider and higher with the picture at column 1, row 1 from the top
// (a background frame on the left and top);
// kOutlines traces the outlines of the bitmap itself.
enum class RasterTraceKind { kCentreLines = 0, kFramedOutlines = 1, kOutlines = 2 };

// Adds the traced chains of `dib` to `layer` as arcs of points (column, row, 0) in pixel
// units, with no end nodes. `tolerance`: the corridor half-width in pixels; `minLength`:
// chains shorter than this (pixels) that end loose are dropped. 1 when done; 0 when the
// DIB is not 1 bit per pixel, memory runs out or the progress object cancels.
int TraceDibChains(const PackedDib& dib, RasterTraceKind kind, double tolerance, double minLength,
                   VltLayer& layer, KwProgress* progress);

// That framed copy (empty when the DIB is not two-colour 1-bit).
PackedDib FramedTwoColourCopy(const PackedDib& dib);

class CoordInfo;
struct _FPOINT;

// The map position of integer pixel (x, y) of the traced image (y counted from the top).
using TracePixelToMap = std::function<void(int32_t x, int32_t y, _FPOINT& out)>;

// Mode word of TraceRasterToLayer: the kind in bits 0-3 and these options.
constexpr int32_t kTraceShortPostProcess = 0x1000;
constexpr int32_t kTraceNoTopologyClean = 0x2000;

// Traces `dib` into a new layer with the image's coordinate descriptor. b, c, d are paper
// lengths (mm): the corridor tolerance is 0.3 * b pixels, loose chains shorter than c / 2
// pixels are dropped, and after node building the clean-up steps run with b, c, d
// converted by the descriptor and applied to the pixel coordinates (the mouse-tool snap,
// the only caller, passes 0.3 mm each). e: curve option of the arc curve fitting; f, g:
// factors of the junction and corner steps (0 leaves them out). With `toMap`, the layer is
// converted to map coordinates at the end (TracedLayerToMap). Null when the DIB is not
// 1 bit per pixel, memory runs out or the progress object cancels.
std::unique_ptr<VltLayer> TraceRasterToLayer(const PackedDib& dib, const CoordInfo& descriptor, int32_t mode,
                                             double b, double c, double d, int32_t e, double f, double g,
                                             const TracePixelToMap* toMap, KwProgress* progress);
// Gives the layer the descriptor and moves every live arc point and node from pixel
// (round(x), height - round(y)) to its map position; bounding boxes are recomputed.
void TracedLayerToMap(VltLayer& layer, int32_t height, const CoordInfo& descriptor, const TracePixelToMap& toMap);
