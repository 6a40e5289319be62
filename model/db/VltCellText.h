#pragma once
// The compound cells of attribute tables (font, text size, scale display control, text box
// and chart, arc arrow, circle display, note attribute) as stored byte records, their
// canonical texts and the parsers that read those texts back, the colour texts, and the
// fraction values. Records are little-endian at the offsets of the stored cell; every one
// but the scale display control begins with an int32 size word equal to its cell size.
#include <cstdint>

#include "platform/KwString.h"

inline constexpr uint32_t kVltFontCellSize = 108;
inline constexpr uint32_t kVltTextSizeCellSize = 40;
inline constexpr uint32_t kVltScaleCtrlCellSize = 12;
inline constexpr uint32_t kVltTextBoxCellSize = 104;
inline constexpr uint32_t kVltArcArrowCellSize = 140;
inline constexpr uint32_t kVltCircleCellSize = 1540;
inline constexpr uint32_t kVltTextAttrCellSize = 316;

// Places inside the records that other code reads.
inline constexpr uint32_t kVltFontColorOffset = 4;
inline constexpr uint32_t kVltFontLogFontOffset = 16;
inline constexpr uint32_t kVltFontFaceOffset = 44;  // 32 UTF-16 units
inline constexpr uint32_t kVltTextAttrFontOffset = 16;
inline constexpr uint32_t kVltTextAttrSizeOffset = 128;
inline constexpr uint32_t kVltTextAttrBoxOffset = 168;
inline constexpr uint32_t kVltTextAttrScaleOffset = 272;

// Little-endian access to cell bytes (no alignment assumed).
int32_t VltCellI32(const uint8_t* cell, uint32_t offset);
uint32_t VltCellU32(const uint8_t* cell, uint32_t offset);
float VltCellF32(const uint8_t* cell, uint32_t offset);
double VltCellF64(const uint8_t* cell, uint32_t offset);
void VltPutI32(uint8_t* cell, uint32_t offset, int32_t value);
void VltPutU32(uint8_t* cell, uint32_t offset, uint32_t value);
void VltPutF32(uint8_t* cell, uint32_t offset, float value);
void VltPutF64(uint8_t* cell, uint32_t offset, double value);
// The face name of a font record (up to its terminator, at most 32 units).
KwString VltFontCellFace(const uint8_t* fontCell);

// ---- canonical texts; empty when the record's size word is wrong ----
KwString VltFontCellText(const uint8_t* cell);
KwString VltTextSizeCellText(const uint8_t* cell);
KwString VltScaleCtrlCellText(const uint8_t* cell);  // no size word
KwString VltTextBoxCellText(const uint8_t* cell);
KwString VltArcArrowCellText(const uint8_t* cell);
KwString VltCircleCellText(const uint8_t* cell);
KwString VltTextAttrCellText(const uint8_t* cell);
// "%3d: %3d: %3d" of red, green, blue, or with cmykMode 1 "%3d: %3d: %3d: %3d" of the
// packed percentages C, M, Y, K.
KwString VltColorCellText(uint32_t color, int cmykMode);

// ---- parsers: 1, or 0 when required tokens are missing; the record is zeroed first ----
int VltParseFont(const char16_t* text, uint8_t* cell);       // 108 bytes
int VltParseTextSize(const char16_t* text, uint8_t* cell);   // 40 bytes
int VltParseScaleCtrl(const char16_t* text, uint8_t* cell);  // 12 bytes
int VltParseTextBox(const char16_t* text, uint8_t* cell);    // 104 bytes
int VltParseTextAttr(const char16_t* text, uint8_t* cell);   // 316 bytes
// Three tokens R, G, B (or, with cmykMode 1, four C, M, Y, K); the word stays unchanged
// when there are fewer.
int VltParseColor(const char16_t* text, uint32_t& color, int cmykMode);

// ---- fractions: numerator in the low 32 bits, denominator in the high 32 bits ----
int64_t VltMakeFraction(int32_t numerator, int32_t denominator);
int64_t VltFractionFromInt(int32_t n);
int64_t VltFractionFromDouble(double x);
double VltFractionValue(int64_t fraction);
inline int32_t VltFractionNumerator(int64_t f) { return static_cast<int32_t>(static_cast<uint64_t>(f)); }
inline int32_t VltFractionDenominator(int64_t f) { return static_cast<int32_t>(static_cast<uint64_t>(f) >> 32); }
