#pragma once
// Splitting delimited lines (double-quoted fields, doubled quotes inside), trimming,
// bounded copies, and the letter text that carries binary data in settings and XML
// (two letters "A" to "P" per byte).
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

// Tokenisers. Each writes terminators into the text it scans. A call with a text starts
// a scan, a call with null continues the last one. KwCsvToken and KwStrTok share one
// process-wide position; KwStrTokR and KwNextArg keep theirs in the caller's context
// (null = a process-wide default of their own). Scans are for one thread at a time.

// Collapses every pair of adjacent double quotation marks to one, in place.
char16_t* KwUnquoteCsv(char16_t* text);
// Tokens between any of the separators; empty fields are never returned. A token that
// starts with a quotation mark runs to the closing one; `quoted` is set to 1 for it.
char16_t* KwCsvToken(char16_t* text, const char16_t* separators, int* quoted = nullptr);
char16_t* KwStrTokR(char16_t* text, const char16_t* separators, char16_t** context);
// Comma-separated fields, empty ones included; a CR or LF ends the line.
char16_t* KwStrTok(char16_t* text);
char16_t* KwNextArg(char16_t* text, char16_t** context);
// Tokens of a copy of the text between runs of separators (no quoting); the list's size.
int KwSplitToVector(const char16_t* text, const char16_t* separators, std::vector<KwString>& list);

// Trailing blanks removed (spaces, and the Shift_JIS ideographic space 0x81 0x40 /
// U+3000); the output needs count + 1 units.
char* KwTrimRightA(const char* bytes, int count, char* out);
char16_t* KwTrimRightW(const char16_t* text, int count, char16_t* out);
// Bounded copy into a buffer of `size` characters; 1 when the destination changed.
int KwStrCopy(char16_t* destination, const char16_t* source, int size);
// KwStrCopy with size <= 0 meaning the source's length + 1; returns the destination.
char16_t* KwCopyWideN(const char16_t* source, char16_t* destination, int size);

// Letter text with CR LF after every `lineWidth` letters (0 = one line) and a final CR LF
// when the last line is not empty. Returns the size in characters with the terminator;
// a null output only measures (never too small).
int64_t KwBinToHexW(const void* bytes, int64_t count, char16_t* out, int lineWidth);
int64_t KwBinToHexA(const void* bytes, int64_t count, char* out, int lineWidth);
int64_t KwBinToHex(const void* bytes, int64_t count, KwString& out, int lineWidth);
// Decodes letter pairs, passing over everything else; returns the byte count. A null
// output only counts.
int64_t KwHexToBin(const char16_t* text, uint8_t* out);
