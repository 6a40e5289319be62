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
