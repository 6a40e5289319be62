#pragma once
// Raw cell helpers shared by the attribute table's record, value and field operations.
#include <cstdint>
#include <cstring>

#include "model/db/VltCellText.h"
#include "model/db/VltDbField.h"
#include "platform/KwRecords.h"

// True for BLOB and embedded-table columns (values in the cell heap).
bool VltUsesCellHeap(const VltDbField& f);
// Copies one row's raw value and null flag between columns of the same value kind (or
// within one column): texts into the target's own heap, cell-heap values into a cell of
// their own, fixed cells byte for byte.
void VltCopyRawCell(VltDbField& to, int32_t toRow, const VltDbField& from, int32_t fromRow);

inline int64_t VltCellI64(const uint8_t* c) {
  return static_cast<int64_t>(uint64_t(VltCellU32(c, 0)) | uint64_t(VltCellU32(c, 4)) << 32);
}
inline void VltPutI64(uint8_t* c, int64_t v) {
  VltPutU32(c, 0, static_cast<uint32_t>(uint64_t(v)));
  VltPutU32(c, 4, static_cast<uint32_t>(uint64_t(v) >> 32));
}
bool VltReadDecimalCell(const uint8_t* cell, DECIMAL& d);
void VltWriteDecimalCell(uint8_t* cell, const DECIMAL& d);
// The leading decimal integer of a text (blanks and a sign allowed; 0 when none).
int32_t VltLeadingInt(const char16_t* text);
int64_t VltLeadingInt64(const char16_t* text);
