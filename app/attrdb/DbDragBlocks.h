#pragma once
// The data blocks the attribute windows drag between themselves (and between processes):
//   "VLT7-DB"        int32 F, int32 C, F bytes of a field definition, C bytes of one cell;
//   "VLT-LONG"       one int32 (a field index), or an int32 count followed by that many;
//   "VLT7-DBREC"     one int32 grid row;
//   "VLT-LONG-Array" int32 0x0219A350, then first row, last row, first field, last field and
//                    first target field (read only: another program makes it).
// A block may come from any process, so every reader checks each length, count and index
// against the bytes received before using it, and answers nothing for a short block.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/db/VltDbField.h"

class VltDb;

inline constexpr const char* kDbFormatCell = "VLT7-DB";
inline constexpr const char* kDbFormatLong = "VLT-LONG";
inline constexpr const char* kDbFormatRecord = "VLT7-DBREC";
inline constexpr const char* kDbFormatLongArray = "VLT-LONG-Array";
inline constexpr int32_t kDbLongArrayMagic = 0x0219A350;

// A cell dragged out of a table: the field's definition and the cell's bytes.
struct DbCellBlock {
  std::unique_ptr<VltDbField> field;
  std::vector<uint8_t> cell;
};

// The block of a table cell; empty when the field or record has no cell data.
std::vector<uint8_t> MakeCellDataBlock(VltDb& db, int32_t field, int32_t record);
// Reads a cell block; nullopt when a length is negative or runs past the bytes, or the
// definition does not read.
std::optional<DbCellBlock> ReadCellDataBlock(const uint8_t* data, size_t size);
// True when the cell bytes are a whole value of the field's storage: a NUL-terminated text
// for text fields, any bytes for BLOB and table fields, at least one cell otherwise.
bool CellPayloadFits(const VltDbField& target, const std::vector<uint8_t>& cell);

std::vector<uint8_t> MakeLongBlock(int32_t value);
std::vector<uint8_t> MakeLongListBlock(const std::vector<int32_t>& values);
// The first int32 of a block of at least four bytes.
std::optional<int32_t> ReadLongBlock(const uint8_t* data, size_t size);
// A counted list: nullopt when the count is negative or more than the bytes hold.
std::optional<std::vector<int32_t>> ReadLongListBlock(const uint8_t* data, size_t size);

// The range block, clamped to what exists: rows to 0 .. rowCount - 1, source fields to the
// fields whose target (firstTarget + j - firstField) also exists.
struct DbLongArray {
  int32_t firstRow = 0, lastRow = -1;
  int32_t firstField = 0, lastField = -1;
  int32_t firstTarget = 0;
  bool Empty() const { return lastRow < firstRow || lastField < firstField; }
};
std::optional<DbLongArray> ReadLongArrayBlock(const uint8_t* data, size_t size, int32_t rowCount, int32_t fieldCount);
