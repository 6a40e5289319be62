#pragma once
// Scan-line boundary fill over a grid of cells: from a seed, every cell reachable through
// horizontal and vertical neighbours without crossing a boundary cell, within a clip box,
// is counted and, when asked, written into an attached packed DIB. Which cells are
// boundaries is a virtual decision, so a derived class can fill over any grid.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"

class KwFloodFill {
 public:
  static constexpr int kWriteTarget = 1;  // Fill flags: write the fill into the target
  static constexpr int kStopAtClip = 2;   // stop as soon as the fill touches the clip box's edge
  static constexpr uint32_t kOutside = 0xFFFFFFFF;

  KwFloodFill() = default;
  virtual ~KwFloodFill() = default;

  // The bitmap the fill is written into (kept by pointer; it must outlive the fills), the
  // colour (COLORREF; for palette targets the first matching table index, else the colour
  // itself) and the grid position of its top-left pixel.
  void Attach(PackedDib* target, COLORREF color, int offsetX, int offsetY);
  // The bitmap the default pixel read looks at (kept by pointer; null: none).
  void SetSource(const PackedDib* source);
  void SetBoundaryValue(int value) { BoundaryValue = value; }

  // Default: the source pixel equals the value.
  virtual int IsBoundary(int x, int y, int value);
  // The source pixel of grid row y (from the top): bit, nibble, byte or COLORREF of a
  // 24-bit pixel; kOutside outside the source.
  virtual uint32_t GetPixel(int x, int y);
  void SetPixel(int x, int y, uint32_t value);

  // The number of cells filled; `box` (may be null) receives their bounding box. The clip
  // box and the bounding box are inclusive. The seed stack grows as the region needs, so
  // a complete fill is never cut short.
  int Fill(int seedX, int seedY, const _LRECT& clip, _LRECT* box, int flags);

  uint32_t GetFillValue() const { return FillValue; }

  // Initial capacity of the seed stack, in entries.
  int StackSize = 1024;

 private:
  int FindBoundaryLeft(int x, int minX, int y);
  int FindBoundaryRight(int x, int maxX, int y);
  int FindFillableRight(int x, int maxX, int y);

  const PackedDib* Source = nullptr;
  int BoundaryValue = 0;
  PackedDib* Target = nullptr;
  uint32_t FillValue = 0;
  int OffsetX = 0, OffsetY = 0;
};
