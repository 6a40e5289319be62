#include "app/attrdb/DbGridModel.h"

#include <algorithm>

#include "foundation/KwProfile.h"
#include "graphics/style/VltCmyk.h"
#include "model/db/VltBlob.h"
#include "model/db/VltDb.h"
#include "platform/KwFormat.h"

namespace {

constexpr size_t kContentsBuffer = 1000;
constexpr size_t kRawLinkBuffer = 256;
constexpr size_t kEditBuffer = 8192;
constexpr size_t kArrayTextBuffer = 65536;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

KwString ValueText(VltDb& db, int32_t field, int32_t record, size_t buffer, bool display) {
  KwString text;
  const int32_t length = static_cast<int32_t>(buffer);
  if (display)
    db.GetValueTextEx(field, record, text, length, true);
  else
    db.GetValueText(field, record, text, length, true);
  CutUtf16(text, buffer);
  return text;
}

}  // namespace

DbGridColours DbGridColours::Read() {
  DbGridColours c;
  c.sideCurrentRow = KwGetProfileColor(u"DbCug", u"SHCurrentRowColor", c.sideCurrentRow);
  c.topCurrentColumn = KwGetProfileColor(u"DbCug", u"SHCurrentColColor", c.topCurrentColumn);
  c.currentRowCell = static_cast<int32_t>(KwGetProfileColor(u"DbCug", u"CurrentRowCellColor", 0xFFFFFFFF));
  c.currentColumnCell = static_cast<int32_t>(KwGetProfileColor(u"DbCug", u"CurrentColCellColor", 0xFFFFFFFF));
  c.stripe = static_cast<int32_t>(KwGetProfileColor(u"DbCug", u"StripeColor", uint32_t(c.stripe)));
  return c;
}

void CutUtf16(KwString& text, size_t buffer) {
  if (buffer == 0) {
    text.clear();
    return;
  }
  if (text.size() <= buffer - 1) return;
  text.resize(buffer - 1);
  if (!text.empty() && IsHighSurrogate(text.back())) text.pop_back();
}

KwString QuoteDroppedPath(const KwString& path) {
  static constexpr char16_t kSpecial[] = u" \t,;\r\n[]()=";
  if (path.find_first_of(kSpecial) == KwString::npos) return path;
  return u"\"" + path + u"\"";
}

// ---- table and columns ----

void DbGridModel::SetDb(VltDb* db) {
  m_db = db;
  m_ready = true;
}

int32_t DbGridModel::BuildColumnList() {
  m_columns.clear();
  m_hasColumns = false;
  if (!m_db) return 0;
  m_db->ListFields(-1, m_columns, 255, 0);
  if (skipHidden)
    std::erase_if(m_columns, [this](int32_t field) {
      const VltDbField* f = m_db->GetField(field);
      return f && f->Hide[0] == 1;
    });
  m_hasColumns = true;
  return ColumnCount();
}

int32_t DbGridModel::RowCount() const { return m_db ? m_db->GetCount(2) : 0; }

int32_t DbGridModel::ColToField(int32_t column) const {
  if (m_hasColumns && column >= 0 && column < ColumnCount()) return m_columns[size_t(column)];
  return column;
}

int32_t DbGridModel::FieldToCol(int32_t field) const {
  if (!m_hasColumns || m_columns.empty() || field < 0 || !m_db) return field;
  for (size_t c = 0; c + 1 < m_columns.size(); ++c)
    if (m_columns[c] >= field) return static_cast<int32_t>(c);
  return ColumnCount() - 1;
}

bool DbGridModel::RowToRecord(int32_t row, int32_t& record) const {
  if (!m_db || row < 0 || row >= RowCount()) return false;
  return m_db->ViewRowToRecord(row, record) && record >= 1 && record <= m_db->GetRecordCount();
}

int DbGridModel::GetPreferredColWidth(int32_t field, int rowHeight, int& width) const {
  const VltDbField* f = m_db ? m_db->GetField(field) : nullptr;
  if (!f) {
    width = 64;
    return 1;
  }
  if (f->Type == kVltTypeTextAlign) {
    const int h = rowHeight;
    width = h * 3 + (h * 2 / 3) * 5 / 2 - 10;
    return 1;
  }
  return 0;
}

bool DbGridModel::StoreText(int32_t field, int32_t record, const KwString& text) {
  if (!m_db || !m_db->SetValueText(field, record, text.c_str(), 1)) return false;
  Post(kDbcStored, field, record);
  return true;
}

bool DbGridModel::StoreValue(int32_t field, int32_t record, const void* value, uint32_t length) {
  if (!m_db || !m_db->SetValue(field, record, value, 1, length)) return false;
  Post(kDbcStored, field, record);
  return true;
}

// ---- texts ----

KwString DbGridModel::TopHeadingText(int32_t column) const {
  const VltDbField* f = m_db ? m_db->GetField(ColToField(column)) : nullptr;
  return f ? f->Name : KwString();
}

bool DbGridModel::TopHeadingMultiline() const { return m_db && m_db->GetHeadingLines() > 0; }

KwString DbGridModel::SideHeadingText(int32_t row) const {
  int32_t record = 0;
  if (!RowToRecord(row, record)) return {};
  return KwFormat(m_db->IsSelected(record) ? u"%ld*" : u"%ld ", record);
}

KwString DbGridModel::LinkedText(int32_t field, int32_t record, size_t buffer) const {
  if (!m_db || !m_db->GetField(field)) return {};
  KwString display = ValueText(*m_db, field, record, buffer, true);
  const VltDbField* f = m_db->GetField(field);
  if (m_db->GetLinkWord(field) != 0 && f->ShowLinkKey) {
    const KwString raw = ValueText(*m_db, field, record, kRawLinkBuffer, false);
    display = KwFormat(u"[%s] %s", raw, display);
    CutUtf16(display, buffer);
  }
  return display;
}

KwString DbGridModel::CellText(int32_t column, int32_t row) const {
  int32_t record = 0;
  if (!RowToRecord(row, record)) return {};
  return LinkedText(ColToField(column), record, kContentsBuffer);
}

COLORREF DbGridModel::CellBackground(int32_t field, int32_t record, int positionFlags, bool printing) const {
  int32_t mark = 0;
  if (m_db && m_db->GetCellColor(field, record, mark) && uint32_t(mark) < 0x10000000u) return uint32_t(mark) & 0xFFFFFF;
  const bool selected = m_db && m_db->IsSelected(record);
  if (printing) return selected ? kDbSelectionColour : 0xFFFFFF;
  if ((positionFlags & 1) && colours.currentRowCell != -1) return uint32_t(colours.currentRowCell) & 0xFFFFFF;
  if ((positionFlags & 2) && colours.currentColumnCell != -1) return uint32_t(colours.currentColumnCell) & 0xFFFFFF;
  if (selected) return kDbSelectionColour;
  if (const VltDbField* f = m_db ? m_db->GetField(field) : nullptr; f && f->BackColorSet) return f->BackColor & 0xFFFFFF;
  if (record % 2 != 0) return 0xFFFFFF;
  return colours.stripe == -1 ? 0xFFFFFF : uint32_t(colours.stripe) & 0xFFFFFF;
}

// ---- editing ----

bool DbGridModel::DataCell(int32_t column, int32_t row, int32_t& field, int32_t& record) const {
  if (!m_db || column < 0 || row < 0) return false;
  field = ColToField(column);
  return m_db->GetField(field) && RowToRecord(row, record);
}

bool DbGridModel::EditStart(int32_t column, int32_t row, KwString& text) {
  if (!m_db || column < 0 || row < 0) return false;
  const int32_t field = ColToField(column);
  const VltDbField* f = m_db->GetField(field);
  if (!f || f->GetDbLinkVirtual() != 0 || m_db->IsCalcField(field) || f->GetCellSize() <= 0) return false;
  if (Send(kDbcEditRefused, field, row)) return false;
  if (Send(kDbcEditByOwner, field, row)) {
    Post(kDbcEditNow, field, row);
    return false;
  }
  int32_t record = 0;
  if (!RowToRecord(row, record)) return false;
  text = ValueText(*m_db, field, record, kEditBuffer, false);
  return true;
}

bool DbGridModel::EditFinish(int32_t column, int32_t row, const KwString& text, bool cancelled, bool modified) {
  if (cancelled || column < 0 || row < 0 || !modified) return true;
  m_editText = text;
  int32_t record = 0;
  if (!RowToRecord(row, record)) return true;
  const int32_t field = ColToField(column);
  if (!Send(kDbcBeforeStore, field, record)) return false;
  StoreText(field, record, m_editText);
  return true;
}

bool DbGridModel::OnChar(uint32_t code, bool processed) {
  if (!m_ready) return false;
  if (Send(kDbcChar, intptr_t(code), 0)) return false;
  return !processed && code >= 32;
}

// ---- mouse ----

void DbGridModel::PostIfReady(uint32_t message, intptr_t w, intptr_t l) {
  if (m_ready) Post(message, w, l);
}

bool DbGridModel::CellLButton(int32_t column, int32_t row, bool down) {
  if (!m_ready) return false;
  const intptr_t answer = Send(down ? kDbcLButtonDown : kDbcLButtonUp, column, row);
  return down && answer == 0 && VltDb::IsRegistered(m_db);
}

bool DbGridModel::TopLButton(int32_t column, int32_t row, bool down) {
  if (!m_ready) return false;
  const intptr_t answer = Send(down ? kDbcTopLButtonDown : kDbcTopLButtonUp, column, row);
  return down && answer == 0;
}

bool DbGridModel::SideLButton(int32_t column, int32_t row, bool down, bool ctrl, bool shift) {
  if (!m_ready) return false;
  const intptr_t answer = Send(down ? kDbcSideLButtonDown : kDbcSideLButtonUp, column, row);
  if (!down || answer != 0) return false;
  if (ctrl || shift) {
    int32_t record = 0;
    if (RowToRecord(row, record)) Post(ctrl ? kDbcCtrlSideClick : kDbcShiftSideClick, row, 0);
    return false;
  }
  return true;
}

bool DbGridModel::CellDoubleClick(int32_t column, int32_t row) {
  if (!m_ready) return false;
  return Send(kDbcDoubleClick, column, row) == 0;
}

// ---- drops ----

DbDropEffect DbGridModel::OverCell(int32_t column, int32_t row, const uint8_t* data, size_t size) const {
  int32_t field = 0, record = 0;
  if (!DataCell(column, row, field, record)) return DbDropEffect::None;
  const auto block = ReadCellDataBlock(data, size);
  if (!block) return DbDropEffect::None;
  return block->field->GetStorageClass() == m_db->GetField(field)->GetStorageClass() ? DbDropEffect::Copy
                                                                                       : DbDropEffect::None;
}

int DbGridModel::DropCell(int32_t column, int32_t row, const uint8_t* data, size_t size) {
  int32_t field = 0, record = 0;
  if (!DataCell(column, row, field, record)) return 0;
  const auto block = ReadCellDataBlock(data, size);
  if (!block) return 0;
  VltDbField& target = *m_db->GetField(field);
  const int32_t storage = target.GetStorageClass();
  if (block->field->GetStorageClass() != storage) {
    Beep();
    return 0;
  }
  if (block->cell.empty() || !CellPayloadFits(target, block->cell)) return 0;
  const uint32_t length = static_cast<uint32_t>(block->cell.size());
  if (storage == 12) {
    uint32_t colour = 0;
    std::copy_n(block->cell.data(), 4, reinterpret_cast<uint8_t*>(&colour));
    if (target.CmykMode && !block->field->CmykMode)
      colour = VltRgbToCmyk(colour & 0xFFFFFF);
    else if (!target.CmykMode && block->field->CmykMode)
      colour = VltCmykToRgb(colour);
    return StoreValue(field, record, &colour, 4) ? 1 : 0;
  }
  if (storage == 30 || storage == 31) {
    if (!m_db->SetBlob(field, record, block->cell.data(), length, 0)) return 0;
    Post(kDbcStored, field, record);
    return 1;
  }
  return StoreValue(field, record, block->cell.data(), length) ? 1 : 0;
}

DbDropEffect DbGridModel::OverLongArray(int32_t column, int32_t row) const {
  int32_t field = 0, record = 0;
  return DataCell(column, row, field, record) ? DbDropEffect::Copy : DbDropEffect::None;
}

int DbGridModel::DropLongArray(const uint8_t* data, size_t size) {
  if (!m_db) return 0;
  const auto range = ReadLongArrayBlock(data, size, RowCount(), m_db->GetFieldCount());
  if (!range || range->Empty()) return 0;
  int stored = 0;
  for (int32_t i = range->firstRow; i <= range->lastRow; ++i) {
    int32_t record = 0;
    if (!RowToRecord(i, record)) continue;
    for (int32_t j = range->firstField; j <= range->lastField; ++j) {
      const KwString text = ValueText(*m_db, j, record, kArrayTextBuffer, false);
      stored += StoreText(range->firstTarget + j - range->firstField, record, text) ? 1 : 0;
    }
  }
  return stored;
}

DbDropEffect DbGridModel::OverField(int32_t column, int32_t draggedField, bool ctrl) const {
  if (!m_db || column < 0 || column >= std::max(ColumnCount(), 1)) return DbDropEffect::None;
  if (ctrl) return DbDropEffect::Copy;
  const int32_t target = ColToField(column);
  if (!m_db->GetField(target) || target == draggedField || !m_db->GetField(draggedField)) return DbDropEffect::None;
  return DbDropEffect::Move;
}

int DbGridModel::DropField(int32_t column, int32_t draggedField, bool ctrl) {
  const DbDropEffect effect = OverField(column, draggedField, ctrl);
  if (effect == DbDropEffect::None) return 0;
  const int32_t target = ColToField(column);
  if (ctrl)
    Post(kDbcFieldCopied, m_db->GetField(target) ? target : -1, draggedField);
  else
    Post(kDbcFieldMoved, target, draggedField);
  return 1;
}

DbDropEffect DbGridModel::OverRecord(int32_t row, int32_t draggedRow, bool ctrl, bool shift) const {
  if (!m_db || row < 0 || row >= RowCount() || row == draggedRow) return DbDropEffect::None;
  return ctrl ? DbDropEffect::Copy : shift ? DbDropEffect::Link : DbDropEffect::Move;
}

int DbGridModel::DropRecord(int32_t row, int32_t draggedRow, bool ctrl, bool shift) {
  const DbDropEffect effect = OverRecord(row, draggedRow, ctrl, shift);
  if (effect == DbDropEffect::None) return 0;
  int32_t target = 0, dragged = 0;
  if (!RowToRecord(row, target) || !RowToRecord(draggedRow, dragged) || target == dragged) return 0;
  Post(effect == DbDropEffect::Copy ? kDbcRecordCopied : effect == DbDropEffect::Link ? kDbcRecordLinked
                                                                                        : kDbcRecordMoved,
       target, dragged);
  return 1;
}

int DbGridModel::DropFiles(int32_t column, int32_t row, const std::vector<KwString>& paths) {
  if (!m_ready || paths.empty()) return 0;
  int32_t field = 0, record = 0;
  if (!DataCell(column, row, field, record)) return 0;
  const VltDbField& f = *m_db->GetField(field);
  switch (f.GetEffectiveType()) {
    case kVltTypeString: {
      KwString text;
      for (const KwString& path : paths) {
        if (!text.empty()) text += u' ';
        text += QuoteDroppedPath(path);
      }
      return StoreText(field, record, text) ? 1 : 0;
    }
    case kVltTypeBlob: {
      std::unique_ptr<VltBlob> blob = VltBlob::PackFiles(paths);
      if (!blob || !m_db->SetBlobObject(field, record, blob.get(), 0)) return 0;
      Post(kDbcStored, field, record);
      return 1;
    }
    case kVltTypeDbInDb: {
      if (paths.size() != 1) return 0;
      const KwString& path = paths[0];
      if (path.size() < 4) return 0;
      KwString ext = path.substr(path.size() - 4);
      for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
      if (ext != u".raz") return 0;
      std::unique_ptr<VltBlob> blob = VltBlob::FromDroppedFiles(path);
      if (!blob || !m_db->SetBlobObject(field, record, blob.get(), 0)) return 0;
      Post(kDbcStored, field, record);
      return 1;
    }
    default:
      return 0;
  }
}
