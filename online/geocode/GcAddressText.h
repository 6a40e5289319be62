#pragma once
// The text work of the address geocoder: cleaning what the user typed, turning kanji
// numerals into digits, folding kana spelling variants, comparing a text with the names of
// the address tree and splitting the house numbers off. Pure functions on UTF-16 text,
// shared by the geocoder (VltGeocoder.h) and its tests.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

// The eight address fields: prefecture, municipality name 1 and 2, town, 丁目, 番地, 号 and
// the rest. Each holds at most kGcFieldChars characters.
inline constexpr size_t kGcFieldChars = 31;
struct GcAddressFields {
  std::array<KwString, 8> field;
  KwString& operator[](size_t i) { return field[i]; }
  const KwString& operator[](size_t i) const { return field[i]; }
  void Clear() {
    for (KwString& f : field) f.clear();
  }
};

// Character classes.
bool GcIsNumeralChar(char16_t c);   // "０"-"９" and "〇一二三四五六七八九十"
bool GcIsHiragana(char16_t c);      // U+3041-U+3093
bool GcIsKatakana(char16_t c);      // U+30A1-U+30F3
bool GcIsBlank(char16_t c);         // space, tab, U+3000
bool GcIsWhiteSpace(char16_t c);    // Unicode white space
bool GcIsFullDigit(char16_t c);     // "０"-"９"
// Equal, or one variant group of KwIsSameCharVariant.
bool GcSameOrVariantChar(char16_t a, char16_t b);

// The value of a numeral text: "十五" 15, "二十三" 23, "１２" 12; parsing stops at the first
// character that is not a digit or kanji numeral.
int GcParseNumeral(KwStringView text);

// Kanji numerals to full-width digits ("二十三" -> "２３", "第三" -> "３"). The output stops
// at capacity - 4 characters. `sources`, when given, receives for every output character
// the index of the input character it came from.
KwString GcKanjiNumeralsToDigits(KwStringView text, size_t capacity, std::vector<int>* sources = nullptr);

// The typed address made uniform: leading blanks and commas dropped, half-width characters
// widened, dashes unified to "―", "，" and "、" dropped, trailing white space removed; at
// most capacity - 2 characters.
KwString GcCleanAddressText(KwStringView text, size_t capacity);

// A text or stored name in the form names are compared in: numerals as digits, a leading
// "大字" dropped, small kana and connective kana ("ケ", "が", "ノ" ... between other
// characters) dropped, hiragana folded to katakana, cut at "地割". At most capacity - 2
// characters. `positions`, when given, receives for every output character its index in
// `text` (the typed characters, so callers can continue in the text after a match).
KwString GcNormalizeForMatch(KwStringView text, size_t capacity, std::vector<int>* positions, bool keepFirst);

// The position in `text` after `name` when the text begins with the name (variant kanji,
// small and connective kana tolerated), also when the text ends inside the name; -1 when
// it does not.
int GcMatchNamePrefix(KwStringView text, KwStringView name);

// How many characters of the normalised text the normalised name covers, allowing at most
// one skipped character at a time; 0 when it does not match.
int GcMatchNameLength(KwStringView text, KwStringView name);

// Reads 丁目, 番地 and 号 from `text` into fields 4 to 6 and the rest into field 7. Returns
// the number of the next field to fill (4 to 7) or 8 when text was left over.
int GcParseHouseNumbers(KwStringView text, GcAddressFields& fields);
