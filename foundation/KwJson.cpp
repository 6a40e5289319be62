#include "foundation/KwJson.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The deepest nesting of arrays and objects outside strings (comments count as text,
// which can only overstate the depth).
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::string Printf(const char* format, auto value) {
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n < 0) return {};
  if (size_t(n) < sizeof buffer) return std::string(buffer, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, value);
  big.resize(size_t(n));
  return big;
}

KwString Ascii(const std::string& text) { return KwString(text.begin(), text.end()); }

void LeavesInto(const KwJsonValue& value, KwString& text, int depth) {
  if (value.is_array() || value.is_object()) {
    if (depth > kKwJsonMaxDepth) return;
    for (const auto& item : value) LeavesInto(item, text, depth + 1);
    return;
  }
  if (!text.empty()) text += u' ';
  text += KwJsonScalarText(value);
}

}  // namespace

bool KwJsonParse(std::string_view text, KwJsonValue& out) {
  out = nullptr;
  if (NestingDepth(text) > kKwJsonMaxDepth) return false;
  KwJsonValue parsed = KwJsonValue::parse(text.begin(), text.end(), nullptr, false, true);
  if (parsed.is_discarded()) return false;
  out = std::move(parsed);
  return true;
}

KwJsonType KwJsonTypeOf(const KwJsonValue& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
      return KwJsonType::Int;
    case nlohmann::json::value_t::number_unsigned:
      // A non-negative integer that fits a signed one is an integer, as in the texts'
      // own terms; only larger ones are unsigned.
      return value.get<uint64_t>() <= uint64_t(INT64_MAX) ? KwJsonType::Int : KwJsonType::UInt;
    case nlohmann::json::value_t::number_float:
      return KwJsonType::Real;
    case nlohmann::json::value_t::string:
      return KwJsonType::String;
    case nlohmann::json::value_t::boolean:
      return KwJsonType::Bool;
    case nlohmann::json::value_t::array:
      return KwJsonType::Array;
    case nlohmann::json::value_t::object:
      return KwJsonType::Object;
    default:
      return KwJsonType::Null;
  }
}

bool KwJsonIsNumber(const KwJsonValue& value) {
  if (value.is_number_integer()) return true;
  return value.is_number_float() && std::isfinite(value.get<double>());
}

double KwJsonNumber(const KwJsonValue& value) {
  if (value.is_number_unsigned()) return double(value.get<uint64_t>());
  if (value.is_number_integer()) return double(value.get<int64_t>());
  if (value.is_number_float()) {
    const double v = value.get<double>();
    return std::isfinite(v) ? v : 0;
  }
  return 0;
}

KwString KwJsonScalarText(const KwJsonValue& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
      return Ascii(Printf("%" PRId64, value.get<int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return Ascii(Printf("%" PRIu64, value.get<uint64_t>()));
    case nlohmann::json::value_t::number_float:
      return Ascii(Printf("%.14f", value.get<double>()));
    case nlohmann::json::value_t::string:
      return KwUtf8ToUtf16(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? u"true" : u"false";
    default:
      return {};
  }
}

KwString KwJsonString(const KwJsonValue& value) {
  return value.is_string() ? KwUtf8ToUtf16(value.get_ref<const std::string&>()) : KwString();
}

void JsonLeavesToText(const KwJsonValue& value, KwString& text) { LeavesInto(value, text, 0); }

void AppendJsonProperty(const KwJsonValue& value, const KwString& key, JsonPropertyList& list) {
  JsonProperty property;
  property.key = key;
  if (value.is_array() || value.is_object()) {
    JsonLeavesToText(value, property.text);
    if (property.text.empty()) return;
    property.type = KwJsonType::String;
  } else {
    property.type = KwJsonTypeOf(value);
    property.text = KwJsonScalarText(value);
    if (value.is_number_unsigned()) {
      property.integer = int64_t(value.get<uint64_t>());
      property.real = double(value.get<uint64_t>());
    } else if (value.is_number_integer()) {
      property.integer = value.get<int64_t>();
      property.real = double(property.integer);
    } else if (value.is_number_float()) {
      property.real = value.get<double>();
      property.integer = std::isfinite(property.real) && std::fabs(property.real) < 9.2e18 ? int64_t(property.real) : 0;
    } else if (value.is_boolean()) {
      property.integer = value.get<bool>() ? 1 : 0;
      property.real = double(property.integer);
    }
  }
  list.push_back(std::move(property));
}

size_t ReadJsonProperties(const KwJsonValue& value, JsonPropertyList& list, int all) {
  if (!value.is_object()) return list.size();
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!all && it.key() != "id") continue;
    AppendJsonProperty(it.value(), KwUtf8ToUtf16(it.key()), list);
  }
  return list.size();
}

void JsonEscapeInto(std::string& out, KwStringView text) {
  auto put = [&](char32_t c) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    switch (u) {
      case u'"':
        out += "\\\"";
        continue;
      case u'\\':
        out += "\\\\";
        continue;
      case u'\r':
        out += "\\r";
        continue;
      case u'\n':
        out += "\\n";
        continue;
      case u'\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (u < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(u));
      out += buffer;
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      put(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(u);
    }
  }
}

double KwLeadingNumber(KwStringView text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number += char(text[i++]);
  size_t digits = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') number += char(text[i++]), ++digits;
  if (i < text.size() && text[i] == u'.') {
    number += '.';
    ++i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') number += char(text[i++]), ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent += char(text[j++]);
    size_t expDigits = 0;
    while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') exponent += char(text[j++]), ++expDigits;
    if (expDigits > 0) number += exponent;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

int32_t KwLeadingInt(KwStringView text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i++] - u'0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return int32_t(value);
}
