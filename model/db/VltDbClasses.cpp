// Classifying a field's values for the symbology dialogs: the distinct texts in the order a
// person reads them, and the display text -> raw text map of a key field.
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <set>

#include "foundation/KwProgress.h"
#include "foundation/KwSystemInfo.h"
#include "model/db/VltDb.h"

namespace {

// One collator per thread: ICU collators are not safe to share while comparing.
icu::Collator* UserCollator() {
  thread_local std::unique_ptr<icu::Collator> collator;
  thread_local bool made = false;
  if (!made) {
    made = true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = KwIsJapanese() ? icu::Locale::getJapanese() : icu::Locale::getDefault();
    collator.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) collator.reset();
  }
  return collator.get();
}

bool IsNumericStorage(int32_t storage) { return storage == 1 || storage == 3 || storage == 4 || storage == 16; }

}  // namespace

int KwCollateUserLocale(KwStringView a, KwStringView b) {
  if (icu::Collator* collator = UserCollator()) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator->compare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                                                 reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                                                 status);
    if (U_SUCCESS(status)) return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

int32_t VltDb::GetDistinctValues(int32_t field, bool display, std::vector<KwString>& out, int32_t limit,
                                 KwProgress* progress) {
  out.clear();
  std::vector<KwString> texts;
  if (!ListDistinctValues(field, display, texts, limit, progress)) return 0;
  if (!IsNumericStorage(GetFieldType(field, true, 10)))
    std::stable_sort(texts.begin(), texts.end(),
                     [](const KwString& a, const KwString& b) { return KwCollateUserLocale(a, b) < 0; });
  out = std::move(texts);
  return static_cast<int32_t>(out.size());
}

int32_t VltDb::GetValueCodeMap(int32_t field, bool display, std::map<KwString, KwString>& out, KwProgress* progress) {
  if (!GetField(field)) return 0;
  const int32_t n = GetCount(0);
  for (int32_t record = 1; record <= n; ++record) {
    if (progress && progress->SetPos(record, n)) break;
    if (!IsRecordAlive(record)) continue;
    KwString text;
    GetValueText(field, record, text, 256, display);
    if (out.count(text)) continue;
    KwString raw = text;
    if (display) GetValueText(field, record, raw, 256, false);
    out.emplace(std::move(text), std::move(raw));
  }
  return static_cast<int32_t>(out.size());
}
