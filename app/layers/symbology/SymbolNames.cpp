#include "app/layers/symbology/SymbolNames.h"

#include "platform/KwFormat.h"
#include "model/db/VltDb.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"

namespace {

constexpr int32_t kNameChars = 256;

KwString RawText(VltDb& table, int32_t field, int32_t record) {
  KwString text;
  table.GetValueText(field, record, text, kNameChars, false);
  return text;
}

// What wtol reads: optional blanks and sign, then decimal digits.
int32_t LeadingInt(KwStringView text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

VltDb* FindIconTable() {
  VltMgr* system = VltMgr::GetSystemProject();
  return system ? system->FindDb(kIconTableTitle) : nullptr;
}

RenderParams* FindStandardIconSet() {
  VltMgr* system = VltMgr::GetSystemProject();
  return system ? system->FindRenderParams(kStandardIconSet) : nullptr;
}

KwString GetSymbolName(int32_t iconId, int32_t flags) { return GetSymbolName(FindIconTable(), iconId, flags); }

KwString GetSymbolName(VltDb* table, int32_t iconId, int32_t flags) {
  if (!table) return KwFormat(u"%d", iconId);
  if (iconId < 1 || iconId > table->GetCount(0)) return {};
  return RawText(*table, (flags & 1) ? 0 : 2, iconId);
}

int32_t FindSymbolId(KwStringView name) { return FindSymbolId(FindIconTable(), name); }

int32_t FindSymbolId(VltDb* table, KwStringView name) {
  if (!table) return name.empty() ? 0 : LeadingInt(name);
  const int32_t n = table->GetCount(0);
  for (int32_t r = n; r >= 1; --r)
    if (KwAsciiEqualNoCase(RawText(*table, 0, r), name)) return r;
  for (int32_t r = n; r >= 1; --r)
    if (KwAsciiEqualNoCase(RawText(*table, 2, r), name)) return r;
  for (int32_t r = n; r >= 1; --r) {
    const KwString code = RawText(*table, 0, r);
    // An empty code would be found in every name.
    if (!code.empty() && name.find(code) != KwStringView::npos) return r;
  }
  return 0;
}
