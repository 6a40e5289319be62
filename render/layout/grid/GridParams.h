#pragma once
// The parameter block of one map grid, field by field over the display mode's stored
// 64 bytes (GridParams), and the interval helpers the grid drawers share.
#include <cstddef>
#include <cstdint>

#include "model/render/VltDispMode.h"

struct GridBlock {
  uint8_t Grid = 0;       // 1: drawn
  uint8_t GridCross = 0;  // 1: a cross at each intersection instead of lines
  uint8_t GridCoord = 0;  // 1: coordinate labels
  uint8_t GridAuto = 0;   // 1: interval chosen automatically
  uint8_t GridType = 0;
  uint8_t DrawnType = 0;  // written by the driver: the type actually drawn
  uint8_t Reserved1[2] = {};
  uint8_t RectZone = 0;  // the dialog's plane zone: 0 automatic, 1-19
  uint8_t UtmZone = 0;   // the dialog's UTM zone: 0 automatic, 51-55
  uint8_t SmallFont = 0;
  uint8_t LabelPos = 0;  // corner of frame-cell labels: 0 lower left ... 4 centre
  uint8_t Reserved2[4] = {};
  double GridSpace[3] = {};  // x, y interval in the grid's unit; the third carried along
  double UsedSpace[3] = {};  // written by the driver
};
static_assert(sizeof(GridBlock) == GridParams::kSize && offsetof(GridBlock, GridSpace) == 16 && offsetof(GridBlock, UsedSpace) == 40);

// Grid `index` (0 or 1) of a display mode.
GridBlock LoadGridParams(const VltDispMode& mode, int index);
void StoreGridParams(VltDispMode& mode, int index, const GridBlock& params);

// Interval helpers (x by its absolute value): degrees-minutes-seconds, degrees-minutes with
// tenths and hundredths of minutes, 1-2-5 decimal and power-of-ten steps.
double GridStepDegMinSec(double x);
double GridStepDegMin(double x);
double GridStepDecimal(double x);
double GridStepDecade(double x);
