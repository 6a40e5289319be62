// Storing values into cells of the attribute table: raw values, texts parsed for the
// field's type, and numbers converted to it.
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/KwAngleText.h"
#include "foundation/KwDecimal.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDateTime.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"
#include "platform/KwFormat.h"

namespace {

int64_t RoundHalfAway(double x) {
  return static_cast<int64_t>(x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5));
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

int VltDb::SetValue(int32_t field, int32_t row, const void* value, int32_t, uint32_t length) {
  VltDbField* f = GetField(field);
  if (!f || !IsValidRow(row) || f->GetCellSize() <= 0) return 0;
  uint8_t* cell = f->GetCellSlot(row);
  if (!cell) return 0;
  const int32_t kind = f->GetValueKind();
  if (kind == 0) {
    const auto* text = static_cast<const char16_t*>(value);
    if (SameText(f->GetCell(row), text)) return 0;
    // The text may live in this column's heap, which can move while it grows.
    const KwString copy = text ? KwString(text) : KwString();
    if (copy.empty()) {
      VltPutU32(cell, 0, 0);
    } else if (!f->SetCellText(row, copy.c_str())) {
      return -1;
    }
  } else if (kind == 30 || kind == 31) {
    // A fresh cell every time: cell-heap cells are overwritten in place.
    std::vector<uint8_t> copy;
    if (value && length) copy.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + length);
    VltPutU32(cell, 0, 0);
    if (!copy.empty()) f->SetCellData(row, copy.data(), length);
  } else {
    if (!value) return 0;
    const size_t size = size_t(f->GetCellSize());
    if (std::memcmp(cell, value, size) == 0 && !f->GetRecordFlag(row)) return 0;
    std::memmove(cell, value, size);
    f->SetRecordFlag(row, 0);
  }
  TouchRecord(row);
  return 1;
}

int VltDb::SetValueText(int32_t field, int32_t row, const char16_t* text, int32_t flags) {
  VltDbField* f = GetField(field);
  if (!f || !text || !IsValidRow(row) || f->GetCellSize() <= 0) return 0;
  uint8_t* cell = f->GetCellSlot(row);
  if (!cell) return 0;
  const bool empty = text[0] == 0;
  const bool flagged = f->GetRecordFlag(row) != 0;
  const bool nullFlags = (f->StoreFlags & 1) != 0;
  // Stores `size` bytes, the null flag by the text's emptiness where the type keeps it.
  auto store = [&](const void* bytes, size_t size, bool withNullFlag) {
    const bool same = std::memcmp(cell, bytes, size) == 0 && (!withNullFlag || !nullFlags || flagged == empty);
    if (same) return 1;
    std::memcpy(cell, bytes, size);
    if (withNullFlag) f->SetRecordFlag(row, empty ? 1 : 0);
    TouchRecord(row);
    return 1;
  };
  auto storeRecord = [&](int parsed, const uint8_t* record, size_t size) {
    if (!parsed) return 0;
    std::memcpy(cell, record, size);
    TouchRecord(row);
    return 1;
  };
  uint8_t buffer[kVltCircleCellSize] = {};
  switch (f->GetValueType()) {
    case 0:
    case 9: {
      const int r = SetValue(field, row, text, flags);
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
      if (IsNullWord(text)) {
        if (std::isnan(VltCellF64(cell, 0))) return 1;
        std::memset(cell, 0xFF, 8);
        TouchRecord(row);
        return 1;
      }
      const double v = (f->Flags & VltDbField::kHEX) ? KwParseDegrees(text) : KwParseDouble(text);
      if (std::isnan(VltCellF64(cell, 0))) {
        std::memcpy(cell, &v, 8);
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
      return storeRecord(VltParseFont(text, buffer), buffer, kVltFontCellSize);
    case 12: {
      uint32_t colour = VltCellU32(cell, 0);
      if (!VltParseColor(text, colour, f->CmykMode == 1 ? 1 : 0)) return 0;
      VltPutU32(cell, 0, colour);
      TouchRecord(row);
      return 1;
    }
    case 13:
      return storeRecord(VltParseTextSize(text, buffer), buffer, kVltTextSizeCellSize);
    case 22:
    case 26:
      return storeRecord(VltParseTextBox(text, buffer), buffer, kVltTextBoxCellSize);
    case 24:
      return storeRecord(VltParseScaleCtrl(text, buffer), buffer, kVltScaleCtrlCellSize);
    case 25:
      return storeRecord(VltParseTextAttr(text, buffer), buffer, kVltTextAttrCellSize);
    case 14:
    case 15: {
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
