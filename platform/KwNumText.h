#pragma once
// Numbers as text in the C locale, always: a user's locale must never turn "." into ","
// in a file. These are the primitives; the program's own number rules build on them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/KwString.h"

// Shortest text that reads back to exactly the same double ("0.1", "1e+20", "-0").
std::string KwDoubleToText(double value);
// Fixed or exponent form like printf's %.*f / %.*e / %.*g, locale-independent.
std::string KwDoubleToText(double value, char form, int precision);
std::string KwIntToText(int64_t value);
std::string KwUIntToText(uint64_t value);

// Whole-text parses: leading and trailing blanks are allowed, anything else fails.
// A leading '+' is accepted. Integers fail on overflow.
std::optional<double> KwTextToDouble(std::string_view text);
std::optional<double> KwTextToDouble(KwStringView text);
std::optional<int64_t> KwTextToInt(std::string_view text, int base = 10);
std::optional<int64_t> KwTextToInt(KwStringView text, int base = 10);
std::optional<uint64_t> KwTextToUInt(std::string_view text, int base = 10);
