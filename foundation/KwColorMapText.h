#pragma once
// Readers of the colour-map texts that point-cloud display parameters store: colour
// stops ("ColorMapEx") and contour entries ("ConterMap"). The text is a count followed
// by the entries' numbers, split at blanks, commas, quotes and line ends.
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

// One colour stop: a colour (red in the low byte), its value, an integer, a flag and,
// when the flag is set, two more values.
struct KwColorMapEntry {
  uint32_t color = 0;
  double value = 0;
  int32_t number = 0;
  int32_t flag = 0;
  double extra1 = 0;
  double extra2 = 0;
};

// One contour entry: an integer, a colour and two values.
struct KwContourEntry {
  int32_t number = 0;
  uint32_t color = 0;
  double value1 = 0;
  double value2 = 0;
};

// A count read from text above this is nonsense and refused rather than allocated.
inline constexpr int32_t kMaxColorMapEntries = 65536;

// With a capacity above 0 the caller's entries are filled (the vector grows to the
// capacity when it is shorter; fields whose tokens are missing keep their values) and the
// count is capped at the capacity; otherwise the vector is replaced by count zeroed
// entries. Returns the number of entries read; 0 for a missing, zero, negative or
// oversized count, in which case nothing is touched.
int KwParseColorMapLine(KwStringView text, std::vector<KwColorMapEntry>& entries, int capacity);
int KwParseColorMapLine2(KwStringView text, std::vector<KwContourEntry>& entries, int capacity);
