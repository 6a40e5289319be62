// Field operations of the attribute table: adding, replacing (with conversion of the
// stored values), deleting, moving, duplicating and sorting fields, and the refresh that
// binds links and re-derives dependent columns after a load or a structural change.
#include <algorithm>
#include <cstring>

#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "graphics/style/VltCmyk.h"
#include "model/base/VltChartDef.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"
#include "model/db/VltDbReference.h"

namespace {

bool AutoNumberType(int32_t type) { return type == 1 || type == 2 || type == 3 || type == 4 || type == 8; }

bool RenderKeyValueType(int32_t v) {
  switch (v) {
    case 1:
    case 4:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 16:
      return true;
    default:
      return false;
  }
}

bool SubKeyAllowed(int32_t itemKind, int32_t v) {
  switch (itemKind) {
    case 1:
      return v == 4 || v == 7 || v == 8 || v == 9 || v == 10 || v == 12 || v == 16;
    case 2:
    case 4:
      return v == 4 || (v >= 7 && v <= 10) || v == 12 || v == 13 || v == 14 || v == 16;
    case 3:
      return v == 10 || v == 12;
    default:
      return false;
  }
}

}  // namespace

// ---- adding ----

int VltDb::AddField(std::unique_ptr<VltDbField> field) {
  if (!field) return 0;
  if (field->GetCellSize() > 0 && !field->AllocCells(AllocRows)) return 0;
  Fields.push_back(std::move(field));
  const int32_t index = GetFieldCount() - 1;
  RefreshField(index);
  VltDbField& f = *Fields.back();
  if (f.AutoNumber) {
    const int32_t size = f.GetCellSize();
    for (int32_t r = 0; r <= RecordCount; ++r) {
      uint8_t* cell = f.GetCellSlot(r);
      if (!cell) break;
      if (size == 4) {
        VltPutI32(cell, 0, r);
      } else if (size == 8 && f.Type == kVltTypeInteger64) {
        VltPutI64(cell, r);
      } else if (size == 8 && f.GetStorageClass() == 4) {
        VltPutF64(cell, 0, r);
      }
    }
  }
  SetModified(1);
  return 1;
}

int VltDb::AddFieldOfType(int32_t type, int32_t align, int32_t charSize) {
  auto f = VltDbField::VltDbFieldOfType(type);
  f->Align = align;
  f->CharSize = charSize;
  return AddField(std::move(f));
}

int VltDb::AddFieldNamed(int32_t type, const char16_t* name, int32_t align, int32_t charSize) {
  auto f = VltDbField::VltDbFieldOfType(type);
  if (name) f->Name = KwStringView(name).substr(0, 256);
  f->Align = align;
  f->CharSize = charSize;
  return AddField(std::move(f));
}

int VltDb::AddFieldDef(const VltFieldDescriptor& definition) {
  auto f = std::make_unique<VltDbField>();
  f->FromDescriptor(definition);
  if (f->Type == kVltTypeDateTime) f->DateTimeType = 18;
  return AddField(std::move(f));
}

int VltDb::AddFieldFromOldDef(const VltFieldTransferRecord& definition) {
  auto f = std::make_unique<VltDbField>();
  f->FromTransferRecord(definition);
  if (f->Type == kVltTypeDateTime) f->DateTimeType = 18;
  return AddField(std::move(f));
}

int VltDb::AddFieldCopy(const VltDbField* field) { return field ? AddField(field->Clone()) : 0; }

int32_t VltDb::EnsureField(const char16_t* name, int32_t type, int32_t align, int32_t charSize) {
  const int32_t index = FindField(name);
  if (index < 0) {
    const int32_t added = GetFieldCount();
    return AddFieldNamed(type < 0 ? 0 : type, name, align, charSize) ? added : -1;
  }
  const VltDbField& f = *Fields[size_t(index)];
  const int32_t newType = type >= 0 ? (type != f.Type ? type : -1) : (f.Type == -1 ? 0 : -1);
  if (newType >= 0) {
    std::unique_ptr<VltDbField> copy = f.Clone();
    copy->Type = newType;
    copy->Align = align;
    copy->CharSize = charSize;
    ReplaceField(index, *copy, nullptr);
  }
  return index;
}

// ---- replacing ----

int VltDb::ReplaceField(int32_t index, const VltDbField& definition, KwProgress* progress) {
  VltDbField* old = GetField(index);
  if (!old) return 0;
  const int32_t oldSize = old->GetCellSize();
  const int32_t newSize = definition.GetCellSize();
  const bool convert = (oldSize > 0 || newSize > 0) &&
                       (old->GetValueKind() != definition.GetValueKind() || oldSize != newSize ||
                        (old->StoreFlags & 1) != (definition.StoreFlags & 1));
  if (!convert) {
    std::unique_ptr<VltDbField> f = definition.Clone();
    f->TakeCells(*old);
    const bool cmykChanged = old->Type == kVltTypeColor && f->Type == kVltTypeColor && oldSize > 0 &&
                             old->CmykMode != f->CmykMode;
    const bool wasCmyk = old->CmykMode == 1;
    Fields[size_t(index)] = std::move(f);
    RefreshField(index);
    SetModified(1);
    if (cmykChanged) {
      for (int32_t r = -kScratchRows; r <= RecordCount; ++r) {
        const uint32_t v = static_cast<uint32_t>(GetInt(index, r, 1));
        SetInt(index, r, static_cast<int32_t>(wasCmyk ? VltCmykToRgb(v) : VltRgbToCmyk(v)));
      }
    }
    return 1;
  }

  if (!AddFieldCopy(&definition)) return 0;
  const int32_t added = GetFieldCount() - 1;
  // A stored link's cells hold the raw keys: read them as keys, not through the link.
  const int32_t oldType = old->Type;
  const int32_t oldStatus = old->DbLink.Status;
  const bool storedLink = old->DbLink.Status != 0 && IsStoredLink(old->DbLink);
  if (storedLink) {
    old->Type = old->Type == 0 ? 0 : 1;
    old->DbLink.Status = 0;
  }
  const bool followLinks = oldSize <= 0;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(0, RecordCount)), 0) : 0;
  bool cancelled = false;
  KwString text;
  for (int32_t r = -kScratchRows; r <= RecordCount; ++r) {
    if (progress && r > 0 && (uint32_t(r) & mask) == 1 && progress->SetPos(r, RecordCount)) {
      cancelled = true;
      break;
    }
    GetValueText(index, r, text, 8192, followLinks);
    SetValueText(added, r, text.c_str(), 0);
  }
  if (storedLink) {
    old->Type = oldType;
    old->DbLink.Status = oldStatus;
  }
  if (cancelled) {
    // A cancelled conversion changes nothing: the old field and its values stay.
    Fields.pop_back();
    SetModified(1);
    return 0;
  }
  Fields[size_t(index)] = std::move(Fields.back());
  Fields.pop_back();

  VltDbField& f = *Fields[size_t(index)];
  if (f.RenderKey && !RenderKeyValueType(GetFieldValueType(index))) f.RenderKey = 0;
  const uint8_t renderKey = f.RenderKey;
  FixupFields(0xFFFF);
  Fields[size_t(index)]->RenderKey = renderKey;
  SetModified(1);
  return 1;
}

int VltDb::RecalcStoredField(int32_t index, KwProgress* progress) {
  VltDbField* f = GetField(index);
  if (!f || !IsStoredCalc(*f)) return 0;
  RunFieldCalc(index);
  std::unique_ptr<VltDbField> copy = f->Clone();
  copy->CalcTrigger = 0;
  ReplaceField(index, *copy, progress);
  copy->CalcTrigger = 1;
  ReplaceField(index, *copy, progress);
  return 1;
}

// ---- deleting, moving, sorting ----

void VltDb::RemapAllNoteRefs(const std::vector<int32_t>& map) {
  for (auto& f : Fields) RemapNoteFieldRefs(*f, map);
}

int VltDb::DeleteField(int32_t index, int32_t flags) {
  if (index < 0 || index >= GetFieldCount()) return 0;
  std::vector<int32_t> map(Fields.size());
  for (int32_t i = 0; i < GetFieldCount(); ++i) map[size_t(i)] = i < index ? i : i - 1;
  RemapAllNoteRefs(map);
  Fields.erase(Fields.begin() + index);
  FixupFields(0xFFFF);
  SetModified(1);
  if (!(flags & 1)) ClearUndo();
  return 1;
}

int VltDb::DeleteAllFields() {
  while (!Fields.empty()) Fields.pop_back();
  FixupFields(0xFFFF);
  SetModified(1);
  ClearUndo();
  return 1;
}

int VltDb::MoveField(int32_t destination, int32_t source, int32_t flags) {
  const int32_t count = GetFieldCount();
  if (destination < 0 || destination > count || source < 0 || source >= count || destination == source ||
      destination == source + 1) {
    return 0;
  }
  std::vector<int32_t> map(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) map[size_t(i)] = i;
  std::unique_ptr<VltDbField> moved = std::move(Fields[size_t(source)]);
  Fields.erase(Fields.begin() + source);
  if (source < destination) {
    for (int32_t i = source + 1; i < destination; ++i) map[size_t(i)] = i - 1;
    map[size_t(source)] = destination - 1;
    Fields.insert(Fields.begin() + (destination - 1), std::move(moved));
  } else {
    for (int32_t i = destination; i < source; ++i) map[size_t(i)] = i + 1;
    map[size_t(source)] = destination;
    Fields.insert(Fields.begin() + destination, std::move(moved));
  }
  RemapAllNoteRefs(map);
  FixupFields(0xFFFF);
  if (!(flags & 1)) ClearUndo();
  return 1;
}

int VltDb::DuplicateField(int32_t destination, int32_t source, int32_t flags) {
  VltDbField* from = GetField(source);
  if (!from || !AddFieldCopy(from)) return 0;
  from = GetField(source);
  const int32_t added = GetFieldCount() - 1;
  VltDbField& to = *Fields[size_t(added)];
  if (to.GetCellSize() > 0)
    for (int32_t r = 0; r <= RecordCount; ++r) VltCopyRawCell(to, r, *from, r);
  if (destination >= 0 && destination < added) MoveField(destination, added, flags);
  return 1;
}

void VltDb::SortFields() {
  if (Fields.size() < 2) return;
  for (size_t i = 0; i < Fields.size(); ++i) Fields[i]->OldIndex = static_cast<int32_t>(i);
  // Equal keys keep their order.
  std::stable_sort(Fields.begin(), Fields.end(), [](const auto& a, const auto& b) { return a->OrderKey < b->OrderKey; });
  std::vector<int32_t> map(Fields.size());
  for (size_t i = 0; i < Fields.size(); ++i) map[size_t(Fields[i]->OldIndex)] = static_cast<int32_t>(i);
  RemapAllNoteRefs(map);
}

int VltDb::SetFieldWord(int32_t index, int32_t value) {
  VltDbField* f = GetField(index);
  if (!f) return 0;
  f->CharSize = value;
  SetModified(1);
  return 1;
}

void VltDb::RemapNoteFieldRefs(VltDbField& field, const std::vector<int32_t>& map) {
  if (field.Type != kVltTypeTextAttrib || field.GetCellSize() <= 0) return;
  if (field.DbLink.Status != 0 && IsStoredLink(field.DbLink)) return;
  auto remap = [&](int32_t row) {
    uint8_t* cell = field.GetCellSlot(row);
    if (!cell) return;
    const int32_t v = VltCellI32(cell, 8);
    if (v >= 0 && size_t(v) < map.size()) VltPutI32(cell, 8, map[size_t(v)]);
  };
  for (int32_t r = 0; r <= RecordCount; ++r) remap(r);
  for (int32_t r = -1; r >= -kScratchRows; --r) remap(r);
}

// ---- refresh ----

void VltDb::FixupFields(int32_t flags) {
  std::vector<VltDbField*> integerKeys, otherKeys;
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    if (!(flags & 0x10000000)) RefreshField(i);
    VltDbField& f = *Fields[size_t(i)];
    if (flags & kFixupKeepRenderKeys) continue;
    const int32_t v = GetFieldValueType(i);
    if (!SubKeyAllowed(ItemKind, v)) f.RenderSubKey = 0;
    if (!f.RenderKey) continue;
    if (f.Type == kVltTypeInteger || f.Type == kVltTypeEnum) {
      f.RenderSubKey = 0;
      integerKeys.push_back(&f);
    } else {
      otherKeys.push_back(&f);
    }
  }
  if (!integerKeys.empty()) {
    for (size_t i = 0; i + 1 < integerKeys.size(); ++i) integerKeys[i]->RenderKey = integerKeys[i]->RenderSubKey = 0;
    for (VltDbField* f : otherKeys) {
      f->RenderKey = 0;
      f->RenderSubKey = 1;
    }
  }
  if (IsBulkLinked()) {
    if (VltDbServices* services = VltDbServicesFind()) services->Calculator().LiveRecordVec(*this, ViewRows, Selection);
  }
  if (OwnerLayer) {
    if (RecordCount > 0) SetRecordCount(OwnerLayer->GetItemCount(ItemKind));
    ViewRows.clear();
    OwnerLayer->ListLiveIdsVec(ItemKind, ViewRows);
    std::erase_if(Selection, [&](int32_t r) { return !OwnerLayer->IsItemAlive(ItemKind, r); });
  }
  if (!Selection.empty()) {
    NormalizeSelection();
    if (Selection.front() <= 0 || Selection.back() > RecordCount) Selection.clear();
  }
}

void VltDb::RefreshField(int32_t index) {
  VltDbField* f = GetField(index);
  if (!f) return;
  VltDbServices* services = VltDbServicesFind();
  if (IsVirtualColumn(*f)) {
    if (f->CalcKind == 1 || f->CalcKind == 3) RunFieldCalc(index);
    if (f->CalcKind == 2) ResolveRankRef(index);
    return;
  }
  DataBaseLink& link = f->DbLink;
  if (link.Status != 0) {
    link.Status = 1;
    if (link.DbName.empty() || link.KeyField.empty() || link.MapField.empty() ||
        (IsVirtualLink(link) && link.RefField.empty())) {
      return;
    }
    link.RefIndex = IsVirtualLink(link) ? FindField(link.RefField.c_str()) : index;
    VltDbProjectLink* projects = services ? services->projects : nullptr;
    const uint32_t owner = GetOwnerId();
    int32_t c = 0;
    if (projects && owner) c = BindLink(projects->FindDb(owner, link.DbName), index);
    if (c != 2 && services && services->LinkSearchEx()) {
      if (VltDb* found = FindDbByReference(link.DbName.c_str(), GetId())) {
        if (c == 0) {
          BindLink(found, index);
        } else if (c == 1 && BindLink(found, index) != 2 && projects && owner) {
          BindLink(projects->FindDbByName(owner, link.DbName), index);
        }
      }
    }
  }
  if (f->Type == kVltTypeChart && !f->GetChartBlock().empty()) {
    // Each chart item names its field by its label.
    std::vector<uint8_t> block = f->GetChartBlock();
    KwMemFile in(block.data(), block.size(), 0, false);
    VltChartDef chart;
    if (chart.ReadBlock(in, static_cast<int64_t>(block.size())) && chart.GetLayoutKind() != 0) {
      chart.Fields.resize(chart.Labels.size());
      for (size_t i = 0; i < chart.Labels.size(); ++i) chart.Fields[i] = FindField(chart.Labels[i].c_str());
      KwMemFile out;
      if (chart.WriteBlock(out))
        f->SetChartBlock(std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength()));
    }
  }
  if (f->Type == kVltTypeTextAttribB && f->GetNoteDef()) f->GetNoteDef()->Bind(this);
  if (f->AutoNumber && !AutoNumberType(f->Type)) f->AutoNumber = 0;
}

int32_t VltDb::BindLink(VltDb* linkedDb, int32_t index) {
  VltDbField* f = GetField(index);
  if (!f) return 0;
  DataBaseLink& link = f->DbLink;
  if (!linkedDb) {
    link.KeyIndex = link.MapIndex = link.LinkedDbId = 0;
    if (link.Status != 0) link.Status = 1;
    return 0;
  }
  link.KeyIndex = linkedDb->FindField(link.KeyField.c_str());
  link.MapIndex = linkedDb->FindField(link.MapField.c_str());
  link.LinkedDbId = static_cast<int32_t>(linkedDb->GetId());
  const bool isVirtual = IsVirtualLink(link);
  if ((isVirtual && link.RefIndex < 0) || link.KeyIndex < 0 || link.MapIndex < 0) {
    link.Status = 1;
    return 0;
  }
  if (isVirtual) {
    for (VltLinkKeyPair& pair : f->LinkKeys) {
      if (!pair.InUse) continue;
      pair.ThisIndex = FindField(pair.ThisField.c_str());
      pair.LinkedIndex = linkedDb->FindField(pair.LinkedField.c_str());
      if (pair.ThisIndex < 0 || pair.LinkedIndex < 0) {
        link.Status = 1;
        return 0;
      }
    }
  }
  link.Status = isVirtual && link.RefIndex == index ? 1 : 2;
  return link.Status;
}

int32_t VltDb::GetFieldKind(int32_t field) const {
  const VltDbField* f = GetField(field);
  if (!f) return -1;
  const int32_t storage = f->GetStorageClass();
  return storage == 0 || storage == 4 || storage == 5 ? f->Type : storage;
}
