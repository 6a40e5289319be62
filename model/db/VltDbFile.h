#pragma once
// Pieces of the attribute table's file forms that more than one of them uses: the
// fixed sizes of the binary body, the process-wide protection of protected fields, the
// style-cell codec, the type and alignment keywords of the XML form and the password item
// of a connect text.
#include <cstdint>

#include "model/db/VltDbField.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

inline constexpr int32_t kVltDbHeaderSize = 1636;
inline constexpr int kVltDbDirEntries = 64;
inline constexpr int32_t kVltDbFontBlockSize = 236;
inline constexpr int32_t kVltDbBulkBlockSize = 288;
inline constexpr int32_t kVltDbBulkEntrySize = 24;
inline constexpr int32_t kVltDbCellColorSize = 16;
inline constexpr int32_t kVltDbLinkDirSize = 384;
inline constexpr int32_t kVltDbStyleDiskSize = 480;
inline constexpr int32_t kVltDbNamedListHeadSize = 192;

// Error codes of the table's files beside the frame's (VltFileError.h).
enum : int32_t {
  kVltDbErrCancelled = 9,
  kVltDbErrNoMemory = 90,
  kVltDbErrLinkFailed = 1012,
  kVltDbErrBulkPushFailed = 1013,
};

// The protection of protected fields (VltDbField::Private): bit value 2 leaves their record
// values out of the XML form, bit value 4 enciphers their text columns in the binary form
// under the protection key. Nothing in the program changes the switches (3) or the key
// (empty), so text columns are stored plain.
inline constexpr int32_t kVltDbProtectSwitches = 3;
const char* VltDbProtectKey();
bool VltDbIsProtected(const VltDbField& field);
// Text columns of protected fields that could not be deciphered since the start.
int32_t VltDbUndecipheredColumns();

// Style cells (circle type) in a column: 1 when one of the first `count` 1,540-byte blocks
// from the file's position begins with 1540 (the column holds memory cells); the position
// is restored either way.
int DbColumnHasRawStyleCells(CFile& file, int32_t count);
// The 480-byte form of a style cell. The two style records inside a cell are kept in their
// memory layout, which has no byte codec here: the reader keeps the cell's set flag and
// its trailing 28 bytes and leaves the records empty; the writer stores the set flag, the
// trailing bytes and empty records. Columns are written in the memory form (see the body).
int DbReadStyleCell(CFile& file, uint8_t* cell);
int DbWriteStyleCell(CFile& file, const uint8_t* cell);

// ";" and the last "PWD=" item of a connect text (items separated by ";"); ";" alone when
// it has none; empty for an empty text.
KwString DbConnectPasswordItem(KwStringView connect);
// The connect text without its "PWD=" items.
KwString DbConnectWithoutPassword(KwStringView connect);

// Keywords of the XML form: the type keyword of a code (empty when the code is not in the
// table) and the code of a keyword without regard to case (0 when none).
KwStringView VltFieldTypeKeyword(int32_t code);
int32_t VltFieldTypeFromKeyword(KwStringView keyword);
KwStringView VltAlignKeyword(int32_t code);
int32_t VltAlignFromKeyword(KwStringView keyword);
