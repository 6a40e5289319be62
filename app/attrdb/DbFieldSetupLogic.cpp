#include "app/attrdb/DbFieldSetupLogic.h"

#include <algorithm>
#include <cmath>

#include "model/db/VltDb.h"
#include "model/db/VltHtmlTableKey.h"
#include "platform/KwFormat.h"

namespace {

constexpr size_t kMaxNameLength = 256;

bool Hidden(const VltDbField& f) { return !f.Name.empty() && (f.Name[0] == u'@' || f.Name[0] == u'_'); }

KwString CutName(const KwString& name) { return name.substr(0, std::min(name.size(), kMaxNameLength)); }

// Kinds of which only one field may carry the display flag.
bool IsStylingKind(int32_t kind) {
  return (kind >= 11 && kind <= 18) || kind == 22 || kind == 24;
}

}  // namespace

int32_t& FormerPosition(VltDbField& field) { return field.GridWords[1]; }

DbFieldSetupLogic::DbFieldSetupLogic() = default;
DbFieldSetupLogic::~DbFieldSetupLogic() = default;

void DbFieldSetupLogic::SetDb(VltDb* table, int32_t itemKind) {
  m_table = table;
  m_kind = itemKind;
  m_copy = table ? VltDb::Dup(table, 0) : nullptr;
  if (!m_copy) return;
  for (int32_t i = 0; i < m_copy->GetFieldCount(); ++i) {
    VltDbField& f = *m_copy->GetField(i);
    FormerPosition(f) = i + 1;
    f.GridWords[0] = 0;
  }
  BuildRows();
}

void DbFieldSetupLogic::BuildRows() {
  m_rows.clear();
  for (int32_t i = 0; m_copy && i < m_copy->GetFieldCount(); ++i)
    if (!Hidden(*m_copy->GetField(i))) m_rows.push_back(i);
}

int32_t DbFieldSetupLogic::RowOfField(int32_t field) const {
  const auto it = std::find(m_rows.begin(), m_rows.end(), field);
  return it == m_rows.end() ? -1 : static_cast<int32_t>(it - m_rows.begin());
}

int32_t DbFieldSetupLogic::FieldOfRow(int32_t row) const {
  return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : -1;
}

bool DbFieldSetupLogic::IsMarked(int32_t field) const {
  const VltDbField* f = m_copy ? m_copy->GetField(field) : nullptr;
  return f && (f->GridWords[0] & 1);
}

void DbFieldSetupLogic::SetMark(int32_t field, bool on) {
  if (VltDbField* f = m_copy ? m_copy->GetField(field) : nullptr) f->GridWords[0] = on ? (f->GridWords[0] | 1) : (f->GridWords[0] & ~1);
}

void DbFieldSetupLogic::ClearMarks() {
  for (int32_t i = 0; m_copy && i < m_copy->GetFieldCount(); ++i) SetMark(i, false);
}

std::vector<int32_t> DbFieldSetupLogic::MarkedFields() const {
  std::vector<int32_t> out;
  for (int32_t i = 0; m_copy && i < m_copy->GetFieldCount(); ++i)
    if (IsMarked(i)) out.push_back(i);
  return out;
}

void DbFieldSetupLogic::Click(int32_t row, bool down, bool ctrl, bool shift) {
  const int32_t field = FieldOfRow(row);
  if (field < 0) return;
  if (ctrl) {
    SetMark(field, !IsMarked(field));
    anchor = row;
  } else if (shift) {
    ClearMarks();
    const int32_t from = anchor >= 0 ? std::min(anchor, row) : row, to = anchor >= 0 ? std::max(anchor, row) : row;
    for (int32_t r = from; r <= to; ++r) SetMark(FieldOfRow(r), true);
  } else if (!down || !IsMarked(field)) {
    ClearMarks();
    SetMark(field, true);
    anchor = row;
  }
  currentRow = row;
  Redraw();
}

void DbFieldSetupLogic::MoveFields(int32_t target, const std::vector<int32_t>& fields) {
  if (!m_copy || fields.empty() || !m_copy->GetField(target)) return;
  if (std::find(fields.begin(), fields.end(), target) != fields.end()) return;
  for (int32_t f : fields)
    if (!m_copy->GetField(f)) return;
  // The dragged fields go in field order, each once.
  std::vector<int32_t> order = fields;
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  std::vector<std::unique_ptr<VltDbField>> copies;
  std::vector<int32_t> formers;
  for (int32_t f : order) {
    copies.push_back(m_copy->GetField(f)->Clone());
    formers.push_back(FormerPosition(*m_copy->GetField(f)));
  }
  for (size_t i = order.size(); i-- > 0;) m_copy->DeleteField(order[i], 1);
  const int32_t below = static_cast<int32_t>(std::count_if(order.begin(), order.end(), [&](int32_t f) { return f < target; }));
  const int32_t insertAt = target - below;
  ClearMarks();
  for (size_t i = 0; i < copies.size(); ++i) {
    if (!m_copy->AddFieldCopy(copies[i].get())) continue;
    const int32_t added = m_copy->GetFieldCount() - 1;
    VltDbField& f = *m_copy->GetField(added);
    FormerPosition(f) = formers[i];
    const int32_t to = insertAt + static_cast<int32_t>(i);
    m_copy->MoveField(to, added, 1);
    SetMark(to, true);
  }
  BuildRows();
  currentRow = RowOfField(insertAt);
  Redraw();
}

int32_t DbFieldSetupLogic::AddField(const KwString& name) {
  if (!m_copy) return -1;
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->Name = CutName(name);
  field->AccessLevels = {};
  field->BackColorSet = 0;
  FormerPosition(*field) = 0;
  if (!m_copy->AddField(std::move(field))) return -1;
  const int32_t index = m_copy->GetFieldCount() - 1;
  FormerPosition(*m_copy->GetField(index)) = 0;
  BuildRows();
  if (const int32_t row = RowOfField(index); row >= 0) currentRow = row;
  Redraw();
  return index;
}

bool DbFieldSetupLogic::DeleteMarked() {
  const std::vector<int32_t> marked = MarkedFields();
  if (marked.empty()) {
    if (beep) beep();
    return false;
  }
  if (confirm && !confirm(u"指定されたフィールドを削除します")) return false;
  for (size_t i = marked.size(); i-- > 0;) m_copy->DeleteField(marked[i], 1);
  BuildRows();
  ClearMarks();
  const int32_t last = m_copy->GetFieldCount() - 1;
  const int32_t next = std::min(marked.front(), last);
  if (next >= 0) {
    SetMark(next, true);
    currentRow = RowOfField(next);
  } else {
    currentRow = -1;
  }
  Redraw();
  return true;
}

bool DbFieldSetupLogic::RenameField(int32_t field, const KwString& name) {
  VltDbField* f = m_copy ? m_copy->GetField(field) : nullptr;
  if (!f) {
    if (beep) beep();
    return false;
  }
  f->Name = CutName(name);
  Redraw();
  return true;
}

void DbFieldSetupLogic::ToggleFlag(int32_t column, int32_t field) {
  VltDbField* f = m_copy ? m_copy->GetField(field) : nullptr;
  if (!f) return;
  if (column == 1) {
    const int32_t kind = m_copy->GetFieldKind(field);
    if (!f->DispKeyB && IsStylingKind(kind))
      for (int32_t i = 0; i < m_copy->GetFieldCount(); ++i)
        if (m_copy->GetFieldKind(i) == kind) m_copy->GetField(i)->DispKeyB = 0;
    f->DispKeyB = f->DispKeyB ? 0 : 1;
  } else if (column == 2) {
    f->Qdisp = f->Qdisp ? 0 : 1;
  }
  Redraw();
}

void DbFieldSetupLogic::ApplyToDb() {
  if (!m_table || !m_copy) return;
  VltDb& table = *m_table;
  VltDb& copy = *m_copy;
  if (copy.GetLockField() != table.GetLockField()) table.SetLockField(copy.GetLockField());
  const int32_t copyCount = copy.GetFieldCount(), tableCount = table.GetFieldCount();
  int32_t same = 0;
  while (same < copyCount && same < tableCount && FormerPosition(*copy.GetField(same)) == same + 1 &&
         copy.GetField(same)->IsSame(*table.GetField(same), false))
    ++same;
  if (same == copyCount && copyCount == tableCount) return;

  for (int32_t i = 0; i < tableCount; ++i) table.GetField(i)->OrderKey = 0;
  for (int32_t j = 0; j < copyCount; ++j) {
    VltDbField& from = *copy.GetField(j);
    const int32_t k = FormerPosition(from) - 1;
    if (k >= 0 && k < tableCount) {
      table.ReplaceField(k, from, nullptr);
      table.GetField(k)->OrderKey = j + 1;
      continue;
    }
    if (!table.AddFieldCopy(&from)) continue;
    const int32_t added = table.GetFieldCount() - 1;
    table.GetField(added)->OrderKey = j + 1;
    if (from.Type == kVltTypeTextAlign) {
      for (int32_t r = table.GetRecordCount(); r >= 0; --r) table.SetInt(added, r, 15);
      SetHtmlTableAttr(table);
    }
  }
  for (int32_t i = table.GetFieldCount(); i-- > 0;)
    if (table.GetField(i)->OrderKey == 0) table.DeleteField(i, 1);
  table.SortFieldsByOrder();
  table.FixupFields(0xFFFF);
  std::vector<int32_t> map;
  table.MapFieldsByName(copy, map);
  table.CopyRecordMapped(0, 0, copy, map);
  // The table now has the copy's fields in the copy's order: later applications start here.
  for (int32_t j = 0; j < copyCount; ++j) FormerPosition(*copy.GetField(j)) = j + 1;
}

KwString DbFieldSetupLogic::FontText() const {
  const int points = static_cast<int>(std::abs(font.lfHeight) * 72.0 / 96.0 + 0.5);
  const KwString face(font.lfFaceName.data());
  return KwFormat(u" %s %d Point", face, points);
}
