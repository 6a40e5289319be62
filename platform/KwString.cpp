#include "platform/KwString.h"

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(KwString& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Reads one code point from UTF-16 at i, advancing i; lone surrogates give U+FFFD.
char32_t NextUtf16(KwStringView s, size_t& i) {
  char16_t c = s[i++];
  if (IsHighSurrogate(c)) {
    if (i < s.size() && IsLowSurrogate(s[i])) {
      char16_t d = s[i++];
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (d - 0xDC00);
    }
    return kReplacement;
  }
  if (IsLowSurrogate(c)) return kReplacement;
  return c;
}

template <class Sink>
void DecodeUtf8(std::string_view s, Sink sink) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      sink(b);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
    if (len == 0) {  // continuation byte or invalid lead
      sink(kReplacement);
      ++i;
      continue;
    }
    int k = 1;
    for (; k < len && i + k < n; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      sink(kReplacement);
      i += k;  // skip the malformed run, resume at the next possible lead byte
      continue;
    }
    sink(cp);
    i += len;
  }
}
}  // namespace

std::string KwUtf16ToUtf8(KwStringView text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUtf8(out, NextUtf16(text, i));
  return out;
}

KwString KwUtf8ToUtf16(std::string_view text) {
  KwString out;
  out.reserve(text.size());
  DecodeUtf8(text, [&](char32_t cp) { AppendUtf16(out, cp); });
  return out;
}

std::u32string KwUtf16ToUtf32(KwStringView text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(NextUtf16(text, i));
  return out;
}

KwString KwUtf32ToUtf16(std::u32string_view text) {
  KwString out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    AppendUtf16(out, cp);
  }
  return out;
}

namespace {

template <class Char>
std::basic_string<Char> MapChars(std::basic_string_view<Char> text, Char (*map)(Char)) {
  std::basic_string<Char> out(text);
  for (Char& c : out) c = map(c);
  return out;
}

template <class Char>
bool EqualNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (KwAsciiLower(a[i]) != KwAsciiLower(b[i])) return false;
  return true;
}

}  // namespace

KwString KwAsciiLower(KwStringView text) { return MapChars<char16_t>(text, &KwAsciiLower); }
std::string KwAsciiLower(std::string_view text) { return MapChars<char>(text, &KwAsciiLower); }
KwString KwAsciiUpper(KwStringView text) { return MapChars<char16_t>(text, &KwAsciiUpper); }
std::string KwAsciiUpper(std::string_view text) { return MapChars<char>(text, &KwAsciiUpper); }
bool KwAsciiEqualNoCase(KwStringView a, KwStringView b) { return EqualNoCase(a, b); }
bool KwAsciiEqualNoCase(std::string_view a, std::string_view b) { return EqualNoCase(a, b); }
bool KwAsciiStartsNoCase(KwStringView text, KwStringView prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}
bool KwAsciiStartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}
