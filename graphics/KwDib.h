#pragma once
// Packed device-independent bitmaps: one block holding the 40-byte header, exactly
// biClrUsed colour-table entries and bottom-up rows. This header holds the layout, nearest-
// neighbour resampling and the banded, scaled drawing of DIB regions on a device context.
// Every size read from a DIB is checked against the block before it is used: a malformed
// DIB is refused (null result, or nothing drawn), never read out of range.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

class KwProgress;

// The block; an empty vector is the null DIB.
using PackedDib = std::vector<uint8_t>;

constexpr uint32_t DIB_RGB_COLORS = 0;

// Bytes per stored row of `bits` bits, ((bits + 31) >> 5) * 4 on 32 bits.
uint32_t DibRowBytes(uint32_t bits);
// The pixel rows of a DIB (after header and colour table); empty for a null or malformed DIB.
std::span<const uint8_t> DibBits(const PackedDib* dib);
std::span<uint8_t> DibBits(PackedDib* dib);
// A checked view of the DIB with `bits` as its rows (empty: DibBits(dib)); nullopt when malformed.
std::optional<gfx::DibView> ViewDib(const PackedDib* dib, std::span<const uint8_t> bits = {});
// A new DIB of the given size and bit count with `colorCount` table entries from `colors`
// (may be null: zeros), every byte of the table and rows set to `fill`; header fields not
// named are copied from `like` (may be null). Empty when the size cannot be represented.
PackedDib NewDib(const BITMAPINFOHEADER* like, int width, int height, int bitCount, const uint8_t* colors,
                 uint32_t colorCount, uint8_t fill);
// Header read from a DIB already known to be well formed.
BITMAPINFOHEADER DibHeader(const PackedDib& dib);
// Stored row `row` (bottom-up) of a well-formed DIB made by NewDib or checked by ViewDib.
uint8_t* DibRow(PackedDib& dib, int row);

// A row or column index computed in doubles, truncated toward zero; values beyond the int
// range become -1 (before the start) or INT32_MAX (past any end).
int TruncatedIndex(double v);

bool IsHighResolutionDC(const gfx::DC& dc);

int StretchDIBitsBanded(gfx::DC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage);

PackedDib ResampleDibArea(int targetW, int targetH, double sx, double sy, double sw, double sh, const PackedDib* dib,
                          std::span<const uint8_t> bits = {});
PackedDib ResampleDibAreaInt(int targetW, int targetH, int sx, int sy, int sw, int sh, const PackedDib* dib,
                             std::span<const uint8_t> bits = {});
// Nearest-neighbour resampling of the source rectangle (y from the top) to newW x newH.
// Only the part of the target that the rectangle's inside part maps to is filled; the
// rest keeps 0xFF bytes (palette rows: 0, with the highest index where a filled column
// falls outside the source). Null for results above 1 GiB.
PackedDib ResampleDibRegion(int newW, int newH, int sx, int sy, int sw, int sh, const PackedDib* dib);
// A copy of the rectangle (y from the top) with the source's header and colour table;
// pixels outside the source are 0.
PackedDib DibCopyRect(const PackedDib* dib, int x, int y, int w, int h);
PackedDib ResampleDibAreaLimited(int targetW, int targetH, double sx, double sy, double sw, double sh,
                                 const PackedDib* dib, std::span<const uint8_t> bits = {});
PackedDib ResampleDibAreaIntLimited(int targetW, int targetH, int sx, int sy, int sw, int sh, const PackedDib* dib,
                                    std::span<const uint8_t> bits = {});

int DrawDibScaled(gfx::DC& dc, int x, int y, int w, int h, double sx, double sy, double sw, double sh,
                  std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage);
int DrawDibRect(gfx::DC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage);
int DrawDibRectResampled(gfx::DC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                         std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage);
int DrawDibCentered(gfx::DC* dc, const RECT& rc, const PackedDib* dib);
int DrawDibStretched(gfx::DC* dc, const RECT& rc, const PackedDib* dib);

// A logical palette built from a colour table (palettes are not realised on true-colour
// surfaces; the object carries the entries for callers that keep them).
struct KwPalette {
  struct Entry {
    uint8_t red, green, blue, flags;
  };
  uint16_t version = 0x300;
  std::vector<Entry> entries;
};
std::unique_ptr<KwPalette> CreateDibPalette(const PackedDib* dib);

// A DIB section: a bitmap of 1 bit (mono), 24 bits (RGB) or 32 bits (ARGB) per pixel.
struct DibSection {
  std::shared_ptr<gfx::Bitmap> bitmap;
  int bitCount = 0;
};
// Effective bit count: below 2 as asked, 2 to 24 -> 24, above 24 -> 32. `info` receives the
// 44-byte bitmap information (header and one zero colour entry) also when creation fails.
DibSection CreateDibSection24(const gfx::DC* dc, int width, int height, int bitCount,
                              std::vector<uint8_t>* info = nullptr);

// The progress object of the running decode, set by the decoder bridge around each call.
void SetDecoderProgress(KwProgress* progress);
// Decoder progress callback: reports value of 100 and passes on the cancel answer; 0 without a progress object.
int DecoderProgressRelay(int value);
