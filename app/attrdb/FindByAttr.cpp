#include "app/attrdb/FindByAttr.h"

#include <charconv>
#include <cmath>
#include <set>
#include <string>

#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTextSearch.h"
#include "model/db/VltDb.h"
#include "platform/KwFormat.h"

namespace {

constexpr const char16_t* kSection = u"FindByAttrMDlg";
constexpr int32_t kHistory = 20;
constexpr int32_t kSearchText = 4096;
constexpr int32_t kListText = 512;
constexpr int32_t kDictionaryText = 1024;
constexpr int32_t kDictionaryDisplay = 4000;

// A key read as a decimal number in the C locale; text that is not a number reads as 0.
double KeyNumber(const KwString& key) {
  std::string s = KwUtf16ToUtf8(key);
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  if (s[i] == '+') ++i;
  double v = 0;
  const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  return r.ec == std::errc() ? v : 0;
}

// The dictionary link of a field: its own stored link of status 2, or, for a read-through link
// of status 2, the stored status-2 link of the linked table's shown field.
const DataBaseLink* DictionaryLink(VltDb& table, int32_t field) {
  const VltDbField* f = table.GetField(field);
  if (!f) return nullptr;
  if (table.GetLinkWord(field) == 2) return &f->DbLink;
  if (table.GetLinkStatus(field) == 2) {
    VltDb* linked = VltDb::FromId(uint32_t(f->DbLink.LinkedDbId));
    if (linked && linked->GetLinkWord(f->DbLink.MapIndex) == 2) return &linked->GetField(f->DbLink.MapIndex)->DbLink;
  }
  return nullptr;
}

}  // namespace

void FindByAttrLogic::Load() {
  narrowing = KwGetProfileInt(kSection, u"Check1", 0);
  regEx = KwGetProfileInt(kSection, u"RegEx", 0);
  for (int32_t r = 0; r < kFindRows; ++r) {
    FindByAttrRow& row = rows[size_t(r)];
    row.fieldChoice = KwGetProfileInt(kSection, KwFormat(u"%s%d", u"Field", r + 1).c_str(), 0);
    row.history.clear();
    for (int32_t e = 0; e < kHistory; ++e) {
      KwString text;
      KwGetProfileString(text, kSection, KwFormat(u"%s%02d%02d", u"Key", r + 1, e).c_str(), u"");
      if (text.empty()) break;
      row.history.push_back(text);
    }
    row.key = row.history.empty() ? KwString() : row.history.front();
    row.comparison = KwGetProfileInt(kSection, KwFormat(u"%s%d", u"FindMode", r + 1).c_str(), 0);
  }
  combination = KwGetProfileInt(kSection, u"Mode", 0);
  rowCount = KwGetProfileInt(kSection, u"Fields", 3);
}

void FindByAttrLogic::Save() {
  if (!selectionPresent) narrowing = 0;
  for (int32_t r = 0; r < kFindRows; ++r) {
    FindByAttrRow& row = rows[size_t(r)];
    std::vector<KwString> history{row.key};
    for (const KwString& h : row.history)
      if (!h.empty() && h != row.key && history.size() < size_t(kHistory)) history.push_back(h);
    row.history = history;
    for (int32_t e = 0; e < kHistory; ++e)
      KwWriteProfileString(kSection, KwFormat(u"%s%02d%02d", u"Key", r + 1, e).c_str(),
                           size_t(e) < history.size() ? history[size_t(e)].c_str() : u"");
    KwWriteProfileInt(kSection, KwFormat(u"%s%d", u"Field", r + 1).c_str(), row.fieldChoice);
    KwWriteProfileInt(kSection, KwFormat(u"%s%d", u"FindMode", r + 1).c_str(), row.comparison);
  }
  KwWriteProfileInt(kSection, u"Check1", narrowing);
  KwWriteProfileInt(kSection, u"RegEx", regEx);
  KwWriteProfileInt(kSection, u"Mode", combination);
}

void FindByAttrLogic::BuildFieldMap() {
  fieldMap.clear();
  for (int32_t i = 0; table && i < table->GetFieldCount(); ++i)
    if (table->GetField(i)->Hide[2] == 0) fieldMap.push_back(i);
}

std::vector<KwString> FindByAttrLogic::FieldListItems() const {
  std::vector<KwString> items{u"(使用しない)"};
  for (int32_t f : fieldMap) items.push_back(KwFormat(u"[%02d] %s", f + 1, table->GetField(f)->Name));
  return items;
}

int32_t FindByAttrLogic::FieldOfChoice(int32_t choice) const {
  return choice >= 1 && size_t(choice) <= fieldMap.size() ? fieldMap[size_t(choice - 1)] : -1;
}

int32_t FindByAttrLogic::RunSearch(std::vector<int32_t>& out) const {
  if (!table) return 0;
  const int32_t n = table->GetCount(0), rowsUsed = ClampedRows();
  const size_t before = out.size();
  KwString text;
  for (int32_t record = 1; record <= n; ++record) {
    if (narrowing && !table->IsSelected(record)) continue;
    bool match = combination == 0;
    for (int32_t r = 0; r < rowsUsed; ++r) {
      const FindByAttrRow& row = rows[size_t(r)];
      const int32_t f = FieldOfChoice(row.fieldChoice);
      if (row.fieldChoice < 1) continue;
      bool ok = false;
      if (f >= 0) {
        if (row.comparison == 0 || row.comparison == 1) {
          table->GetValueTextEx(f, record, text, kSearchText, true);
          ok = !text.empty() && (row.comparison == 0 ? KwMatchText(text.c_str(), row.key.c_str(), false, false) != nullptr
                                                     : text == row.key);
        } else {
          const double v = table->GetDouble(f, record), key = KeyNumber(row.key);
          ok = row.comparison == 2 ? v > key : v < key;
        }
      }
      if (combination == 0 && !ok) {
        match = false;
        break;
      }
      if (combination != 0 && ok) {
        match = true;
        break;
      }
    }
    if (match) out.push_back(record);
  }
  return static_cast<int32_t>(out.size() - before);
}

std::vector<KwString> FindByAttrLogic::ValueList(VltDb& table, int32_t field, int32_t limit) {
  const int32_t storage = table.GetFieldType(field, true, 10), type = table.GetFieldType(field, false, 10);
  const bool numeric = storage == 1 || storage == 3 || storage == 16 || (storage == 4 && type != kVltTypeDateTime);
  const int32_t n = table.GetCount(0);
  std::vector<KwString> out;
  if (numeric) {
    std::set<double> values;
    for (int32_t r = 1; r <= n && int64_t(values.size()) <= limit; ++r) values.insert(table.GetDouble(field, r));
    if (int64_t(values.size()) > limit) return {};
    for (double v : values) {
      const double rounded = std::round(v);  // half away from zero
      if (storage == 1)
        out.push_back(KwFormat(u"%d", static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0))));
      else if (storage == 3)
        out.push_back(KwUtf8ToUtf16(std::to_string(static_cast<int64_t>(rounded))));
      else
        out.push_back(KwFormatDouble(v, 10));
    }
    return out;
  }
  std::set<KwString> texts;
  KwString text;
  for (int32_t r = 1; r <= n && int64_t(texts.size()) <= limit; ++r) {
    table.GetValueTextEx(field, r, text, kListText, true);
    if (!text.empty()) texts.insert(text);
  }
  if (int64_t(texts.size()) > limit) return {};
  return std::vector<KwString>(texts.begin(), texts.end());
}

bool FindByAttrLogic::BuildKeyList(int32_t r, const std::array<KwString, kFindRows>& selectedKeys,
                                   std::vector<KwString>& out) const {
  out.clear();
  if (!table || r < 0 || r >= kFindRows) return false;
  const int32_t f = FieldOfChoice(rows[size_t(r)].fieldChoice);
  if (f < 0) return false;
  if (const DataBaseLink* link = DictionaryLink(*table, f)) {
    VltDb* dictionary = VltDb::FromId(uint32_t(link->LinkedDbId));
    if (!dictionary || dictionary->GetCount(0) < 1) return false;
    std::vector<DbLinkValueList::Condition> conditions;
    for (int32_t i = 0; i < r; ++i) conditions.push_back({FieldOfChoice(rows[size_t(i)].fieldChoice), selectedKeys[size_t(i)]});
    DbLinkValueList list;
    list.Collect(*table, f, *link, conditions, r > 0);
    for (const auto& c : list.matching) out.push_back(c.value);
    if (r == 0 || list.matching.empty())
      for (const auto& c : list.nonMatching) out.push_back(c.value);
    return true;
  }
  out = ValueList(*table, f, KwGetProfileInt(kSection, u"MaxList", 1000));
  return true;
}

int32_t DbLinkValueList::Collect(VltDb& table, int32_t field, const DataBaseLink& given,
                                 const std::vector<Condition>& conditions, bool restrict) {
  matching.clear();
  nonMatching.clear();
  if (given.Status != 2) return 0;
  const DataBaseLink* link = &given;
  if (IsVirtualLink(given)) {
    VltDb* linked = VltDb::FromId(uint32_t(given.LinkedDbId));
    if (linked && linked->GetLinkWord(given.MapIndex) == 2) link = &linked->GetField(given.MapIndex)->DbLink;
  }
  VltDb* d = VltDb::FromId(uint32_t(link->LinkedDbId));
  if (!d) return 0;
  const int32_t n = d->GetCount(0);
  if (n >= 1000001) return 0;
  const bool checkDuplicates = n <= 4000;
  // Fields of the searched table before `field` that the dictionary has under the same name.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t i = 0; i < field && i < table.GetFieldCount(); ++i)
    for (int32_t j = 1; j < link->MapIndex && j < d->GetFieldCount(); ++j)
      if (d->GetField(j)->Name == table.GetField(i)->Name) {
        pairs.emplace_back(i, j);
        break;
      }
  std::set<KwString> seen;
  KwString key, value, text;
  for (int32_t k = 1; k <= n; ++k) {
    d->GetValueText(link->KeyIndex, k, key, kDictionaryText, true);
    if (key.empty()) continue;
    if (checkDuplicates && !seen.insert(key).second) continue;
    d->GetValueText(link->MapIndex, k, value, kDictionaryText, true);
    if (value.empty()) continue;
    bool match = !pairs.empty();
    for (const auto& [i, j] : pairs) {
      const Condition* named = nullptr;
      for (const Condition& c : conditions)
        if (c.field == i) {
          named = &c;
          break;
        }
      if (!named) continue;
      d->GetValueTextEx(j, k, text, kDictionaryDisplay, true);
      if (text != named->text) {
        match = false;
        break;
      }
    }
    if (match)
      matching.push_back({key, value});
    else if (!restrict)
      nonMatching.push_back({key, value});
  }
  return static_cast<int32_t>(matching.size() + nonMatching.size());
}
