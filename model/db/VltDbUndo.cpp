// The attribute table's own undo store (two sides of grouped entries that step back and
// forth through cell, record and field edits and whole-table snapshots), the record touch
// that follows every stored change, and the extra-record block that carries one record's
// cells between tables and the project's undo store.
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDateTime.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"

namespace {

void PutI32(std::vector<uint8_t>& out, size_t at, int32_t v) { VltPutI32(out.data(), at, v); }

// The bytes a memory file holds, copied out.
std::vector<uint8_t> BytesOf(const CMemFile& file) {
  const uint8_t* p = file.GetBuffer();
  return p ? std::vector<uint8_t>(p, p + file.GetLength()) : std::vector<uint8_t>();
}

// Runs `step` and puts the table's modified flag and change serial back as they were:
// writing a snapshot is no change of the table, and reading one back restores content the
// table already had.
template <class Step>
void KeepingChangeState(VltDb& db, Step step) {
  const bool modified = db.IsModified();
  const uint64_t serial = db.GetChangeSerial();
  step();
  db.SetModified(modified ? 1 : 0);
  db.RestoreChangeSerial(serial);
}

}  // namespace

// ---- capturing and restoring cells ----

bool VltDb::CaptureCell(int32_t field, int32_t row, UndoValue& out) const {
  const VltDbField* f = GetField(field);
  if (!f || !f->GetCellSlot(row)) return false;
  out = UndoValue();
  if (f->GetTextHeap() && (f->GetStorageClass() == 0)) {
    const auto* text = static_cast<const char16_t*>(f->GetCell(row));
    const KwStringView view(text ? text : u"");
    out.Kind = 1;
    out.Bytes.resize((view.size() + 1) * 2);
    std::memcpy(out.Bytes.data(), view.data(), view.size() * 2);
    return true;
  }
  out.Kind = 2;
  uint32_t length = 0;
  const auto* bytes = static_cast<const uint8_t*>(f->GetCell(row, &length));
  if (f->GetCellHeap() || f->GetStorageClass() == 30 || f->GetStorageClass() == 31) {
    if (f->GetCellHeap() && bytes && length) out.Bytes.assign(bytes, bytes + length);
    return true;
  }
  const uint8_t* slot = f->GetCellSlot(row);
  out.Bytes.assign(slot, slot + f->GetCellSize());
  return true;
}

void VltDb::RestoreCell(int32_t field, int32_t row, const UndoValue& value) {
  if (value.Kind == 1) {
    KwString text(value.Bytes.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), value.Bytes.data(), text.size() * 2);
    text.resize(KwStringView(text.c_str()).size());
    SetValueText(field, row, text.c_str(), 0);
    return;
  }
  VltDbField* f = GetField(field);
  if (!f) return;
  const int32_t storage = f->GetStorageClass();
  if (storage == 30 || storage == 31) {
    SetBlob(field, row, value.Bytes.data(), uint32_t(value.Bytes.size()), 0);
  } else if (value.Bytes.size() >= size_t(std::max(0, f->GetCellSize()))) {
    SetValue(field, row, value.Bytes.data(), 0);
  }
}

bool VltDb::CaptureUndo(UndoEntry& e) {
  switch (e.Kind) {
    case kUndoCell: {
      UndoValue v;
      if (!CaptureCell(e.A, e.B, v)) return false;
      e.Values.push_back(std::move(v));
      return true;
    }
    case kUndoRecord:
    case kUndoRecordDeleted:
      for (int32_t i = 0; i < GetFieldCount(); ++i) {
        UndoValue v;
        if (!CaptureCell(i, e.A, v)) v.Kind = 2;  // a field without cells keeps its place
        e.Values.push_back(std::move(v));
      }
      return true;
    case kUndoFieldDeleted: {
      const VltDbField* f = GetField(e.A);
      if (!f) return false;
      KwMemFile memory;
      try {
        if (!f->Write(memory)) return false;
      } catch (const CFileException&) {
        return false;
      }
      UndoValue definition;
      definition.Kind = 2;
      definition.Bytes = BytesOf(memory);
      e.Values.push_back(std::move(definition));
      for (int32_t r = 0; r <= RecordCount; ++r) {
        UndoValue v;
        CaptureCell(e.A, r, v);
        e.Values.push_back(std::move(v));
      }
      return true;
    }
    case kUndoSnapshot: {
      KwMemFile memory;
      bool ok = false;
      KeepingChangeState(*this, [&] {
        try {
          ok = WriteBody(memory, nullptr, nullptr);
        } catch (const CFileException&) {
          ok = false;
        }
      });
      if (!ok) return false;
      UndoValue body;
      body.Kind = 2;
      body.Bytes = BytesOf(memory);
      e.Values.push_back(std::move(body));
      return true;
    }
    default:
      return true;
  }
}

// ---- recording ----

void VltDb::RecordUndo(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t flags, const char16_t* description) {
  if (UndoDepth <= 0) return;
  UndoEntry entry;
  entry.Kind = kind;
  entry.A = a;
  entry.B = b;
  entry.C = c;
  if (description) entry.Description = description;
  if (!CaptureUndo(entry)) return;
  UndoSide& side = UndoSides[(flags & kUndoToRedo) ? 1 : 0];
  if (!(flags & kUndoToRedo) && !(flags & kUndoJoin) && !(flags & kUndoKeepRedo)) {
    UndoSides[1] = UndoSide();
  }
  if (!(flags & kUndoJoin) || side.Groups.empty()) side.Groups.push_back(int32_t(side.Entries.size()));
  side.Entries.push_back(std::move(entry));
  if (int32_t(side.Groups.size()) > UndoDepth) {
    const size_t cut = side.Groups.size() > 1 ? size_t(side.Groups[1]) : side.Entries.size();
    side.Entries.erase(side.Entries.begin(), side.Entries.begin() + ptrdiff_t(cut));
    side.Groups.erase(side.Groups.begin());
    for (int32_t& g : side.Groups) g -= int32_t(cut);
  }
}

void VltDb::DropLastUndo() {
  UndoSide& side = UndoSides[0];
  if (!side.Entries.empty()) side.Entries.pop_back();
  if (!side.Groups.empty()) side.Groups.pop_back();
}

void VltDb::ClearUndo() {
  for (UndoSide& side : UndoSides) side = UndoSide();
}

// ---- stepping ----

namespace {

bool IsValidEntry(const VltDb::UndoEntry& e) {
  switch (e.Kind) {
    case VltDb::kUndoCell:
    case VltDb::kUndoRecord:
    case VltDb::kUndoRecordDeleted:
    case VltDb::kUndoFieldDeleted:
    case VltDb::kUndoSnapshot:
      return !e.Values.empty();
    case VltDb::kUndoRecordInserted:
    case VltDb::kUndoRecordMoved:
    case VltDb::kUndoFieldInserted:
    case VltDb::kUndoFieldMoved:
      return true;
    default:
      return false;
  }
}

}  // namespace

void VltDb::ApplyUndo(const UndoEntry& e, int redo) {
  const int32_t inverseFlags = redo ? (kUndoJoin | kUndoKeepRedo) : (kUndoToRedo | kUndoJoin | kUndoKeepRedo);
  switch (e.Kind) {
    case kUndoCell:
      RecordUndo(kUndoCell, e.A, e.B, e.C, inverseFlags, e.Description.c_str());
      RestoreCell(e.A, e.B, e.Values[0]);
      break;
    case kUndoRecord:
      RecordUndo(kUndoRecord, e.A, e.B, e.C, inverseFlags, e.Description.c_str());
      for (size_t i = 0; i < e.Values.size() && int32_t(i) < GetFieldCount(); ++i)
        RestoreCell(int32_t(i), e.A, e.Values[i]);
      break;
    case kUndoRecordDeleted:
      RecordUndo(kUndoRecordInserted, e.A, e.B, e.C, inverseFlags, e.Description.c_str());
      if (InsertRecords(e.A, 1, -999))
        for (size_t i = 0; i < e.Values.size() && int32_t(i) < GetFieldCount(); ++i)
          RestoreCell(int32_t(i), e.A, e.Values[i]);
      break;
    case kUndoRecordInserted:
      RecordUndo(kUndoRecordDeleted, e.A, e.B, e.C, inverseFlags, e.Description.c_str());
      DeleteRecords(e.A, 1, 1);
      break;
    case kUndoRecordMoved:
      RecordUndo(kUndoRecordMoved, e.B, e.A, e.C, inverseFlags, e.Description.c_str());
      if (redo) {
        MoveRecordBlock(e.B, e.A, 1, 1);
      } else if (e.B < e.A) {
        MoveRecordBlock(e.B, e.A - 1, 1, 1);
      } else {
        MoveRecordBlock(e.B + 1, e.A, 1, 1);
      }
      break;
    case kUndoFieldDeleted: {
      RecordUndo(kUndoFieldInserted, e.A, e.B, e.C, inverseFlags, e.Description.c_str());
      std::vector<uint8_t> copy = e.Values[0].Bytes;
      KwMemFile memory(copy.data(), copy.size(), 0, false);
      auto field = std::make_unique<VltDbField>();
      bool read = false;
      try {
        read = field->Read(memory) != 0;
      } catch (const CFileException&) {
        read = false;
      }
      if (!read || !AddField(std::move(field))) break;
      const int32_t last = GetFieldCount() - 1;
      if (e.A < last) MoveField(e.A, last, 1);
      for (size_t i = 1; i < e.Values.size(); ++i) RestoreCell(e.A, int32_t(i - 1), e.Values[i]);
      break;
    }
    case kUndoFieldInserted:
      RecordUndo(kUndoFieldDeleted, e.A, e.B, e.C, inverseFlags, e.Description.c_str());
      DeleteField(e.A, 1);
      break;
    case kUndoFieldMoved:
      RecordUndo(kUndoFieldMoved, e.B, e.A, e.C, inverseFlags, e.Description.c_str());
      MoveField(e.B, e.A, 1);
      break;
    case kUndoSnapshot: {
      RecordUndo(kUndoSnapshot, e.A, e.B, e.C, inverseFlags, e.Description.c_str());
      std::vector<uint8_t> copy = e.Values[0].Bytes;
      KwMemFile memory(copy.data(), copy.size(), 0, false);
      // Reading a body replaces the field list, which would empty the undo store with the
      // inverse just recorded; the store is kept aside meanwhile. The old fields go first
      // so that a snapshot of a table without fields also takes effect.
      std::array<UndoSide, 2> kept = std::move(UndoSides);
      KeepingChangeState(*this, [&] {
        DeleteAllFields();
        try {
          ReadBody(memory, nullptr, nullptr);
        } catch (const CFileException&) {
        }
        FixupFields(0xFFFF);
      });
      UndoSides = std::move(kept);
      break;
    }
    default:
      break;
  }
}

int VltDb::Undo(int doIt, int redo, int32_t* kind, int32_t* record, int32_t* field, KwString* description) {
  UndoSide& source = UndoSides[redo ? 1 : 0];
  UndoSide& destination = UndoSides[redo ? 0 : 1];
  if (source.Groups.empty() || source.Entries.empty()) {
    ClearUndo();
    return 0;
  }
  const int32_t start = std::clamp<int32_t>(source.Groups.back(), 0, int32_t(source.Entries.size()) - 1);
  if (doIt) {
    source.Groups.pop_back();
    destination.Groups.push_back(int32_t(destination.Entries.size()));
  }
  int32_t last = 0;
  for (int32_t j = int32_t(source.Entries.size()) - 1; j >= start; --j) {
    // The entry is moved out first: applying it records on the other side, which may
    // reallocate either list.
    UndoEntry e = source.Entries[size_t(j)];
    if (kind) *kind = e.Kind;
    if (description) *description = e.Description;
    if (e.Kind == kUndoCell) {
      if (field) *field = e.A;
      if (record) *record = e.B;
    } else if (e.Kind >= kUndoRecord && e.Kind <= kUndoRecordMoved) {
      if (record) *record = e.A;
    } else if (e.Kind >= kUndoFieldDeleted && e.Kind <= kUndoFieldMoved) {
      if (field) *field = e.A;
    }
    const bool valid = IsValidEntry(e);
    if (!doIt) return valid ? 1 : 0;
    last = e.Kind;
    UndoSide& src = UndoSides[redo ? 1 : 0];
    if (size_t(j) < src.Entries.size()) src.Entries.erase(src.Entries.begin() + j);
    if (valid) ApplyUndo(e, redo);
  }
  // The destination group stays only when an inverse was recorded into it.
  UndoSide& dst = UndoSides[redo ? 0 : 1];
  if (!dst.Groups.empty() && size_t(dst.Groups.back()) >= dst.Entries.size()) dst.Groups.pop_back();
  return last;
}

// ---- touching records ----

namespace {

void ReadTouchSettings(VltDbServices& s) {
  if (s.noTimeStampDb < 0) s.noTimeStampDb = KwGetProfileInt(u"VltSystem", u"NoTimeStampDb", 0);
  if (s.noTimeStampDbEx < 0) s.noTimeStampDbEx = KwGetProfileInt(u"VltSystem", u"NoTimeStampDbEx", 1);
}

}  // namespace

void VltDb::TouchRecord(int32_t record) {
  if (TouchHold) return;
  ++TouchCount;
  const int32_t touches = TouchCount;
  SetModified(1);  // resets the count; the touch itself still counts
  TouchCount = touches;
  if (record >= 0 && IsBulkLinked() && size_t(record) < BulkState.size()) {
    // The state entry keeps the record's change time (seconds since 1970) at offset 16.
    VltPutI64(BulkState[size_t(record)].data() + 16, static_cast<int64_t>(std::time(nullptr)));
    if (ChangeMarks.empty()) ChangeMarks.assign(size_t(std::max(AllocRows, 1)), 0);
    if (size_t(record) < ChangeMarks.size()) ChangeMarks[size_t(record)] |= 1;
  }
  if (record < 1) return;
  if (size_t(record) < ChangeMarks.size()) ChangeMarks[size_t(record)] |= 1;
  if (!OwnerLayer) return;
  VltDbServices* services = VltDbServicesFind();
  if (!services) return;
  ReadTouchSettings(*services);
  const bool linked = OwnerLayer->IsFileLinkedOrWordC();
  if (services->noTimeStampDb == 0 || linked) OwnerLayer->StampItem(ItemKind, record);
  if (!(services->noTimeStampDbEx == 0 || BulkMode != 0 || (ItemKind == 3 && linked))) return;
  const int32_t index = FindField(u"@TimeStamp@");
  VltDbField* f = GetField(index);
  if (!f || f->GetCellSize() != 8) return;
  if (uint8_t* cell = f->GetCellSlot(record)) VltPutF64(cell, 0, VltTimeTToSerial(std::time(nullptr)));
}

// ---- extra-record blocks ----

std::unique_ptr<std::vector<uint8_t>> VltDb::GetExtRecordList(int32_t record, const std::vector<int32_t>* fields) {
  if (!IsValidRow(record)) return nullptr;
  std::vector<int32_t> all;
  if (!fields) {
    for (int32_t i = 0; i < GetFieldCount(); ++i) all.push_back(i);
    fields = &all;
  }
  std::vector<std::pair<int32_t, uint32_t>> kept;
  uint64_t total = 16;
  for (int32_t index : *fields) {
    const VltDbField* f = GetField(index);
    if (!f) continue;
    const uint32_t size = f->GetCellDataSize(record);
    if (size == 0) continue;
    kept.emplace_back(index, size);
    total += 8 + uint64_t(size);
  }
  if (kept.empty() || total > uint64_t(INT32_MAX)) return nullptr;
  auto block = std::make_unique<std::vector<uint8_t>>(size_t(total), 0);
  PutI32(*block, 0, kExtRecordMagic);
  PutI32(*block, 4, int32_t(total));
  PutI32(*block, 8, record);
  PutI32(*block, 12, int32_t(kept.size()));
  size_t at = 16;
  for (const auto& [index, size] : kept) {
    PutI32(*block, at, index);
    PutI32(*block, at + 4, int32_t(size));
    const VltDbField* f = GetField(index);
    const void* data = f->GetTextHeap()   ? f->GetCell(record)
                       : f->GetCellHeap() ? f->GetCell(record)
                                          : f->GetCellSlot(record);
    if (data) std::memcpy(block->data() + at + 8, data, size);
    at += 8 + size;
  }
  return block;
}

int VltDb::ApplyExtRecords(int32_t record, const uint8_t* block, size_t size) {
  if (!IsValidRow(record) || !block || size < 16 || VltCellI32(block, 0) != kExtRecordMagic) return 0;
  // Only the bytes both the block says it has and the caller really has are read.
  const size_t total = std::min(size, size_t(uint32_t(std::max(0, VltCellI32(block, 4)))));
  const int32_t count = VltCellI32(block, 12);
  size_t at = 16;
  int written = 0;
  for (int32_t i = 0; i < count && at + 8 <= total; ++i) {
    const int32_t index = VltCellI32(block, at);
    const int32_t length = VltCellI32(block, at + 4);
    if (length < 0 || size_t(length) > total - at - 8) break;
    const uint8_t* data = block + at + 8;
    at += 8 + size_t(length);
    VltDbField* f = GetField(index);
    if (!f) continue;
    // Text columns always take the entry as text, heap or not yet: the entry's bytes are
    // never a handle into this table's heap.
    if (f->GetStorageClass() == 0) {
      // The text must end inside its entry.
      KwString text(size_t(length) / 2, u'\0');
      if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
      text.resize(KwStringView(text.c_str()).size());
      if (f->SetCellText(record, text.c_str())) ++written;
      continue;
    }
    const int32_t cellSize = f->GetCellSize();
    if (VltUsesCellHeap(*f) || cellSize <= 0 || cellSize != length) continue;
    uint8_t* cell = f->GetCellSlot(record);
    if (!cell) continue;
    std::memcpy(cell, data, size_t(length));
    ++written;
  }
  return written ? 1 : 0;
}

