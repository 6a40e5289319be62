#pragma once
// Drawing one image of a wide-area raster layer: placing it by its corners, choosing
// between reading it whole and reading its visible part in pieces sized to the memory
// budget, pre-magnifying what was read, and handing each piece to the image drawer.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "platform/KwRecords.h"

class VltPaint;
class VltWaiLayer;
struct _VltWaiImage;
struct PaletteEdit;

// What the drawer reads of a layer's images. The default reads the layer itself.
class WaiImageReader {
 public:
  virtual ~WaiImageReader() = default;
  virtual _VltWaiImage* GetImage(int32_t index) = 0;
  virtual int32_t GetAccessKind(int32_t index) = 0;
  // The whole image (possibly reduced), kept by the layer; null on failure.
  virtual const PackedDib* LoadImage(int32_t index, double scale) = 0;
  // A region (pixels, right and bottom inclusive; may be widened to the file's blocks and
  // is written back) read at the reduction `factor`; owned by the set's caches.
  virtual const PackedDib* LoadImageRegion(int32_t index, _LRECT& rect, double factor) = 0;
};

class WaiLayerReader : public WaiImageReader {
 public:
  explicit WaiLayerReader(VltWaiLayer& layer) : m_layer(layer) {}
  _VltWaiImage* GetImage(int32_t index) override;
  int32_t GetAccessKind(int32_t index) override;
  const PackedDib* LoadImage(int32_t index, double scale) override;
  const PackedDib* LoadImageRegion(int32_t index, _LRECT& rect, double factor) override;

 private:
  VltWaiLayer& m_layer;
};

// One call of the image drawer.
struct WaiDibCall {
  const PackedDib* dib = nullptr;
  _FPOINT corners[4];
  COLORREF colour = 0;
  const PaletteEdit* edit = nullptr;
  int32_t transparency = 0;
  COLORREF key = 0;
  int32_t mode = 0;
  uint8_t alpha = 0;
  uint32_t flags = 0;
};
using WaiDibSink = std::function<void(const WaiDibCall&)>;

// The painter's image drawer as a sink.
WaiDibSink PaintDibSink(VltPaint& paint);

// Draws image `index` of `layer` with transparency mode `transparency`; `reader` reads the
// images (null: the layer's own), `sink` receives every drawing (null: the painter's drawer).
void DrawWaiImage(VltPaint& paint, VltWaiLayer& layer, int32_t index, int32_t transparency,
                  WaiImageReader* reader = nullptr, const WaiDibSink& sink = {});

// The pieces of the visible pixel block (x0p, y0p)-(x1p, y1p), inclusive, cut n x n: the
// pieces of one row left to right, rows top to bottom, neighbours sharing their border
// pixels and the last ones ending at the block's edge.
std::vector<_LRECT> WaiPieces(int32_t x0p, int32_t y0p, int32_t x1p, int32_t y1p, int32_t n);
// The number of pieces a side for a visible part of w x h image pixels shown at scale s
// within `budget` bytes (8 bytes per device pixel), bounded so that no piece is empty.
int32_t WaiPieceCount(double s, double w, double h, uint64_t budget, int32_t blockW, int32_t blockH);
// The whole-number pre-enlargement of a piece image of w x h pixels at scale s (1: none):
// from 2 to min(floor(s), 256), and at most what keeps both sides within 10,000 pixels.
int32_t WaiEnlargeFactor(double s, int32_t w, int32_t h);
