#include "app/attrdb/AttrDbLogic.h"

#include <algorithm>
#include <numeric>

#include "app/attrdb/AttrDbText.h"
#include "app/attrdb/DbLoadExcelLogic.h"
#include "app/attrdb/ExcelDriver.h"
#include "app/shell/AppMessages.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

int32_t FindOrAddField(VltDb& db, const char16_t* name, int32_t type) {
  const int32_t index = db.FindField(name);
  if (index >= 0) return index;
  const int32_t added = db.GetFieldCount();
  if (!db.AddFieldOfType(type, 0, type == kVltTypeString ? 16 : 8)) return -1;
  db.SetFieldName(added, name);
  return added;
}

int32_t ComputeGeocodeStage(VltDb* db) {
  if (!db || db->GetRecordCount() < 1) return 0;
  int32_t stage = 1;
  const int32_t lat = db->FindField(kAttrLatField), lon = db->FindField(kAttrLonField);
  if (lat < 0 || lon < 0) return stage;
  const int32_t check = db->FindField(kAttrCheckField);
  for (int32_t i = 1; i <= db->GetRecordCount(); ++i) {
    if (db->GetDouble(lat, i) > 0 && db->GetDouble(lon, i) > 0)
      stage = check >= 0 && db->GetInt(check, i) > 0 ? 3 : 2;
  }
  return stage;
}

AttrDbButtonState StageButtons(int32_t stage, bool geocodingAvailable) {
  AttrDbButtonState s;
  for (int32_t i = 0; i < 3; ++i) {
    s.icon[i] = i >= stage ? 1 : 0;
    s.enabled[i] = stage >= i;
  }
  if (!geocodingAvailable) s.enabled[1] = false;
  for (int32_t i = 3; i < 5; ++i) {
    s.icon[i] = stage <= 0 ? 1 : 0;
    s.enabled[i] = stage > 0;
  }
  return s;
}

intptr_t AttrDbEditRule(VltDb& db, int32_t field, int32_t row, bool ctrl,
                        const std::function<std::optional<int32_t>(int32_t current)>& pickIcon) {
  const VltDbField* f = db.GetField(field);
  if (!f) return 1;
  if (db.GetFieldLinkKind(field) == 2 || db.IsCalcField(field) || f->GetCellSize() <= 0) return 1;
  switch (f->Type) {
    case kVltTypeString:
    case kVltTypeInteger: {
      if (ctrl) return 1;
      if (f->Name == kAttrIconField) {
        const int32_t record = row + 1;
        const std::optional<int32_t> chosen = pickIcon ? pickIcon(db.GetInt(field, record)) : std::nullopt;
        if (!chosen) return 0;
        db.SetInt(field, record, *chosen);
        return 1;
      }
      return 0;
    }
    case 2:
    case 3:
    case 7:
    case 8:
    case 23:
      return 0;
    case kVltTypeReal:
    case kVltTypeRotation:
      if (ctrl) return 1;
      return (f->Flags & 8) ? 1 : 0;
    default:
      return 1;
  }
}

namespace {

// One sort key. A stored field's cells are looked up once before the sort, so a comparison
// is only the comparison of the two values; computed and linked fields go through the table.
struct SortKey {
  int32_t field = -1;  // negative: the record id
  int32_t direction = 0;
  int32_t kind = -1;   // the cells' value kind when `cells` holds them
  std::vector<const void*> cells;
};

// Orders record ids by the keys; equal records by id, so the result does not depend on the
// sort algorithm.
struct RecordOrder {
  VltDb* db;
  const std::vector<SortKey>* keys;
  bool operator()(int32_t a, int32_t b) const {
    for (const SortKey& k : *keys) {
      int r = 0;
      if (k.field < 0) {
        r = a < b ? -1 : a > b ? 1 : 0;
      } else if (!k.cells.empty()) {
        r = VltDb::CompareCells(k.cells[size_t(a)], k.cells[size_t(b)], k.kind);
        if (r == -2) r = 0;
      } else {
        r = db->CompareRecords(a, b, k.field);
      }
      if (k.direction) r = -r;
      if (r != 0) return r < 0;
    }
    return a < b;
  }
};

}  // namespace

int SortTableRecords(VltDb& db, const int32_t* keys, const int32_t* directions, int32_t count) {
  if (db.IsLockedByLink()) return 0;
  count = std::clamp(count, 0, 20);
  const int32_t n = db.GetRecordCount();
  std::vector<int32_t> order(size_t(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 1);
  std::vector<SortKey> sortKeys(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    SortKey& k = sortKeys[size_t(i)];
    k.field = keys ? keys[i] : -1;
    k.direction = directions ? directions[i] : 0;
    const VltDbField* f = k.field >= 0 ? db.GetField(k.field) : nullptr;
    const int32_t storage = f ? f->GetStorageClass() : -1;
    // The same cells CompareRecords reads for a stored field, fetched once per record.
    if (f && !IsVirtualColumn(*f) && !IsVirtualLinkField(*f) && storage != 8 && storage != 30 && storage != 31 &&
        f->GetCellSize() > 0) {
      k.kind = f->GetValueKind();
      k.cells.resize(size_t(n) + 1);
      for (int32_t r = 1; r <= n; ++r) k.cells[size_t(r)] = f->GetCell(r);
    }
  }
  std::stable_sort(order.begin(), order.end(), RecordOrder{&db, &sortKeys});
  if (n > 0) {
    if (VltDbOwnerLayer* layer = db.GetOwnerLayer()) {
      const int32_t kind = db.GetItemKind();
      if (kind < 1 || kind > 4 || !layer->ReorderItemRange(kind, 1, n, order.data())) return 0;
    } else if (!db.ReorderRecords(1, n, order.data())) {
      return 0;
    }
  }
  db.FixupFields(0xFFFF);
  return 1;
}

AttrDbRefresh RefreshAfterUndo(int32_t kind, int32_t record) {
  switch (kind) {
    case 99:
    case 12:
    case 13:
    case 21:
    case 22:
    case 23:
    case 24:
      return AttrDbRefresh::kRefill;
    case 11:
    case 14:
      return AttrDbRefresh::kGoToRecord;
    default:
      return record <= 0 ? AttrDbRefresh::kRefill : AttrDbRefresh::kGoToCell;
  }
}

AttrDbWindowLogic::AttrDbWindowLogic() = default;
AttrDbWindowLogic::~AttrDbWindowLogic() = default;

void AttrDbWindowLogic::SetDb(std::unique_ptr<VltDb> db) {
  m_db = std::move(db);
  m_dbId = m_db ? m_db->GetId() : 0;
  anchor = -1;
  pendingRecord = -1;
  if (!m_db) return;
  for (int32_t i = 0; i < m_db->GetFieldCount(); ++i)
    if (VltDbField* f = m_db->GetField(i); f && f->DbLink.Status != 0) f->ShowLinkKey = 1;
}

bool AttrDbWindowLogic::SortByField(int32_t field) {
  if (!m_db || field < 0 || field >= m_db->GetFieldCount()) return false;
  auto it = m_sortDirections.find(field);
  if (it == m_sortDirections.end())
    it = m_sortDirections.emplace(field, 0).first;
  else
    it->second = it->second ? 0 : 1;
  const int32_t key = field, direction = it->second;
  return SortTableRecords(*m_db, &key, &direction, 1) != 0;
}

int32_t AttrDbWindowLogic::SortDirection(int32_t field) const {
  auto it = m_sortDirections.find(field);
  return it == m_sortDirections.end() ? -1 : it->second;
}

void AttrDbWindowLogic::CtrlClickRecord(int32_t record) {
  if (!m_db) return;
  if (m_db->IsSelected(record))
    m_db->RemoveFromSelection(record);
  else
    m_db->AddToSelection(record, true);
  anchor = record;
}

void AttrDbWindowLogic::ShiftClickRecord(int32_t record) {
  if (!m_db) return;
  if (anchor < 0) {
    CtrlClickRecord(record);
    return;
  }
  for (int32_t r = std::min(anchor, record); r <= std::max(anchor, record); ++r)
    if (m_db->IsRecordAlive(r)) m_db->AddToSelection(r, false);
  m_db->NormalizeSelection();
  anchor = record;
}

void AttrDbWindowLogic::InvertSelection() {
  if (!m_db) return;
  const int32_t n = m_db->GetRecordCount();
  std::vector<uint8_t> marked(size_t(n) + 1, 0);
  std::vector<int32_t> selected;
  m_db->GetSelection(selected);
  for (int32_t id : selected)
    if (id >= 1 && id <= n) marked[size_t(id)] = 1;
  std::vector<int32_t> inverted;
  for (int32_t r = 1; r <= n; ++r)
    if (!marked[size_t(r)] && m_db->IsRecordAlive(r)) inverted.push_back(r);
  m_db->SetSelection(inverted);
}

AttrDbRefresh AttrDbWindowLogic::UndoRedo(bool redo, int32_t& record, int32_t& field) {
  if (!m_db) return AttrDbRefresh::kNone;
  int32_t kind = 0;
  record = 0;
  field = 0;
  const int done = redo ? m_db->RedoSimple(1, &kind, &record, &field, nullptr)
                        : m_db->UndoSimple(1, &kind, &record, &field, nullptr);
  if (!done) return AttrDbRefresh::kNone;
  return RefreshAfterUndo(kind, record);
}

int AttrDbWindowLogic::SaveTableAs(const AttrDbSaveServices& services) {
  if (!m_db) return 0;
  const std::optional<KwString> chosen = services.choosePath ? services.choosePath() : std::nullopt;
  if (!chosen || chosen->empty()) return 0;
  const KwString& path = *chosen;
  const KwString extension = LowerExtensionOf(path);
  if (extension == u".mdb") {
    AppMessageBox(path + u" への保存に失敗しました\r\nAccessデータベースにはこの環境では保存できません", MB_ICONWARNING, 0);
    return 0;
  }
  if (extension == u".csv") {
    if (!ExportTableCsv(*m_db, path)) {
      AppMessageBox(path + u" 保存に失敗しました", MB_ICONWARNING, 0);
      return 0;
    }
  } else {
    std::unique_ptr<ExcelDriver> driver = MakeExcelDriver();
    if (!driver || !driver->Start()) {
      const KwString why = driver ? driver->GetErrorText() : KwString(u"Excelファイルはこの環境では保存できません。CSV形式を選んで下さい");
      if (driver) driver->Close();
      AppMessageBox(path + u" への保存に失敗しました\r\n" + why, MB_ICONINFORMATION, 0);
      return 0;
    }
    const bool ok = driver->WriteDb(path, m_db->GetName(), *m_db);
    const KwString why = driver->GetErrorText();
    driver->Close();
    if (!ok) {
      AppMessageBox(path + u" への保存に失敗しました\r\n" + why, MB_ICONWARNING, 0);
      return 0;
    }
  }
  m_db->SetModified(0);
  return 1;
}

bool AttrDbWindowLogic::MayClose(const std::function<AttrDbCloseAnswer()>& ask, const AttrDbSaveServices& services) {
  if (!m_db || !VltDb::IsRegistered(m_db.get()) || !m_db->IsModified()) return true;
  switch (ask()) {
    case AttrDbCloseAnswer::kYes:
      return SaveTableAs(services) != 0;
    case AttrDbCloseAnswer::kNo:
      return true;
    default:
      return false;
  }
}

bool AttrDbWindowLogic::WriteRecordLatLon(int32_t record, double lon, double lat) {
  if (!m_db) return false;
  const int32_t latField = m_db->FindField(kAttrLatField), lonField = m_db->FindField(kAttrLonField);
  if (latField < 0 || lonField < 0) return false;
  m_db->SetValueText(latField, record, KwFormatDouble(lat, 9).c_str(), 0);
  m_db->SetValueText(lonField, record, KwFormatDouble(lon, 9).c_str(), 0);
  return true;
}
