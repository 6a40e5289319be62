#pragma once
// The raster toolbox of formatted text and tooltips: background fills (plain, translucent,
// 64-band gradients, palette textures), frames and lines with pen styles, bitmaps and icons
// drawn with a key colour, colour effects and shadows, and a percentage blend. Works on the
// platform drawing layer: pixel work happens in 32-bit bitmaps whose raw word is a "pixel
// value" (blue in the low byte); colours passed in are COLORREF (red in the low byte).
//
// How later code uses it: the HTML drawer and the tooltip own one CPPDrawManager and call it
// while they draw; nothing but the texture canvas survives a call.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

// An icon: colour picture, AND mask (white where transparent) and hot spot (half its size).
struct KwIcon {
  std::shared_ptr<gfx::Bitmap> color;
  std::shared_ptr<gfx::Bitmap> mask;
  POINT hotspot{};
};

// Background effect codes.
enum : int32_t {
  kEffectSolid = 0,
  kEffectHGradient = 1,
  kEffectVGradient = 2,
  kEffectHCGradient = 3,
  kEffectVCGradient = 4,
  kEffect3HGradient = 5,
  kEffect3VGradient = 6,
  kEffectNoise = 7,
  kEffectDiagShade = 8,
  kEffectHShade = 9,
  kEffectVShade = 10,
  kEffectHBump = 11,
  kEffectVBump = 12,
  kEffectSoftBump = 13,
  kEffectHardBump = 14,
  kEffectMetal = 15,
};
// Bitmap and icon effect flags.
enum : uint32_t {
  kImageGrey = 1,
  kImageDim = 2,
  kImageBrighten = 4,
  kImageReplace = 8,
  kImageHardShadow = 0x100,
  kImageSoftShadow = 0x200,
  kImageNegate = 0x8000,
};

class CPPDrawManager {
 public:
  // The 8-bit palette canvas of the texture fills: rows bottom-up, padded to 4 bytes.
  struct TextureCanvas {
    int32_t width = 0, height = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> bits;
    RGBQUAD palette[256] = {};
    uint8_t& At(int32_t x, int32_t yFromBottom) { return bits[size_t(yFromBottom) * stride + size_t(x)]; }
  };

  virtual ~CPPDrawManager() = default;

  void FillBackground(gfx::DC& dc, int32_t effect, const RECT& rect, COLORREF begin, COLORREF middle, COLORREF end,
                      uint8_t granularity, uint8_t blend);
  void FillPlain(gfx::DC& dc, const RECT& rect, COLORREF color);
  void FillRamp(gfx::DC& dc, const RECT& rect, COLORREF from, COLORREF to, bool horizontal);
  // Fills the canvas; false when the size is empty.
  bool RenderTexture(int32_t width, int32_t height, int32_t effect, uint8_t granularity, uint8_t blend,
                     COLORREF begin, COLORREF middle, COLORREF end);
  const TextureCanvas& Canvas() const { return m_canvas; }
  void TileCopy(gfx::DC& dc, int32_t x, int32_t y, int32_t width, int32_t height, gfx::DC& source, int32_t sx,
                int32_t sy, int32_t tileWidth, int32_t tileHeight);
  void StrokeFrameRect(gfx::DC& dc, const RECT& rect, COLORREF leftTop, COLORREF rightBottom, int32_t style,
                       int32_t width);
  void StrokeFrame(gfx::DC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF leftTop,
                   COLORREF rightBottom, int32_t style, int32_t width);
  void StrokeLine(gfx::DC& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF color, int32_t style,
                  int32_t width);
  void PaintBitmap(gfx::DC& dc, int32_t x, int32_t y, int32_t width, int32_t height, const gfx::Bitmap* bitmap,
                   bool keyOn, uint32_t key, uint32_t flags, bool shadowOn, int32_t dx, int32_t dy, int32_t blurX,
                   int32_t blurY, COLORREF shadowColor);
  void PaintIcon(gfx::DC& dc, int32_t x, int32_t y, int32_t width, int32_t height, const KwIcon* icon, uint32_t flags,
                 bool shadowOn, int32_t dx, int32_t dy, int32_t blurX, int32_t blurY, COLORREF shadowColor);
  void CastShadow(gfx::DC& dc, int32_t x, int32_t y, int32_t width, int32_t height, const gfx::Bitmap& mask, bool soft,
                  int32_t blurX, int32_t blurY);
  void BlendBlit(gfx::DC& dest, int32_t x, int32_t y, int32_t width, int32_t height, gfx::DC& source, int32_t sx,
                 int32_t sy, int32_t percent);
  // A new 32-bit (RGB24) bitmap of the top-left width x height pixels with the effects; null on failure.
  std::shared_ptr<gfx::Bitmap> MakeEffectBitmap(const gfx::Bitmap& bitmap, int32_t width, int32_t height,
                                                uint32_t flags, bool keyOn, uint32_t key, uint32_t replacement);
  std::unique_ptr<KwIcon> ResizeIcon(const KwIcon& icon, int32_t width, int32_t height);
  SIZE MeasureIcon(const KwIcon* icon) const;
  SIZE MeasureBitmap(const gfx::Bitmap* bitmap) const;

  static uint32_t GreyPixel(uint32_t pixel);
  static uint32_t NegatePixel(uint32_t pixel);
  static uint32_t DimPixel(uint32_t pixel, double factor);
  static uint32_t BrightenPixel(uint32_t pixel, double factor);
  static uint32_t MixPixels(uint32_t a, double fa, uint32_t b, double fb);
  static uint32_t ColorToArgb(COLORREF color);
  // Blur factors (0 to 1) of a width x height byte grid with odd blur sizes bx, by.
  static std::vector<double> BlurMask(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t bx,
                                      int32_t by);
  // Sums of every bx values along rows, then of every by of those down columns, of a grid
  // of width x height doubles; the result is (width - bx + 1) x (height - by + 1).
  static std::vector<double> BoxSums(const std::vector<double>& grid, int32_t width, int32_t height, int32_t bx,
                                     int32_t by);

  // The texture noise source: uniform 0 to 32767, the same sequence after every Seed.
  int32_t Random();
  void Seed(uint32_t seed) { m_random = seed; }

 private:
  void DrawCanvas(gfx::DC& dc, int32_t x, int32_t y);
  TextureCanvas m_canvas;
  uint32_t m_random = 1;
};
