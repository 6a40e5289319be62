#include "platform/KwNumText.h"

#include <charconv>
#include <system_error>

namespace {
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Narrows ASCII text; any non-ASCII unit makes the number invalid.
std::optional<std::string> NarrowAscii(KwStringView s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c > 0x7F) return std::nullopt;
    out.push_back(static_cast<char>(c));
  }
  return out;
}
}  // namespace

std::string KwDoubleToText(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string KwDoubleToText(double value, char form, int precision) {
  std::chars_format f = form == 'e' ? std::chars_format::scientific
                        : form == 'g' ? std::chars_format::general
                                      : std::chars_format::fixed;
  if (precision < 0) precision = 6;
  if (precision > 400) precision = 400;
  char buf[800];
  auto r = std::to_chars(buf, buf + sizeof buf, value, f, precision);
  if (r.ec != std::errc()) return KwDoubleToText(value);
  return std::string(buf, r.ptr);
}

std::string KwIntToText(int64_t value) { return std::to_string(value); }
std::string KwUIntToText(uint64_t value) { return std::to_string(value); }

std::optional<double> KwTextToDouble(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> KwTextToDouble(KwStringView text) {
  auto narrow = NarrowAscii(text);
  if (!narrow) return std::nullopt;
  return KwTextToDouble(std::string_view(*narrow));
}

std::optional<int64_t> KwTextToInt(std::string_view text, int base) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<int64_t> KwTextToInt(KwStringView text, int base) {
  auto narrow = NarrowAscii(text);
  if (!narrow) return std::nullopt;
  return KwTextToInt(std::string_view(*narrow), base);
}

std::optional<uint64_t> KwTextToUInt(std::string_view text, int base) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '-') return std::nullopt;
  uint64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}
