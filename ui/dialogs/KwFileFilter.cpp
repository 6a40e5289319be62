#include "ui/dialogs/KwFileFilter.h"

#include <algorithm>

#include "foundation/KwPath.h"

namespace {

bool HasWildcard(KwStringView text) { return text.find_first_of(u"*?") != KwStringView::npos; }

// The pieces of a "|" text, empty ones kept.
std::vector<KwString> BarPieces(KwStringView text) {
  std::vector<KwString> out;
  for (size_t start = 0;;) {
    const size_t bar = text.find(u'|', start);
    out.emplace_back(text.substr(start, bar == KwStringView::npos ? KwStringView::npos : bar - start));
    if (bar == KwStringView::npos) return out;
    start = bar + 1;
  }
}

// Pairs (description, pattern) of a list of strings, the chosen pair first, the rest in order.
std::vector<KwString> ChosenFirst(const std::vector<KwString>& strings, size_t chosenPair) {
  std::vector<KwString> out = {strings[chosenPair * 2], strings[chosenPair * 2 + 1]};
  for (size_t i = 0; i + 1 < strings.size(); i += 2)
    if (i / 2 != chosenPair) out.insert(out.end(), {strings[i], strings[i + 1]});
  return out;
}

KwString Joined(const std::vector<KwString>& strings, char16_t end) {
  KwString out;
  for (const KwString& s : strings) out += s + end;
  return out + end;
}

// The first pair (from 0) whose pattern contains the extension; -1 for none.
int PairContaining(const std::vector<KwString>& strings, KwStringView extension) {
  for (size_t i = 1; i < strings.size(); i += 2)
    if (strings[i].find(extension) != KwString::npos) return static_cast<int>(i / 2);
  return -1;
}

}  // namespace

KwString KwFilterToRecord(KwStringView barFilter) {
  KwString out(barFilter);
  std::replace(out.begin(), out.end(), u'|', u'\0');
  return out;
}

KwString KwFilterFromRecord(KwStringView recordFilter) {
  KwString out(recordFilter);
  std::replace(out.begin(), out.end(), u'\0', u'|');
  return out;
}

std::vector<KwString> KwFilterStrings(KwStringView recordFilter) {
  std::vector<KwString> out;
  for (size_t start = 0; start < recordFilter.size();) {
    size_t end = recordFilter.find(u'\0', start);
    if (end == KwStringView::npos) end = recordFilter.size();
    if (end == start) break;
    out.emplace_back(recordFilter.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

int KwFilterPairCount(KwStringView barFilter) {
  return static_cast<int>(std::count(barFilter.begin(), barFilter.end(), u'|') / 2);
}

std::vector<KwString> KwPatternExtensions(KwStringView pattern) {
  std::vector<KwString> out;
  for (size_t at = 0;;) {
    const size_t dot = pattern.find(u'.', at);
    if (dot == KwStringView::npos) return out;
    const size_t semi = pattern.find(u';', dot);
    out.emplace_back(pattern.substr(dot, semi == KwStringView::npos ? KwStringView::npos : semi - dot));
    if (semi == KwStringView::npos) return out;
    at = semi + 1;
  }
}

namespace {

bool PatternListsExtension(KwStringView pattern, KwStringView extension) {
  for (const KwString& e : KwPatternExtensions(pattern))
    if (KwAsciiEqualNoCase(e, extension)) return true;
  return false;
}

// The pairs the file dialog walks: as many as its count, from the "|" pieces.
std::vector<KwString> CountedPairs(KwStringView barFilter) {
  std::vector<KwString> pieces = BarPieces(barFilter);
  pieces.resize(std::min(pieces.size(), static_cast<size_t>(KwFilterPairCount(barFilter)) * 2));
  return pieces;
}

}  // namespace

KwString KwFilterByExtension(KwStringView barFilter, KwStringView extension) {
  if (extension.empty()) return {};
  const std::vector<KwString> pieces = CountedPairs(barFilter);
  for (size_t pair = 0; pair * 2 + 1 < pieces.size(); ++pair) {
    if (!PatternListsExtension(pieces[pair * 2 + 1], extension)) continue;
    if (pair == 0) return {};
    return Joined(ChosenFirst(pieces, pair), u'|');
  }
  return {};
}

int KwLastTypeOfName(KwStringView barFilter, KwStringView name) {
  KwString extension;
  KwSplitPathW(name, nullptr, nullptr, nullptr, &extension);
  if (extension.empty()) return -1;
  const std::vector<KwString> pieces = CountedPairs(barFilter);
  int last = -1;
  for (size_t pair = 0; pair * 2 + 1 < pieces.size(); ++pair)
    if (PatternListsExtension(pieces[pair * 2 + 1], extension)) last = static_cast<int>(pair);
  return last;
}

KwString KwNameWithTypeExtension(KwStringView barFilter, int index, KwStringView name) {
  const std::vector<KwString> pieces = BarPieces(barFilter);
  const size_t at = static_cast<size_t>(index) * 2 + 1;
  if (index < 0 || at >= pieces.size()) return KwString(name);
  const KwString& pattern = pieces[at];
  const size_t dot = pattern.find(u'.');
  if (dot == KwString::npos) return KwString(name);
  const size_t end = pattern.find_first_of(u");", dot);
  const KwString extension = pattern.substr(dot, end == KwString::npos ? KwString::npos : end - dot);
  if (HasWildcard(extension)) return KwString(name);
  // The dot of the name itself, not of a folder before it.
  const size_t nameStart = name.find_last_of(u"\\/") == KwStringView::npos ? 0 : name.find_last_of(u"\\/") + 1;
  const size_t nameDot = name.rfind(u'.');
  if (nameDot == KwStringView::npos || nameDot < nameStart) return KwString(name) + extension;
  return KwString(name.substr(0, nameDot)) + extension;
}

KwString KwFirstQuotedName(KwStringView text) {
  if (text.size() > 2 && text[0] == u'"') {
    const size_t next = text.find(u'"', 1);
    if (next != KwStringView::npos && next >= 3) return KwString(text.substr(1, next - 1));
  }
  return KwString(text);
}

KwString KwRecordFilterBySubstring(KwStringView recordFilter, KwStringView extension) {
  if (extension.empty()) return {};
  const std::vector<KwString> strings = KwFilterStrings(recordFilter);
  const int pair = PairContaining(strings, extension);
  if (pair <= 0) return {};
  return Joined(ChosenFirst(strings, static_cast<size_t>(pair)), u'\0');
}

KwString KwBarFilterBySubstring(KwStringView barFilter, KwStringView extension) {
  if (extension.empty()) return {};
  std::vector<KwString> pieces = BarPieces(barFilter);
  std::erase_if(pieces, [](const KwString& p) { return p.empty(); });
  const int pair = PairContaining(pieces, extension);
  if (pair <= 0) return {};
  return Joined(ChosenFirst(pieces, static_cast<size_t>(pair)), u'|');
}

int KwTypeContaining(KwStringView recordFilter, KwStringView extension) {
  return PairContaining(KwFilterStrings(recordFilter), extension) + 1;
}

KwString KwTypeExtension(KwStringView recordFilter, int index) {
  const std::vector<KwString> strings = KwFilterStrings(recordFilter);
  const size_t at = static_cast<size_t>(index - 1) * 2 + 1;
  if (index < 1 || at >= strings.size()) return {};
  const KwString& pattern = strings[at];
  const size_t dot = pattern.find(u'.');
  if (dot == KwString::npos) return {};
  KwString extension = pattern.substr(dot);
  if (const size_t semi = extension.find(u';'); semi != KwString::npos && semi > 0) extension.resize(semi);
  return HasWildcard(extension) ? KwString() : extension;
}
