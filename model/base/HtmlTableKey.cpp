#include "model/base/HtmlTableKey.h"

#include <cstdio>

namespace {

constexpr KwStringView kKey = u"@HtmlTable";

// The decimal number at position i (an optional sign, then digits; reading stops at the
// first other character), saturating at the ends of the 32-bit range.
int32_t DecimalAt(KwStringView text, size_t i) {
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    if (v <= 0x80000000LL) v = v * 10 + (text[i] - u'0');
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  if (v < -0x80000000LL) v = -0x80000000LL;
  return int32_t(v);
}

// Up to eight hexadecimal digits at position i.
int32_t HexAt(KwStringView text, size_t i) {
  uint32_t v = 0;
  for (int n = 0; n < 8 && i < text.size(); ++n, ++i) {
    const char16_t c = text[i];
    uint32_t d;
    if (c >= u'0' && c <= u'9')
      d = uint32_t(c - u'0');
    else if (c >= u'a' && c <= u'f')
      d = uint32_t(c - u'a' + 10);
    else if (c >= u'A' && c <= u'F')
      d = uint32_t(c - u'A' + 10);
    else
      break;
    v = v * 16 + d;
  }
  return int32_t(v);
}

// The position just after a tag that occurs after the first character, npos otherwise.
size_t After(KwStringView text, KwStringView tag) {
  const size_t at = text.find(tag, 1);
  return at == KwStringView::npos ? at : at + tag.size();
}

}  // namespace

int ParseHtmlTableKey(KwStringView text, HtmlTableSpec& spec) {
  if (text.find(kKey) == KwStringView::npos) return 0;
  if (text.size() > kKey.size()) spec.kind = DecimalAt(text, kKey.size());
  if (const size_t at = After(text, u"@Size="); at != KwStringView::npos)
    spec.width = DecimalAt(text, at);
  else if (const size_t w = After(text, u"@Width="); w != KwStringView::npos)
    spec.width = DecimalAt(text, w);
  if (const size_t at = After(text, u"@BG="); at != KwStringView::npos) spec.background = HexAt(text, at);
  const size_t qd = After(text, u"@QD=");
  spec.QD = qd != KwStringView::npos ? DecimalAt(text, qd) : 1;
  return 1;
}

KwString FormatHtmlTableKey(const HtmlTableSpec& spec) {
  char buffer[80];
  int n = std::snprintf(buffer, sizeof buffer, "@HtmlTable%d", int(spec.kind));
  if (spec.width != 0) n += std::snprintf(buffer + n, sizeof buffer - size_t(n), "@Size=%d", int(spec.width));
  if (spec.background != 0)
    n += std::snprintf(buffer + n, sizeof buffer - size_t(n), "@BG=%06x", unsigned(spec.background));
  return KwString(buffer, buffer + n);
}
