#pragma once
// Text types of the program. Text is UTF-16 inside (KwString); narrow UTF-8 text
// appears only at the edges: file names, the C library, logs and the widget toolkit.
#include <string>
#include <string_view>

using KwString = std::u16string;
using KwStringView = std::u16string_view;

// UTF-16 -> UTF-8. Never fails: a lone surrogate becomes U+FFFD.
std::string KwUtf16ToUtf8(KwStringView text);
// UTF-8 -> UTF-16. Never fails: an invalid, overlong, truncated or surrogate-encoding
// sequence becomes one U+FFFD per offending byte run (the decoder resynchronises at the
// next lead byte), so no input can crash it or read past its end.
KwString KwUtf8ToUtf16(std::string_view text);
// UTF-16 -> UTF-32. A lone surrogate becomes U+FFFD.
std::u32string KwUtf16ToUtf32(KwStringView text);
// UTF-32 -> UTF-16. Values above U+10FFFF and surrogate code points become U+FFFD.
KwString KwUtf32ToUtf16(std::u32string_view text);

// Convenience for literals and ASCII-only text at the edges.
inline KwString KwAsciiToString(std::string_view ascii) { return KwString(ascii.begin(), ascii.end()); }

// ASCII case folding: only A-Z and a-z change, whatever the user's locale says, so a
// name, key or scheme compares the same on every machine.
constexpr char16_t KwAsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
constexpr char KwAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char16_t KwAsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
constexpr char KwAsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
KwString KwAsciiLower(KwStringView text);
std::string KwAsciiLower(std::string_view text);
KwString KwAsciiUpper(KwStringView text);
std::string KwAsciiUpper(std::string_view text);
// Equal when A-Z and a-z are taken as the same letters.
bool KwAsciiEqualNoCase(KwStringView a, KwStringView b);
bool KwAsciiEqualNoCase(std::string_view a, std::string_view b);
// `text` begins with `prefix`, A-Z and a-z taken as the same letters.
bool KwAsciiStartsNoCase(KwStringView text, KwStringView prefix);
bool KwAsciiStartsNoCase(std::string_view text, std::string_view prefix);
