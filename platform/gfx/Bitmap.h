#pragma once
// Bitmaps of the drawing layer: a Cairo image surface (RGB24, ARGB32 or A1) with pixel
// access, and the packed device-independent bitmap form (BITMAPINFOHEADER, colour table,
// bottom-up rows) that the system keeps rasters in.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/KwRecords.h"

namespace gfx {

// Bytes of one stored row of `bits` bits, rounded up to whole 32-bit words.
constexpr uint32_t DibStride(uint32_t bits) { return ((bits + 31) >> 5) * 4; }

// A checked look at a packed DIB held elsewhere: every size in the header has been
// validated against the bytes present, so rows and colours can be read without bounds
// worries. The colour count is biClrUsed (0: no colour table).
struct DibView {
  BITMAPINFOHEADER header;
  const uint8_t* colors = nullptr;  // biClrUsed entries of blue, green, red, reserved
  uint32_t colorCount = 0;
  const uint8_t* bits = nullptr;
  size_t bitsSize = 0;

  int Width() const { return header.biWidth; }
  int Height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
  int BitCount() const { return header.biBitCount; }
  uint32_t Stride() const { return DibStride(static_cast<uint32_t>(header.biWidth) * header.biBitCount); }
  // Row `row` counted in stored order from the bottom of the picture.
  const uint8_t* StoredRow(int row) const;
  // The colour of pixel x on stored row `row` (bottom-up), COLORREF; for 32 bits the fourth
  // byte is returned in the top byte.
  uint32_t Pixel(int x, int row) const;
  // Pixel x (in range) of a row that StoredRow gave, as Pixel reads it; 24- and 32-bit rows inline.
  uint32_t RowPixel(const uint8_t* p, int x) const {
    if (header.biBitCount == 24) return RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    if (header.biBitCount == 32) return RGB(p[4 * x + 2], p[4 * x + 1], p[4 * x]) | (uint32_t{p[4 * x + 3]} << 24);
    return IndexedRowPixel(p, x);
  }
  uint32_t IndexedRowPixel(const uint8_t* p, int x) const;  // the other depths
  COLORREF PaletteColor(uint32_t index) const;

  // Parses a packed DIB block; nullopt (with a reason) when it is malformed.
  static std::optional<DibView> Parse(const uint8_t* data, size_t size, std::string* why = nullptr);
  // Header and colour table in `dib`, rows in `bits` (bitsSize bytes available).
  static std::optional<DibView> Parse(const uint8_t* dib, size_t dibSize, const uint8_t* bits, size_t bitsSize,
                                      std::string* why = nullptr);
};

enum class BitmapFormat { Rgb24, Argb32, Mono };

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, BitmapFormat format);  // cleared: black, transparent or all 0 bits
  ~Bitmap();
  Bitmap(Bitmap&& o) noexcept;
  Bitmap& operator=(Bitmap&& o) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Bitmap Clone() const;

  bool IsNull() const { return m_surface == nullptr; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  BitmapFormat Format() const { return m_format; }
  cairo_surface_t* Surface() const { return m_surface; }
  uint8_t* Data();
  const uint8_t* Data() const;
  int Stride() const;
  void MarkDirty();  // after writing through Data()

  // Pixel access; out-of-range reads give 0 and writes are ignored. A mono bitmap reads
  // 0 bits as black and 1 bits as white, and writes white as 1, anything else as 0.
  COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF c);
  // 0xAARRGGBB, not premultiplied (alpha 255 for RGB24 and mono).
  uint32_t GetArgb(int x, int y) const;
  void SetArgb(int x, int y, uint32_t argb);
  // The ARGB32 word SetArgb stores for 0xAARRGGBB (premultiplied colour).
  static uint32_t Premultiply(uint32_t argb);
  // The raw 32-bit word of an RGB24 or ARGB32 pixel (the unused top byte of RGB24 keeps a
  // 32-bit DIB's fourth byte).
  uint32_t RawPixel(int x, int y) const;
  void SetRawPixel(int x, int y, uint32_t v);
  bool GetBit(int x, int y) const;
  void SetBit(int x, int y, bool on);
  void Fill(COLORREF c);

  // The colour table the bitmap came with, used again when it is written back with the
  // same bit count.
  const std::vector<RGBQUAD>& Palette() const { return m_palette; }
  void SetPalette(std::vector<RGBQUAD> palette) { m_palette = std::move(palette); }

  // Packed DIB import: 1, 4, 8, 16 (5-5-5), 24 and 32 bits, bottom-up or top-down.
  // Palette DIBs become RGB24 with their table kept; 32-bit DIBs keep the fourth byte in
  // the unused byte of RGB24. Nullopt when the DIB is malformed.
  static std::optional<Bitmap> FromDib(const DibView& dib);
  static std::optional<Bitmap> FromPackedDib(const uint8_t* data, size_t size, std::string* why = nullptr);
  // Packed DIB export with 1, 4, 8, 24 or 32 bits per pixel, bottom-up. Palette depths use the
  // kept colour table, or one built from the colours present; empty when the colours do not fit.
  std::vector<uint8_t> ToPackedDib(int bitCount) const;
  // An ARGB32 copy whose alpha comes from the fourth byte of a 32-bit DIB, read as
  // premultiplied colour (the form a per-pixel alpha blend takes).
  Bitmap PremultipliedFromRaw() const;

  bool WritePng(const std::string& path) const;

 private:
  cairo_surface_t* m_surface = nullptr;
  int m_width = 0, m_height = 0;
  BitmapFormat m_format = BitmapFormat::Rgb24;
  std::vector<RGBQUAD> m_palette;
};

}  // namespace gfx
