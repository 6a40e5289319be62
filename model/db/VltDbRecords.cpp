// Record operations of the attribute table: growing the rows, clearing, initialising and
// copying records, appending, inserting, moving and deleting them, and auto-numbers.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

#include "foundation/KwDecimal.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"

// ---- raw cell copies ----

bool VltUsesCellHeap(const VltDbField& f) {
  const int32_t kind = f.GetValueKind();
  return kind == 30 || kind == 31;
}

void VltCopyRawCell(VltDbField& to, int32_t toRow, const VltDbField& from, int32_t fromRow) {
  const int32_t size = to.GetCellSize();
  uint8_t* dst = to.GetCellSlot(toRow);
  const uint8_t* src = from.GetCellSlot(fromRow);
  if (size <= 0 || !dst || !src || from.GetCellSize() != size) return;
  if (VltUsesCellHeap(to)) {
    // Cell-heap cells are overwritten in place, so two rows must never share one: the
    // bytes go into a cell of their own.
    uint32_t length = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(from.GetCell(fromRow, &length));
    std::vector<uint8_t> copy(bytes, bytes + (bytes ? length : 0));
    VltPutU32(dst, 0, 0);
    if (!copy.empty()) to.SetCellData(toRow, copy.data(), static_cast<uint32_t>(copy.size()));
  } else if (&to != &from && to.GetTextHeap()) {
    // Another column's handle means nothing in this heap.
    const KwString text = static_cast<const char16_t*>(from.GetCell(fromRow));
    VltPutU32(dst, 0, 0);
    if (!text.empty()) to.SetCellText(toRow, text.c_str());
  } else {
    std::memmove(dst, src, static_cast<size_t>(size));
  }
  if ((to.StoreFlags & 1) && (from.StoreFlags & 1)) to.SetRecordFlag(toRow, from.GetRecordFlag(fromRow));
}

// ---- rows ----

int64_t VltDb::RowBytes() const {
  int64_t bytes = 1;  // the change mark
  for (const auto& f : Fields) bytes += std::max(0, f->GetCellSize()) + ((f->StoreFlags & 1) ? 1 : 0);
  return bytes;
}

int VltDb::GrowRows(int32_t n) {
  if (n < 0) return 0;
  if (int64_t(n) + 1 < AllocRows) return 1;
  int64_t want = int64_t(n) + AllocRows + kGrowSpare;
  const int64_t fallback = int64_t(n) + kGrowSpare;
  // Every row costs its cells in every column: the whole table stays within its limit.
  const uint64_t limit = KwGetSizeLimit(kKwLimitTableKey, kKwLimitTableDefault);
  const uint64_t rowBytes = uint64_t(RowBytes());
  if (fallback > kMaxRows || uint64_t(fallback) * rowBytes > limit) {
    KwSetLastError(kKwErrTooLarge, u"the table would take more memory than the limit \"TableMaxMB\" allows");
    return 0;
  }
  if (want > kMaxRows || uint64_t(want) * rowBytes > limit) want = fallback;
  for (auto& f : Fields) {
    if (f->GetCellSize() <= 0 || f->GetAllocatedRows() >= want) continue;
    if (!f->AllocCells(static_cast<int32_t>(want))) {
      if (want == fallback || !f->AllocCells(static_cast<int32_t>(fallback))) return 0;
      want = fallback;  // for the remaining columns too
    }
  }
  const int32_t rows = static_cast<int32_t>(want);
  try {
    for (auto& f : Fields) {
      if (f->DbLink.Status != 0 && !f->DbLink.IndexArray.empty()) f->DbLink.IndexArray.resize(size_t(rows));
    }
    ChangeMarks.resize(size_t(rows));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  AllocRows = rows;
  ZeroFrom(RecordCount + 1);
  return 1;
}

void VltDb::ZeroFrom(int32_t firstRow) {
  if (firstRow < 0) firstRow = 0;
  for (auto& f : Fields) {
    const int32_t size = f->GetCellSize();
    const int32_t last = f->GetAllocatedRows();
    if (size <= 0 || firstRow > last) continue;
    if (uint8_t* cell = f->GetCellSlot(firstRow)) std::memset(cell, 0, size_t(last - firstRow + 1) * size_t(size));
    if (f->StoreFlags & 1)
      for (int32_t r = firstRow; r <= last; ++r) f->SetRecordFlag(r, 0);
    auto& cache = f->DbLink.IndexArray;
    if (size_t(firstRow) < cache.size()) std::fill(cache.begin() + firstRow, cache.end(), 0);
  }
  if (size_t(firstRow) < ChangeMarks.size()) std::fill(ChangeMarks.begin() + firstRow, ChangeMarks.end(), 0);
}

int VltDb::Reserve(int32_t n) {
  if (n < 0) return 0;
  if (int64_t(RecordCount) + n < AllocRows) return 1;
  if (int64_t(RecordCount) + n > kMaxRows) return 0;
  return GrowRows(RecordCount + n);
}

int VltDb::SetRecordCount(int32_t n) {
  if (n < 0) return 0;
  // The count never exceeds what every column holds.
  if (!GrowRows(n)) return 0;
  RecordCount = n;
  return 1;
}

// ---- records ----

int VltDb::ClearRecord(int32_t row) {
  if (!IsValidRow(row)) return 0;
  for (auto& f : Fields) {
    const int32_t size = f->GetCellSize();
    if (uint8_t* cell = size > 0 ? f->GetCellSlot(row) : nullptr) std::memset(cell, 0, size_t(size));
    if (f->StoreFlags & 1) f->SetRecordFlag(row, 1);
  }
  if (row >= 0) SetChangeMark(row, 0);
  SetModified(1);
  return 1;
}

void VltDb::CopyCell(VltDbField& f, int32_t, int32_t destination, int32_t source) {
  VltCopyRawCell(f, destination, f, source);
}

int VltDb::InitRecordFrom(int32_t row, int32_t templateRow, bool withAutoNumbers) {
  if (row == templateRow) return 1;
  if (!IsValidRow(row)) return 0;
  if (!IsValidRow(templateRow)) {
    ClearRecord(row);
  } else {
    for (int32_t i = 0; i < GetFieldCount(); ++i) {
      VltDbField& f = *Fields[size_t(i)];
      if (IsCalcColumn(f) || (!withAutoNumbers && f.AutoNumber)) continue;
      CopyCell(f, i, row, templateRow);
    }
    if (row >= 0 && templateRow >= 0) SetChangeMark(row, GetChangeMark(templateRow));
  }
  if (withAutoNumbers) FillAutoNumbers(row);
  return 1;
}

bool VltReadDecimalCell(const uint8_t* cell, DECIMAL& d) {
  KwBinaryReader in(std::span<const uint8_t>(cell, DECIMAL::kSize));
  return d.Read(in);
}

void VltWriteDecimalCell(uint8_t* cell, const DECIMAL& d) {
  KwBinaryWriter w;
  d.Write(w);
  std::memcpy(cell, w.Buffer().data(), DECIMAL::kSize);
}

int64_t VltLeadingInt64(const char16_t* text) {
  if (!text) return 0;
  while (*text == u' ' || *text == u'\t') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  uint64_t value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + uint64_t(*text - u'0');
  return static_cast<int64_t>(negative ? 0 - value : value);
}

int32_t VltLeadingInt(const char16_t* text) { return static_cast<int32_t>(VltLeadingInt64(text)); }

void VltDb::FillAutoNumbers(int32_t row) {
  const int32_t top = std::min(RecordCount + 1, AllocRows - 1);
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    VltDbField& f = *Fields[size_t(i)];
    if (!f.AutoNumber || f.GetCellSize() <= 0) continue;
    uint8_t* cell = f.GetCellSlot(row);
    if (!cell) continue;
    switch (f.Type) {
      case kVltTypeInteger:
      case kVltTypeIntegerZeroForward: {
        int32_t m = 0;
        for (int32_t r = 0; r <= top; ++r) m = std::max(m, VltCellI32(f.GetCellSlot(r), 0));
        VltPutI32(cell, 0, m + 1);
        break;
      }
      case kVltTypeInteger64: {
        int64_t m = 0;
        for (int32_t r = 0; r <= top; ++r) m = std::max(m, VltCellI64(f.GetCellSlot(r)));
        VltPutI64(cell, m + 1);
        break;
      }
      case kVltTypeReal: {
        double m = 0;
        for (int32_t r = 0; r <= top; ++r) m = std::max(m, VltCellF64(f.GetCellSlot(r), 0));
        VltPutF64(cell, 0, m + 1);
        break;
      }
      case kVltTypeDecimal: {
        DECIMAL m, d, one, next;
        for (int32_t r = 0; r <= top; ++r)
          if (VltReadDecimalCell(f.GetCellSlot(r), d) && kwdec::Cmp(d, m) == kVarCmpGt) m = d;
        kwdec::FromI4(1, &one);
        if (kwdec::Add(m, one, &next) == kS_OK) VltWriteDecimalCell(cell, next);
        break;
      }
      case kVltTypeNumeric: {
        int32_t m = 0;
        for (int32_t r = 0; r <= std::min(RecordCount, AllocRows - 1); ++r) {
          const auto* text = static_cast<const char16_t*>(f.GetCell(r));
          m = std::max(m, VltLeadingInt(text));
        }
        SetInt(i, row, m);
        break;
      }
      default:
        break;
    }
  }
}

int VltDb::CopyRecord(int32_t destination, int32_t source, int32_t flags) {
  if (!IsValidRow(destination) || !IsValidRow(source)) return 0;
  if (destination == source) return 1;
  KwString now;
  std::vector<int32_t> stamps;
  if (flags & 2) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    now = KwFormat(u"%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec);
  }
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    VltDbField& f = *Fields[size_t(i)];
    if (IsCalcColumn(f) || ((flags & 1) && !f.AttachKey)) continue;
    CopyCell(f, i, destination, source);
    if (flags & 2) {
      const KwString target = GetKey((u"@" + f.Name + u"@Date@").c_str());
      const int32_t stamp = target.empty() ? -1 : FindField(target.c_str());
      if (stamp >= 0) stamps.push_back(stamp);
    }
  }
  // Stamped after every copy, so that copying the stamp field itself cannot undo it.
  for (int32_t stamp : stamps) SetValueText(stamp, destination, now.c_str(), 0);
  if (destination >= 0 && source >= 0) SetChangeMark(destination, GetChangeMark(source));
  return 1;
}

int VltDb::CopyRecordFrom(int32_t destination, int32_t source, VltDb& sourceDb) {
  if (!IsValidRow(destination) || !sourceDb.IsValidRow(source)) return 0;
  const int32_t count = std::min(GetFieldCount(), sourceDb.GetFieldCount());
  for (int32_t i = 0; i < count; ++i) {
    VltDbField& to = *Fields[size_t(i)];
    const VltDbField& from = *sourceDb.Fields[size_t(i)];
    if (to.GetCellSize() <= 0) continue;
    if (to.GetValueKind() == from.GetValueKind()) {
      VltCopyRawCell(to, destination, from, source);
    } else {
      // Fields of another kind at the same place: their bytes mean something else.
      KwString text;
      sourceDb.GetValueText(i, source, text, 8192, false);
      SetValueText(i, destination, text.c_str(), 0);
      CopyNullFlag(to, destination, from, source);
    }
  }
  return 1;
}

void VltDb::CopyNullFlag(VltDbField& to, int32_t toRow, const VltDbField& from, int32_t fromRow) {
  if ((to.StoreFlags & 1) && (from.StoreFlags & 1)) to.SetRecordFlag(toRow, from.GetRecordFlag(fromRow));
}

bool VltDb::MapFieldsByName(const VltDb& sourceDb, std::vector<int32_t>& map) const {
  map.assign(Fields.size(), 0);
  for (size_t i = 0; i < Fields.size(); ++i) {
    const VltDbField& f = *Fields[i];
    if (IsVirtualLinkField(f) || IsVirtualColumn(f)) continue;
    int32_t found = sourceDb.FindField(KwStringView(f.Name));
    if (found < 0) found = sourceDb.FindField(f.Name.c_str());
    if (found < 0) continue;
    const bool sameKind = sourceDb.GetField(found)->GetValueKind() == f.GetValueKind();
    map[i] = sameKind ? found + 1 : -(found + 1);
  }
  return !map.empty();
}

int VltDb::CopyRecordMapped(int32_t destination, int32_t source, VltDb& sourceDb, const std::vector<int32_t>& map) {
  if (!IsValidRow(destination) || !sourceDb.IsValidRow(source)) return 0;
  const size_t covered = std::min(map.size(), Fields.size());
  for (size_t i = 0; i < covered; ++i) {
    const int32_t k = map[i];
    if (k == 0) continue;
    VltDbField& to = *Fields[i];
    const int32_t from = k > 0 ? k - 1 : -k - 1;
    const VltDbField* src = sourceDb.GetField(from);
    if (!src) continue;
    if (k > 0) {
      VltCopyRawCell(to, destination, *src, source);
    } else {
      KwString text;
      sourceDb.GetValueText(from, source, text, 8192, false);
      SetValueText(static_cast<int32_t>(i), destination, text.c_str(), 0);
      CopyNullFlag(to, destination, *src, source);
    }
  }
  return map.size() >= Fields.size() ? 1 : 0;
}

int VltDb::AddRecords(int32_t n, int32_t templateRow) {
  if (n <= 0) return 0;
  if (IsBulkLinked()) {
    VltDbServices* services = VltDbServicesFind();
    return services ? services->Calculator().BulkAddRecords(*this, n, templateRow) : 0;
  }
  const int32_t allocated = AllocRows;
  // Nothing changes when the rows cannot be had.
  if (!Reserve(n)) return 0;
  const int32_t from = templateRow < 0 || templateRow >= allocated ? kNoRecord : templateRow;
  for (int32_t i = 0; i < n; ++i) {
    InitRecordFrom(RecordCount + 1, from, true);
    ++RecordCount;
  }
  SetModified(1);
  return 1;
}

int VltDb::InsertRecords(int32_t position, int32_t n, int32_t templateRow) {
  if (n < 1) return 0;
  if (position < 0 || position > RecordCount + 1) position = RecordCount + 1;
  if (IsBulkLinked()) {
    VltDbServices* services = VltDbServicesFind();
    return services ? services->Calculator().BulkInsertRecords(*this, position, n, templateRow) : 0;
  }
  if (!Reserve(n)) return 0;
  if (position > RecordCount) return AddRecords(n, templateRow);
  if (!MoveRecords(position + n, position, RecordCount - position + 1)) return 0;
  if (templateRow >= position) templateRow += n;
  const int32_t from = templateRow < 0 || templateRow >= AllocRows ? kNoRecord : templateRow;
  for (int32_t row = position; row < position + n; ++row) {
    InitRecordFrom(row, from, true);
    ++RecordCount;
  }
  for (int32_t& record : Selection)
    if (record >= position) record += n;
  return 1;
}

int32_t VltDb::MoveRecords(int32_t destination, int32_t source, int32_t n) {
  if (destination < 0 || source < 0 || destination == source || n < 0) return 0;
  const int64_t top = int64_t(std::max(destination, source)) + n;
  if (top > kMaxRows || !GrowRows(static_cast<int32_t>(top))) return 0;
  auto copyRow = [&](int32_t i) {
    for (auto& f : Fields)
      if (f->GetCellSize() > 0) VltCopyRawCell(*f, destination + i, *f, source + i);
    if (size_t(source + i) < ChangeMarks.size()) ChangeMarks[size_t(source + i)] |= 1;
  };
  if (destination >= source) {
    for (int32_t i = n; i-- > 0;) copyRow(i);
  } else {
    for (int32_t i = 0; i < n; ++i) copyRow(i);
  }
  SetModified(1);
  return n;
}

int VltDb::DeleteRecords(int32_t start, int32_t n, int32_t flags) {
  if (n < 1 || start < 0 || start > RecordCount + 1) return 0;
  if (IsBulkLinked()) {
    VltDbServices* services = VltDbServicesFind();
    return services ? services->Calculator().BulkDeleteRecords(*this, start, n) : 0;
  }
  n = std::min(n, RecordCount - start + 1);
  if (n > 0) {
    const int32_t moved = RecordCount - start - n + 1;  // rows start + n .. RecordCount
    for (auto& f : Fields) {
      const int32_t size = f->GetCellSize();
      if (size <= 0) continue;
      if (moved > 0) {
        std::memmove(f->GetCellSlot(start), f->GetCellSlot(start + n), size_t(moved) * size_t(size));
        if (f->StoreFlags & 1)
          for (int32_t r = 0; r < moved; ++r) f->SetRecordFlag(start + r, f->GetRecordFlag(start + n + r));
      }
      // The vacated rows must not share cell-heap cells with the rows that moved down.
      if (VltUsesCellHeap(*f))
        for (int32_t r = RecordCount - n + 1; r <= RecordCount; ++r) VltPutU32(f->GetCellSlot(r), 0, 0);
    }
    if (moved > 0 && size_t(start + n + moved) <= ChangeMarks.size())
      std::memmove(&ChangeMarks[size_t(start)], &ChangeMarks[size_t(start + n)], size_t(moved));
    RecordCount -= n;
    SetModified(1);
    std::vector<int32_t> kept;
    kept.reserve(Selection.size());
    for (int32_t record : Selection) {
      if (record < start) {
        kept.push_back(record);
      } else if (record >= start + n) {
        kept.push_back(record - n);
      }
    }
    Selection.swap(kept);
  }
  if (!(flags & 1)) ClearUndo();
  return 1;
}

int VltDb::MoveRecordBlock(int32_t destination, int32_t source, int32_t n, int32_t flags) {
  if (destination == source || n <= 0 || destination < 0 || source < 0) return 0;
  if (IsBulkLinked()) {
    VltDbServices* services = VltDbServicesFind();
    return services ? services->Calculator().BulkMoveRecords(*this, destination, source, n) : 0;
  }
  if (!InsertRecords(destination, n, -1)) return 0;
  if (source >= destination) source += n;
  for (int32_t i = 0; i < n; ++i) CopyRecord(destination + i, source + i, 0);
  return DeleteRecords(source, n, flags);
}

void VltDb::RenumberAutoFields() {
  const int32_t top = std::min(RecordCount + 1, AllocRows - 1);
  for (auto& fp : Fields) {
    VltDbField& f = *fp;
    if (!f.AutoNumber || f.GetCellSize() <= 0) continue;
    const int32_t type = f.Type;
    if (type == kVltTypeInteger || type == kVltTypeIntegerZeroForward || type == kVltTypeInteger64 ||
        type == kVltTypeReal) {
      auto get = [&](int32_t r) -> double {
        const uint8_t* c = f.GetCellSlot(r);
        return type == kVltTypeReal ? VltCellF64(c, 0)
                                    : type == kVltTypeInteger64 ? double(VltCellI64(c)) : double(VltCellI32(c, 0));
      };
      auto put = [&](int32_t r, double v) {
        uint8_t* c = f.GetCellSlot(r);
        if (type == kVltTypeReal) {
          VltPutF64(c, 0, v);
        } else if (type == kVltTypeInteger64) {
          VltPutI64(c, static_cast<int64_t>(v));
        } else {
          VltPutI32(c, 0, static_cast<int32_t>(v));
        }
      };
      double m = 0;
      for (int32_t r = 0; r <= top; ++r) m = std::max(m, get(r));
      std::set<double> met;
      for (int32_t r = 1; r <= RecordCount; ++r) {
        const double v = get(r);
        if (v == 0 || met.count(v)) {
          m += 1;
          put(r, m);
        } else {
          met.insert(v);
        }
      }
    } else if (type == kVltTypeDecimal) {
      DECIMAL m, d, zero, one;
      kwdec::FromI4(1, &one);
      for (int32_t r = 0; r <= top; ++r)
        if (VltReadDecimalCell(f.GetCellSlot(r), d) && kwdec::Cmp(d, m) == kVarCmpGt) m = d;
      for (int32_t r = 1; r <= RecordCount; ++r) {
        if (VltReadDecimalCell(f.GetCellSlot(r), d) && kwdec::Cmp(d, zero) == kVarCmpLt) continue;
        DECIMAL next;
        if (kwdec::Add(m, one, &next) != kS_OK) break;
        m = next;
        VltWriteDecimalCell(f.GetCellSlot(r), m);
      }
    }
  }
  SetModified(1);
}
