#include "foundation/KwCodePage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/KwCharClass.h"

namespace {

#include "foundation/KwCodePage932Table.inc"

constexpr size_t kLeadCount = sizeof(kCp932DoubleByte) / sizeof(kCp932DoubleByte[0]);
constexpr size_t kTrailCount = sizeof(kCp932DoubleByte[0]) / sizeof(kCp932DoubleByte[0][0]);

int LeadRow(uint8_t b) {
  if (b >= 0x81 && b <= 0x9F) return b - 0x81;
  if (b >= 0xE0 && b <= 0xFC) return b - 0xE0 + 31;
  return -1;
}
uint8_t RowLead(size_t row) { return static_cast<uint8_t>(row < 31 ? 0x81 + row : 0xE0 + row - 31); }

int TrailColumn(uint8_t b) {
  if (b >= 0x40 && b <= 0x7E) return b - 0x40;
  if (b >= 0x80 && b <= 0xFC) return b - 0x80 + 63;
  return -1;
}
uint8_t ColumnTrail(size_t col) { return static_cast<uint8_t>(col < 63 ? 0x40 + col : 0x80 + col - 63); }

// Single bytes of code page 932. The bytes glibc leaves undefined are given the values
// the original platform gives them, so every byte reads as some character.
char16_t SingleByte(uint8_t b) {
  if (b < 0x80) return b;
  if (b == 0x80) return 0x0080;
  if (b == 0xA0) return 0xF8F0;
  if (b >= 0xA1 && b <= 0xDF) return static_cast<char16_t>(0xFF61 + (b - 0xA1));
  if (b >= 0xFD) return static_cast<char16_t>(0xF8F1 + (b - 0xFD));
  return 0;  // a lead byte
}

// Where a character has several codes, the original platform writes the JIS X 0208 one,
// then the NEC row 13 one, then the IBM extension, and never the NEC-selected copies of
// the IBM extension (0xED/0xEE).
int CodePriority(uint16_t code) {
  const uint8_t lead = code >> 8;
  if (lead == 0x87) return 1;
  if (lead >= 0xFA) return 2;
  if (lead == 0xED || lead == 0xEE) return 3;
  return 0;
}

// Best-fit forms the original platform writes for characters that code page 932 lacks.
// Characters with no entry here become "?" (U+2014, U+2016, U+203E, U+2212 and U+301C
// among them: their look-alikes have codes of their own, and mapping them would make
// text round-trip to different characters).
struct BestFit {
  char16_t ch;
  uint16_t code;
};
constexpr BestFit kBestFit[] = {
    {0x00A1, '!'},    {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x5C},   {0x00A6, '|'},
    {0x00A9, 'c'},    {0x00AA, 'a'},    {0x00AB, 0x81E1}, {0x00AC, 0x81CA}, {0x00AD, '-'},
    {0x00AE, 'R'},    {0x00AF, 0x8150}, {0x00B2, '2'},    {0x00B3, '3'},    {0x00B5, 0x83CA},
    {0x00B7, 0x8145}, {0x00B8, ','},    {0x00B9, '1'},    {0x00BA, 'o'},    {0x00BB, 0x81E2},
};
// Latin letters with marks, U+00C0-U+017F, written as their base letter ('?' = none).
constexpr char kLatinBase[] =
    "AAAAAAACEEEEIIII"
    "DNOOOOO?OUUUUY??"
    "aaaaaaaceeeeiiii"
    "dnooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii??JjKk?LlLlLlL"
    "lLlNnNnNn???OoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZz?";

struct EncodeTable {
  std::vector<uint16_t> direct;   // by character: its code, 0 = none (U+0000 is byte 0)
  std::vector<uint16_t> bestFit;  // by character: best-fit code, 0 = none
};

const EncodeTable& Encoder() {
  static const EncodeTable table = [] {
    EncodeTable t;
    t.direct.assign(0x10000, 0);
    t.bestFit.assign(0x10000, 0);
    for (int b = 1; b < 0x100; ++b)
      if (char16_t c = SingleByte(static_cast<uint8_t>(b))) t.direct[c] = static_cast<uint16_t>(b);
    for (size_t row = 0; row < kLeadCount; ++row)
      for (size_t col = 0; col < kTrailCount; ++col) {
        const char16_t c = kCp932DoubleByte[row][col];
        if (!c) continue;
        const uint16_t code = static_cast<uint16_t>(RowLead(row) << 8 | ColumnTrail(col));
        uint16_t& slot = t.direct[c];
        if (slot < 0x100 && slot != 0) continue;  // a single byte always wins
        if (slot == 0 || CodePriority(code) < CodePriority(slot)) slot = code;
      }
    for (const BestFit& f : kBestFit) t.bestFit[f.ch] = f.code;
    for (size_t i = 0; i + 1 < sizeof(kLatinBase); ++i)
      if (kLatinBase[i] != '?' && !t.direct[0xC0 + i]) t.bestFit[0xC0 + i] = static_cast<uint8_t>(kLatinBase[i]);
    return t;
  }();
  return table;
}

bool Is932(uint32_t cp) { return cp == kCpAcp || cp == kCpOem || cp == kCpThreadAcp || cp == kCp932; }

bool Decode932(std::string_view bytes, KwString& out, bool strict) {
  out.clear();
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    const int row = LeadRow(b);
    if (row < 0) {
      out.push_back(SingleByte(b));
      continue;
    }
    const int col = i + 1 < bytes.size() ? TrailColumn(static_cast<uint8_t>(bytes[i + 1])) : -1;
    if (col < 0) {
      // No trail byte: the lead alone is broken, the next byte is read on its own.
      if (strict) return false;
      out.push_back(kCp932Undefined);
      continue;
    }
    const char16_t c = kCp932DoubleByte[row][col];
    if (!c && strict) return false;
    out.push_back(c ? c : kCp932Undefined);
    ++i;
  }
  return true;
}

bool Encode932(KwStringView text, std::string& out, bool bestFit, bool* usedDefault) {
  const EncodeTable& t = Encoder();
  out.clear();
  out.reserve(text.size() * 2);
  bool defaulted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    uint16_t code = t.direct[c];
    if (!code && c != 0 && bestFit) code = t.bestFit[c];
    if (!code && c != 0) {
      // A surrogate pair is one character and gets one "?".
      if (KwIsHighSurrogate(c) && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      code = '?';
      defaulted = true;
    }
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
  if (usedDefault) *usedDefault = defaulted;
  return true;
}

// UTF-8 as the original platform reads it: invalid sequences become U+FFFD; strict
// reading refuses them.
bool DecodeUtf8(std::string_view bytes, KwString& out, bool strict) {
  out = KwUtf8ToUtf16(bytes);
  if (strict && out.find(u'\uFFFD') != KwString::npos) {
    // U+FFFD itself may be in the text legitimately; only a changed round trip is invalid.
    if (KwUtf16ToUtf8(out) != bytes) return false;
  }
  return true;
}

size_t CStrLen(const char* s) { return std::strlen(s); }
size_t WStrLen(const char16_t* s) { return std::char_traits<char16_t>::length(s); }

// Copies a converted text into a caller buffer with its terminator; 0 and an empty
// output when it does not fit.
template <class Ch, class Str>
int CopyOut(const Str& converted, Ch* out, size_t capacity) {
  if (converted.size() + 1 > capacity || converted.size() > size_t(std::numeric_limits<int>::max())) {
    if (out && capacity > 0) out[0] = 0;
    return 0;
  }
  std::copy(converted.begin(), converted.end(), out);
  out[converted.size()] = 0;
  return static_cast<int>(converted.size());
}

// The byte count a negative or zero count stands for, or the given count.
size_t ByteCount(const char* bytes, int count) { return count > 0 ? size_t(count) : CStrLen(bytes); }
size_t UnitCount(const char16_t* text, int count) { return count > 0 ? size_t(count) : WStrLen(text); }

}  // namespace

bool KwDecodeCodePage(uint32_t codePage, std::string_view bytes, KwString& out, bool strict) {
  if (Is932(codePage)) return Decode932(bytes, out, strict);
  if (codePage == kCpUtf8) return DecodeUtf8(bytes, out, strict);
  out.clear();
  return false;
}

bool KwEncodeCodePage(uint32_t codePage, KwStringView text, std::string& out, bool bestFit, bool* usedDefault) {
  if (Is932(codePage)) return Encode932(text, out, bestFit, usedDefault);
  if (codePage == kCpUtf8) {
    out = KwUtf16ToUtf8(text);
    if (usedDefault) *usedDefault = false;
    return true;
  }
  out.clear();
  return false;
}

KwString KwSjisToString(std::string_view bytes) {
  KwString out;
  Decode932(bytes, out, false);
  return out;
}

std::string KwStringToSjis(KwStringView text) {
  std::string out;
  Encode932(text, out, true, nullptr);
  return out;
}

int KwCp932CodeOf(char16_t c) {
  if (c == 0) return 0;
  const uint16_t code = Encoder().direct[c];
  return code ? code : -1;
}

bool KwIsLeadByte(uint8_t byte) { return LeadRow(byte) >= 0; }

uint32_t KwGetMultiByteCodePage() { return kCpAcp; }

// ---- The program's multibyte code page ----

int KwMultiByteToWide(const char* bytes, int count, char16_t* out, int capacity) {
  if (out) {
    if (capacity == 0) capacity = count + 1;
    if (capacity > 0) out[0] = 0;
  }
  if (!bytes || count < 0) return 0;
  KwString wide;
  if (!KwDecodeCodePage(KwGetMultiByteCodePage(), std::string_view(bytes, size_t(count)), wide)) return 0;
  if (!out) return static_cast<int>(wide.size());
  return capacity > 0 ? CopyOut(wide, out, size_t(capacity)) : 0;
}

int KwWideToMultiByte(const char16_t* text, int count, char* out, int capacity) {
  if (out) {
    if (capacity == 0) capacity = 2 * count + 2;
    if (capacity > 0) out[0] = 0;
  }
  if (!text || count < 0) return 0;
  std::string bytes;
  if (!KwEncodeCodePage(KwGetMultiByteCodePage(), KwStringView(text, size_t(count)), bytes)) return 0;
  if (!out) return static_cast<int>(bytes.size());
  return capacity > 0 ? CopyOut(bytes, out, size_t(capacity)) : 0;
}

int KwMultiByteLength(const char16_t* text) {
  if (!text || !*text) return 0;
  std::string bytes;
  KwEncodeCodePage(KwGetMultiByteCodePage(), text, bytes);
  // The length up to the terminator, as a C string of the result would give it.
  return static_cast<int>(std::min(bytes.size(), bytes.find('\0')));
}

int KwMultiByteToCString(const char* bytes, int count, KwString& out) {
  out.clear();
  if (!bytes) return 0;
  const size_t n = ByteCount(bytes, count);
  KwDecodeCodePage(KwGetMultiByteCodePage(), std::string_view(bytes, n), out);
  return static_cast<int>(out.size());
}

KwString& KwMultiByteToString(KwString& out, const char* bytes) {
  out.clear();
  if (bytes && *bytes) KwMultiByteToCString(bytes, 0, out);
  return out;
}

char16_t* KwMultiByteToWideBuf(char16_t* out, const char* bytes, int outBytes) {
  if (!out) return out;
  if (outBytes >= 2) out[0] = 0;
  if (bytes && *bytes && outBytes >= 2) KwMultiByteToWide(bytes, int(CStrLen(bytes)), out, outBytes / 2);
  return out;
}

char* KwWideToMultiByteBuf(const char16_t* text, char* out, int capacity) {
  if (!out) return out;
  if (capacity >= 1) out[0] = 0;
  if (text && *text && capacity >= 1) KwWideToMultiByte(text, int(WStrLen(text)), out, capacity);
  return out;
}

// ---- An explicit code page ----

int KwMultiByteToWideCP(const char* bytes, int count, char16_t* out, int capacity, uint32_t codePage) {
  if (!bytes || !out || capacity <= 0) return 0;
  KwString wide;
  if (!KwDecodeCodePage(codePage, std::string_view(bytes, ByteCount(bytes, count)), wide)) {
    out[0] = 0;
    return 0;
  }
  return CopyOut(wide, out, size_t(capacity));
}

int KwOemToWide(const char* bytes, int count, char16_t* out, int capacity) {
  return KwMultiByteToWideCP(bytes, count, out, capacity, kCpOem);
}

namespace {
// Variation selectors have no form in the legacy code pages; they are dropped there.
bool EncodeWithoutIvs(KwStringView text, uint32_t codePage, std::string& out) {
  if (codePage != kCpUtf8 && KwHasIvs(text, 0)) return KwEncodeCodePage(codePage, KwStripIvs(text), out);
  return KwEncodeCodePage(codePage, text, out);
}
}  // namespace

int KwWideToMultiByteCP(const char16_t* text, int count, char* out, int capacity, uint32_t codePage) {
  if (!text || !out || capacity <= 0) return 0;
  std::string bytes;
  if (!EncodeWithoutIvs(KwStringView(text, UnitCount(text, count)), codePage, bytes)) {
    out[0] = 0;
    return 0;
  }
  return CopyOut(bytes, out, size_t(capacity));
}

std::string KwWideToStdString(KwStringView text, uint32_t codePage) {
  std::string bytes;
  if (text.size() >= 0x7FFFFFFFu || !EncodeWithoutIvs(text, codePage, bytes)) return {};
  return bytes;
}

std::string KwWideToStdString(const char16_t* text, uint32_t codePage) {
  return text ? KwWideToStdString(KwStringView(text), codePage) : std::string();
}

KwString KwMultiByteToStdWString(std::string_view bytes, int codePage) {
  if (bytes.empty() || bytes.size() >= 0x80000000u) return {};
  uint32_t cp = static_cast<uint32_t>(codePage);
  if (codePage < 0)
    cp = KwDetectTextEncodingA(bytes.data(), static_cast<ptrdiff_t>(bytes.size())) == 2 ? kCpUtf8 : kCpOem;
  KwString out;
  if (!KwDecodeCodePage(cp, bytes, out)) return {};
  return out;
}

KwString KwMultiByteToStdWString(const char* bytes, int codePage) {
  return bytes ? KwMultiByteToStdWString(std::string_view(bytes), codePage) : KwString();
}

size_t KwMultiByteToWideAuto(const char* bytes, size_t count, char16_t* out, size_t capacity, uint32_t codePage) {
  if (!bytes) return 0;
  if (count == 0) count = CStrLen(bytes);
  constexpr size_t kPiece = 0x10000000;
  size_t produced = 0, offset = 0;
  while (offset < count) {
    size_t end = std::min(count, offset + kPiece);
    // Move the end past the UTF-8 sequence that straddles it.
    if (end < count) {
      size_t lead = end - 1;
      while (lead > offset && lead + 3 > end && (static_cast<uint8_t>(bytes[lead]) & 0xC0) == 0x80) --lead;
      const uint8_t b = static_cast<uint8_t>(bytes[lead]);
      if (b >= 0xC0) {
        const size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        end = std::min(count, std::max(end, lead + len));
      }
    }
    KwString piece;
    if (!KwDecodeCodePage(codePage, std::string_view(bytes + offset, end - offset), piece) || piece.empty()) break;
    if (out && capacity > 0) {
      const size_t room = std::min(capacity - std::min(capacity, produced), size_t(0x3FFF0000));
      if (room == 0 || piece.size() > room - 1) break;
      std::copy(piece.begin(), piece.end(), out + produced);
    }
    produced += piece.size();
    offset = end;
  }
  if (out && capacity > produced) out[produced] = 0;
  return produced;
}

// ---- UTF-8 ----

size_t KwUtf8Encode(const char16_t* text, size_t count, char* out) {
  size_t o = 0;
  auto put = [&](uint32_t v) { out[o++] = static_cast<char>(v); };
  for (size_t i = 0; text && i < count; ++i) {
    const uint32_t c = text[i];
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | c >> 6), put(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      const uint32_t p = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      put(0xF0 | p >> 18), put(0x80 | (p >> 12 & 0x3F)), put(0x80 | (p >> 6 & 0x3F)), put(0x80 | (p & 0x3F));
      ++i;
    } else {
      put(0xE0 | c >> 12), put(0x80 | (c >> 6 & 0x3F)), put(0x80 | (c & 0x3F));
    }
  }
  out[o] = 0;
  return o;
}

namespace {
size_t DecodeUtf8Units(const char* bytes, size_t count, char16_t* out, bool allowFourByte) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  size_t o = 0, i = 0;
  while (s && i < count) {
    const uint32_t a = s[i];
    size_t len = a < 0x80 ? 1 : (a & 0xE0) == 0xC0 ? 2 : (a & 0xF0) == 0xE0 || !allowFourByte ? 3 : 4;
    if (i + len > count) break;  // a sequence the count cuts off is dropped
    if (len == 1) {
      out[o++] = static_cast<char16_t>(a);
    } else if (len == 2) {
      out[o++] = static_cast<char16_t>((a & 0x1F) << 6 | (s[i + 1] & 0x3F));
    } else if (len == 3) {
      out[o++] = static_cast<char16_t>((a & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
    } else {
      const uint32_t p = (a & 0x07) << 18 | (s[i + 1] & 0x3Fu) << 12 | (s[i + 2] & 0x3Fu) << 6 | (s[i + 3] & 0x3Fu);
      if (p < 0x10000 || p > 0x10FFFF) {
        out[o++] = 0xFFFD;  // no UTF-16 form
      } else {
        out[o++] = static_cast<char16_t>(0xD800 + ((p - 0x10000) >> 10));
        out[o++] = static_cast<char16_t>(0xDC00 + ((p - 0x10000) & 0x3FF));
      }
    }
    i += len;
  }
  out[o] = 0;
  return o;
}
}  // namespace

size_t KwUtf8Decode(const char* bytes, size_t count, char16_t* out) { return DecodeUtf8Units(bytes, count, out, true); }

size_t KwUtf8DecodeN(const char* bytes, uint32_t count, char16_t* out) {
  return DecodeUtf8Units(bytes, count, out, false);
}

namespace {
size_t Length(const char* bytes, ptrdiff_t length) { return length < 0 ? CStrLen(bytes) : size_t(length); }
bool IsTrail(uint8_t b) { return b >= 0x80 && b <= 0xBF; }
}  // namespace

int KwIsUtf8(const char* bytes, ptrdiff_t length) {
  if (!bytes) return 0;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  const size_t n = Length(bytes, length);
  for (size_t i = 0; i + 2 < n; ++i) {
    const uint8_t b = s[i];
    if (b >= 0xF0 && b <= 0xFD) return 1;
    if (b >= 0x80 && b <= 0xC1) return 0;
    if (b >= 0xE0 && b <= 0xEF) {
      if (IsTrail(s[i + 1]) && IsTrail(s[i + 2])) return 1;
      continue;
    }
    if (KwIsLeadByte(b)) ++i;
  }
  return 0;
}

int KwIsNotUtf8(const char* bytes, ptrdiff_t length) {
  if (!bytes) return 0;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  const size_t n = Length(bytes, length);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = s[i], next = i + 1 < n ? s[i + 1] : 0;
    if (b >= 0xC0 && b <= 0xEF && !IsTrail(next)) return 1;
    if (b < 0x7F && IsTrail(next)) return 1;
  }
  return 0;
}

int KwDetectTextEncodingA(const char* bytes, ptrdiff_t length) {
  if (!bytes) return 0;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  const size_t n = Length(bytes, length);
  if (n <= 6) return 0;
  auto trails = [&](size_t from, size_t k) {
    for (size_t j = 0; j < k; ++j)
      if (!IsTrail(s[from + j])) return false;
    return true;
  };
  for (size_t i = 0; i + 7 <= n; ++i) {
    const uint8_t b = s[i];
    if (b == 0) return i % 2 == 0 ? -1 : 1;
    if (b < 0x80) continue;
    if (b >= 0xF0 && b <= 0xF7 && trails(i + 1, 3)) return 2;
    if (b >= 0xF8 && b <= 0xFB && trails(i + 1, 4)) return 2;
    if (b >= 0xF0 && b <= 0xFD && trails(i + 1, 5)) return 2;
    if (b <= 0xC1) return 0;
    if (b >= 0xE0 && b <= 0xEF && trails(i + 1, 2)) return 2;
  }
  return 0;
}

// ---- Japanese legacy codes ----

bool KwIsEucDoubleByte(uint16_t code) {
  const int hi = code >> 8, lo = code & 0xFF;
  return hi >= 0xA1 && hi <= 0xFE && lo >= 0xA1 && lo <= 0xFE;
}

bool KwIsJisDoubleByte(uint16_t code) {
  const int hi = code >> 8, lo = code & 0xFF;
  return hi >= 0x21 && hi <= 0x7E && lo >= 0x21 && lo <= 0x7E;
}

uint16_t KwJisPairToSjis(uint8_t c1, uint8_t c2) {
  if (c1 < 0x21 || c1 > 0x7E || c2 < 0x21 || c2 > 0x7E) return 0;
  unsigned trail;
  if (c1 & 1)
    trail = c2 <= 0x5F ? c2 + 0x1Fu : c2 + 0x20u;
  else
    trail = c2 + 0x7Eu;
  unsigned lead = ((c1 - 0x21u) >> 1) + 0x81u;
  if (lead > 0x9F) lead += 0x40;
  return static_cast<uint16_t>(lead << 8 | trail);
}

uint16_t KwJisToSjis(uint16_t jis) { return KwJisPairToSjis(static_cast<uint8_t>(jis >> 8), jis & 0xFF); }

uint16_t KwEucToSjisChar(uint16_t euc) { return KwJisToSjis(euc & 0x7F7F); }

size_t KwEucToSjis(const char* bytes, size_t count, char* out) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  size_t o = 0, i = 0;
  auto put2 = [&](uint16_t code) {
    if (!code) return;
    out[o++] = static_cast<char>(code >> 8);
    out[o++] = static_cast<char>(code & 0xFF);
  };
  while (s && i < count) {
    const uint8_t a = s[i];
    if (a == 0x8E) {
      if (i + 1 >= count) break;
      out[o++] = static_cast<char>(s[i + 1]);
      i += 2;
    } else if (a == 0x8F) {
      // JIS X 0212 has no place in Shift_JIS: the geta mark stands in for the character
      // instead of an unrelated JIS X 0208 character with the same bytes.
      if (i + 2 >= count) break;
      if (KwJisPairToSjis(s[i + 1] & 0x7F, s[i + 2] & 0x7F)) put2(0x81AC);
      i += 3;
    } else if (a & 0x80) {
      if (i + 1 >= count) break;
      put2(KwJisPairToSjis(a & 0x7F, s[i + 1] & 0x7F));
      i += 2;
    } else {
      out[o++] = static_cast<char>(a);
      i += 1;
    }
  }
  return o;
}

int KwEucToWide(const char* bytes, size_t count, char16_t* out) {
  if (!bytes || !out) return 0;
  std::string sjis(count + 256, '\0');
  const size_t n = KwEucToSjis(bytes, count, sjis.data());
  if (n > size_t(std::numeric_limits<int>::max() - 1)) return 0;
  return KwMultiByteToWide(sjis.data(), int(n), out, int(count) + 1);
}

uint8_t KwEbcdicToJis(uint8_t ebcdic) {
  static constexpr uint8_t kTable[256] = {
      0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  //
      0x10, 0x11, 0x12, 0x13, 0x9D, 0x0A, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,  //
      0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,  //
      0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,  //
      0x20, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21,  //
      0x26, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0x61, 0xB0, 0x62, 0x5D, 0x5C, 0x2A, 0x29, 0x3B, 0x5E,  //
      0x2D, 0x2F, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,  //
      0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,  //
      0x74, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0x75, 0xBB, 0xBC, 0xBD, 0xBE,  //
      0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x76, 0x77, 0xCA, 0xCB, 0xCC,  //
      0x78, 0x7E, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0x79, 0xD6, 0xD7, 0xD8, 0xD9,  //
      0x7A, 0xA0, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,  //
      0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,  //
      0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3,  //
      0x24, 0x9F, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,  //
      0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,  //
  };
  return kTable[ebcdic];
}

// ---- JSON-style escapes ----

KwString KwJsonEscapeUnicode(KwStringView text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  KwString out;
  out.reserve(text.size() * 6);
  for (char16_t c : text) {
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
  }
  return out;
}

int KwHexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

KwString KwJsonUnescapeUnicode(KwStringView text) {
  KwString out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'\\') {
      out.push_back(text[i++]);
      continue;
    }
    const bool isU = i + 1 < text.size() && (text[i + 1] == u'u' || text[i + 1] == u'U');
    if (!isU) {
      ++i;  // the backslash alone is dropped
      continue;
    }
    if (i + 6 <= text.size()) {
      const int v = KwHexDigit(text[i + 2]) << 12 | KwHexDigit(text[i + 3]) << 8 | KwHexDigit(text[i + 4]) << 4 |
                    KwHexDigit(text[i + 5]);
      out.push_back(static_cast<char16_t>(v));
      i += 6;
    } else {
      i = std::min(text.size(), i + 3);  // backslash, letter and the character after them
    }
  }
  return out;
}
