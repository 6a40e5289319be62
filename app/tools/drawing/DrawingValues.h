#pragma once
// Small conversions shared by the drawing dialogs: transparency steps of the 11-entry
// transparency lists, the six pen widths of the width list, and the circle display record
// that a point table's "@Circle" field holds (1540 bytes, little-endian).
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"

// Step 0 ("透過なし") .. 10 (100 %) of an alpha 0..255.
int32_t AlphaToTransparencyStep(int32_t alpha);
// The alpha of a step; never 0, so that a fully transparent choice stays distinguishable
// from "no alpha given" (which readers take as opaque).
int32_t TransparencyStepToAlpha(int32_t step);
// Pixel width at 96 dpi of width-list entry 0..5 (1, 3, 5, 10, 15, 25).
int32_t ComboIndexToPenWidth(int32_t index);
// The width-list entry for a width in millimetres.
int32_t PenWidthToComboIndex(double millimetres);
// The width-list entry for a width in pixels.
int32_t PenPixelsToComboIndex(double pixels);

// The circle display record.
class CircleRecord {
 public:
  static constexpr uint32_t kSize = 1540;
  CircleRecord() : bytes(kSize, 0) {}
  // A record from a cell's bytes; false (and a zeroed record) unless they hold one.
  bool Assign(const void* data, uint32_t length);
  // True when the bytes begin with the record's own size.
  bool IsRecord() const { return U32(0) == kSize; }

  COLORREF LineColor() const { return U32(544) & 0xFFFFFF; }
  float LineWidth() const { return F32(548); }
  uint8_t LineAlpha() const { return bytes[555]; }
  COLORREF FillColor() const { return U32(1328) & 0xFFFFFF; }
  uint8_t FillAlpha() const { return bytes[1357]; }
  double Radius() const;
  bool IsMarker() const { return U32(1520) != 0; }

  void SetSize() { PutU32(0, kSize); }
  void SetLine(COLORREF color, float width, uint8_t alpha);
  void SetFill(COLORREF color, uint8_t alpha);
  void SetRadius(double radius);
  void SetMarker(bool marker) { PutU32(1520, marker ? 1 : 0); }

  std::vector<uint8_t> bytes;

 private:
  uint32_t U32(size_t at) const;
  float F32(size_t at) const;
  void PutU32(size_t at, uint32_t v);
};

// A colour word of the drawing elements (alpha on top, 255 opaque) from a colour and a
// stored alpha byte where 0 means "not given" and reads as opaque.
inline uint32_t ColorWithAlpha(COLORREF color, uint8_t alpha) {
  return (color & 0xFFFFFF) | (uint32_t(alpha ? alpha : 255) << 24);
}
