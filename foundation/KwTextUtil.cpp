#include "foundation/KwTextUtil.h"

#include <cstring>

#include "foundation/KwCharClass.h"

namespace {

// The position shared by KwCsvToken and KwStrTok, and the default contexts.
char16_t* g_sharedScan = nullptr;
char16_t* g_strTokRDefault = nullptr;
char16_t* g_nextArgDefault = nullptr;

bool IsSeparator(char16_t c, const char16_t* separators) {
  if (!separators) return false;
  for (const char16_t* s = separators; *s; ++s)
    if (*s == c) return true;
  return false;
}

// From just after an opening quotation mark to the closing one (a doubled mark is
// passed over as a pair); returns its position or the terminator's.
char16_t* FindClosingQuote(char16_t* p) {
  while (*p) {
    if (*p == u'"') {
      if (p[1] == u'"') {
        p += 2;
        continue;
      }
      return p;
    }
    p += (KwIsSurrogateChar(*p) && p[1]) ? 2 : 1;
  }
  return p;
}

char16_t* SeparatorToken(char16_t* text, const char16_t* separators, char16_t** context, int* quoted) {
  char16_t* p = text ? text : *context;
  if (quoted) *quoted = 0;
  if (!p) return nullptr;
  while (*p && *p != u'"' && IsSeparator(*p, separators)) ++p;
  if (!*p) {
    *context = p;
    return nullptr;
  }
  char16_t* token;
  if (*p == u'"') {
    token = p + 1;
    char16_t* close = FindClosingQuote(token);
    if (*close) {
      *close = 0;
      *context = close + 1;
    } else {
      *context = close;
    }
    if (quoted) *quoted = 1;
  } else {
    token = p;
    while (*p && !IsSeparator(*p, separators)) p += (KwIsSurrogateChar(*p) && p[1]) ? 2 : 1;
    if (*p) *p++ = 0;
    *context = p;
  }
  return KwUnquoteCsv(token);
}

char16_t* FieldToken(char16_t* text, char16_t** context) {
  char16_t* p = text ? text : *context;
  if (!p || !*p) return nullptr;
  while (*p == u' ' || *p == u'\t') ++p;
  if (*p == u'"') {
    char16_t* field = p + 1;
    char16_t* close = FindClosingQuote(field);
    if (*close) {
      *close = 0;
      // The one character after the closing mark is the field's separator.
      *context = close[1] ? close + 2 : close + 1;
    } else {
      *context = close;
    }
    return KwUnquoteCsv(field);
  }
  char16_t* field = p;
  while (*p && *p != u',' && *p != u'\r' && *p != u'\n') p += (KwIsSurrogateChar(*p) && p[1]) ? 2 : 1;
  if (*p == u',') {
    *p = 0;
    *context = p + 1;
  } else {
    *p = 0;  // a line break ends the scan: the next call finds the terminator
    *context = p;
  }
  return field;
}

template <class Char>
int64_t LetterEncode(const uint8_t* bytes, int64_t count, Char* out, int lineWidth) {
  if (!out) {
    const int64_t letters = 2 * (count > 0 ? count : 0);
    const int64_t breaks = lineWidth > 0 ? letters / lineWidth + 1 : 0;
    return letters + 2 * breaks + 1;
  }
  int64_t n = 0;
  int line = 0;
  for (int64_t i = 0; i < count; ++i) {
    out[n++] = static_cast<Char>('A' + (bytes[i] >> 4));
    out[n++] = static_cast<Char>('A' + (bytes[i] & 15));
    line += 2;
    if (lineWidth > 0 && line >= lineWidth) {
      out[n++] = '\r';
      out[n++] = '\n';
      line = 0;
    }
  }
  if (lineWidth > 0 && line > 0) {
    out[n++] = '\r';
    out[n++] = '\n';
  }
  out[n++] = 0;
  return n;
}

}  // namespace

char16_t* KwUnquoteCsv(char16_t* text) {
  if (!text) return text;
  char16_t* w = text;
  for (char16_t* r = text; *r; ++r) {
    *w++ = *r;
    if (*r == u'"' && r[1] == u'"') ++r;
  }
  *w = 0;
  return text;
}

char16_t* KwCsvToken(char16_t* text, const char16_t* separators, int* quoted) {
  return SeparatorToken(text, separators, &g_sharedScan, quoted);
}

char16_t* KwStrTokR(char16_t* text, const char16_t* separators, char16_t** context) {
  return SeparatorToken(text, separators, context ? context : &g_strTokRDefault, nullptr);
}

char16_t* KwStrTok(char16_t* text) { return FieldToken(text, &g_sharedScan); }

char16_t* KwNextArg(char16_t* text, char16_t** context) {
  return FieldToken(text, context ? context : &g_nextArgDefault);
}

int KwSplitToVector(const char16_t* text, const char16_t* separators, std::vector<KwString>& list) {
  list.clear();
  if (!text || !*text) return 0;
  const KwStringView s(text);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSeparator(s[i], separators)) ++i;
    if (i >= s.size()) break;
    const size_t start = i;
    while (i < s.size() && !IsSeparator(s[i], separators)) ++i;
    list.emplace_back(s.substr(start, i - start));
  }
  return static_cast<int>(list.size());
}

char* KwTrimRightA(const char* bytes, int count, char* out) {
  if (!out) return out;
  int n = 0;
  if (bytes)
    for (; n < count && bytes[n]; ++n) out[n] = bytes[n];
  for (;;) {
    if (n > 0 && out[n - 1] == ' ') {
      --n;
    } else if (n > 1 && static_cast<uint8_t>(out[n - 2]) == 0x81 && out[n - 1] == 0x40) {
      n -= 2;
    } else {
      break;
    }
  }
  out[n] = 0;
  return out;
}

char16_t* KwTrimRightW(const char16_t* text, int count, char16_t* out) {
  if (!out) return out;
  int n = 0;
  if (text)
    for (; n < count && text[n]; ++n) out[n] = text[n];
  while (n > 0 && (out[n - 1] == u' ' || out[n - 1] == u'\u3000')) --n;
  out[n] = 0;
  return out;
}

int KwStrCopy(char16_t* destination, const char16_t* source, int size) {
  if (size <= 0 || !destination) return 0;
  if (source && *source && size > 1) {
    const KwStringView src(source);
    // The destination is read only within its size: it may hold no text yet.
    size_t held = 0;
    while (held < static_cast<size_t>(size) && destination[held]) ++held;
    if (held < static_cast<size_t>(size) && KwStringView(destination, held) == src) return 0;
    const size_t n = src.size() < static_cast<size_t>(size) ? src.size() : static_cast<size_t>(size - 1);
    std::memmove(destination, source, n * sizeof(char16_t));
    destination[n] = 0;
    return 1;
  }
  if (!*destination) return 0;
  *destination = 0;
  return 1;
}

char16_t* KwCopyWideN(const char16_t* source, char16_t* destination, int size) {
  if (size <= 0) size = static_cast<int>((source ? KwStringView(source).size() : 0) + 1);
  KwStrCopy(destination, source, size);
  return destination;
}

int64_t KwBinToHexW(const void* bytes, int64_t count, char16_t* out, int lineWidth) {
  return LetterEncode(static_cast<const uint8_t*>(bytes), count, out, lineWidth);
}

int64_t KwBinToHexA(const void* bytes, int64_t count, char* out, int lineWidth) {
  return LetterEncode(static_cast<const uint8_t*>(bytes), count, out, lineWidth);
}

int64_t KwBinToHex(const void* bytes, int64_t count, KwString& out, int lineWidth) {
  const int64_t measured = KwBinToHexW(bytes, count, nullptr, lineWidth);
  out.assign(static_cast<size_t>(measured + 16), u'\0');
  const int64_t written = KwBinToHexW(bytes, count, out.data(), lineWidth);
  out.resize(static_cast<size_t>(written - 1));
  return measured;
}

int64_t KwHexToBin(const char16_t* text, uint8_t* out) {
  if (!text) return 0;
  int64_t n = 0;
  int high = -1;
  for (const char16_t* p = text; *p; ++p) {
    if (*p < u'A' || *p > u'P') continue;
    if (high < 0) {
      high = *p - u'A';
    } else {
      if (out) out[n] = static_cast<uint8_t>((high << 4) | (*p - u'A'));
      ++n;
      high = -1;
    }
  }
  return n;
}
