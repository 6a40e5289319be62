#include "foundation/KwInputLimits.h"

#include <algorithm>

#include "foundation/KwProfile.h"

uint64_t KwGetSizeLimit(const char16_t* key, int32_t defaultMiB) {
  int64_t mib = KwGetProfileInt64(kKwLimitsSection, key, defaultMiB);
  if (mib < 1) mib = defaultMiB;
  mib = std::min<int64_t>(mib, int64_t{1} << 40);  // far beyond any disk, still no overflow
  return static_cast<uint64_t>(mib) << 20;
}

int64_t KwGetCountLimit(const char16_t* key, int32_t defaultCount) {
  const int64_t n = KwGetProfileInt64(kKwLimitsSection, key, defaultCount);
  return n < 1 ? defaultCount : n;
}
