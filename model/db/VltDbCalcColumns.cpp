// Calculated and ranked columns: compiling a column's expression through the installed
// calculator, resolving and evaluating rank tables, and the values records are sorted by.
#include <cstring>

#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"

namespace {

constexpr uint32_t kRankMarksEmpty = 0x1;
constexpr uint32_t kRankForEmpty = 0x2;
constexpr size_t kSortTextLimit = 8192;

VltDbCalculator& Calculator() {
  VltDbServices* services = VltDbServicesFind();
  static VltDbCalculator none;
  return services ? services->Calculator() : none;
}

}  // namespace

bool VltDb::CompileCalcExpr(const KwString& text, bool calcMode, std::vector<uint8_t>& items, int32_t& count) {
  return Calculator().CompileCalcExpr(*this, text, calcMode, items, count);
}

int VltDb::RunFieldCalc(int32_t field) {
  VltDbField* f = GetField(field);
  if (!f || (f->CalcKind != 1 && f->CalcKind != 3) || !f->Calc) return 0;
  FieldCalc& calc = *f->Calc;
  const bool calcMode = f->CalcKind == 3 || KwGetProfileInt(u"SystemEnvMgr", u"DbCalcMode", 0) != 0;
  std::vector<uint8_t> items;
  int32_t count = 0;
  if (!calc.Expr.empty() && CompileCalcExpr(calc.Expr, calcMode, items, count) && count > 0) {
    calc.Items = std::move(items);
    calc.ItemCount = count;
    return 1;
  }
  calc.Items.clear();
  calc.ItemCount = 0;
  return 0;
}

bool VltDb::ResolveRankRef(int32_t field) {
  VltDbField* f = GetField(field);
  if (!f || f->CalcKind != 2 || !f->Rank) return false;
  f->Rank->RefIndex = FindField(KwStringView(f->Rank->Ref));
  return f->Rank->RefIndex >= 0;
}

int32_t VltDb::GetRank(int32_t field, int32_t record, int32_t* emptyOut) {
  if (emptyOut) *emptyOut = 0;
  const VltDbField* f = GetField(field);
  if (!f || !f->IsRankReady()) return 0;
  const int32_t ref = f->Rank->RefIndex;
  if (ref < 0 || ref >= GetFieldCount() || ref == field) return 0;

  double value = 0;
  bool empty = false;
  _DBFIELD_DATA data;
  if (GetValueRef(ref, record, data, 10) && data.ValuePtr && data.SrcField) {
    empty = data.IsNull != 0;
    const auto* cell = static_cast<const uint8_t*>(data.ValuePtr);
    switch (data.SrcField->GetStorageClass()) {
      case 1:
      case 12:
        value = static_cast<int32_t>(VltCellU32(cell, 0));
        break;
      case 3:
        value = static_cast<double>(VltCellI64(cell));
        break;
      case 4:
        value = VltCellF64(cell, 0);
        break;
      case 13:
        value = VltCellF64(cell, 16);
        break;
      case 8:
        value = data.SrcDb ? data.SrcDb->GetDouble(data.SrcFieldIndex, data.SrcRow, 1) : 0;
        break;
      default: {
        KwString text;
        GetValueText(ref, record, text, 512, true);
        if (text.empty())
          empty = true;
        else
          value = KwParseDouble(text.c_str());
        break;
      }
    }
  }
  const std::vector<RankDef>& entries = f->Rank->Entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const RankDef& e = entries[i];
    bool match;
    if (empty)
      match = (e.Flags & kRankForEmpty) != 0;
    else if (e.Flags & kRankForEmpty)
      match = false;
    else
      match = e.Range0 <= value && (i + 1 == entries.size() ? value <= e.Range1 : value < e.Range1);
    if (!match) continue;
    if (emptyOut) *emptyOut = (e.Flags & kRankMarksEmpty) ? 1 : 0;
    return e.Rank;
  }
  return 0;
}

VltDb::SortValue VltDb::GetSortValue(int32_t field, int32_t record, bool linkedAll) {
  SortValue out;
  const VltDbField* f = GetField(field);
  if (!f) return out;
  if (IsCalcColumn(*f)) {
    if (GetValueRef(field, record, out.Ref, 1) && out.Ref.ValuePtr) out.Kind = 2;
    return out;
  }
  if (GetLinkStatus(field) != 0 || (linkedAll && GetLinkWord(field) != 0)) {
    std::vector<_DBFIELD_DATA> list;
    if (GetValueRefEx(field, record, list, 10) <= 0 || list.empty()) return out;
    bool anyText = false;
    for (const _DBFIELD_DATA& v : list) {
      if (!v.ValuePtr || !v.SrcField) continue;
      if (v.SrcField->GetStorageClass() != 0) {
        out.Text.clear();
        out.Kind = 2;
        out.Ref = v;
        return out;
      }
      if (out.Text.size() >= kSortTextLimit) continue;
      if (anyText) out.Text += u' ';
      out.Text += static_cast<const char16_t*>(v.ValuePtr);
      if (out.Text.size() > kSortTextLimit) out.Text.resize(kSortTextLimit);
      anyText = true;
    }
    out.Kind = anyText ? 1 : 0;
    return out;
  }
  if (GetText(field, record, false, &out.Ref)) out.Kind = 2;
  return out;
}
