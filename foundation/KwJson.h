#pragma once
// The program's one JSON reader. Texts are parsed into trees that keep the members of an
// object in the order in which they stand in the text (comments are passed over and any
// value may be the root), and scalars are turned into the texts the readers of feature
// properties store: integers in full, reals as "%.14f", booleans as "true" / "false",
// null as an empty text. The writer side escapes texts as RFC 8259 asks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/KwString.h"

using KwJsonValue = nlohmann::ordered_json;

// Cap on a JSON text that is read whole into memory (MiB, section "Limits").
inline constexpr char16_t kKwLimitJsonKey[] = u"JsonMaxMB";
inline constexpr int32_t kKwLimitJsonDefault = 2048;

// Parses the text; false (and `out` null) when it is not JSON. A text nested deeper than
// kKwJsonMaxDepth arrays and objects is refused too, so that the tree's walkers stay
// within the stack.
inline constexpr int kKwJsonMaxDepth = 512;
bool KwJsonParse(std::string_view text, KwJsonValue& out);

enum class KwJsonType : int32_t { Null = 0, Int = 1, UInt = 2, Real = 3, String = 4, Bool = 5, Array = 6, Object = 7 };
KwJsonType KwJsonTypeOf(const KwJsonValue& value);
// A number of the text, also for integers; reals that are not finite are not numbers.
bool KwJsonIsNumber(const KwJsonValue& value);
double KwJsonNumber(const KwJsonValue& value);
// The text of a scalar (see above); empty for arrays and objects.
KwString KwJsonScalarText(const KwJsonValue& value);
// The string's text, or empty when the value is not a string.
KwString KwJsonString(const KwJsonValue& value);

// One property taken from a JSON object.
struct JsonProperty {
  KwJsonType type = KwJsonType::Null;
  KwString key;
  KwString text;
  int64_t integer = 0;
  double real = 0;
};
using JsonPropertyList = std::vector<JsonProperty>;

// The scalar leaves of an array or object in order (an object's members in the order of
// the text), each written as a scalar text and appended after one blank when the text so
// far is not empty.
void JsonLeavesToText(const KwJsonValue& value, KwString& text);
// A scalar is added with its type and text; an array or object is added as a string of
// its leaves when those give a text; an empty one adds nothing.
void AppendJsonProperty(const KwJsonValue& value, const KwString& key, JsonPropertyList& list);
// The members of an object in text order (with all == 0 only the member "id"); the list's
// new length. Nothing for a value that is not an object.
size_t ReadJsonProperties(const KwJsonValue& value, JsonPropertyList& list, int all);

// Appends the text as the inside of a JSON string in UTF-8: quote and backslash escaped,
// CR, LF and tab as \r, \n, \t, other controls as \u00XX, a lone surrogate as U+FFFD.
void JsonEscapeInto(std::string& out, KwStringView text);

// The longest leading part of the text that is a decimal number (blanks before it passed
// over); 0 when there is none or it is not finite.
double KwLeadingNumber(KwStringView text);
// The same for an integer (clamped to 32 bits).
int32_t KwLeadingInt(KwStringView text);
