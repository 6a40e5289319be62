// Storing values into cells of the attribute table: raw values, texts parsed for the
// field's type, numbers converted to it, and media blobs. Every store records the old value
// in the table's undo store when asked and ends with a record touch; an unchanged value is
// not stored at all, so re-importing the same data neither grows the heaps nor marks the
// table modified.
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "foundation/KwAngleText.h"
#include "foundation/KwDecimal.h"
#include "foundation/KwFile.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltBlob.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDateTime.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"
#include "platform/KwFormat.h"
namespace {

// Saturates outside the 64-bit range (a value text may hold any number); NaN gives 0.
int64_t RoundHalfAway(double x) {
  if (std::isnan(x)) return 0;
  const double r = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  if (r >= 9223372036854775808.0) return INT64_MAX;
  if (r < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(r);
}

bool SameText(const void* cell, const char16_t* text) {
  const auto* current = static_cast<const char16_t*>(cell);
  return KwStringView(current ? current : u"") == KwStringView(text ? text : u"");
}

bool IsNullWord(const char16_t* text) {
  const KwStringView t(text);
  if (t.size() != 3 && t.size() != 4) return false;
  static constexpr char16_t kNull[] = u"NULL";
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i] >= u'a' && t[i] <= u'z' ? char16_t(t[i] - 32) : t[i];
    if (c != kNull[i]) return false;
  }
  return true;
}

}  // namespace

namespace {

constexpr int32_t kFlagUndo = 0x1;
constexpr int32_t kFlagJoin = 0x10;
constexpr int32_t kFlagUnion = 0x1000;

// The undo flags for a cell entry recorded by a setter.
int32_t UndoFlags(int32_t flags) { return (flags & kFlagJoin) ? VltDb::kUndoJoin : 0; }

bool IsBlobKind(int32_t kind) { return kind == 30 || kind == 31; }

// Splits a text, cut to `limit` characters, on the separators of the circle display and
// arc arrow forms; runs of separators count as one.
std::vector<KwString> Tokens(const char16_t* text, size_t limit) {
  static constexpr KwStringView kSeparators = u" (,)[];:hwp";
  KwStringView t(text);
  if (t.size() > limit - 1) t = t.substr(0, limit - 1);
  std::vector<KwString> out;
  KwString current;
  for (char16_t c : t) {
    if (kSeparators.find(c) != KwStringView::npos) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

double TokenReal(const KwString& t) {
  // The standard reading of reals: sign, digits, point, exponent; nothing readable is 0.
  std::string narrow;
  for (char16_t c : t) narrow.push_back(c < 0x80 ? char(c) : '?');
  char* end = nullptr;
  const double v = std::strtod(narrow.c_str(), &end);
  return std::isfinite(v) ? v : 0.0;
}

int32_t TokenInt(const KwString& t) { return VltLeadingInt(t.c_str()); }

// The circle display cell from at least 9 tokens; false with fewer.
bool ParseCircle(const char16_t* text, uint8_t* cell) {
  const std::vector<KwString> t = Tokens(text, 256);
  if (t.size() < 9) return false;
  std::memset(cell, 0, kVltCircleCellSize);
  VltPutI32(cell, 0, int32_t(kVltCircleCellSize));
  enum Width { kInt, kFloat, kByte, kDouble };
  struct Place {
    uint32_t offset;
    Width width;
  };
  static constexpr Place kPlaces[] = {{536, kInt},   {540, kInt},    {544, kInt},   {548, kFloat},   {1328, kInt},
                                      {1340, kByte}, {1332, kInt},   {1336, kByte}, {1512, kDouble}, {1520, kInt},
                                      {1357, kByte}, {1341, kByte},  {1342, kByte}, {1343, kByte},   {1356, kByte},
                                      {1358, kByte}, {1360, kFloat}, {555, kByte}};
  for (size_t i = 0; i < t.size() && i < std::size(kPlaces); ++i) {
    const Place& p = kPlaces[i];
    switch (p.width) {
      case kInt:
        VltPutI32(cell, p.offset, TokenInt(t[i]));
        break;
      case kFloat:
        VltPutF32(cell, p.offset, float(TokenReal(t[i])));
        break;
      case kByte:
        cell[p.offset] = uint8_t(TokenInt(t[i]));
        break;
      case kDouble:
        VltPutF64(cell, p.offset, TokenReal(t[i]));
        break;
    }
  }
  return true;
}

// The arc arrow cell from at least 18 tokens; false with fewer.
bool ParseArrow(const char16_t* text, uint8_t* cell) {
  const std::vector<KwString> t = Tokens(text, 512);
  if (t.size() < 18) return false;
  std::memset(cell, 0, kVltArcArrowCellSize);
  VltPutI32(cell, 0, int32_t(kVltArcArrowCellSize));
  for (uint32_t part = 0; part < 3; ++part) {
    uint8_t* p = cell + 4 + 40 * part;
    const size_t k = 6 * part;
    VltPutI32(p, 0, TokenInt(t[k]));
    VltPutI32(p, 4, TokenInt(t[k + 1]));
    VltPutF32(p, 8, float(TokenReal(t[k + 2])));
    p[16] = uint8_t(TokenInt(t[k + 3]));
    VltPutF32(p, 12, float(TokenReal(t[k + 4])));
    VltPutF32(p, 20, float(TokenReal(t[k + 5])));
    if (t.size() >= 21) p[17] = uint8_t(TokenInt(t[18 + part]));
  }
  return true;
}

}  // namespace

int VltDb::CompactTextHeap(int32_t field) {
  VltDbField* f = GetField(field);
  VltTextHeap* heap = f ? f->GetTextHeap() : nullptr;
  if (!heap) return 0;
  // Every cell that holds a handle keeps its text: the records, the rows above the record
  // count and the scratch rows alike, so none is left pointing into the replaced heap.
  std::vector<int32_t> rows;
  for (int32_t r = -VltDbField::kScratchCells; r < f->GetAllocatedRows(); ++r)
    if (const uint8_t* slot = f->GetCellSlot(r); slot && VltCellU32(slot, 0) != 0) rows.push_back(r);
  std::map<uint32_t, uint32_t> handles;
  for (int32_t r : rows) handles.emplace(VltCellU32(f->GetCellSlot(r), 0), 0);

  std::unique_ptr<KwFile> temp = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  if (!temp) return 0;
  try {
    for (const auto& [handle, unused] : handles) {
      const KwStringView text = heap->GetText(handle);
      uint8_t head[4];
      VltPutU32(head, 0, uint32_t(text.size()));
      temp->Write(head, 4);
      if (!text.empty()) temp->Write(text.data(), uint32_t(text.size() * 2));
    }
    temp->Seek(0, CFile::begin);
  } catch (const CFileException&) {
    return 0;  // the heap is still whole
  }
  *heap = VltTextHeap(VltTextHeap::kTextLayout);
  try {
    KwString text;
    for (auto& [handle, fresh] : handles) {
      uint8_t head[4];
      if (temp->Read(head, 4) != 4) break;
      text.assign(VltCellU32(head, 0), u'\0');
      const uint32_t bytes = uint32_t(text.size() * 2);
      if (bytes && temp->Read(text.data(), bytes) != bytes) break;
      fresh = text.empty() ? 0 : heap->AddText(KwStringView(text));
    }
  } catch (const CFileException&) {
    // What could not be read back reads as empty rather than as a stale handle.
  }
  for (int32_t r : rows) {
    uint8_t* slot = f->GetCellSlot(r);
    VltPutU32(slot, 0, handles[VltCellU32(slot, 0)]);
  }
  return 1;
}

int VltDb::StoreText(VltDbField& f, int32_t field, int32_t row, const char16_t* text) {
  // The text may live in this column's heap, which moves while it grows and is replaced
  // by a compaction.
  const KwString copy = text ? KwString(text) : KwString();
  if (copy.empty()) {
    VltPutU32(f.GetCellSlot(row), 0, 0);
    return 1;
  }
  if (f.SetCellText(row, copy.c_str())) return 1;
  if (!CompactTextHeap(field)) return -1;
  return f.SetCellText(row, copy.c_str()) ? 1 : -1;
}

int VltDb::SetValue(int32_t field, int32_t row, const void* value, int32_t flags, uint32_t length) {
  VltDbField* f = GetField(field);
  if (!f || !IsValidRow(row) || f->GetCellSize() <= 0) return 0;
  if (flags & kFlagUnion) {
    std::vector<int32_t> records;
    GetUnionRecords(row, records);
    if (records.size() > 1) {
      int result = 0;
      for (int32_t r : records) result |= SetValueOne(field, r, value, flags & ~kFlagUnion, length);
      return result;
    }
  }
  return SetValueOne(field, row, value, flags, length);
}

int VltDb::SetValueOne(int32_t field, int32_t row, const void* value, int32_t flags, uint32_t length) {
  VltDbField* f = GetField(field);
  if (!f || !IsValidRow(row) || f->GetCellSize() <= 0) return 0;
  uint8_t* cell = f->GetCellSlot(row);
  if (!cell) return 0;
  const int32_t kind = f->GetValueKind();
  if (kind == 0) {
    const auto* text = static_cast<const char16_t*>(value);
    // A column that keeps null flags marks an empty text null and any other text not null,
    // as it does numbers: a text stored in a cleared record must not stay hidden as null.
    const bool nullFlags = (f->StoreFlags & 1) != 0;
    const uint8_t nullFlag = !text || !*text ? 1 : 0;
    if (SameText(f->GetCell(row), text) && (!nullFlags || f->GetRecordFlag(row) == nullFlag)) return 0;
    if (flags & kFlagUndo) RecordUndo(kUndoCell, field, row, 0, UndoFlags(flags), nullptr);
    const int stored = StoreText(*f, field, row, text);
    if (stored != 1) return stored;
    if (nullFlags) f->SetRecordFlag(row, nullFlag);
  } else if (IsBlobKind(kind)) {
    // With a length the bytes are taken as they are; without one they must be a blob,
    // whose head says how many bytes it has.
    if (length == 0 && value) {
      const VltBlob blob(const_cast<void*>(value), false);
      if (blob.IsValid() && blob.GetType() != 0) length = blob.GetSize();
    }
    if (flags & kFlagUndo) RecordUndo(kUndoCell, field, row, 0, UndoFlags(flags), nullptr);
    std::vector<uint8_t> copy;
    if (value && length) copy.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + length);
    // A fresh cell every time: cell-heap cells are overwritten in place, and two rows
    // must never share one.
    VltPutU32(f->GetCellSlot(row), 0, 0);
    if (!copy.empty()) f->SetCellData(row, copy.data(), uint32_t(copy.size()));
  } else {
    if (!value) return 0;
    const size_t size = size_t(f->GetCellSize());
    if (std::memcmp(cell, value, size) == 0 && !f->GetRecordFlag(row)) return 0;
    if (flags & kFlagUndo) RecordUndo(kUndoCell, field, row, 0, UndoFlags(flags), nullptr);
    cell = f->GetCellSlot(row);
    std::memmove(cell, value, size);
    f->SetRecordFlag(row, 0);
  }
  TouchRecord(row);
  return 1;
}

int VltDb::SetBlob(int32_t field, int32_t row, const void* bytes, uint32_t length, int32_t flags) {
  VltDbField* f = GetField(field);
  if (!f || !IsValidRow(row) || f->GetCellSize() <= 0 || !IsBlobKind(f->GetValueKind()) || !f->GetCellSlot(row))
    return 0;
  if (!bytes) length = 0;
  uint32_t current = 0;
  const void* old = f->GetCell(row, &current);
  if (length > 0 && current == length && old && std::memcmp(old, bytes, length) == 0) return 0;
  if (flags & kFlagUndo) RecordUndo(kUndoCell, field, row, 0, UndoFlags(flags), nullptr);
  std::vector<uint8_t> copy;
  if (length) copy.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  VltPutU32(f->GetCellSlot(row), 0, 0);
  if (!copy.empty()) f->SetCellData(row, copy.data(), uint32_t(copy.size()));
  TouchRecord(row);
  return 1;
}

int VltDb::SetBlobObject(int32_t field, int32_t row, const VltBlob* blob, int32_t flags) {
  if (!blob || !blob->IsValid()) return SetBlob(field, row, nullptr, 0, flags);
  return SetBlob(field, row, blob->GetData(), blob->GetSize(), flags);
}

int VltDb::SetValueText(int32_t field, int32_t row, const char16_t* text, int32_t flags) {
  VltDbField* f = GetField(field);
  if (!f || !text || !IsValidRow(row) || f->GetCellSize() <= 0) return 0;
  if (flags & kFlagUnion) {
    std::vector<int32_t> records;
    GetUnionRecords(row, records);
    if (records.size() > 1) {
      int result = 0;
      for (int32_t r : records) result |= SetValueTextOne(field, r, text, flags & ~kFlagUnion);
      return result;
    }
  }
  return SetValueTextOne(field, row, text, flags);
}

int VltDb::SetValueTextOne(int32_t field, int32_t row, const char16_t* text, int32_t flags) {
  VltDbField* f = GetField(field);
  if (!f || !text || !IsValidRow(row) || f->GetCellSize() <= 0) return 0;
  if (!f->GetCellSlot(row)) return 0;
  const bool empty = text[0] == 0;
  const bool flagged = f->GetRecordFlag(row) != 0;
  const bool nullFlags = (f->StoreFlags & 1) != 0;
  auto recordUndo = [&] {
    if (flags & kFlagUndo) RecordUndo(kUndoCell, field, row, 0, UndoFlags(flags), nullptr);
  };
  // The cell is looked up again after the undo capture, which never moves fixed cells but
  // keeps the rule simple.
  auto cellNow = [&] { return f->GetCellSlot(row); };
  // Stores `size` bytes, the null flag by the text's emptiness where the type keeps it.
  auto store = [&](const void* bytes, size_t size, bool withNullFlag) {
    const bool same = std::memcmp(cellNow(), bytes, size) == 0 && (!withNullFlag || !nullFlags || flagged == empty);
    if (same) return 1;
    recordUndo();
    std::memcpy(cellNow(), bytes, size);
    if (withNullFlag) f->SetRecordFlag(row, empty ? 1 : 0);
    TouchRecord(row);
    return 1;
  };
  // The compound cells: always stored, the undo entry opened first and dropped again when
  // the text does not parse.
  auto storeRecord = [&](auto parse, uint32_t size) {
    recordUndo();
    uint8_t record[kVltCircleCellSize] = {};
    if (!parse(record)) {
      if (flags & kFlagUndo) DropLastUndo();
      return 0;
    }
    std::memcpy(cellNow(), record, size);
    TouchRecord(row);
    return 1;
  };
  uint8_t buffer[kVltCircleCellSize] = {};
  switch (f->GetValueType()) {
    case 0:
    case 9: {
      const int r = SetValueOne(field, row, text, flags, 0);
      return r == 0 ? 1 : r;
    }
    case 1:
    case 2:
    case 32: {
      const int32_t v = static_cast<int32_t>(RoundHalfAway(KwParseDouble(text)));
      return store(&v, 4, true);
    }
    case 3: {
      const int64_t v = VltLeadingInt64(text);
      return store(&v, 8, true);
    }
    case 4:
    case 10:
    case 16: {
      const bool wasNan = std::isnan(VltCellF64(cellNow(), 0));
      if (IsNullWord(text)) {
        if (wasNan) return 1;
        recordUndo();
        std::memset(cellNow(), 0xFF, 8);
        TouchRecord(row);
        return 1;
      }
      const double v = (f->Flags & VltDbField::kHEX) ? KwParseDegrees(text) : KwParseDouble(text);
      if (wasNan) {
        recordUndo();
        std::memcpy(cellNow(), &v, 8);
        f->SetRecordFlag(row, empty ? 1 : 0);
        TouchRecord(row);
        return 1;
      }
      return store(&v, 8, true);
    }
    case 5: {
      int32_t v = VltLeadingInt(text);
      if (v == 0 && text[0] != u'0') {
        const char16_t c = text[0];
        const KwStringView t(text);
        const bool on = t.size() == 2 && (t[0] == u'o' || t[0] == u'O') && (t[1] == u'n' || t[1] == u'N');
        if (c == u'T' || c == u't' || c == u'Y' || c == u'y' || on) v = 1;
      }
      const uint8_t b = static_cast<uint8_t>(v);
      return store(&b, 1, false);
    }
    case 6: {
      const double v = KwParseDegrees(text);
      return store(&v, 8, false);
    }
    case 7: {
      const int64_t v = KwParseFraction(text);
      return store(&v, 8, false);
    }
    case 8: {
      DECIMAL d;
      if (kwdec::FromStr(text, &d) != kS_OK) d = DECIMAL();
      VltWriteDecimalCell(buffer, d);
      return store(buffer, 16, true);
    }
    case 11:
      return storeRecord([&](uint8_t* r) { return VltParseFont(text, r) != 0; }, kVltFontCellSize);
    case 12:
      return storeRecord(
          [&](uint8_t* r) {
            uint32_t colour = VltCellU32(cellNow(), 0);
            if (!VltParseColor(text, colour, f->CmykMode == 1 ? 1 : 0)) return false;
            VltPutU32(r, 0, colour);
            return true;
          },
          4);
    case 13:
      return storeRecord([&](uint8_t* r) { return VltParseTextSize(text, r) != 0; }, kVltTextSizeCellSize);
    case 22:
    case 26:
      return storeRecord([&](uint8_t* r) { return VltParseTextBox(text, r) != 0; }, kVltTextBoxCellSize);
    case 24:
      return storeRecord([&](uint8_t* r) { return VltParseScaleCtrl(text, r) != 0; }, kVltScaleCtrlCellSize);
    case 25:
      return storeRecord([&](uint8_t* r) { return VltParseTextAttr(text, r) != 0; }, kVltTextAttrCellSize);
    case 17:
      // Too few tokens change nothing, not even the undo store.
      if (Tokens(text, 256).size() < 9) return 0;
      return storeRecord([&](uint8_t* r) { return ParseCircle(text, r); }, kVltCircleCellSize);
    case 18:
      if (Tokens(text, 512).size() < 18) return 0;
      return storeRecord([&](uint8_t* r) { return ParseArrow(text, r); }, kVltArcArrowCellSize);
    case 14:
    case 15: {
      // Only the first byte changes; the other bytes of an alignment cell keep theirs.
      const uint8_t b = static_cast<uint8_t>(VltLeadingInt(text));
      return store(&b, 1, false);
    }
    case 23: {
      const double v = VltParseDateTime(text, f->DateTimeTypeEx);
      return store(&v, 8, false);
    }
    default:
      return 0;
  }
}

namespace {

// How a number setter converts for a parse kind.
struct NumberIn {
  bool isDouble = false;
  int64_t i = 0;
  double d = 0;
  double AsDouble() const { return isDouble ? d : double(i); }
  int64_t Rounded() const { return isDouble ? RoundHalfAway(d) : i; }
};

}  // namespace

static int SetNumber(VltDb& db, int32_t field, int32_t row, const NumberIn& n, int which) {
  VltDbField* f = db.GetField(field);
  if (!f || !db.IsValidRow(row) || f->GetCellSize() <= 0) return 0;
  uint8_t* cell = f->GetCellSlot(row);
  if (!cell) return 0;
  f->SetRecordFlag(row, 0);
  auto compareStore = [&](const void* bytes, size_t size) {
    if (std::memcmp(cell, bytes, size) == 0) return 1;
    std::memcpy(cell, bytes, size);
    db.TouchRecord(row);
    return 1;
  };
  auto storeAlways = [&](const void* bytes, size_t size) {
    std::memcpy(cell, bytes, size);
    db.TouchRecord(row);
    return 1;
  };
  switch (f->GetValueType()) {
    case 0:
    case 9: {
      KwString text;
      if (which == 2) {
        text = KwFormatDouble(n.d, f->GetValueType() == 9 ? f->Disp2 : 3);
      } else {
        text = KwFormat(u"%I64d", n.i);
      }
      return db.SetValue(field, row, text.c_str(), 0);
    }
    case 1:
    case 2:
    case 15:
    case 32: {
      const int32_t v = static_cast<int32_t>(n.Rounded());
      return compareStore(&v, 4);
    }
    case 3: {
      const int64_t v = n.Rounded();
      return compareStore(&v, 8);
    }
    case 4:
    case 10:
    case 16:
    case 6: {
      const double v = n.AsDouble();
      if (std::isnan(v)) return storeAlways(&v, 8);
      return compareStore(&v, 8);
    }
    case 5:
    case 14: {
      const uint8_t v = static_cast<uint8_t>(n.Rounded());
      return compareStore(&v, 1);
    }
    case 7: {
      const int64_t v = which == 2 ? VltMakeFraction(static_cast<int32_t>(RoundHalfAway(n.d * 1000)), 1000)
                                   : VltMakeFraction(static_cast<int32_t>(n.i), 1);
      return compareStore(&v, 8);
    }
    case 8: {
      DECIMAL d;
      if (which == 2) {
        kwdec::FromR8(n.d, &d);
      } else {
        kwdec::FromI8(n.i, &d);
      }
      uint8_t bytes[16];
      VltWriteDecimalCell(bytes, d);
      return compareStore(bytes, 16);
    }
    case 12: {
      const uint32_t v = static_cast<uint32_t>(n.Rounded());
      return storeAlways(&v, 4);
    }
    case 13: {
      if (which != 2) return 0;
      uint8_t bytes[kVltTextSizeCellSize] = {};
      VltPutI32(bytes, 0, int32_t(kVltTextSizeCellSize));
      VltPutF64(bytes, 16, n.d);
      return storeAlways(bytes, sizeof bytes);
    }
    case 23: {
      const double v = n.AsDouble();
      return which == 2 ? storeAlways(&v, 8) : compareStore(&v, 8);
    }
    default:
      return 0;
  }
}

int VltDb::SetInt(int32_t field, int32_t row, int32_t value) {
  NumberIn n;
  n.i = value;
  return SetNumber(*this, field, row, n, 0);
}

int VltDb::SetInt64(int32_t field, int32_t row, int64_t value) {
  NumberIn n;
  n.i = value;
  // An int64 into a 32-bit cell keeps its low 32 bits.
  return SetNumber(*this, field, row, n, 1);
}

int VltDb::SetDouble(int32_t field, int32_t row, double value) {
  NumberIn n;
  n.isDouble = true;
  n.d = value;
  return SetNumber(*this, field, row, n, 2);
}
