#include "geometry/georef/WktText.h"

#include <charconv>
#include <string>

#include "platform/KwString.h"

namespace {

// The comma-separated tokens of the text: blanks and tabs before a token skipped; a token
// that starts with a double quote runs to its closing quote (a doubled quote standing for
// one) and loses its quotes; any other token is taken as it stands. A line break also
// ends a token.
std::vector<KwString> SplitTokens(KwStringView text) {
  std::vector<KwString> tokens;
  size_t i = 0;
  const size_t n = text.size();
  const auto isEnd = [](char16_t c) { return c == u',' || c == u'\r' || c == u'\n'; };
  while (i < n) {
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    KwString token;
    if (i < n && text[i] == u'"') {
      for (++i; i < n; ++i) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            token.push_back(u'"');
            ++i;
            continue;
          }
          ++i;
          break;
        }
        token.push_back(text[i]);
      }
      while (i < n && !isEnd(text[i])) ++i;
    } else {
      while (i < n && !isEnd(text[i])) token.push_back(text[i++]);
    }
    tokens.push_back(std::move(token));
    if (i < n) ++i;  // the separator
  }
  return tokens;
}

int ParseInt(KwStringView text) {
  std::string ascii;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t' || c == u'"') continue;
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  int value = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return value;
}

}  // namespace

size_t WktFind(KwStringView text, KwStringView keyword, size_t from) {
  if (keyword.empty() || keyword.size() > text.size()) return KwStringView::npos;
  for (size_t i = from; i + keyword.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < keyword.size() && KwAsciiUpper(text[i + k]) == KwAsciiUpper(keyword[k])) ++k;
    if (k == keyword.size()) return i;
  }
  return KwStringView::npos;
}

void GetWktValue(KwString& out, KwStringView text, KwStringView keyword) {
  out.clear();
  const size_t at = WktFind(text, keyword);
  if (at == KwStringView::npos) return;
  const size_t start = at + keyword.size() + 1;
  if (start < text.size()) out.assign(text.substr(start));
}

int GetWktList(KwStringView text, KwStringView keyword, std::vector<KwString>& out) {
  KwString rest;
  GetWktValue(rest, text, keyword);
  const size_t close = rest.find(u']');
  if (rest.empty() || close == KwString::npos) return 0;
  int added = 0;
  KwString piece;
  for (size_t i = 0; i <= close; ++i) {
    const char16_t c = i < close ? rest[i] : u',';
    if (c == u' ' || c == u',' || c == u'\t') {
      if (!piece.empty()) out.push_back(std::move(piece)), ++added;
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  return added;
}

int CollectEpsgAuthorities(KwStringView text, std::set<int>& out) {
  const std::vector<KwString> tokens = SplitTokens(text.substr(0, 4096));
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (KwAsciiEqualNoCase(tokens[i], u"AUTHORITY[\"EPSG\"")) out.insert(ParseInt(tokens[i + 1]));
  }
  return static_cast<int>(out.size());
}

int WktTopAuthority(KwStringView text) {
  // Walk the brackets outside quotes; an AUTHORITY opened at depth 1 belongs to the
  // outermost node.
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == u'[' || c == u'(') {
      if (depth == 1) {
        size_t k = i;
        while (k > 0 && ((KwAsciiUpper(text[k - 1]) >= u'A' && KwAsciiUpper(text[k - 1]) <= u'Z') || text[k - 1] == u'_')) --k;
        if (KwAsciiEqualNoCase(text.substr(k, i - k), u"AUTHORITY")) {
          // AUTHORITY["EPSG","4326"]: the name, then the code.
          const size_t close = text.find(u']', i);
          const KwStringView body =
              text.substr(i + 1, close == KwStringView::npos ? KwStringView::npos : close - i - 1);
          const size_t comma = body.find(u',');
          if (comma != KwStringView::npos && WktContains(body.substr(0, comma), u"EPSG"))
            return ParseInt(body.substr(comma + 1));
        }
      }
      ++depth;
    } else if (c == u']' || c == u')') {
      if (--depth <= 0) return 0;
    }
  }
  return 0;
}

KwString WktTopKeyword(KwStringView text) {
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n' || text[i] == 0xFEFF))
    ++i;
  KwString keyword;
  while (i < text.size() && ((KwAsciiUpper(text[i]) >= u'A' && KwAsciiUpper(text[i]) <= u'Z') || text[i] == u'_' ||
                             (text[i] >= u'0' && text[i] <= u'9')))
    keyword.push_back(KwAsciiUpper(text[i++]));
  if (i >= text.size() || (text[i] != u'[' && text[i] != u'(')) return KwString();
  return keyword;
}

double WktNumber(KwStringView text) {
  std::string ascii;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'"')) ++i;
  for (; i < text.size() && ascii.size() < 64; ++i) {
    const char16_t c = text[i];
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) break;
    ascii.push_back(static_cast<char>(c));
  }
  double value = 0;
  if (!ascii.empty() && ascii.front() == '+') ascii.erase(0, 1);
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return ec == std::errc() ? value : 0;
}
