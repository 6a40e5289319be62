#include "model/project/VltMeasureFormat.h"

#include "foundation/KwDecimalRound.h"
#include "foundation/KwNumFormat.h"

const KwString& FormatLengthValue(KwString& out, double value, int32_t decimals, int32_t mode, int32_t flags,
                                  const char16_t* unit) {
  const double rounded = RoundDecimalMode(value, decimals, mode);
  if (flags & kVltFormatGrouped)
    KwFormatDoubleStr(out, rounded, decimals);
  else
    KwFormatFixed(out, rounded, decimals);
  if (unit && (flags & kVltFormatWithUnit)) out += unit;
  return out;
}
