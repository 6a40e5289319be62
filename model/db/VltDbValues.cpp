// Cell values of the attribute table read through value references: links into other
// tables, calculated and rank columns, the typed readers, the value texts, comparisons,
// distinct values and the search for fields that link to a table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "foundation/KwCharClass.h"
#include "foundation/KwDecimal.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTypes.h"
#include "graphics/style/VltCmyk.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"
#include "model/db/VltFieldType.h"

namespace {

// The value of a field without cells: zeros, at least as large as the largest cell.
const uint8_t* ZeroBlock() {
  static const std::array<uint8_t, 2048> zeros{};
  return zeros.data();
}

VltDbCalculator& Calc() {
  VltDbServices* services = VltDbServicesFind();
  static VltDbCalculator none;
  return services ? services->Calculator() : none;
}

}  // namespace

// ---- the calculation ring ----

void DbCalcRing::Prepare() {
  if (VltDbServices* services = VltDbServicesFind()) {
    m_size = services->CalcRingSize();
    m_slotLength = services->CalcSlotLength();
  }
  m_slot = std::make_shared<std::vector<uint8_t>>(16, 0);
}

void DbCalcRing::Advance() { m_pos = (m_pos + 1) % std::max(1, m_size); }

void DbCalcRing::SetText(KwStringView text) {
  // Cut to the slot length, terminated.
  const size_t units = std::min(text.size(), size_t(m_slotLength - 1));
  m_slot->assign((units + 1) * 2, 0);
  std::memcpy(m_slot->data(), text.data(), units * 2);
}

void DbCalcRing::SetDouble(double value) { VltPutF64(m_slot->data(), 0, value); }
void DbCalcRing::SetInt64(int64_t value) { VltPutI64(m_slot->data(), value); }
void DbCalcRing::SetInt(int32_t value) { VltPutI32(m_slot->data(), 0, value); }

void DbCalcRing::SetDecimal(KwStringView text) {
  DECIMAL d;
  if (kwdec::FromStr(text, &d) != kS_OK) d = DECIMAL();
  VltWriteDecimalCell(m_slot->data(), d);
}

uint8_t* DbCalcRing::WorkSlot() {
  m_slot->assign(kRecordBytes, 0);
  return m_slot->data();
}

std::shared_ptr<const std::vector<uint8_t>> DbCalcRing::TakeSlot() {
  std::shared_ptr<const std::vector<uint8_t>> slot = std::move(m_slot);
  m_slot.reset();
  return slot;
}

// ---- raw values ----

const void* VltDb::GetText(int32_t field, int32_t row, bool followKey, _DBFIELD_DATA* out) {
  VltDbField* f = GetField(field);
  if (!f || !IsValidRow(row)) return nullptr;
  if (IsVirtualColumn(*f)) {
    if (!out) return nullptr;
    return GetValueRef(field, row, *out, 1) ? out->ValuePtr : nullptr;
  }
  if (IsVirtualLinkField(*f)) {
    if (!followKey || f->DbLink.RefIndex == field) return nullptr;
    return GetText(f->DbLink.RefIndex, row, false, out);
  }
  uint32_t length = 0;
  const void* value = f->GetCell(row, &length);
  if (out) {
    FillOwnRef(field, row, *out);
    out->ValuePtr = value;
    out->ValueLength = length;
  }
  return value;
}

void VltDb::FillOwnRef(int32_t field, int32_t row, _DBFIELD_DATA& out) {
  VltDbField* f = GetField(field);
  out = _DBFIELD_DATA();
  out.SrcDb = this;
  out.SrcField = f;
  out.SrcRow = row;
  out.SrcFieldIndex = field;
  uint32_t length = 0;
  const void* cell = f->GetCellSize() > 0 ? f->GetCell(row, &length) : nullptr;
  out.ValuePtr = cell ? cell : ZeroBlock();
  // A code without a row in the type table keeps text cells, which its formatter must not
  // read beyond: their length goes with them.
  if (cell && f->GetTextHeap() && VltFieldTypeName(f->Type).empty())
    length = uint32_t(std::char_traits<char16_t>::length(static_cast<const char16_t*>(cell)) + 1) * 2;
  out.ValueLength = length;
  out.IsNull = f->GetRecordFlag(row);
}

// ---- value references ----

int VltDb::ProduceRank(VltDbField& f, int32_t row, _DBFIELD_DATA& out) {
  // The source value is read before the ring is taken: it may be a calculated value that
  // needs the ring itself.
  bool isNull = false;
  const double v = GetRankValue(out.SrcFieldIndex, row, isNull);
  CalcRing.Lock();
  CalcRing.Prepare();
  bool produced = true;
  switch (f.GetStorageClass()) {
    case 1:
    case 5:
    case 12:
    case 15:
      CalcRing.SetInt(static_cast<int32_t>(v));
      break;
    case 4:
    case 16:
      CalcRing.SetDouble(v);
      break;
    case 3:
      CalcRing.SetInt64(static_cast<int64_t>(v));
      break;
    case 8:
    case 11:
    case 13:
    case 22:
    case 24:
    case 25:
      produced = false;
      break;
    default:
      CalcRing.SetText(KwFormatDouble(v, 0));
      break;
  }
  if (produced) {
    out.Produced = CalcRing.TakeSlot();
    out.ValuePtr = out.Produced->data();
  }
  out.IsNull = isNull ? 1 : 0;
  CalcRing.Advance();
  CalcRing.Unlock();
  return 2;
}

int VltDb::ProduceCalc(VltDbField& f, int32_t field, int32_t row, _DBFIELD_DATA& out) {
  CalcRing.Lock();
  CalcRing.Prepare();
  double number = 0;
  KwString w;
  const int kind = Calc().EvalCalc(*this, field, row, number, w);
  const int32_t storage = f.GetStorageClass();
  if (kind == 2) {
    uint32_t colour = 0;
    if (storage == 12 && VltParseRgbText(w.c_str(), colour)) {
      number = colour;
    } else {
      number = KwParseDouble(w.c_str());
    }
  }
  switch (storage) {
    case 1:
    case 12:
    case 15:
      CalcRing.SetInt(KwRound(number));
      break;
    case 4:
    case 16:
      CalcRing.SetDouble(number);
      break;
    case 3:
      CalcRing.SetInt64(static_cast<int64_t>(std::trunc(number)));
      break;
    case 5:
      CalcRing.SetInt(static_cast<int32_t>(std::trunc(number)));
      break;
    case 8:
      CalcRing.SetDecimal(w);
      break;
    case 11: {
      uint8_t* record = CalcRing.WorkSlot();
      if (!VltParseFont(w.c_str(), record)) {
        std::memset(record, 0, kVltFontCellSize);
        VltPutI32(record, 0, int32_t(kVltFontCellSize));
        KwBinaryWriter font;
        LOGFONTW lf = Font;
        lf.SetFaceName(KwStringView(w).substr(0, 31));
        lf.Write(font);
        std::memcpy(record + kVltFontLogFontOffset, font.Buffer().data(), LOGFONTW::kSize);
      }
      break;
    }
    case 13:
      if (!VltParseTextSize(w.c_str(), CalcRing.WorkSlot())) CalcRing.WorkSlot();
      break;
    case 24:
      if (!VltParseScaleCtrl(w.c_str(), CalcRing.WorkSlot())) CalcRing.WorkSlot();
      break;
    case 22:
      if (!VltParseTextBox(w.c_str(), CalcRing.WorkSlot())) CalcRing.WorkSlot();
      break;
    case 25:
      if (!VltParseTextAttr(w.c_str(), CalcRing.WorkSlot())) CalcRing.WorkSlot();
      break;
    default:
      if (kind == 2) {
        CalcRing.SetText(w);
      } else if (number != 0) {
        CalcRing.SetText(KwFormatDouble(number, 15));
      } else {
        CalcRing.SetText(u"0");
      }
      break;
  }
  out.Produced = CalcRing.TakeSlot();
  out.ValuePtr = out.Produced->data();
  CalcRing.Advance();
  CalcRing.Unlock();
  return 2;
}

int VltDb::GetValueRef(int32_t field, int32_t row, _DBFIELD_DATA& out, int32_t depth) {
  VltDbField* f = GetField(field);
  if (!f || !IsValidRow(row)) return 0;
  if (StreamFile && row >= 0) {
    // One record at a time is held, in row 0.
    if (!LoadStreamRecord(row)) return 0;
    FillOwnRef(field, 0, out);
    out.IsNull = f->GetRecordFlag(row);
    return 2;
  }
  FillOwnRef(field, row, out);
  if (IsRankColumn(*f)) return ProduceRank(*f, row, out);
  if (IsCalcColumn(*f)) return ProduceCalc(*f, field, row, out);
  if (f->GetCellSize() > 0) --depth;
  const DataBaseLink& link = f->DbLink;
  if (depth <= 0 || link.Status == 0) return 2;
  if (LinkGuard || link.Status != 2) return 1;
  VltDb* linked = FromId(static_cast<uint32_t>(link.LinkedDbId));
  if (!linked) return 1;
  const int32_t record = Calc().FindLinkedRecord(*this, field, row, nullptr);
  if (record <= 0) return 1;
  LinkGuard = 1;
  const int result = linked->GetValueRef(link.MapIndex, record, out, depth);
  LinkGuard = 0;
  if (result == 0) FillOwnRef(field, row, out);
  return result == 0 ? 1 : result;
}

int VltDb::GetValueRefEx(int32_t field, int32_t row, std::vector<_DBFIELD_DATA>& list, int32_t depth) {
  VltDbField* f = GetField(field);
  if (!f || !IsValidRow(row)) return 0;
  _DBFIELD_DATA own;
  if (IsVirtualColumn(*f)) {
    GetValueRef(field, row, own, depth);
    list.push_back(std::move(own));
    return 2;
  }
  FillOwnRef(field, row, own);
  if (f->GetCellSize() > 0) --depth;
  const DataBaseLink& link = f->DbLink;
  if (depth <= 0 || link.Status == 0) {
    list.push_back(own);
    return 2;
  }
  VltDb* linked = FromId(static_cast<uint32_t>(link.LinkedDbId));
  if (LinkGuard || link.Status != 2 || !linked) {
    list.push_back(own);
    return 1;
  }
  int32_t end = 0;
  const int32_t first = Calc().FindLinkedRecord(*this, field, row, &end);
  if (first <= 0) {
    list.push_back(own);
    return 1;
  }
  int best = 0;
  for (int32_t r = first; r < std::max(end, first + 1); ++r) {
    const size_t before = list.size();
    LinkGuard = 1;
    best = std::max(best, linked->GetValueRefEx(link.MapIndex, r, list, depth));
    LinkGuard = 0;
    if (list.size() > before && !linked->IsRecordAlive(r)) list.resize(before);
  }
  return best;
}

double VltDb::GetRankValue(int32_t field, int32_t row, bool& isNull) {
  isNull = false;
  const VltDbField* f = GetField(field);
  if (!f || !IsRankColumn(*f)) return 0;
  int32_t empty = 0;
  const double rank = GetRank(field, row, &empty);
  isNull = empty != 0;
  return rank;
}

// ---- typed readers ----

namespace {

enum class Want { Int, Int64, Double, Color };

// The value's plain text read as a number.
double FromText(const _DBFIELD_DATA& ref, Want want) {
  KwString text;
  ref.SrcField->FormatValue(ref.ValuePtr, text, want == Want::Double ? 512 : 100, ref.ValueLength);
  if (want == Want::Double) return KwParseDouble(text.c_str());
  return static_cast<double>(VltLeadingInt64(text.c_str()));
}

struct Number {
  bool isInt = true;
  int64_t i = 0;
  double d = 0;
};

Number Read(const _DBFIELD_DATA& ref, Want want) {
  const auto* c = static_cast<const uint8_t*>(ref.ValuePtr);
  Number n;
  switch (ref.SrcField->GetStorageClass()) {
    case 1:
      n.i = VltCellI32(c, 0);
      return n;
    case 3:
      n.i = VltCellI64(c);
      if (want == Want::Int || want == Want::Color) n.i = static_cast<int32_t>(static_cast<uint32_t>(n.i));
      return n;
    case 4: {
      const double v = VltCellF64(c, 0);
      if (want == Want::Double) {
        n.isInt = false;
        n.d = v;
      } else if (want == Want::Color) {
        n.i = static_cast<int64_t>(std::trunc(v));
      } else {
        n.i = static_cast<int64_t>(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
      }
      return n;
    }
    case 8: {
      DECIMAL d;
      VltReadDecimalCell(c, d);
      if (want == Want::Color) break;
      if (want == Want::Double) {
        n.isInt = false;
        kwdec::ToR8(d, &n.d);
      } else if (want == Want::Int) {
        int32_t v = 0;
        kwdec::ToI4(d, &v);
        n.i = v;
      } else {
        kwdec::ToI8(d, &n.i);
      }
      return n;
    }
    case 12: {
      const uint32_t word = VltCellU32(c, 0);
      if (want == Want::Color) {
        n.i = ref.SrcField->CmykMode == 1 ? VltCmykToRgb(word) : word;
      } else {
        n.i = static_cast<int32_t>(word);
      }
      return n;
    }
    case 13:
      if (want != Want::Double) break;
      n.isInt = false;
      n.d = VltCellF64(c, 16);
      return n;
    default:
      break;
  }
  if (want == Want::Double) {
    n.isInt = false;
    n.d = FromText(ref, want);
  } else {
    n.i = static_cast<int64_t>(FromText(ref, want));
  }
  return n;
}

}  // namespace

int32_t VltDb::GetInt(int32_t field, int32_t row, int32_t depth) {
  _DBFIELD_DATA ref;
  if (!GetValueRef(field, row, ref, depth) || !ref.ValuePtr) return 0;
  return static_cast<int32_t>(Read(ref, Want::Int).i);
}

int64_t VltDb::GetInt64(int32_t field, int32_t row, int32_t depth) {
  _DBFIELD_DATA ref;
  if (!GetValueRef(field, row, ref, depth) || !ref.ValuePtr) return 0;
  return Read(ref, Want::Int64).i;
}

double VltDb::GetDouble(int32_t field, int32_t row, int32_t depth) {
  _DBFIELD_DATA ref;
  if (!GetValueRef(field, row, ref, depth) || !ref.ValuePtr) return 0;
  const Number n = Read(ref, Want::Double);
  return n.isInt ? static_cast<double>(n.i) : n.d;
}

uint32_t VltDb::GetColor(int32_t field, int32_t row, int32_t depth) {
  _DBFIELD_DATA ref;
  if (!GetValueRef(field, row, ref, depth) || !ref.ValuePtr) return 0;
  return static_cast<uint32_t>(Read(ref, Want::Color).i);
}

// ---- value texts ----

int VltDb::GetValueText(int32_t field, int32_t row, KwString& out, int32_t length, bool followLinks) {
  out.clear();
  _DBFIELD_DATA ref;
  if (!GetValueRef(field, row, ref, followLinks ? 10 : 1)) return 0;
  if (ref.IsNull || !ref.ValuePtr) return 1;
  ref.SrcField->FormatValue(ref.ValuePtr, out, std::max(1, length + 1), ref.ValueLength);
  return 1;
}

int VltDb::GetValueTextEx(int32_t field, int32_t row, KwString& out, int32_t length, bool followLinks,
                          const char16_t* separator) {
  out.clear();
  VltDbField* own = GetField(field);
  if (!own) return 0;
  const int bufferSize = std::max(1, length + 1);
  if (!followLinks) {
    _DBFIELD_DATA ref;
    if (!GetValueRef(field, row, ref, 1)) return 0;
    if (!ref.IsNull && ref.ValuePtr)
      VltDbField::FormatValueEx(*own, *ref.SrcField, ref.ValuePtr, out, bufferSize, ref.ValueLength);
    return 1;
  }
  std::vector<_DBFIELD_DATA> refs;
  GetValueRefEx(field, row, refs, 10);
  if (refs.empty()) return 0;
  if (refs.size() == 1) {
    if (!refs[0].IsNull)
      VltDbField::FormatValueEx(*own, *refs[0].SrcField, refs[0].ValuePtr, out, bufferSize, refs[0].ValueLength);
    return 1;
  }
  const auto option = [&](const char16_t* key, KwString& value) {
    // The option text is key=value lines.
    const KwStringView text(own->OptionText);
    const KwStringView k(key);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find_first_of(u"\r\n", at);
      if (end == KwStringView::npos) end = text.size();
      const KwStringView line = text.substr(at, end - at);
      if (line.substr(0, k.size()) == k) {
        value = KwString(line.substr(k.size()));
        return true;
      }
      at = end + 1;
    }
    return false;
  };
  KwString value;
  int32_t top = option(u"MultiLinkTop=", value) ? VltLeadingInt(value.c_str()) : 0;
  int32_t bottom = 0;
  if (top <= 0 && option(u"MultiLinkBottom=", value)) bottom = VltLeadingInt(value.c_str());
  KwString sep = separator ? KwString(separator) : KwString(u" ");
  if (option(u"MultiLinkSep=", value)) sep = value;
  std::vector<KwString> texts;
  for (const _DBFIELD_DATA& ref : refs) {
    if (ref.IsNull) continue;
    KwString text;
    VltDbField::FormatValueEx(*own, *ref.SrcField, ref.ValuePtr, text, 8192, ref.ValueLength);
    if (!text.empty()) texts.push_back(std::move(text));
  }
  KwString joined;
  auto add = [&](const KwString& t) {
    if (!joined.empty()) joined += sep;
    joined += t;
  };
  if (top > 0) {
    for (size_t i = 0; i < texts.size() && i < size_t(top); ++i) add(texts[i]);
  } else if (bottom > 0) {
    for (size_t i = texts.size(), n = 0; i-- > 0 && n < size_t(bottom); ++n) add(texts[i]);
  } else {
    for (const KwString& t : texts) add(t);
  }
  out = joined.substr(0, size_t(std::max(0, length)));
  return 1;
}

int VltDb::GetValueTextJoined(int32_t field, int32_t row, KwString& out, int32_t length, bool followLinks) {
  out.clear();
  if (!followLinks) {
    _DBFIELD_DATA ref;
    const void* raw = GetText(field, row, false, &ref);
    if (!raw) return 0;
    GetField(field)->FormatValue(raw, out, std::max(1, length + 1), ref.ValueLength);
    return 1;
  }
  std::vector<_DBFIELD_DATA> refs;
  GetValueRefEx(field, row, refs, 10);
  if (refs.empty()) return 0;
  KwString joined;
  for (size_t i = 0; i < refs.size(); ++i) {
    KwString text;
    if (!refs[i].IsNull) refs[i].SrcField->FormatValue(refs[i].ValuePtr, text, 8192, refs[i].ValueLength);
    if (i > 0) joined += u' ';
    joined += text;
  }
  out = joined.substr(0, size_t(std::max(0, length)));
  return 1;
}

int VltParseRgbText(const char16_t* text, uint32_t& colour) {
  colour = 0;
  if (!text) return 0;
  std::vector<KwString> tokens;
  KwString token;
  // The letters R, G and B split the first pass; the second pass splits on the rest.
  for (const char16_t* p = text;; ++p) {
    const bool end = *p == 0;
    if (end || KwStringView(u"RGB(,:)").find(*p) != KwStringView::npos) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (end) break;
    } else {
      token += *p;
    }
  }
  if (tokens.size() < 3) return 0;
  const uint32_t r = static_cast<uint32_t>(VltLeadingInt(tokens[0].c_str())) & 0xFF;
  const uint32_t g = static_cast<uint32_t>(VltLeadingInt(tokens[1].c_str())) & 0xFF;
  const uint32_t b = static_cast<uint32_t>(VltLeadingInt(tokens[2].c_str())) & 0xFF;
  colour = r + g * 256 + b * 65536;
  return 1;
}

int KwCompareTextUser(const char16_t* a, const char16_t* b) {
  const int r = KwCompareLoose(a ? a : u"", b ? b : u"", kCmpStringSort);
  return r == kCmpLess ? -1 : r == kCmpGreater ? 1 : 0;
}

// ---- comparisons ----

int VltDb::CompareCells(const void* a, const void* b, int32_t storageClass) {
  if (!a || !b) return -2;
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  auto order = [](auto p, auto q) { return p < q ? -1 : p > q ? 1 : 0; };
  switch (storageClass) {
    case 0:
      return KwCompareTextUser(static_cast<const char16_t*>(a), static_cast<const char16_t*>(b));
    case 1:
    case 12:
      return order(VltCellI32(x, 0), VltCellI32(y, 0));
    case 3:
      return order(VltCellI64(x), VltCellI64(y));
    case 4:
    case 16:
      return order(VltCellF64(x, 0), VltCellF64(y, 0));
    case 5:
      return order(static_cast<int8_t>(x[0]), static_cast<int8_t>(y[0]));
    case 8: {
      DECIMAL p, q;
      VltReadDecimalCell(x, p);
      VltReadDecimalCell(y, q);
      const HRESULT r = kwdec::Cmp(p, q);
      return r == kVarCmpLt ? -1 : r == kVarCmpGt ? 1 : 0;
    }
    case 15:
      return order(VltCellU32(x, 0), VltCellU32(y, 0));
    case 11:
    case 13:
    case 17:
    case 18:
    case 22:
    case 24:
    case 25:
    case 26: {
      const int32_t size = VltKindCellSize(storageClass);
      if (storageClass != 24) {
        const bool setA = VltCellI32(x, 0) == size;
        const bool setB = VltCellI32(y, 0) == size;
        if (!setA || !setB) return setA == setB ? 0 : setA ? 1 : -1;
      }
      const int r = std::memcmp(x, y, size_t(size));
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    default:
      return -2;
  }
}

int VltDb::CompareRecords(int32_t rowA, int32_t rowB) {
  if (!IsValidRow(rowA) || !IsValidRow(rowB) || rowA == rowB) return 0;
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    const VltDbField& f = *Fields[size_t(i)];
    if (IsVirtualLinkField(f) || IsVirtualColumn(f) || f.GetCellSize() <= 0) continue;
    const int r = CompareCells(f.GetCell(rowA), f.GetCell(rowB), f.GetValueKind());
    if (r == -1 || r == 1) return r;
  }
  return 0;
}

int VltDb::CompareRecordsBy(int32_t rowA, int32_t rowB, const std::vector<int32_t>& fields) {
  if (!IsValidRow(rowA) || !IsValidRow(rowB) || rowA == rowB) return 0;
  for (int32_t i : fields) {
    const VltDbField* f = GetField(i);
    if (!f || IsVirtualLinkField(*f) || IsCalcField(i) || f->GetCellSize() <= 0) continue;
    const int r = CompareCells(f->GetCell(rowA), f->GetCell(rowB), f->GetValueKind());
    if (r == -1 || r == 1) return r;
  }
  return 0;
}

bool VltDb::HasAnyValue(int32_t row) {
  if (!IsValidRow(row)) return false;
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    const VltDbField& f = *Fields[size_t(i)];
    if (IsVirtualLinkField(f) || IsVirtualColumn(f)) continue;
    const void* raw = GetText(i, row, true, nullptr);
    if (!raw) continue;
    const auto* c = static_cast<const uint8_t*>(raw);
    const int32_t kind = f.GetValueKind();
    bool has = false;
    switch (kind) {
      case 0:
        has = *static_cast<const char16_t*>(raw) != 0;
        break;
      case 1:
      case 24:
        has = VltCellI32(c, 0) != 0;
        break;
      case 3:
        has = VltCellI64(c) != 0;
        break;
      case 4: {
        const double v = VltCellF64(c, 0);
        has = f.Type == kVltTypeDateTime ? v != 0 && v >= -693959 && v <= 2958465 : v != 0;
        break;
      }
      case 5:
      case 12:
      case 15:
      case 30:
      case 31:
        has = true;
        break;
      case 8: {
        DECIMAL d;
        VltReadDecimalCell(c, d);
        has = kwdec::Cmp(d, DECIMAL()) != kVarCmpEq;
        break;
      }
      case 16:
        has = VltCellF64(c, 0) != 0;
        break;
      case 11:
      case 13:
      case 17:
      case 18:
      case 22:
      case 25:
      case 26:
        has = VltCellI32(c, 0) == VltKindCellSize(kind);
        break;
      default:
        break;
    }
    if (has) return true;
  }
  return false;
}

int32_t VltDb::ListDistinctValues(int32_t field, bool allLinked, std::vector<KwString>& out, int32_t maxCount,
                                  KwProgress* progress) {
  if (!GetField(field)) return 0;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(0, RecordCount)), 0) : 0;
  std::set<KwString> seen;
  bool over = false;
  for (int32_t record = 1; record <= RecordCount; ++record) {
    if (progress && (uint32_t(record) & mask) == 1 && progress->SetPos(record, RecordCount)) break;
    if (!IsRecordAlive(record)) continue;
    if (allLinked) {
      std::vector<_DBFIELD_DATA> refs;
      GetValueRefEx(field, record, refs, 10);
      for (const _DBFIELD_DATA& ref : refs) {
        if (over) break;
        KwString text;
        if (!ref.IsNull) ref.SrcField->FormatValue(ref.ValuePtr, text, 4096, ref.ValueLength);
        seen.insert(std::move(text));
        over = seen.size() > size_t(std::max(0, maxCount));
      }
    } else if (!over) {
      KwString text;
      GetValueText(field, record, text, 4095, false);
      seen.insert(std::move(text));
      over = seen.size() > size_t(std::max(0, maxCount));
    }
  }
  if (over) return 0;
  std::vector<KwString> texts(seen.begin(), seen.end());
  const int32_t storage = GetFieldType(field, true, 10);
  if (storage == 1 || storage == 3 || storage == 4 || storage == 16) {
    std::stable_sort(texts.begin(), texts.end(), [](const KwString& a, const KwString& b) {
      return KwWtof(a) < KwWtof(b);
    });
  } else {
    std::stable_sort(texts.begin(), texts.end(), [](const KwString& a, const KwString& b) {
      return KwCompareTextUser(a.c_str(), b.c_str()) < 0;
    });
  }
  out = std::move(texts);
  return static_cast<int32_t>(out.size());
}

// ---- fields that link to this table ----

void VltDb::FindLinksInLayer(VltDbOwnerLayer& layer, std::vector<DbLinkRef>& list) const {
  static constexpr int32_t kKinds[] = {2, 1, 3, 4};  // nodes, arcs, polygons, points
  for (int32_t kind : kKinds) {
    const VltDb* db = layer.GetItemDb(kind);
    if (!db) continue;
    for (int32_t i = 0; i < db->GetFieldCount(); ++i) {
      const DataBaseLink& link = db->Fields[size_t(i)]->DbLink;
      if (link.Status != 2 || uint32_t(link.LinkedDbId) != GetId()) continue;
      DbLinkRef ref;
      ref.OwnerId = layer.GetLayerBase().GetOwnerId();
      ref.LayerId = layer.GetLayerBase().GetId();
      ref.ItemKind = kind;
      ref.FieldIndex = i;
      ref.Link = link;
      ref.Link.IndexArray.clear();  // the cache stays with the field
      list.push_back(std::move(ref));
    }
  }
}

int VltDb::FindLinkingFields(std::vector<DbLinkRef>& list, bool withWideArea, KwProgress* progress) const {
  VltDbServices* services = VltDbServicesFind();
  if (!services || !services->projects) return list.empty() ? 0 : 1;
  std::vector<VltDbOwnerLayer*> layers;
  if (!services->projects->ListLayers(layers, withWideArea, progress)) return 0;
  for (VltDbOwnerLayer* layer : layers)
    if (layer) FindLinksInLayer(*layer, list);
  return list.empty() ? 0 : 1;
}
