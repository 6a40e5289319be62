#include "foundation/KwColorMapText.h"

#include <charconv>
#include <optional>
#include <string>

namespace {

bool IsSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'"' || c == u'\r' || c == u'\n' || c == u'\t'; }

// Walks the tokens of a colour-map text; numbers are read as the C library's wtol and
// wcstod read them (the longest leading number, 0 when there is none), in the C locale.
class TokenReader {
 public:
  explicit TokenReader(KwStringView text) : m_text(text) {}

  std::optional<std::string> Next() {
    while (m_pos < m_text.size() && IsSeparator(m_text[m_pos])) ++m_pos;
    if (m_pos >= m_text.size()) return std::nullopt;
    std::string token;
    for (; m_pos < m_text.size() && !IsSeparator(m_text[m_pos]); ++m_pos)
      token.push_back(m_text[m_pos] < 0x80 ? char(m_text[m_pos]) : '?');
    return token;
  }

  // Leaves the field alone when the text has ended.
  template <class Int>
  void ReadInt(Int& field) {
    if (auto t = Next()) field = static_cast<Int>(LeadingInt(*t));
  }
  void ReadDouble(double& field) {
    if (auto t = Next()) field = LeadingDouble(*t);
  }
  void ReadColor(uint32_t& color, uint8_t rgb[3]) {
    for (int i = 0; i < 3; ++i)
      if (auto t = Next()) rgb[i] = static_cast<uint8_t>(LeadingInt(*t));
    color = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
  }

  static int64_t LeadingInt(const std::string& t) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      if (v < (int64_t(1) << 40)) v = v * 10 + (t[i] - '0');
    return negative ? -v : v;
  }
  static double LeadingDouble(const std::string& t) {
    const char* first = t.data();
    const char* last = t.data() + t.size();
    bool negative = false;
    if (first < last && (*first == '+' || *first == '-')) negative = *first++ == '-';
    double v = 0;
    std::from_chars(first, last, v);
    return negative ? -v : v;
  }

 private:
  KwStringView m_text;
  size_t m_pos = 0;
};

template <class Entry, class ReadEntry>
int ParseEntries(KwStringView text, std::vector<Entry>& entries, int capacity, ReadEntry readEntry) {
  TokenReader reader(text);
  auto first = reader.Next();
  if (!first) return 0;
  const int64_t count = TokenReader::LeadingInt(*first);
  if (count <= 0 || count > kMaxColorMapEntries) return 0;
  int n = static_cast<int>(count);
  if (capacity > 0) {
    if (n > capacity) n = capacity;
    if (entries.size() < size_t(capacity)) entries.resize(size_t(capacity));
  } else {
    entries.assign(size_t(n), Entry());
  }
  uint8_t rgb[3] = {0, 0, 0};  // missing components repeat the previous entry's
  for (int i = 0; i < n; ++i) readEntry(reader, entries[size_t(i)], rgb);
  return n;
}

}  // namespace

int KwParseColorMapLine(KwStringView text, std::vector<KwColorMapEntry>& entries, int capacity) {
  return ParseEntries(text, entries, capacity, [](TokenReader& r, KwColorMapEntry& e, uint8_t rgb[3]) {
    r.ReadColor(e.color, rgb);
    r.ReadDouble(e.value);
    r.ReadInt(e.number);
    r.ReadInt(e.flag);
    if (e.flag != 0) {
      r.ReadDouble(e.extra1);
      r.ReadDouble(e.extra2);
    }
  });
}

int KwParseColorMapLine2(KwStringView text, std::vector<KwContourEntry>& entries, int capacity) {
  return ParseEntries(text, entries, capacity, [](TokenReader& r, KwContourEntry& e, uint8_t rgb[3]) {
    r.ReadInt(e.number);
    r.ReadColor(e.color, rgb);
    r.ReadDouble(e.value1);
    r.ReadDouble(e.value2);
  });
}
