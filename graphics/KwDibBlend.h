#pragma once
// Pixel-level blending of rasters: the byte formulas, colour keys with a tolerance,
// blending one packed DIB into another, blending 32-bit bitmap pixels, 24-bit copies of
// DIBs and CMYK to RGB.
#include <cstdint>

#include "graphics/KwDib.h"

// Colour-key argument: bit 31 set = pixels of the colour in bits 0-23 are skipped; bits 31
// and 30 set = a tolerance of ((key >> 24) & 0x3F) * 10 applies.
constexpr uint32_t kKeyTransparent = 0x80000000;
constexpr uint32_t kKeyTolerance = 0x40000000;
constexpr int kDibMultiply = 1;  // flags bit 0: multiply mode
int KeyTolerance(uint32_t key);
// True when the pixel (blue, green, red) matches the key (never when bit 31 is clear).
bool KeyMatches(uint32_t key, uint8_t blue, uint8_t green, uint8_t red);

uint8_t DivideBy255Clamp(uint32_t v);
uint8_t LinearBlendByte(int d, int s, int a);
uint8_t MultiplyBlendByte(uint32_t d, uint32_t s, uint32_t a);
bool ColorWithinTolerance(const uint8_t* pixel, int blue, int green, int red, int tolerance);

// The DIB itself when it has more than 8 bits per pixel (returned as an empty vector with
// `same` set), otherwise a new 24-bit copy; empty on failure.
PackedDib ConvertDibTo24(const PackedDib* dib, std::span<const uint8_t> bits, bool* same);
PackedDib DibTo24Bit(const PackedDib* dib, uint32_t background);
int BlendDibInto(PackedDib* dst, int dx, int dy, int width, int height, const PackedDib* src,
                 std::span<const uint8_t> srcBits, int sx, int sy, uint32_t key, int alpha, int flags);

// A bitmap's rows as the platform describes them: stored row 0 is the bottom row; `stride`
// is the signed byte step from one stored row to the next (negative for top-down memory).
struct KwBitmapBits {
  int width = 0, height = 0, bitCount = 0;
  intptr_t stride = 0;
  uint8_t* bits = nullptr;  // stored row 0
  uint8_t* Row(int y) const { return bits + stride * (height - 1 - y); }  // image row y, top down
  static KwBitmapBits Of(gfx::Bitmap& b);  // 32 bits per pixel for RGB24 and ARGB32
};
int BlendBitmapBits(const KwBitmapBits& dst, int dx, int dy, int width, int height, const KwBitmapBits& src, int sx,
                    int sy, int alpha);

void CmykToRgb(int c, int m, int y, int k, uint8_t& red, uint8_t& green, uint8_t& blue);
