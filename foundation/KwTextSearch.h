#pragma once
// The small search toolkit: case-insensitive substring search that never splits a
// surrogate pair, text matching by mode, ECMAScript regular expressions compiled once
// and matched against many values, and a Boyer-Moore search over large byte buffers.
#include <cstdint>

#include "platform/KwString.h"

// First position where the pattern matches with A-Z folded; null for none or for a
// null or empty pattern.
const char16_t* KwStrStrI(const char16_t* text, const char16_t* pattern);
// Whole or part, with or without case; the match position (the text for a whole match),
// or null. An empty pattern matches only an empty text.
const char16_t* KwMatchText(const char16_t* text, const char16_t* pattern, bool whole, bool matchCase);

class KwRegex;
// Null when the pattern is invalid or anything else fails.
KwRegex* KwRegexCreate(const char16_t* pattern);
void KwRegexDelete(KwRegex* regex);
// 1 on a match, else 0. With a compiled pattern: mode 0 anywhere, 1 from the first
// character, others the whole subject. Without one, plain text: 0 contains (A-Z folded),
// 1 begins with (A-Z folded), 2 equal, 3 equal ignoring case, width, kana type, marks
// and symbols, 4 the full-width subject contains the pattern.
int KwRegexMatch(const KwRegex* regex, const char16_t* pattern, const char16_t* subject, int mode);

// Offset of the first occurrence, or -1; an empty pattern is found at 0. A pattern
// length <= 0 in KwFindBytes means up to the pattern's terminating zero.
int64_t KwFindBytes(const uint8_t* bytes, int64_t length, const uint8_t* pattern, int64_t patternLength);
int64_t KwBoyerMooreFind(const uint8_t* bytes, int64_t length, const uint8_t* pattern, int64_t patternLength);
