#pragma once
// Cells of the older table layouts and their widening into the current cell records.
// An old compound cell is narrower than the current one; each converter fills a zeroed
// current cell field by field, and a cell whose size word is not the expected old size
// becomes a current cell with size word 0 (the circle cells stay all zero).
#include <cstddef>
#include <cstdint>

#include "platform/KwString.h"

// Stored cell widths of a value kind (text kinds excepted, whose width follows CharSize).
int32_t VltV6CellSize(int32_t kind);
int32_t VltOldCellSize(int32_t kind);

// A NUL-terminated multibyte text inside `size` bytes, as UTF-16.
KwString VltOldText(const uint8_t* bytes, size_t size);

inline constexpr size_t kVltOldCircleCellSize = 328;
inline constexpr size_t kVltOldestCircleCellSize = 320;
inline constexpr size_t kVltV6CircleCellSize = 452;

// One old cell (old width of the kind) into one current cell (current width of the kind).
// Kinds 7 to 10 leave the cell as it is, kinds above 26 write nothing.
void ConvertOldCell(int32_t kind, const uint8_t* old, uint8_t* cell);
// The oldest layout's fix-ups, in place; a circle cell (320 bytes in) is rebuilt as a
// 328-byte old cell in `rebuilt`, which then takes the place of the input.
void UpgradeOldestCell(int32_t kind, uint8_t* old, uint8_t* rebuilt);

void OldFontCellToCurrent(const uint8_t* old, uint8_t* cell);      // 68 -> 108
void OldTextSizeCellToCurrent(const uint8_t* old, uint8_t* cell);  // 32 -> 40
void OldArrowCellToCurrent(const uint8_t* old, uint8_t* cell);     // 104 -> 140
void OldTextBoxCellToCurrent(const uint8_t* old, uint8_t* cell);   // 68 -> 104
void OldNoteCellToCurrent(const uint8_t* old, uint8_t* cell);      // 232 -> 316
void OldCircleCellToCurrent(const uint8_t* old, uint8_t* cell);    // 328 -> 1540
void V6CircleCellToCurrent(const uint8_t* old, uint8_t* cell);     // 452 -> 1540
