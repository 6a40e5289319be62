#include "ui/base/KwControlTable.h"

#include <set>

#include "platform/KwFormat.h"
#include "platform/Runtime.h"

const char16_t* KwControlKindName(KwControlKind kind) {
  static constexpr const char16_t* kNames[kControlKindCount] = {
      u"Static",   u"GroupBox", u"Edit",   u"MultiLineEdit", u"Button",   u"CheckBox", u"RadioButton", u"ComboBox",
      u"DropList", u"ListBox",  u"Slider", u"Spin",          u"Progress", u"Image",    u"Separator", u"Custom",
  };
  const int i = static_cast<int>(kind);
  return i >= 0 && i < kControlKindCount ? kNames[i] : u"?";
}

std::optional<KwString> KwCheckDialogTable(const KwDialogTable& table) {
  std::set<int32_t> ids, groups;
  for (const KwControlDef& c : table.controls)
    if (c.kind == KwControlKind::GroupBox && c.id != IDC_STATIC) groups.insert(c.id);
  for (const KwControlDef& c : table.controls) {
    if (c.id >= kReservedIdFirst && c.id <= kReservedIdLast)
      return KwFormat(u"dialog %d: control id %d lies in the toolkit's reserved ids %d to %d", table.id, c.id,
                      kReservedIdFirst, kReservedIdLast);
    if (c.id != IDC_STATIC && !ids.insert(c.id).second)
      return KwFormat(u"dialog %d: control id %d is used twice", table.id, c.id);
    if (c.group != 0 && !groups.count(c.group))
      return KwFormat(u"dialog %d: control %d names group %d, which is no group box", table.id, c.id, c.group);
    if (c.group != 0 && c.group == c.id) return KwFormat(u"dialog %d: group box %d holds itself", table.id, c.id);
    if (c.kind == KwControlKind::Custom && c.className.empty())
      return KwFormat(u"dialog %d: custom control %d names no window class", table.id, c.id);
  }
  return std::nullopt;
}

std::vector<std::vector<size_t>> KwTableRows(const KwDialogTable& table, int32_t group) {
  std::vector<std::vector<size_t>> rows;
  std::vector<int> rowNumbers;
  for (size_t i = 0; i < table.controls.size(); ++i) {
    const KwControlDef& c = table.controls[i];
    if (c.group != group) continue;
    size_t r = 0;
    while (r < rowNumbers.size() && rowNumbers[r] != c.row) ++r;
    if (r == rowNumbers.size()) {
      rowNumbers.push_back(c.row);
      rows.emplace_back();
    }
    rows[r].push_back(i);
  }
  return rows;
}

const KwControlProbe* KwDialogProbe::Find(int32_t controlId) const {
  for (const KwControlProbe& c : controls)
    if (c.id == controlId) return &c;
  return nullptr;
}

KwDialogTables& KwDialogTables::Get() {
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<KwDialogTables>();
  static KwDialogTables none;
  return none;
}

std::optional<KwDialogTable> KwDialogTables::Make(int32_t tableId) const {
  auto it = m_factories.find(tableId);
  if (it == m_factories.end()) return std::nullopt;
  return it->second();
}
