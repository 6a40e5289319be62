// The palette window of a rendering-parameter set: its list of style ids, the usage
// counts that let a legend list only the styles drawn, and the layout of the legend's
// grid (entries, sub-columns, rows, default column widths and row heights).
#include <cstdlib>

#include "model/render/RenderParams.h"

namespace {

bool IsDefaultStyle(int32_t range0, int32_t range1) { return range0 == kDefaultRange0 && range1 == kDefaultRange1; }

template <class Entry>
void CountUse(std::vector<Entry>& table, int32_t code, const double* scale, int32_t count, double value) {
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    const auto& r = it->Style;
    if (r.Range0 <= code && code <= r.Range1 && (!scale || ScaleDispControl::Contains(&r.Scale, *scale))) {
      it->UsageCount += count;
      it->UsageValue += value;
      return;
    }
  }
}

template <class Entry>
bool UsedAt(const std::vector<Entry>& table, uint32_t index) {
  return index < table.size() && table[index].UsageCount >= 1;
}

// Role of a sub-column and the number of sub-columns per entry.
int CellRole(const PaletteWindowBlock& b, int column, int& per) {
  const bool c = b.ModeCaption != 0, r = b.ModeRange != 0;
  per = 1 + (c ? 1 : 0) + (r ? 1 : 0);
  if (c && r) return column % 3;
  if (c) return column % 2;
  if (r) return 2 * (column % 2);
  return 0;
}

}  // namespace

uint32_t RenderParams::GetPaletteId(int n) const {
  return n >= 0 && n < GetPaletteIdCount() ? PaletteIds[size_t(n)] : 0;
}

uint32_t RenderParams::GetPaletteKind(int n) const { return GetPaletteId(n) & 0xFF000000u; }

PaletteStyleRef RenderParams::GetPaletteStyle(int n) {
  PaletteStyleRef ref;
  if (n < 0 || n >= GetPaletteIdCount()) return ref;
  const uint32_t id = PaletteIds[size_t(n)];
  const int i = static_cast<int>(PaletteId::Index(id));
  const void* record = nullptr;
  uint32_t kind = 0;
  if (PaletteId::IsPen(id)) {
    record = GetArcPen(i, 0, nullptr);
    kind = PaletteId::kPen;
  } else if (PaletteId::IsBrush(id)) {
    record = GetPolBrush(i, 0, nullptr);
    kind = PaletteId::kBrush;
  } else if (PaletteId::IsPntPat(id)) {
    record = GetPntPat(i, 0, nullptr);
    kind = PaletteId::kPntPat;
  } else if (PaletteId::IsArcArrow(id)) {
    record = GetArcArrow(i, 0, nullptr);
    kind = PaletteId::kArcArrow;
  } else if (PaletteId::IsTextBox(id)) {
    record = GetTextBox(i, 0, nullptr);
    kind = PaletteId::kTextBox;
  }
  if (record) {
    ref.kind = kind;
    ref.record = record;
  }
  return ref;
}

int RenderParams::RebuildPaletteIds(int flags) {
  PaletteIds.clear();
  const int stable = flags & 1;
  if (GetArcPenCount() > 1) SortArcPens(stable);
  if (GetPolBrushCount() > 1) SortPolBrushes(stable);
  if (GetPntPatCount() > 1) SortPntPats(stable);
  if (GetArcArrowCount() > 1) SortArcArrows(stable);
  if (GetTextBoxCount() > 1) SortTextBoxes(stable);
  const bool reverse = (flags & 0x100) != 0;
  const std::pair<int, uint32_t> tables[] = {{GetArcPenCount(), PaletteId::kPen},
                                             {GetPolBrushCount(), PaletteId::kBrush},
                                             {GetPntPatCount(), PaletteId::kPntPat},
                                             {GetArcArrowCount(), PaletteId::kArcArrow},
                                             {GetTextBoxCount(), PaletteId::kTextBox}};
  for (const auto& [count, kind] : tables)
    for (int i = 0; i < count; ++i) PaletteIds.push_back(kind | static_cast<uint32_t>(reverse ? count - 1 - i : i));
  return 1;
}

bool RenderParams::PaletteIdsFitTables() const {
  if (PaletteIds.empty() || GetPaletteIdCount() != GetStyleCount()) return false;
  const std::pair<uint32_t, int> tables[] = {{PaletteId::kPen, GetArcPenCount()},
                                             {PaletteId::kBrush, GetPolBrushCount()},
                                             {PaletteId::kPntPat, GetPntPatCount()},
                                             {PaletteId::kArcArrow, GetArcArrowCount()},
                                             {PaletteId::kTextBox, GetTextBoxCount()}};
  for (uint32_t id : PaletteIds) {
    bool named = false;
    for (const auto& [kind, count] : tables)
      if ((id & kind) && PaletteId::Index(id) < static_cast<uint32_t>(count)) named = true;
    if (!named) return false;
  }
  return true;
}

bool RenderParams::GetPaletteWindow(PaletteWindowBlock& out) const {
  out = Palette;
  return Palette.BlockSize == static_cast<int32_t>(PaletteWindowBlock::kSize);
}

bool RenderParams::GetColumnWidths(std::vector<int32_t>& out) const {
  out = ColumnWidths;
  return !ColumnWidths.empty();
}

void RenderParams::CountPenUse(int32_t code, const double* scale, int32_t count, double value) {
  CountUse(ArcPens, code, scale, count, value);
}
void RenderParams::CountBrushUse(int32_t code, const double* scale, int32_t count, double value) {
  CountUse(PolBrushes, code, scale, count, value);
}
void RenderParams::CountPntPatUse(int32_t code, const double* scale, int32_t count, double value) {
  CountUse(PntPats, code, scale, count, value);
}

bool RenderParams::GetPaletteCell(int column, int row, const std::vector<int>& entries, int subColumns, int rows,
                                  int& entry, int& role) const {
  if (column < 0 || row < 0) return false;
  int per = 1;
  role = CellRole(Palette, column, per);
  const long long k = Palette.Unnamed140 == 2 ? row + static_cast<long long>(rows) * (column / per)
                                              : (column + static_cast<long long>(row) * subColumns) / per;
  if (k < 0 || k >= static_cast<long long>(entries.size())) return false;
  entry = entries[size_t(k)];
  return true;
}

int RenderParams::LayoutPaletteWindow(std::vector<int>& entries, int& subColumns, int& rows,
                                      std::vector<int>& rowHeights, int flags) {
  PaletteWindowBlock block = Palette;
  if (block.BlockSize != static_cast<int32_t>(PaletteWindowBlock::kSize)) return 0;
  entries.clear();
  rowHeights.clear();
  const bool usedOnly = (flags & 1) != 0;
  const bool ignoreUse = (flags & 2) != 0;
  const bool testUse = usedOnly && !ignoreUse;

  for (int n = 0; n < GetPaletteIdCount(); ++n) {
    const PaletteStyleRef s = GetPaletteStyle(n);
    if (!s.record) continue;
    const uint32_t i = PaletteId::Index(PaletteIds[size_t(n)]);
    bool pass = false;
    if (const ArcPen* pen = s.Pen()) {
      pass = block.ModeArcPen && !(block.HideDefPen && IsDefaultStyle(pen->Range0, pen->Range1)) &&
             !(block.HideNullPen && (pen->Style & 0xF) == 5) && !(testUse && !UsedAt(ArcPens, i));
    } else if (const PolBrush* brush = s.Brush()) {
      pass = block.ModePolBrush && !(block.HideDefBrush && IsDefaultStyle(brush->Range0, brush->Range1)) &&
             !(block.HideNullBrush && brush->Pattern == PolBrush::kHollow) && !(testUse && !UsedAt(PolBrushes, i));
    } else if (const PntPat* pat = s.Point()) {
      const bool hidden = (block.HideDefPat && IsDefaultStyle(pat->Range0, pat->Range1)) ||
                          (block.HideNullPat && PntPat::GetImageKind(pat) == 0);
      if (s.kind == PaletteId::kPntPat)
        pass = block.ModePntPat && !hidden && !(testUse && !UsedAt(PntPats, i));
      else
        pass = (s.kind == PaletteId::kArcArrow ? block.ModeArcArrow : block.ModeTextBox) && !usedOnly && !hidden;
    }
    if (pass) entries.push_back(n);
  }

  int per = 1 + (block.ModeCaption ? 1 : 0) + (block.ModeRange ? 1 : 0);
  const int count = static_cast<int>(entries.size());
  int groups = 1, fixedRows = 0;
  if (count > 0) {
    if (block.ModeRetsu > 0 && block.Unnamed140 == 2) {
      fixedRows = std::min(block.ModeRetsu, count);
      groups = (count - 1) / fixedRows + 1;
    } else if (block.ModeDan > 0 && block.Unnamed140 == 1) {
      groups = std::max(1, std::min(block.ModeDan, count));
    }
  }
  subColumns = per * groups;
  rows = fixedRows > 0 ? fixedRows : (count - 1) / groups + 1;
  if (rows < 1) rows = 1;
  block.ModeDan = groups;
  block.ModeRetsu = fixedRows;

  const int g = std::abs(block.Font.lfHeight);
  std::vector<int32_t> widths;
  for (int c = 0; c < subColumns; ++c) widths.push_back(CellRole(block, c, per) == 0 ? 6 * g : 12 * g);
  if (!usedOnly || static_cast<int>(ColumnWidths.size()) != subColumns) ColumnWidths = widths;

  for (int r = 0; r < rows; ++r) {
    int h = 0;
    for (int c = 0; c < subColumns; ++c) {
      int entry = 0, role = 0;
      if (!GetPaletteCell(c, r, entries, subColumns, rows, entry, role)) continue;
      const bool pen = (PaletteIds[size_t(entry)] & PaletteId::kPen) != 0;
      h = std::max(h, pen ? 2 * g : 3 * g);
    }
    rowHeights.push_back(h);
  }
  Palette = block;
  return 1;
}
