#pragma once
// The field-type table of attribute tables: each type code's display name, XML name,
// storage class and cell size; and the names of the text alignment codes.
#include <cstdint>

#include "platform/KwString.h"

// Type codes (the storage class of each is in the table).
enum VltFieldTypeCode : int32_t {
  kVltTypeString = 0,
  kVltTypeInteger = 1,
  kVltTypeIntegerZeroForward = 2,
  kVltTypeInteger64 = 3,
  kVltTypeReal = 4,
  kVltTypeBool = 5,
  kVltTypeDegree = 6,
  kVltTypeFraction = 7,  // offered by no row of the table
  kVltTypeDecimal = 8,
  kVltTypeNumeric = 9,
  kVltTypeAlpha = 10,
  kVltTypeFontFace = 11,
  kVltTypeColor = 12,
  kVltTypeTextSize = 13,
  kVltTypeMask = 14,
  kVltTypeTextAlign = 15,
  kVltTypeRotation = 16,
  kVltTypeCircle = 17,
  kVltTypeArcArrow = 18,
  kVltTypeTextBox = 22,
  kVltTypeDateTime = 23,
  kVltTypeScaleCtrl = 24,
  kVltTypeTextAttrib = 25,
  kVltTypeChart = 26,
  kVltTypeTextAttribB = 27,
  kVltTypeBlob = 30,
  kVltTypeDbInDb = 31,
  kVltTypeEnum = 32,
};

// Value kinds beyond the storage classes.
inline constexpr int32_t kVltKindRanked = 97;
inline constexpr int32_t kVltKindCalculated = 98;
inline constexpr int32_t kVltKindLinkRead = 99;

// The storage class of a type code; 0 for a code not in the table.
int32_t VltFieldTypeStorage(int32_t type);
// The display name ("文字型", ...), empty for a code not in the table.
KwStringView VltFieldTypeName(int32_t type);
// The XML name ("String", ...), empty for a code not in the table.
KwStringView VltFieldTypeXmlName(int32_t type);
// The type code of an XML name (exact), -1 when none.
int32_t VltFieldTypeFromXmlName(KwStringView name);
// Bytes of one cell for a value kind (the storage class or a kind above).
int32_t VltKindCellSize(int32_t kind);
// The number of rows of the table and the type code of row i (0-based), for lists.
int VltFieldTypeCount();
int32_t VltFieldTypeAt(int row);

// Text alignment: horizontal (0 left, 1 centre, 2 right) + 4 x vertical (0 top, 1 middle,
// 2 bottom), 15 hidden, and three special codes. Any other code is named "左上".
KwStringView VltAlignName(int32_t code);
// The code and name of list position 0..9; 0 and the outputs unchanged outside it.
int VltAlignFromIndex(int position, int32_t& code, KwString& name);
