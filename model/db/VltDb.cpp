#include "model/db/VltDb.h"

#include <algorithm>

#include "foundation/KwCharClass.h"
#include "foundation/KwIdRegistry.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";

// The font the table uses until a setting says otherwise: the desktop's message font.
LOGFONTW MessageFont() {
  LOGFONTW font;
  font.lfHeight = -12;
  font.lfWeight = 400;
  font.lfCharSet = 128;
  font.SetFaceName(u"Yu Gothic UI");
  return font;
}

KwIdRegistry* DbRegistry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::VltDb) : nullptr;
}

}  // namespace

// ---- services ----

int VltDbCalculator::EvalCalc(VltDb&, int32_t, int32_t, double& number, KwString& text) {
  number = 0;
  text.clear();
  return 0;
}
bool VltDbCalculator::CompileCalcExpr(VltDb&, const KwString&, bool, std::vector<uint8_t>& items, int32_t& count) {
  items.clear();
  count = 0;
  return false;
}
int32_t VltDbCalculator::FindLinkedRecord(VltDb&, int32_t, int32_t, int32_t* end) {
  if (end) *end = 0;
  return 0;
}
int VltDbCalculator::BulkAddRecords(VltDb&, int32_t, int32_t) { return 0; }
int VltDbCalculator::BulkInsertRecords(VltDb&, int32_t, int32_t, int32_t) { return 0; }
int VltDbCalculator::BulkDeleteRecords(VltDb&, int32_t, int32_t) { return 0; }
int VltDbCalculator::BulkMoveRecords(VltDb&, int32_t, int32_t, int32_t) { return 0; }
void VltDbCalculator::LiveRecordVec(VltDb&, std::vector<int32_t>&, std::vector<int32_t>&) {}

VltDbCalculator& VltDbServices::Calculator() {
  static VltDbCalculator none;  // stateless stand-in
  return calculator ? *calculator : none;
}

void VltDbServices::ReadLinkSearchEx() {
  std::lock_guard lock(m_mutex);
  if (m_linkSearchRead) return;
  m_linkSearchRead = true;
  m_linkSearchEx = KwGetProfileInt(kSection, u"DbLinkSearchEx", 1);
}

int32_t VltDbServices::LinkSearchEx() {
  ReadLinkSearchEx();
  return m_linkSearchEx;
}

void VltDbServices::ReadCalcSettings() {
  std::lock_guard lock(m_mutex);
  if (m_calcRead) return;
  m_calcRead = true;
  const int32_t length = KwGetProfileInt(kSection, u"DbCalcStrLen", 1023);
  m_calcSlotLength = std::clamp<int64_t>(int64_t(length) + 1, 128, 16384);
  // A ring needs at least one position.
  m_calcRingSize = std::clamp(KwGetProfileInt(kSection, u"DbCalcRoundNum", 64), 1, 256);
}

int32_t VltDbServices::CalcSlotLength() {
  ReadCalcSettings();
  return m_calcSlotLength;
}

int32_t VltDbServices::CalcRingSize() {
  ReadCalcSettings();
  return m_calcRingSize;
}

VltDbServices* VltDbServicesFind() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<VltDbServices>() : nullptr;
}

// ---- construction ----

VltDb::VltDb() : NamedLists(std::make_unique<std::vector<VltNamedList>>()) {
  Font = MessageFont();
  const int32_t size = KwGetProfileInt(kSection, u"DbFontSize", -10);
  if (size != 0) {
    Font.lfHeight = -(std::abs(size) * 96 / 72);
    Font.lfWidth = 0;
  }
  KwString face;
  KwGetProfileString(face, kSection, u"DbFontFace", u"");
  if (!face.empty()) Font.SetFaceName(face);

  UndoDepth = std::max(0, KwGetProfileInt(kSection, u"UndoDbNum", 50));
  UndoEnabled = UndoDepth < 1 ? 0 : 1;

  Register();
  BulkSerial = static_cast<int64_t>(KwMakeUniqueId() * 0x100000 + 100000000);
  if (VltDbServices* services = VltDbServicesFind()) services->ReadLinkSearchEx();
}

void VltDb::Register() {
  if (KwIdRegistry* registry = DbRegistry()) VltBase::SetId(registry->Register(this));
  const KwString base = KwIsJapanese() ? KwString(u"属性データベース") : KwString(u"DB");
  SetName(KwFormat(u"%s-%u", base, GetId()).c_str());
}

VltDb::~VltDb() {
  if (KwIdRegistry* registry = DbRegistry()) registry->Unregister(this);
  Fields.clear();
  ClearUndo();
}

const KwRuntimeClass& VltDb::ClassVltDb() {
  static const KwRuntimeClass info{u"VltDb", kSchema, false, &VltDb::CreateObject};
  return info;
}

std::unique_ptr<KwObject> VltDb::CreateObject() { return std::make_unique<VltDb>(); }

const KwRuntimeClass& VltDb::GetRuntimeClass() const { return ClassVltDb(); }

// ---- identity ----

VltDb* VltDb::FromId(uint32_t id) {
  KwIdRegistry* registry = DbRegistry();
  return registry ? static_cast<VltDb*>(registry->Find(id)) : nullptr;
}

size_t VltDb::ListAll(std::vector<VltDb*>& out) {
  KwIdRegistry* registry = DbRegistry();
  if (!registry) return out.size();
  std::vector<KwIdObject*> objects;
  registry->ListObjects(objects);
  for (KwIdObject* o : objects) out.push_back(static_cast<VltDb*>(o));
  return out.size();
}

bool VltDb::IsRegistered(const VltDb* db) { return db && FromId(db->GetId()) == db; }

void VltDb::SetId(uint32_t id) {
  if (id == GetId()) return;
  KwIdRegistry* registry = DbRegistry();
  // The registry refuses an id another table holds; the table then keeps its own.
  if (registry && !registry->ChangeId(this, id)) return;
  VltBase::SetId(id);
}

void VltDb::SetLayerLink(VltDbOwnerLayer* layer, int32_t kind) {
  OwnerLayer = layer;
  ItemKind = kind;
}

VltBase* VltDb::OwnerProjectBase() const {
  VltDbServices* services = VltDbServicesFind();
  if (!services || !services->projects || GetOwnerId() == 0) return nullptr;
  return services->projects->GetProjectBase(GetOwnerId());
}

// ---- overrides ----

void VltDb::SetModified(int32_t flag) {
  if (IsReadOnly()) return;
  TouchCount = 0;
  const bool was = IsModified();
  VltBase::SetModified(flag);
  if (was == IsModified()) return;
  if (OwnerLayer) {
    NotifyModelEvent(2, static_cast<int32_t>(OwnerLayer->GetLayerBase().GetId()), static_cast<int32_t>(GetOwnerId()),
                     1, 0, 0);
  } else {
    NotifyModelEvent(3, static_cast<int32_t>(GetId()), static_cast<int32_t>(GetOwnerId()), 1, 0, 0);
  }
}

void VltDb::SetStatus(int32_t status) {
  if (status == GetStatus()) return;
  VltBase::SetStatus(status);
  if (VltBase* owner = OwnerProjectBase()) owner->SetModified(1);
}

bool VltDb::AskOwners(bool (VltBase::*check)(uint8_t) const, uint8_t level) const {
  if (GetLevelWord() & 1) return true;
  if (OwnerLayer && !(OwnerLayer->GetLayerBase().*check)(level)) return false;
  if (VltBase* owner = OwnerProjectBase(); owner && !(owner->*check)(level)) return false;
  return true;
}

bool VltDb::CheckLevel0(uint8_t level) const {
  return AskOwners(&VltBase::CheckLevel0, level) && VltBase::CheckLevel0(level);
}
bool VltDb::CheckLevel1(uint8_t level) const {
  return AskOwners(&VltBase::CheckLevel1, level) && VltBase::CheckLevel1(level);
}
bool VltDb::CheckLevel2(uint8_t level) const {
  return AskOwners(&VltBase::CheckLevel2, level) && VltBase::CheckLevel2(level);
}
bool VltDb::CheckLevel3(uint8_t level) const {
  return AskOwners(&VltBase::CheckLevel3, level) && VltBase::CheckLevel3(level);
}
bool VltDb::IsAllowedB(uint8_t level) const {
  return AskOwners(&VltBase::IsAllowedB, level) && VltBase::IsAllowedB(level);
}

bool VltDb::IsAllowedA(uint8_t level) const {
  if (!CheckLevel1(level)) return false;
  if (!AskOwners(&VltBase::IsAllowedA, level)) return false;
  return !(GetDenyFlags() & 1) && (ExtLink[0] == 0 || ExtLink[3] != 0);
}

// ---- fields ----

VltDbField* VltDb::GetField(int32_t index) const {
  return index >= 0 && index < GetFieldCount() ? Fields[size_t(index)].get() : nullptr;
}

int32_t VltDb::FindField(const char16_t* name) const {
  if (!name) return -1;
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    if (KwCompareLoose(Fields[size_t(i)]->Name.c_str(), name, kCmpOrdinal | kCmpIgnoreCase) == 0) return i;
  }
  return -1;
}

int32_t VltDb::FindField(KwStringView name) const {
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    if (Fields[size_t(i)]->Name == name) return i;
  }
  return -1;
}

bool VltDb::SetFieldName(int32_t index, const char16_t* name) {
  VltDbField* f = GetField(index);
  if (!f || !name) return false;
  f->Name = KwStringView(name).substr(0, 256);
  SetModified(1);
  return true;
}

int VltDb::GetFieldRef(int32_t index, _DBFIELD_DATA& out, int32_t depth) {
  VltDbField* f = GetField(index);
  if (!f) return 0;
  out = _DBFIELD_DATA();
  out.SrcDb = this;
  out.SrcField = f;
  out.SrcFieldIndex = index;
  if (IsVirtualColumn(*f)) return 1;
  if (f->GetCellSize() > 0) --depth;
  const DataBaseLink& link = f->DbLink;
  if (depth <= 0 || LinkGuard || link.Status != 2) return 1;
  VltDb* linked = FromId(static_cast<uint32_t>(link.LinkedDbId));
  if (!linked) return 1;
  VltDbField* key = linked->GetField(link.KeyIndex);
  if (!key || !linked->GetField(link.MapIndex)) return 1;
  if (IsVirtualLink(link)) {
    if (!GetField(link.RefIndex)) return 1;
  } else if (!(IsKeyType(f->Type) && IsKeyType(key->Type)) && f->Type != key->Type) {
    return 1;
  }
  LinkGuard = 1;
  linked->GetFieldRef(link.MapIndex, out, depth);
  LinkGuard = 0;
  return 2;
}

int32_t VltDb::GetFieldType(int32_t index, bool storageFlag, int32_t depth) {
  _DBFIELD_DATA ref;
  if (!GetFieldRef(index, ref, depth)) return -1;
  return storageFlag ? ref.SrcField->GetStorageClass() : ref.SrcField->Type;
}

int32_t VltDb::GetFieldValueType(int32_t index) {
  _DBFIELD_DATA ref;
  if (!GetFieldRef(index, ref, 1)) return -1;
  const int32_t storage = ref.SrcField->GetStorageClass();
  return storage == 0 || storage == 4 || storage == 5 ? ref.SrcField->Type : storage;
}

int32_t VltDb::GetFieldLinkKind(int32_t index) const {
  const VltDbField* f = GetField(index);
  return f ? f->DbLink.Status : 0;
}

int32_t VltDb::GetLinkWord(int32_t index) const {
  const VltDbField* f = GetField(index);
  return f && IsStoredLink(f->DbLink) ? f->DbLink.Status : 0;
}

int32_t VltDb::GetLinkStatus(int32_t index) const {
  const VltDbField* f = GetField(index);
  return f && IsVirtualLink(f->DbLink) ? f->DbLink.Status : 0;
}

bool VltDb::IsVirtualField(int32_t index) const {
  const VltDbField* f = GetField(index);
  return f && IsVirtualColumn(*f);
}

bool VltDb::IsCalcField(int32_t index) const {
  const VltDbField* f = GetField(index);
  return f && IsCalcColumn(*f);
}

int32_t VltDb::ListFields(int32_t purpose, std::vector<int32_t>& out, uint8_t userLevel, int32_t flags) {
  out.clear();
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    VltDbField& f = *Fields[size_t(i)];
    if ((flags & 1) && userLevel < f.AccessLevels[1]) continue;
    if (userLevel < f.AccessLevels[0]) continue;
    if (purpose >= 0 && purpose < 8 && f.Hide[size_t(purpose)] == 1) {
      uint8_t* keep = purpose == 2 ? &f.SearchKey : purpose == 3 ? &f.AttachKey : nullptr;
      if (!keep || !*keep) continue;
      if (flags & 2) {
        *keep = 0;
        continue;
      }
    }
    out.push_back(i);
  }
  return static_cast<int32_t>(out.size());
}

// ---- counts, view and selection ----

int32_t VltDb::GetCount(int32_t selector) {
  switch (selector & 0xF) {
    case 0:
      return RecordCount;
    case 1:
      return CountSelected();
    case 2:
      if (IsBulkLinked()) {
        int32_t live = 0;
        for (size_t i = BulkState.size(); i-- > 1;) live += BulkState[i][0] == 1;
        if (size_t(live) != ViewRows.size()) {
          VltDbServices* services = VltDbServicesFind();
          if (services) services->Calculator().LiveRecordVec(*this, ViewRows, Selection);
        }
        return static_cast<int32_t>(ViewRows.size());
      }
      if (!OwnerLayer) return RecordCount;
      if (!(selector & 0x10)) {
        ViewRows.clear();
        if (OwnerLayer->HasItems(ItemKind)) OwnerLayer->ListLiveIdsVec(ItemKind, ViewRows);
      }
      return static_cast<int32_t>(ViewRows.size());
    case 3:
      return AllocRows;
    case 4:
      return ViewState;
    case 5:
      return static_cast<int32_t>(ChangeMarks.size());
    case 6:
    case 7: {
      int32_t marked = 0;
      for (size_t r = 1; r < ChangeMarks.size(); ++r) {
        if (!ChangeMarks[r]) continue;
        if ((selector & 0xF) == 7) return 1;
        ++marked;
      }
      return marked;
    }
    default:
      return 0;
  }
}

bool VltDb::IsRecordAlive(int32_t record) const {
  if (OwnerLayer) return OwnerLayer->IsItemAlive(ItemKind, record);
  if (IsBulkLinked()) return record >= 0 && size_t(record) < BulkState.size() && BulkState[size_t(record)][0] == 1;
  return true;
}

bool VltDb::ViewRowToRecord(int32_t row, int32_t& record) const {
  if (!OwnerLayer && !IsBulkLinked()) {
    record = row + 1;
    return true;
  }
  if (row < 0 || size_t(row) >= ViewRows.size()) return false;
  record = ViewRows[size_t(row)];
  return record <= RecordCount;
}

bool VltDb::RecordToViewRow(int32_t record, int32_t& row) const {
  if (record <= 0) return false;
  if (!OwnerLayer && !IsBulkLinked()) {
    row = record - 1;
    return true;
  }
  auto it = std::lower_bound(ViewRows.begin(), ViewRows.end(), record);
  if (it != ViewRows.end() && *it == record) {
    row = static_cast<int32_t>(it - ViewRows.begin());
    return true;
  }
  if (ViewRows.empty()) row = record - 1;
  return false;
}

int32_t VltDb::CountSelected() {
  if (OwnerLayer) {
    for (size_t i = Selection.size(); i-- > 0;) {
      if (!OwnerLayer->IsItemAlive(ItemKind, Selection[i])) Selection.erase(Selection.begin() + std::ptrdiff_t(i));
    }
  }
  return static_cast<int32_t>(Selection.size());
}

bool VltDb::SelRowToRecord(int32_t n, int32_t& record) const {
  if (n < 0 || size_t(n) >= Selection.size()) return false;
  record = Selection[size_t(n)];
  return record <= RecordCount;
}

bool VltDb::FindSelected(int32_t record, int32_t& position) const {
  if (record < 0 || record > RecordCount) return false;
  auto it = std::lower_bound(Selection.begin(), Selection.end(), record);
  if (it == Selection.end() || *it != record) return false;
  position = static_cast<int32_t>(it - Selection.begin());
  return true;
}

bool VltDb::IsSelected(int32_t record) const {
  int32_t position = 0;
  return FindSelected(record, position);
}

void VltDb::SetSelection(const std::vector<int32_t>& records) {
  Selection = records;
  ++SelectionSerial;
  NormalizeSelection();
}

bool VltDb::AddToSelection(int32_t record, bool normalise) {
  if (record <= 0) return false;
  ++SelectionSerial;
  Selection.push_back(record);
  if (normalise) NormalizeSelection();
  return true;
}

bool VltDb::RemoveFromSelection(int32_t record) {
  ++SelectionSerial;
  auto it = std::find(Selection.begin(), Selection.end(), record);
  if (it == Selection.end()) return false;
  Selection.erase(it);
  return true;
}

void VltDb::ResetSelection() {
  ++SelectionSerial;
  Selection.clear();
}

void VltDb::NormalizeSelection() {
  if (Selection.size() < 2) return;
  std::sort(Selection.begin(), Selection.end());
  Selection.erase(std::unique(Selection.begin(), Selection.end()), Selection.end());
}

void VltDb::ClearMarks() {
  std::fill(ChangeMarks.begin(), ChangeMarks.end(), 0);
  TouchCount = 0;
}

uint8_t VltDb::GetChangeMark(int32_t row) const {
  return row >= 0 && size_t(row) < ChangeMarks.size() ? ChangeMarks[size_t(row)] : 0;
}

void VltDb::SetChangeMark(int32_t row, uint8_t mark) {
  if (row >= 0 && size_t(row) < ChangeMarks.size()) ChangeMarks[size_t(row)] = mark;
}

bool VltDb::GetCellColor(int32_t field, int32_t record, int32_t& colour) const {
  auto it = CellColors.find(int64_t(field) << 32 | uint32_t(record));
  if (it == CellColors.end()) return false;
  colour = it->second;
  return true;
}

void VltDb::SetCellColor(int32_t field, int32_t record, int32_t colour) {
  CellColors[int64_t(field) << 32 | uint32_t(record)] = colour;
}

// ---- settings ----

void VltDb::SetLockField(int32_t value) {
  LockField = value;
  SetModified(1);
}

