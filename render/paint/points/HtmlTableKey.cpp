#include "render/paint/points/HtmlTableKey.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// The number after `tag` in the text (base 10 or 16), or `def` when the tag is absent.
template <class T>
T NumberAfter(KwStringView text, KwStringView tag, int base, T def) {
  const size_t at = text.find(tag);
  if (at == KwStringView::npos) return def;
  std::string digits;
  for (size_t i = at + tag.size(); i < text.size() && text[i] < 128 && digits.size() < 16; ++i) {
    const char ch = char(text[i]);
    if (ch == '@') break;
    digits.push_back(ch);
  }
  T value = def;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return value;
}

}  // namespace

bool ParseHtmlTableKey(KwStringView text, HtmlTableKey& out) {
  out = HtmlTableKey{};
  constexpr KwStringView kTag = u"@HtmlTable";
  if (text.substr(0, kTag.size()) != kTag) {
    out.qd = 0;  // another text leaves the record zeroed
    return false;
  }
  out.table = NumberAfter<int32_t>(text, kTag, 10, 0);
  out.size = NumberAfter<int32_t>(text, u"@Size=", 10, NumberAfter<int32_t>(text, u"@Width=", 10, 0));
  out.background = NumberAfter<uint32_t>(text, u"@BG=", 16, 0);
  out.qd = NumberAfter<int32_t>(text, u"@QD=", 10, 1);
  return true;
}

KwString FormatHtmlTableKey(const HtmlTableKey& key) {
  std::string s = "@HtmlTable" + std::to_string(key.table);
  if (key.size != 0) s += "@Size=" + std::to_string(key.size);
  if (key.background != 0) {
    char hex[16];
    const auto r = std::to_chars(hex, hex + sizeof hex, uint32_t(key.background), 16);
    s += "@BG=" + std::string(6 - std::min<size_t>(6, size_t(r.ptr - hex)), '0') + std::string(hex, r.ptr);
  }
  return KwString(s.begin(), s.end());
}

KwString ScaleHtmlTableText(KwStringView text, bool sizeFix, double layerScale, double symbolScale) {
  HtmlTableKey key;
  if (sizeFix || symbolScale <= 0 || !ParseHtmlTableKey(text, key) || key.size == 0) return KwString(text);
  const double size = std::trunc(key.size * layerScale / symbolScale);
  key.size = int32_t(std::clamp(size, double(INT32_MIN), double(INT32_MAX)));
  return FormatHtmlTableKey(key);
}
