// Searching the texts of records, spreading key=value texts into fields, looking up keys
// through the table, its layer and its owner, and the records of an item's union.
#include <map>
#include <vector>

#include "foundation/KwTextSearch.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/KwString.h"

const char16_t* KwUnescapeText(const char16_t* source, KwString& target) {
  target.clear();
  for (const char16_t* p = source; p && *p; ++p) {
    if (*p != u'\\' || !p[1]) {
      target.push_back(*p);
      continue;
    }
    switch (p[1]) {
      case u'n':
        target.push_back(u'\n');
        break;
      case u'r':
        target.push_back(u'\r');
        break;
      case u't':
        target.push_back(u'\t');
        break;
      case u'\\':
        target.push_back(u'\\');
        break;
      default:
        target.push_back(u'\\');
        target.push_back(p[1]);
        break;
    }
    ++p;
  }
  return target.c_str();
}

int VltDb::FindText(int32_t& record, int32_t field, bool forward, const char16_t* text, bool matchCase, bool linked,
                    bool selectedOnly, bool exact) {
  int32_t storage = -1;
  if (linked) {
    _DBFIELD_DATA ref;
    if (!GetFieldRef(field, ref, 10) || !ref.SrcField) return 0;
    storage = VltFieldTypeStorage(ref.SrcField->Type);
  } else {
    const VltDbField* f = GetField(field);
    if (!f) return 0;
    storage = f->GetValueKind();
  }
  if (storage == 1 || storage == 3 || storage == 4 || storage == 16)
    exact = true;
  else if (storage != 0)
    return 0;
  KwString pattern;
  KwUnescapeText(text, pattern);
  auto matches = [&](const KwString& value) {
    return KwMatchText(value.c_str(), pattern.c_str(), exact, matchCase) != nullptr;
  };
  for (; forward ? record <= RecordCount : record > 0; record += forward ? 1 : -1) {
    if (!IsRecordAlive(record) || (selectedOnly && !IsSelected(record))) continue;
    if (forward && linked) {
      std::vector<_DBFIELD_DATA> values;
      GetValueRefEx(field, record, values, 10);
      for (const _DBFIELD_DATA& v : values) {
        if (!v.SrcField || !v.ValuePtr) continue;
        KwString value;
        v.SrcField->FormatValue(v.ValuePtr, value, 8192, v.ValueLength);
        if (!value.empty() && matches(value)) return 1;
      }
    } else {
      KwString value;
      GetValueText(field, record, value, 16384, linked);
      if (matches(value)) return 1;
    }
  }
  return 0;
}

int32_t VltDb::SplitKeyValueField(int32_t source, int32_t flags) {
  VltDbField* src = GetField(source);
  if (!src) return 0;
  if (!(flags & 1)) src->Hide[0] = 1;
  std::map<KwString, int32_t> keys;
  auto eachArgument = [&](int32_t record, auto&& visit) {
    KwString value;
    GetValueText(source, record, value, 1048576, true);
    // Arguments are separated by blanks or tabs; double quotes group blanks into one.
    size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
      KwString arg;
      bool quoted = false;
      for (; i < value.size() && (quoted || (value[i] != u' ' && value[i] != u'\t')); ++i)
        if (value[i] == u'"')
          quoted = !quoted;
        else
          arg.push_back(value[i]);
      const size_t eq = arg.find(u'=');
      if (eq != KwString::npos) visit(arg.substr(0, eq), arg.substr(eq + 1));
    }
  };
  for (int32_t record = RecordCount; record >= 0; --record)
    eachArgument(record, [&](const KwString& key, const KwString&) {
      if (keys.count(key) || !AddFieldOfType(kVltTypeString, 0, 1)) return;
      const int32_t index = GetFieldCount() - 1;
      SetFieldName(index, key.c_str());
      const KwString lower = KwAsciiLower(key);
      if (lower.find(u"url") != KwString::npos || lower.find(u"uri") != KwString::npos)
        GetField(index)->Flags |= VltDbField::kRelation;
      keys[key] = index;
    });
  for (int32_t record = RecordCount; record >= 0; --record)
    eachArgument(record, [&](const KwString& key, const KwString& value) {
      auto it = keys.find(key);
      if (it != keys.end()) SetValueText(it->second, record, value.c_str(), 0);
    });
  return static_cast<int32_t>(keys.size());
}

int VltDb::LookupKey(const char16_t* key, KwString& out, int32_t length) {
  KwString value = GetKey(key, u"");
  if (value.empty() && OwnerLayer) value = OwnerLayer->GetLayerBase().GetKey(key, u"");
  if (value.empty())
    if (VltBase* owner = OwnerProjectBase()) value = owner->GetKey(key, u"");
  if (value.empty()) return 0;
  out = value.substr(0, size_t(std::max(length, 0)));
  return 1;
}

int32_t VltDb::GetUnionRecords(int32_t record, std::vector<int32_t>& out) {
  if (!OwnerLayer) return 0;
  std::vector<int32_t> members;
  if (OwnerLayer->ListUnionRecords(ItemKind, record, members) <= 0) return 0;
  out = std::move(members);
  return static_cast<int32_t>(out.size());
}
