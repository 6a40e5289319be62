// The field records of the older table layouts and the cell widths of their column
// stores. Both records are read whole into memory and taken apart at fixed offsets;
// every block that follows a record is checked against the bytes left in the file before
// it is allocated.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwFile.h"
#include "model/base/VltChartDef.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDbField.h"
#include "model/db/VltDbOldCells.h"
#include "model/db/VltFieldType.h"
#include "platform/KwBinary.h"

namespace {

constexpr size_t kRecordV6 = 3124;
constexpr size_t kRecordOld = 1764;
constexpr int32_t kCalcHeadV6 = 32;
constexpr size_t kCalcHeadOld = 24;
constexpr size_t kRankBlockV6 = 552;
constexpr size_t kRankHeadOld = 296;
constexpr size_t kRankEntry = 24;

uint64_t Left(CFile& file) {
  const uint64_t length = file.GetLength(), at = file.GetPosition();
  return at <= length ? length - at : 0;
}

bool ReadExact(CFile& file, std::vector<uint8_t>& out, uint64_t size) {
  if (size > Left(file)) return false;
  out.assign(size_t(size), 0);
  return size == 0 || file.Read(out.data(), uint32_t(size)) == size;
}

// A NUL-terminated UTF-16 text inside `units` units.
KwString WideAt(const uint8_t* p, size_t units) {
  KwString text;
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

void ReadRankEntries(const uint8_t* p, int32_t count, FieldRank& rank) {
  rank.Entries.resize(size_t(count));
  for (RankDef& e : rank.Entries) {
    e.Rank = VltCellI32(p, 0);
    e.Flags = VltCellU32(p, 4);
    e.Range0 = VltCellF64(p, 8);
    e.Range1 = VltCellF64(p, 16);
    p += kRankEntry;
  }
}

// Reads a rank definition's items after its head; a count below 1 drops the block.
bool ReadRank(CFile& file, VltDbField& f, KwString ref, int32_t count) {
  if (count < 1) return true;
  std::vector<uint8_t> items;
  if (!ReadExact(file, items, uint64_t(count) * kRankEntry)) return false;
  FieldRank rank;
  rank.Ref = std::move(ref);
  ReadRankEntries(items.data(), count, rank);
  f.SetRankDef(rank);
  return true;
}

// The members both records carry at the same relative places from `Type` on.
void ReadCommon(VltDbField& f, const uint8_t* r, size_t keys) {
  f.Type = VltCellI32(r, 0);
  if (VltFieldTypeName(f.Type).empty()) f.Type = kVltTypeString;  // an unknown code stores as text
  f.Align = VltCellI32(r, 4);
  f.Flags = VltCellI32(r, 8);
  f.ModeEx = VltCellI32(r, 12);
  f.CharSize = VltCellI32(r, 16);
  f.FieldSize = VltCellI32(r, 20);
  f.Disp1 = VltCellI32(r, 24);
  f.Disp2 = VltCellI32(r, 28);
  const uint8_t* k = r + keys;
  f.DispKeyF = k[0];
  f.DispKeyB = k[1];
  f.RenderKey = k[2];
  f.RenderSubKey = k[3];
  f.AttachKey = k[4];
  f.HeadHide = k[5];
  f.TailHide = k[6];
  f.SearchKey = k[7];
  f.DateTimeType = k[8];
}

// Bytes of an inline text cell of `bytes` text bytes with its terminator, rounded down to
// 4; a width no file can hold (from a damaged record) counts as no cells.
int32_t TextWidth(int64_t bytes) {
  const int64_t width = (bytes + 4) & ~int64_t(3);
  return width < 0 || width > (int64_t(1) << 28) ? 0 : int32_t(width);
}

}  // namespace

KwString VltOldText(const uint8_t* bytes, size_t size) {
  std::vector<char> buffer(size + 1, 0);
  if (size > 0) std::memcpy(buffer.data(), bytes, size);
  KwString text;
  KwMultiByteToString(text, buffer.data());
  return text;
}

int VltDbField::ReadRecordV6(CFile& file) {
  std::vector<uint8_t> b;
  if (!ReadExact(file, b, kRecordV6) || VltCellU32(b.data(), 0) != kRecordV6) return 0;
  const uint8_t* r = b.data();
  const uint32_t colour = VltCellU32(r, 4);
  BackColorSet = uint8_t(colour >> 24);
  BackColor = (colour >> 24) ? (colour & 0xFFFFFF) : 0xFFFFFF;
  Name = WideAt(r + 16, 256);
  Head = WideAt(r + 528, 32);
  Tail = WideAt(r + 592, 32);
  ReadCommon(*this, r + 656, 32);
  // Three option bytes, eight display bytes, the lock and quick-display bytes and three
  // more option bytes are carried as they are.
  ZeroNul = r[697];
  AutoNumber = r[698];
  ShowEmpty = r[699];
  std::copy_n(r + 700, 8, Hide.begin());
  Lock = r[708];
  Qdisp = r[709];
  DateTimeTypeEx = r[710];
  Html = r[711];
  CmykMode = r[712];
  DbLink.Status = VltCellI32(r, 716);
  DbLink.Mode = VltCellI32(r, 720);
  DbLink.RefField = WideAt(r + 724, 256);
  DbLink.DbName = WideAt(r + 1236, 256);
  DbLink.KeyField = WideAt(r + 1748, 256);
  DbLink.MapField = WideAt(r + 2260, 256);
  DbLink.IndexArray.clear();
  DbLink.IndexArrayAnnounced = false;
  CalcKind = VltCellI32(r, 2840);
  CalcTrigger = 0;
  ExtraInt2 = VltCellI32(r, 2844);
  ChartBlock.clear();
  Note.reset();

  if (VltCellI32(r, 2996) != 0) {
    std::vector<uint8_t> head;
    if (!ReadExact(file, head, kCalcHeadV6) || VltCellI32(head.data(), 0) != kCalcHeadV6) return 0;
    const int32_t n = VltCellI32(head.data(), 16);
    std::vector<uint8_t> units;
    if (n < 0 || !ReadExact(file, units, uint64_t(n) * 2)) return 0;
    SetCalcExpr(WideAt(units.data(), size_t(n)).c_str());
  }
  if (VltCellI32(r, 3004) != 0) {
    std::vector<uint8_t> block;
    if (!ReadExact(file, block, kRankBlockV6)) return 0;
    if (!ReadRank(file, *this, WideAt(block.data(), 256), VltCellI32(block.data(), 516))) return 0;
  }
  if (const int32_t size = VltCellI32(r, 3012); size > 0) {
    std::vector<uint8_t> block;
    if (!ReadExact(file, block, uint64_t(size))) return 0;
    KwMemFile in(block.data(), block.size(), 0, false);
    VltChartDef chart;
    if (chart.ReadBlock(in, size)) {
      KwMemFile out;
      chart.WriteBlock(out);
      ChartBlock.assign(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    }
  }
  if (const int32_t size = VltCellI32(r, 3020); size > 0) {
    if (uint64_t(size) > Left(file)) return 0;
    const int64_t end = int64_t(file.GetPosition()) + size;
    VltNoteDef note;
    if (note.ReadBlock(file, size)) SetNoteDef(&note);
    file.Seek(end, CFile::begin);
  }
  return 1;
}

int VltDbField::ReadRecordOld(CFile& file) {
  std::vector<uint8_t> b;
  if (!ReadExact(file, b, kRecordOld) || VltCellU32(b.data(), 0) != kRecordOld) return 0;
  const uint8_t* r = b.data();
  Name = VltOldText(r + 16, 256);
  Head = VltOldText(r + 272, 32);
  Tail = VltOldText(r + 304, 32);
  ReadCommon(*this, r + 336, 32);
  if (DateTimeType == 0) DateTimeType = 18;
  std::copy_n(r + 380, 8, Hide.begin());
  Lock = r[388];
  Qdisp = r[389];
  DbLink.Status = VltCellI32(r, 396);
  DbLink.Mode = VltCellI32(r, 400);
  DbLink.RefField = VltOldText(r + 412, 256);
  DbLink.DbName = VltOldText(r + 668, 256);
  DbLink.KeyField = VltOldText(r + 924, 256);
  DbLink.MapField = VltOldText(r + 1180, 256);
  DbLink.IndexArrayAnnounced = VltCellU32(r, 1436) == kIndexArrayMarker;
  CalcKind = VltCellI32(r, 1488);
  CalcTrigger = 0;

  if (VltCellI32(r, 1636) != 0) {
    std::vector<uint8_t> head, text;
    if (!ReadExact(file, head, kCalcHeadOld)) return 0;
    const int32_t n = VltCellI32(head.data(), 20);
    if (n < 0 || !ReadExact(file, text, uint64_t(n))) return 0;
    SetCalcExpr(VltOldText(text.data(), text.size()).c_str());
  }
  if (VltCellI32(r, 1644) != 0) {
    std::vector<uint8_t> head;
    if (!ReadExact(file, head, kRankHeadOld)) return 0;
    if (!ReadRank(file, *this, VltOldText(head.data(), 256), VltCellI32(head.data(), 260))) return 0;
  }
  return 1;
}

int32_t VltDbField::GetCellSizeV6() const {
  if (CalcKind != 0 || (DbLink.Status != 0 && (DbLink.Mode & 1))) return 0;
  const int32_t kind = GetValueKind();
  if (kind == 0) return TextWidth(int64_t(CharSize) * 2);
  return VltV6CellSize(kind);
}

int32_t VltDbField::GetCellSizeOld() const {
  if (CalcKind != 0 || (DbLink.Status != 0 && (DbLink.Mode & 1))) return 0;
  const int32_t kind = GetValueKind();
  if (kind == 0) return TextWidth(CharSize);
  return VltOldCellSize(kind);
}
