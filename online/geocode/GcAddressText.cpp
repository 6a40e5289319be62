#include "online/geocode/GcAddressText.h"

#include <algorithm>

#include "foundation/KwCharClass.h"

namespace {

constexpr KwStringView kKanjiNumerals = u"〇一二三四五六七八九十";
constexpr KwStringView kKanjiDigits = u"一二三四五六七八九";
constexpr KwStringView kFullDigits = u"１２３４５６７８９";
constexpr KwStringView kDashes = u"―‐－ー";
constexpr KwStringView kDropped = u"，、";
constexpr KwStringView kSmallKatakana = u"ァィゥェォヵヶッャュョ";
constexpr KwStringView kKatakanaConnectives = u"カガケノツヤ";
constexpr KwStringView kHiraganaConnectives = u"かがのけやつ";
constexpr KwStringView kNumberSeparators = u"―‐－ーノの号番";

bool In(KwStringView set, char16_t c) { return c != 0 && set.find(c) != KwStringView::npos; }
// The character at i, 0 past the end (the texts are read as if zero-terminated).
char16_t At(KwStringView s, size_t i) { return i < s.size() ? s[i] : 0; }
bool StartsAt(KwStringView s, size_t i, KwStringView word) { return i <= s.size() && s.substr(i).starts_with(word); }

bool IsSeparator(char16_t c) { return In(kNumberSeparators, c) || GcIsWhiteSpace(c); }

// Passes over characters of the text or name that the comparison of names ignores at i:
// small katakana, a katakana connective between two characters that are not katakana,
// then a "之" inside the text.
size_t SkipIgnorable(KwStringView s, size_t i) {
  const size_t n = s.size();
  while (In(kSmallKatakana, At(s, i)) ||
         (In(kKatakanaConnectives, At(s, i)) && i > 0 && !GcIsKatakana(s[i - 1]) && i + 1 < n &&
          !GcIsKatakana(s[i + 1])))
    ++i;
  if (At(s, i) == u'之' && i > 0 && i + 1 < n) ++i;
  return i;
}

char16_t FoldKana(char16_t c) { return GcIsHiragana(c) ? static_cast<char16_t>(c + 0x60) : c; }

}  // namespace

bool GcIsNumeralChar(char16_t c) { return GcIsFullDigit(c) || In(kKanjiNumerals, c); }
bool GcIsHiragana(char16_t c) { return c >= 0x3041 && c <= 0x3093; }
bool GcIsKatakana(char16_t c) { return c >= 0x30A1 && c <= 0x30F3; }
bool GcIsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }
bool GcIsFullDigit(char16_t c) { return c >= 0xFF10 && c <= 0xFF19; }

bool GcIsWhiteSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool GcSameOrVariantChar(char16_t a, char16_t b) { return a == b || KwIsSameCharVariant(a, b); }

int GcParseNumeral(KwStringView text) {
  int r = 0;
  bool ten = false;
  for (char16_t c : text) {
    int d;
    if (GcIsFullDigit(c)) d = c - 0xFF10;
    else if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (size_t k = kKanjiNumerals.find(c); k != KwStringView::npos) d = static_cast<int>(k);
    else break;
    if (d == 10) {
      r = (r == 0 ? 1 : r) * 10;
      ten = true;
    } else if (ten) {
      r += d;
      ten = false;
    } else {
      // Long digit runs are typing errors; keep the value finite instead of overflowing.
      if (r > 100000000) break;
      r = r * 10 + d;
    }
  }
  return r;
}

KwString GcKanjiNumeralsToDigits(KwStringView text, size_t capacity, std::vector<int>* sources) {
  KwString out;
  if (sources) sources->clear();
  const size_t limit = capacity > 4 ? capacity - 4 : 0;
  auto put = [&](char16_t c, size_t j) {
    out.push_back(c);
    if (sources) sources->push_back(static_cast<int>(j));
  };
  // A "第" before a numeral is dropped: it was copied already, so the output steps back.
  auto dropOrdinal = [&](size_t j) {
    if (j > 0 && text[j - 1] == u'第' && !out.empty()) {
      out.pop_back();
      if (sources) sources->pop_back();
    }
  };
  bool digitBefore = false;
  const size_t n = text.size();
  for (size_t j = 0; j < n && out.size() < limit; ++j) {
    const char16_t c = text[j];
    if (size_t k = kKanjiDigits.find(c); k != KwStringView::npos) {
      dropOrdinal(j);
      put(kFullDigits[k], j);
      digitBefore = true;
    } else if (c == u'十') {
      if (digitBefore) {
        if (j == n - 1 || text[j + 1] == u'地') put(u'０', j);
      } else if (j < n - 1 && GcIsNumeralChar(text[j + 1])) {
        put(u'１', j);
      } else {
        dropOrdinal(j);
        put(u'１', j);
        put(u'０', j);
      }
      digitBefore = true;
    } else {
      put(c, j);
      digitBefore = false;
    }
  }
  return out;
}

KwString GcCleanAddressText(KwStringView text, size_t capacity) {
  KwString out;
  size_t i = 0;
  while (i < text.size() && (GcIsWhiteSpace(text[i]) || text[i] == u',')) ++i;
  const size_t limit = capacity > 2 ? capacity - 2 : 0;
  for (; i < text.size() && out.size() < limit; ++i) {
    const char16_t c = text[i];
    if (KwIsHalfWidth(c)) out.push_back(KwCharToFullWidth(c));
    else if (In(kDashes, c)) out.push_back(u'―');
    else if (!In(kDropped, c)) out.push_back(c);
  }
  while (!out.empty() && GcIsWhiteSpace(out.back())) out.pop_back();
  return out;
}

KwString GcNormalizeForMatch(KwStringView text, size_t capacity, std::vector<int>* positions, bool keepFirst) {
  constexpr size_t kWork = 256;
  std::vector<int> sources;
  KwString work;
  if (keepFirst && !text.empty()) {
    work = KwString(1, text[0]) + GcKanjiNumeralsToDigits(text.substr(1), kWork - 1, &sources);
    for (int& s : sources) ++s;
    sources.insert(sources.begin(), 0);
  } else {
    work = GcKanjiNumeralsToDigits(text, kWork, &sources);
  }
  size_t i = work.starts_with(u"大字") ? 2 : 0;
  KwString out;
  if (positions) positions->clear();
  const size_t limit = capacity > 2 ? capacity - 2 : 0;
  char16_t prev = 0;
  for (; i < work.size(); ++i) {
    const char16_t c = work[i];
    const bool hasNext = i + 1 < work.size();
    const char16_t next = At(work, i + 1);
    if (In(kSmallKatakana, c)) continue;
    if (In(kKatakanaConnectives, c) && prev != 0 && !GcIsKatakana(prev) && hasNext && !GcIsKatakana(next)) continue;
    if (In(kHiraganaConnectives, c) && prev != 0 && !GcIsHiragana(prev) && hasNext && !GcIsHiragana(next)) continue;
    if (c == u'之' && prev != 0 && hasNext) continue;
    prev = c;
    if (out.size() >= limit) break;
    out.push_back(FoldKana(c));
    if (positions) positions->push_back(sources[i]);
  }
  if (size_t cut = out.find(u"地割"); cut != KwString::npos) {
    out.resize(cut);
    if (positions) positions->resize(cut);
  }
  return out;
}

int GcMatchNamePrefix(KwStringView text, KwStringView name) {
  size_t i = 0, j = 0;
  while (i < text.size() && j < name.size()) {
    if (GcSameOrVariantChar(text[i], name[j])) {
      ++i, ++j;
      continue;
    }
    i = SkipIgnorable(text, i);
    j = SkipIgnorable(name, j);
    const char16_t a = At(text, i), b = At(name, j);
    if (b == 0) break;
    if (a == 0) return -1;
    if (GcSameOrVariantChar(a, b) || FoldKana(a) == FoldKana(b)) {
      ++i, ++j;
      continue;
    }
    return -1;
  }
  return static_cast<int>(i);
}

int GcMatchNameLength(KwStringView text, KwStringView name) {
  const size_t lenT = text.size(), lenN = name.size();
  if (lenT < lenN || lenN == 0) return 0;
  constexpr size_t kCompared = 16;
  std::vector<bool> markN(lenN, false);
  std::array<bool, kCompared> markT{};
  size_t matched = 0, nextN = 0;
  for (size_t j = 0; j < lenT && j < kCompared; ++j) {
    if (j - matched >= 2) return 0;  // two characters of the text passed over
    for (size_t k = nextN; k < lenN; ++k) {
      if (GcSameOrVariantChar(text[j], name[k])) {
        nextN = k + 1;
        markT[j] = markN[k] = true;
        ++matched;
        break;
      }
    }
    if (nextN >= lenN || matched >= lenN) break;
  }
  size_t result = lenN;
  for (size_t k = 0; k < lenN; ++k) {
    if (markN[k]) continue;
    if ((k > 0 && GcIsFullDigit(name[k - 1]) && name[k] == u'番') || name[k] == u'字' || name[k] == u'ノ') --result;
    else return 0;
  }
  for (size_t j = 0; j < result; ++j) {
    if (j < kCompared && markT[j]) continue;
    if (j > 0 && GcIsFullDigit(text[j - 1]) && text[j] == u'番') --result;
    else if (text[j] != u'字' && text[j] != u'ノ') return 0;
  }
  return static_cast<int>(result);
}

int GcParseHouseNumbers(KwStringView text, GcAddressFields& fields) {
  size_t i = 0;
  while (i < text.size() && GcIsBlank(text[i])) ++i;
  while (i < text.size() && !GcIsNumeralChar(text[i])) ++i;
  size_t k = 4;
  bool seenChome = false, seenBanchi = false, closed = false;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (GcIsNumeralChar(c)) {
      size_t end = i;
      while (end < text.size() && GcIsNumeralChar(text[end])) ++end;
      KwString& f = fields[k];
      f += GcKanjiNumeralsToDigits(text.substr(i, end - i), 100);
      if (f.size() > kGcFieldChars) f.resize(kGcFieldChars);
      i = end;
      closed = false;
      continue;
    }
    if (StartsAt(text, i, u"丁目")) {
      ++k, seenChome = closed = true, i += 2;
    } else if (StartsAt(text, i, u"番地") || StartsAt(text, i, u"番号")) {
      ++k, seenBanchi = closed = true, i += 2;
    } else if (IsSeparator(c)) {
      if (!closed) ++k, closed = true;
      ++i;
    } else {
      break;
    }
    if (k >= 7) break;
  }
  auto shift = [&] {
    fields[6] = fields[5];
    fields[5] = fields[4];
    fields[4].clear();
  };
  if (!seenBanchi && !fields[4].empty() && fields[6].empty()) shift();
  else if (seenBanchi && !fields[4].empty() && fields[5].empty() && fields[6].empty()) shift();
  else if (seenBanchi && !seenChome && !fields[4].empty() && !fields[5].empty() && fields[6].empty()) shift();
  while (i < text.size() && GcIsWhiteSpace(text[i])) ++i;
  if (i < text.size()) {
    fields[7] = KwString(text.substr(i, kGcFieldChars));
    return 8;
  }
  return static_cast<int>(k);
}
