#pragma once
// Character tests and conversions for Japanese text: surrogates and ideographic
// variation selectors, counting and cutting by characters, full-width/half-width
// conversion (kana with their voiced marks), hyphen-insensitive comparison and the
// groups of variant kanji. Characters are UTF-16 code units throughout.
#include <cstdint>

#include "platform/KwString.h"

// ---- Surrogates and variation selectors ----
// A variation selector is the pair 0xDB40, 0xDD00-0xDDEF (U+E0100-U+E01EF); it belongs
// to the character before it.
inline bool KwIsSurrogateChar(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline bool KwIsSurrogate(char16_t c) { return KwIsSurrogateChar(c); }
inline bool KwIsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool KwIsIvsLead(char16_t c) { return c == 0xDB40; }
inline bool KwIsIvsPair(char16_t a, char16_t b) { return a == 0xDB40 && b >= 0xDD00 && b <= 0xDDEF; }

inline constexpr int kIvsCountAll = 0x0002;  // KwHasIvs flag bit 1: count every selector
// With kIvsCountAll the number of selectors; otherwise 1 when there is one, else 0.
int KwHasIvs(KwStringView text, int flags);
KwString KwStripIvs(KwStringView text);
// Characters: a surrogate pair counts one, a variation selector nothing.
int KwCharCount(KwStringView text);
// The first n characters (a selector after a copied character comes with it).
KwString KwLeftChars(KwStringView text, int n);
// The last n characters.
KwString KwRightChars(KwStringView text, int n);
// n characters from character position start (negative = 0). A selector after a copied
// character is copied with it; a selector at the start position is dropped; a start
// beyond the end gives an empty text. A count of 0 or less still copies the first
// character of the range, as the callers have always had it.
KwString KwMidChars(KwStringView text, int start, int n);

// ---- Width ----
// Full width: the character's code page 932 form is two bytes; characters outside code
// page 932 count as full width when they are East Asian wide forms (ideographs, Hangul,
// full-width forms, characters beyond the Basic Multilingual Plane).
bool KwIsFullWidth(char16_t c);
inline bool KwIsHalfWidth(char16_t c) { return !KwIsFullWidth(c); }
char16_t KwCharToFullWidth(char16_t c);
char16_t KwCharToHalfWidth(char16_t c, bool hiragana);
// Writes the half-width form and, for a voiced or semi-voiced kana that changed, its
// mark (U+FF9E or U+FF9F). Returns the characters written (1 or 2); out holds two.
int KwCharToHalfWidthKana(char16_t c, bool hiragana, char16_t out[2]);
KwString KwDigitsToFullWidth(KwStringView text);
KwString KwDigitsToHalfWidth(KwStringView text);
// Every character widened, then voiced marks joined to the kana before them.
KwString KwTextToFullWidth(KwStringView text);
KwString KwTextToHalfWidth(KwStringView text, bool hiragana);

// ---- Hyphens, comparison and variants ----
// U+002D, U+2010-U+2015, U+2212, U+30FC and U+FF70.
bool KwIsHyphenChar(char16_t c);

// Flags of KwCompareLoose.
inline constexpr int kCmpIgnoreCase = 0x0001;
inline constexpr int kCmpIgnoreNonSpace = 0x0002;
inline constexpr int kCmpIgnoreSymbols = 0x0004;
inline constexpr int kCmpIgnoreKanaType = 0x0008;
inline constexpr int kCmpIgnoreWidth = 0x0010;
inline constexpr int kCmpStringSort = 0x0020;
inline constexpr int kCmpOrdinal = 0x8000;
// Results of the non-ordinal comparison.
inline constexpr int kCmpLess = 1;
inline constexpr int kCmpEqual = 2;
inline constexpr int kCmpGreater = 3;

// Null a: 0 when b is null too, else -1; null b: 1. With kCmpOrdinal: negative, 0 or
// positive, A-Z folded when kCmpIgnoreCase is set. Otherwise a leading hyphen-like
// character on both sides is passed over and the texts are collated with the options the
// flags name, giving kCmpLess, kCmpEqual or kCmpGreater.
int KwCompareLoose(const char16_t* a, const char16_t* b, int flags);
// A leading hyphen-like character on both sides is passed over, then A-Z are folded.
int KwCompareSkipHyphen(const char16_t* a, const char16_t* b);
// True when the two are equal or belong to the same group of variant kanji.
bool KwIsSameCharVariant(char16_t a, char16_t b);
// The number of variant groups the program knows.
int KwCharVariantGroupCount();
