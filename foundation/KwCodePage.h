#pragma once
// Text at the edges: UTF-16 inside, bytes outside. Converts between UTF-16 and the
// program's multibyte code page (932, Shift_JIS as the original platform defines it, for
// the ANSI and OEM code pages alike), UTF-8 (65001), the program's own UTF-8 codec, the
// Japanese legacy codes (EUC-JP, JIS X 0208, an EBCDIC code with katakana, all through
// Shift_JIS) and JSON-style "\u" escapes, and guesses whether bytes are UTF-8 or UTF-16.
//
// Counts are in the unit of the text they describe: bytes for multibyte text, UTF-16
// code units for wide text. Output buffers belong to the caller; no routine reads past
// the count or writes past the capacity it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/KwString.h"

inline constexpr uint32_t kCpAcp = 0;  // the system's ANSI code page: 932 here
inline constexpr uint32_t kCpOem = 1;  // the OEM code page: 932 here
inline constexpr uint32_t kCpThreadAcp = 3;
inline constexpr uint32_t kCp932 = 932;
inline constexpr uint32_t kCpUtf8 = 65001;

// The character code page 932 gives for a pair it does not define (lenient decoding).
inline constexpr char16_t kCp932Undefined = u'\u30FB';

// ---- Core conversions (any code page the program uses) ----
// Code pages 0, 1, 3 and 932 are all Shift_JIS (932); 65001 is UTF-8; any other code
// page fails.

// Bytes -> UTF-16. Lenient: an undefined or broken double-byte code becomes U+30FB
// (a lead byte whose next byte cannot be a trail byte becomes U+30FB and the next byte
// is read on its own), invalid UTF-8 becomes U+FFFD. Strict: such input fails.
bool KwDecodeCodePage(uint32_t codePage, std::string_view bytes, KwString& out, bool strict = false);
// UTF-16 -> bytes. A character that code page 932 lacks is given its best-fit form
// ("é" -> "e") when bestFit is set, else "?"; usedDefault tells whether a "?" was
// written for a character with no form at all. UTF-8 writes a lone surrogate as U+FFFD.
bool KwEncodeCodePage(uint32_t codePage, KwStringView text, std::string& out, bool bestFit = true,
                      bool* usedDefault = nullptr);
// Shift_JIS shorthands of the two above (lenient, best fit).
KwString KwSjisToString(std::string_view bytes);
std::string KwStringToSjis(KwStringView text);
// The code page 932 code of a character (below 0x100 for a single byte), or -1 when
// code page 932 has no code for it (best-fit forms do not count).
int KwCp932CodeOf(char16_t c);
// True for a lead byte of the program's multibyte code page (0x81-0x9F, 0xE0-0xFC).
bool KwIsLeadByte(uint8_t byte);
// The program's multibyte code page: 0, meaning the ANSI code page (932).
uint32_t KwGetMultiByteCodePage();

// ---- The program's multibyte code page ----
// Writes a terminator at out's start, converts and terminates; returns the characters
// written without the terminator, or the number needed when out is null. 0 when the
// conversion fails or the result and its terminator do not fit (out is then empty).
// A capacity of 0 means count + 1.
int KwMultiByteToWide(const char* bytes, int count, char16_t* out, int capacity);
// The same the other way; a capacity of 0 means 2 x count + 2. No best fit is refused.
int KwWideToMultiByte(const char16_t* text, int count, char* out, int capacity);
// Byte length of the text in the multibyte code page; 0 for null or empty.
int KwMultiByteLength(const char16_t* text);
// Converts count bytes (0 = up to the terminator) into out; returns the characters.
int KwMultiByteToCString(const char* bytes, int count, KwString& out);
// Null or empty input gives an empty string. Returns out.
KwString& KwMultiByteToString(KwString& out, const char* bytes);
// outBytes is the output's size in bytes. Null or empty input gives an empty output.
char16_t* KwMultiByteToWideBuf(char16_t* out, const char* bytes, int outBytes);
char* KwWideToMultiByteBuf(const char16_t* text, char* out, int capacity);

// ---- An explicit code page ----
// count <= 0 means up to the terminator; capacity includes the terminator. A null input
// returns 0 and leaves out alone; a text that does not fit gives 0 and an empty output.
int KwMultiByteToWideCP(const char* bytes, int count, char16_t* out, int capacity, uint32_t codePage);
int KwOemToWide(const char* bytes, int count, char16_t* out, int capacity);
// Variation selectors are dropped for every code page but UTF-8.
int KwWideToMultiByteCP(const char16_t* text, int count, char* out, int capacity, uint32_t codePage);
// Empty for null text, failure, or a text of 2^31 - 1 characters or more; selectors are
// dropped for every code page but UTF-8.
std::string KwWideToStdString(const char16_t* text, uint32_t codePage);
std::string KwWideToStdString(KwStringView text, uint32_t codePage);
// A negative code page asks for detection: UTF-8 when KwDetectTextEncodingA says 2,
// else the OEM code page. Empty for null or empty input and on failure.
KwString KwMultiByteToStdWString(const char* bytes, int codePage);
KwString KwMultiByteToStdWString(std::string_view bytes, int codePage);
// For very long inputs: converts in pieces of at most 0x10000000 bytes, each ending after
// the UTF-8 sequence that straddles its end. count 0 = up to the terminator; capacity 0 =
// count only. Returns the characters produced.
size_t KwMultiByteToWideAuto(const char* bytes, size_t count, char16_t* out, size_t capacity, uint32_t codePage);

// ---- The program's own UTF-8 codec ----
// Writes UTF-8 of count code units and a terminator; out must hold 3 x count + 1 bytes.
// A lone surrogate is written as three bytes. Returns the bytes without the terminator.
size_t KwUtf8Encode(const char16_t* text, size_t count, char* out);
// Writes UTF-16 and a terminator; out must hold count + 1 units. Trail bytes are not
// checked; a sequence the count cuts off is dropped. Returns the units written.
size_t KwUtf8Decode(const char* bytes, size_t count, char16_t* out);
// The same for one- to three-byte sequences; other leads are read as three-byte leads.
size_t KwUtf8DecodeN(const char* bytes, uint32_t count, char16_t* out);
// A negative length means up to the terminator.
int KwIsUtf8(const char* bytes, ptrdiff_t length);
int KwIsNotUtf8(const char* bytes, ptrdiff_t length);
// 2 = UTF-8, 1 = UTF-16LE, -1 = UTF-16BE, 0 = undecided or not UTF-8.
int KwDetectTextEncodingA(const char* bytes, ptrdiff_t length);

// ---- Japanese legacy codes ----
bool KwIsEucDoubleByte(uint16_t code);
bool KwIsJisDoubleByte(uint16_t code);
// 0 when either byte lies outside 0x21-0x7E.
uint16_t KwJisPairToSjis(uint8_t first, uint8_t second);
uint16_t KwJisToSjis(uint16_t jis);
uint16_t KwEucToSjisChar(uint16_t euc);
// EUC-JP -> Shift_JIS; returns the bytes written (never more than count), no terminator.
// JIS X 0212 codes (single shift 3) have no Shift_JIS form and become the geta mark.
size_t KwEucToSjis(const char* bytes, size_t count, char* out);
// out must hold count + 1 characters.
int KwEucToWide(const char* bytes, size_t count, char16_t* out);
uint8_t KwEbcdicToJis(uint8_t ebcdic);

// ---- JSON-style escapes ----
// Every code unit as "\uXXXX" with lower-case hexadecimal digits.
KwString KwJsonEscapeUnicode(KwStringView text);
int KwHexDigit(char16_t c);
KwString KwJsonUnescapeUnicode(KwStringView text);
