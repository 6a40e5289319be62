#include "model/db/VltDbField.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/KwFile.h"
#include "model/base/VltFileError.h"
#include "model/base/VltSection.h"
#include "model/db/VltFieldType.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"

namespace {

constexpr int32_t kCalcHeadSize = 32;
constexpr int32_t kRankHeadSize = 544;
constexpr int32_t kRankEntrySize = 24;
constexpr int32_t kEnumHeadSize = 28;
constexpr int32_t kEnumEntrySize = 520;
constexpr uint32_t kBlockTableOffset = 2948;

// A fixed text array of `units` units: up to its first NUL, at most units - 1 kept.
KwString FixedText(KwBinaryReader& in, size_t units) {
  KwString text;
  in.ReadFixedString(text, units);
  if (text.size() > units - 1) text.resize(units - 1);
  return text;
}

// UTF-16LE units of a byte block (an odd last byte is dropped), up to the first NUL.
KwString UnitsText(const uint8_t* bytes, size_t byteCount) {
  KwString text;
  for (size_t i = 0; i + 1 < byteCount; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

void WriteUnits(KwBinaryWriter& w, KwStringView text) {
  for (char16_t c : text) w.WriteU16(c);
}

constexpr const char16_t* kCutShort = u"the field definition is cut short";

int Broken(const char16_t* what) {
  return VltFail(nullptr, kVltErrBroken, KwString(u"the field definition is damaged: ") + what);
}

}  // namespace

// ---- construction ----

void VltDbField::InitType(int32_t type) {
  Name.clear();
  Head.clear();
  Tail.clear();
  Type = type;
  Align = 0;
  Flags = 0;
  ModeEx = 0;
  CharSize = 16;
  ExtraInt1 = 0;
  FieldSize = 64;
  Disp1 = 8;
  Disp2 = 1;
  DateTimeType = 0x12;
  DateTimeTypeEx = 0;
  DispKeyF = DispKeyB = 0;
  RenderKey = RenderSubKey = 0;
  AttachKey = SearchKey = 0;
  HeadHide = TailHide = 1;
  Lock = Qdisp = 0;
  Hide.fill(0);
  DbLink.Status = DbLink.Mode = 0;
  DbLink.RefField.clear();
  DbLink.DbName.clear();
  DbLink.KeyField.clear();
  DbLink.MapField.clear();
  DbLink.RefIndex = DbLink.KeyIndex = DbLink.MapIndex = -1;
  DbLink.LinkedDbId = 0;
  DbLink.IndexArrayAnnounced = false;
  LinkKeys.fill(VltLinkKeyPair{});
  CalcKind = CalcTrigger = 0;
  ZeroNul = AutoNumber = ShowEmpty = Html = CmykMode = ShowLinkKey = ImeMode = Private = BlankMode = ExtraByte = 0;
  BlankChar = 0;
  BackColorSet = 0;
  BackColor = 0xFFFFFF;
  MarkWhite = 0;
  AccessLevels.fill(0);
  ExtraInt2 = 0;
  StoreFlags = 0;
  TrueText = u"On";
  FalseText = u"Off";
  OldIndex = OrderKey = 0;
  GridWords.fill(0);
}

void VltDbField::FreeData() {
  m_cells = {};
  m_scratch = {};
  m_flags = {};
  m_scratchFlags = {};
  m_rows = -1;
  DbLink.IndexArray = {};
  DbLink.IndexArrayAnnounced = false;
  Calc.reset();
  Rank.reset();
  Enum.clear();
  ChartBlock.clear();
  Note.reset();
  m_textHeap.reset();
  m_cellHeap.reset();
  FreeText.clear();
  OptionText.clear();
}

VltDbField::VltDbField(const VltDbField& other) {
  InitType(0);
  const std::vector<uint8_t> bytes = other.ToBytes();
  FromBytes(bytes.data(), bytes.size());
}

void VltDbField::CopyRuntimeWords(const VltDbField& other) {
  OldIndex = other.OldIndex;
  OrderKey = other.OrderKey;
  GridWords = other.GridWords;
}

std::unique_ptr<VltDbField> VltDbField::Clone() const {
  auto field = std::make_unique<VltDbField>(*this);
  field->OldIndex = OldIndex;
  field->OrderKey = OrderKey;
  return field;
}

void VltDbField::Assign(const VltDbField& other) {
  if (&other == this) return;
  FreeData();
  InitType(0);
  const std::vector<uint8_t> bytes = other.ToBytes();
  FromBytes(bytes.data(), bytes.size());
  CopyRuntimeWords(other);
  if (other.m_textHeap) m_textHeap = std::make_unique<VltTextHeap>(VltTextHeap::kTextLayout);
  if (other.m_cellHeap) m_cellHeap = std::make_unique<VltTextHeap>(VltTextHeap::kCellLayout);
}

void VltDbField::FromDescriptor(const VltFieldDescriptor& d) {
  FreeData();
  InitType(0);
  auto text = [](const char16_t* p) { return p ? KwString(p) : KwString(); };
  Name = text(d.Name);
  Head = text(d.Head);
  Tail = text(d.Tail);
  // A code the type table does not know stores as text: it is read as the text field it
  // is, so that every form the table is saved in names the same type.
  Type = VltFieldTypeName(d.Type).empty() ? kVltTypeString : d.Type;
  Align = d.Align;
  Flags = d.Flags;
  ModeEx = d.ModeEx;
  CharSize = d.CharSize;
  FieldSize = d.FieldSize;
  Disp1 = d.Disp1;
  Disp2 = d.Disp2;
  DispKeyF = d.DispKeyF;
  DispKeyB = d.DispKeyB;
  RenderKey = d.RenderKey;
  AttachKey = d.AttachKey;
  Lock = d.Lock;
  Qdisp = d.Qdisp;
  Hide = d.Hide;
  DbLink.Status = d.LinkStatus;
  DbLink.Mode = d.LinkMode;
  DbLink.RefField = text(d.RefField);
  DbLink.DbName = text(d.DbName);
  DbLink.KeyField = text(d.KeyField);
  DbLink.MapField = text(d.MapField);
  HeadHide = Head.empty() ? 1 : 0;
  TailHide = Tail.empty() ? 1 : 0;
  // The older layouts marked a style sub-key with RenderKey 2.
  if (RenderKey == 2) {
    RenderKey = 0;
    RenderSubKey = 1;
  }
  if (d.CalcExpr) {
    SetCalcExpr(d.CalcExpr);
    if (*d.CalcExpr) CalcKind = 1;
  }
}

void VltDbField::FromTransferRecord(const VltFieldTransferRecord& r) {
  VltFieldDescriptor d;
  d.Name = r.Name.c_str();
  d.Head = r.Head.c_str();
  d.Tail = r.Tail.c_str();
  d.Type = r.Type;
  d.Align = r.Align;
  d.Flags = r.Flags;
  d.ModeEx = r.ModeEx;
  d.CharSize = r.CharSize;
  d.FieldSize = r.FieldSize;
  d.Disp1 = r.Disp1;
  d.Disp2 = r.Disp2;
  d.DispKeyF = r.DispKeyF;
  d.DispKeyB = r.DispKeyB;
  d.RenderKey = r.RenderKey;
  d.AttachKey = r.AttachKey;
  d.Lock = r.Lock;
  d.Qdisp = r.Qdisp;
  d.Hide = r.Hide;
  d.LinkStatus = r.LinkStatus;
  d.LinkMode = r.LinkMode;
  d.RefField = r.RefField.c_str();
  d.DbName = r.DbName.c_str();
  d.KeyField = r.KeyField.c_str();
  d.MapField = r.MapField.c_str();
  d.CalcExpr = r.CalcExpr.c_str();
  FromDescriptor(d);
}

// ---- the record ----

int VltDbField::Write(CFile& file) const {
  std::array<KwBinaryWriter, kBlockCount> blocks;
  if (Calc && !Calc->Expr.empty()) {
    KwBinaryWriter& b = blocks[0];
    b.WriteI32(kCalcHeadSize);
    b.WriteZeros(12);
    b.WriteI32(static_cast<int32_t>(Calc->Expr.size()));
    b.WriteZeros(12);
    WriteUnits(b, Calc->Expr);
  }
  if (Rank && !Rank->Entries.empty()) {
    KwBinaryWriter& b = blocks[1];
    b.WriteFixedString(Rank->Ref, 256);
    b.WriteI32(Rank->RefIndex);
    b.WriteI32(static_cast<int32_t>(Rank->Entries.size()));
    b.WriteZeros(24);
    for (const RankDef& e : Rank->Entries) {
      b.WriteI32(e.Rank);
      b.WriteU32(e.Flags);
      b.WriteF64(e.Range0);
      b.WriteF64(e.Range1);
    }
  }
  if (!ChartBlock.empty()) blocks[2].WriteBytes(ChartBlock.data(), ChartBlock.size());
  if (Note && Note->IsBound()) {
    KwMemFile mem;
    Note->Write(mem);
    blocks[3].WriteBytes(mem.GetBuffer(), static_cast<size_t>(mem.GetLength()));
  }
  WriteUnits(blocks[4], FreeText);
  blocks[5].WriteFixedString(TrueText, 32);
  blocks[5].WriteFixedString(FalseText, 32);
  if (!Enum.empty()) {
    KwBinaryWriter& b = blocks[6];
    b.WriteI32(static_cast<int32_t>(Enum.size()));
    b.WriteZeros(24);
    for (const VltEnumEntry& e : Enum) {
      b.WriteI32(e.Value);
      b.WriteZeros(4);
      b.WriteFixedString(e.Text, 256);
    }
  }
  for (const VltLinkKeyPair& k : LinkKeys) {
    KwBinaryWriter& b = blocks[7];
    b.WriteI32(k.InUse);
    b.WriteZeros(4);
    b.WriteFixedString(k.ThisField, 256);
    b.WriteFixedString(k.LinkedField, 256);
    b.WriteI32(k.ThisIndex);
    b.WriteI32(k.LinkedIndex);
  }
  WriteUnits(blocks[8], OptionText);

  KwBinaryWriter h;
  h.WriteI32(kHeaderSize);
  h.WriteU32((BackColor & 0xFFFFFF) | uint32_t(BackColorSet) << 24);
  h.WriteZeros(8);
  h.WriteFixedString(Name, 256);
  h.WriteFixedString(Head, 32);
  h.WriteFixedString(Tail, 32);
  for (int32_t v : {Type, Align, Flags, ModeEx, CharSize, FieldSize, Disp1, Disp2}) h.WriteI32(v);
  for (uint8_t v : {DispKeyF, DispKeyB, RenderKey, RenderSubKey, AttachKey, HeadHide, TailHide, SearchKey, DateTimeType,
                    ZeroNul, AutoNumber, ShowEmpty}) {
    h.WriteU8(v);
  }
  h.WriteBytes(Hide.data(), Hide.size());
  for (uint8_t v : {Lock, Qdisp, DateTimeTypeEx, Html, MarkWhite, CmykMode, ShowLinkKey, ImeMode}) h.WriteU8(v);
  h.WriteI32(DbLink.Status);
  h.WriteI32(DbLink.Mode);
  h.WriteFixedString(DbLink.RefField, 256);
  h.WriteFixedString(DbLink.DbName, 256);
  h.WriteFixedString(DbLink.KeyField, 256);
  h.WriteFixedString(DbLink.MapField, 256);
  h.WriteZeros(20);
  h.WriteU8(static_cast<uint8_t>(CalcKind));
  h.WriteU8(static_cast<uint8_t>(CalcTrigger));
  h.WriteZeros(2);
  h.WriteI32(ExtraInt1);
  h.WriteZeros(16);
  h.WriteBytes(AccessLevels.data(), AccessLevels.size());
  h.WriteI32(ExtraInt2);
  h.WriteU8(Private);
  h.WriteU8(BlankMode);
  h.WriteU8(ExtraByte);
  h.WriteU8(0);
  h.WriteI32(BlankChar);
  h.WriteU8(StoreFlags);
  h.WriteZeros(115);
  int64_t offset = kHeaderSize;
  for (const KwBinaryWriter& b : blocks) {
    h.WriteI32(static_cast<int32_t>(b.Size()));
    h.WriteI32(static_cast<int32_t>(offset));
    offset += static_cast<int64_t>(b.Size());
  }
  h.WriteZeros(56);
  VltWriteBuffer(file, h);
  for (const KwBinaryWriter& b : blocks) {
    if (b.Size() > 0) VltWriteBuffer(file, b);
  }
  return 1;
}

int VltDbField::Read(CFile& file) {
  std::vector<uint8_t> head(kHeaderSize);
  if (!VltReadExact(file, head.data(), head.size())) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  KwBinaryReader in(head);
  if (in.I32() != kHeaderSize) return VltFail(nullptr, kVltErrOtherKind, u"no field definition at this place");

  const uint32_t color = in.U32();
  BackColorSet = static_cast<uint8_t>(color >> 24);
  BackColor = BackColorSet ? (color & 0xFFFFFF) : 0xFFFFFF;
  in.Skip(8);
  Name = FixedText(in, 256);
  Head = FixedText(in, 32);
  Tail = FixedText(in, 32);
  for (int32_t* v : {&Type, &Align, &Flags, &ModeEx, &CharSize, &FieldSize, &Disp1, &Disp2}) *v = in.I32();
  if (VltFieldTypeName(Type).empty()) Type = kVltTypeString;  // an unknown code stores as text
  for (uint8_t* v : {&DispKeyF, &DispKeyB, &RenderKey, &RenderSubKey, &AttachKey, &HeadHide, &TailHide, &SearchKey,
                     &DateTimeType, &ZeroNul, &AutoNumber, &ShowEmpty}) {
    *v = in.U8();
  }
  in.ReadBytes(Hide.data(), Hide.size());
  for (uint8_t* v : {&Lock, &Qdisp, &DateTimeTypeEx, &Html, &MarkWhite, &CmykMode, &ShowLinkKey, &ImeMode}) {
    *v = in.U8();
  }
  DbLink.Status = in.I32();
  DbLink.Mode = in.I32();
  DbLink.RefField = FixedText(in, 256);
  DbLink.DbName = FixedText(in, 256);
  DbLink.KeyField = FixedText(in, 256);
  DbLink.MapField = FixedText(in, 256);
  in.Skip(20);
  CalcKind = in.U8();
  CalcTrigger = in.U8();
  in.Skip(2);
  ExtraInt1 = in.I32();
  in.Skip(16);
  in.ReadBytes(AccessLevels.data(), AccessLevels.size());
  ExtraInt2 = in.I32();
  Private = in.U8();
  BlankMode = in.U8();
  ExtraByte = in.U8();
  in.Skip(1);
  BlankChar = in.I32();
  StoreFlags = in.U8();
  DbLink.IndexArray = {};
  DbLink.IndexArrayAnnounced = false;

  std::array<int32_t, kBlockCount> sizes{};
  KwBinaryReader table(std::span<const uint8_t>(head).subspan(kBlockTableOffset));
  for (int32_t& size : sizes) {
    size = table.I32();
    table.Skip(4);
  }

  // Each block is taken whole by its size, so that no count inside it can reach past it.
  std::vector<uint8_t> block;
  auto take = [&](int32_t size) -> bool {
    block.clear();
    if (size < 0 || static_cast<uint64_t>(size) > VltBytesLeft(file)) return false;
    block.resize(static_cast<size_t>(size));
    return VltReadExact(file, block.data(), block.size());
  };
  auto i32 = [&](size_t offset) { return offset + 4 <= block.size() ? VltCellI32(block.data(), offset) : 0; };

  // 1 calculation.
  if (!take(sizes[0])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  if (!block.empty()) {
    if (block.size() < size_t(kCalcHeadSize) || i32(0) != kCalcHeadSize) return Broken(u"calculation head");
    const int32_t length = i32(16);
    if (length < 0 || size_t(length) * 2 > block.size() - kCalcHeadSize) return Broken(u"calculation text length");
    if (length > 0) {
      SetCalcExpr(UnitsText(block.data() + kCalcHeadSize, size_t(length) * 2).c_str());
    }
  }
  // 2 rank definition.
  if (!take(sizes[1])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  Rank.reset();
  if (!block.empty()) {
    if (block.size() < size_t(kRankHeadSize)) return Broken(u"rank head");
    const int32_t count = i32(516);
    if (count > 0) {
      if (size_t(count) > (block.size() - kRankHeadSize) / kRankEntrySize) return Broken(u"rank count");
      auto rank = std::make_unique<FieldRank>();
      KwBinaryReader r(block);
      rank->Ref = FixedText(r, 256);
      rank->RefIndex = r.I32();
      r.Skip(4 + 24);
      rank->Entries.resize(static_cast<size_t>(count));
      for (RankDef& e : rank->Entries) {
        e.Rank = r.I32();
        e.Flags = r.U32();
        e.Range0 = r.F64();
        e.Range1 = r.F64();
      }
      Rank = std::move(rank);
    }
  }
  // 3 chart and 4 note definitions.
  if (!take(sizes[2])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  ChartBlock = block;
  if (!take(sizes[3])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  Note.reset();
  if (!block.empty()) {
    KwMemFile mem(block.data(), block.size(), 0, false);
    auto note = std::make_unique<VltNoteDef>();
    if (note->Read(mem)) Note = std::move(note);
  }
  // 5 free text, 6 Boolean texts.
  if (!take(sizes[4])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  FreeText = UnitsText(block.data(), block.size());
  if (!take(sizes[5])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  {
    const size_t first = std::min<size_t>(block.size() / 2, 64);
    const size_t second = std::min<size_t>(block.size() - first, 64);
    // The last character read ends each text.
    auto boolText = [&](size_t at, size_t bytes) {
      KwString t = UnitsText(block.data() + at, bytes);
      const size_t keep = bytes >= 2 ? bytes / 2 - 1 : 0;
      if (t.size() > keep) t.resize(keep);
      return t;
    };
    TrueText = boolText(0, first);
    FalseText = boolText(first, second);
  }
  // 7 enumeration.
  if (!take(sizes[6])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  Enum.clear();
  if (!block.empty()) {
    if (block.size() < size_t(kEnumHeadSize)) return Broken(u"enumeration head");
    const int32_t count = i32(0);
    if (count > 0) {
      if (size_t(count) > (block.size() - kEnumHeadSize) / kEnumEntrySize) return Broken(u"enumeration count");
      KwBinaryReader r(std::span<const uint8_t>(block).subspan(kEnumHeadSize));
      Enum.resize(static_cast<size_t>(count));
      for (VltEnumEntry& e : Enum) {
        e.Value = r.I32();
        r.Skip(4);
        e.Text = FixedText(r, 256);
      }
    }
  }
  // 8 link key pairs.
  if (!take(sizes[7])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  LinkKeys.fill(VltLinkKeyPair{});
  {
    KwBinaryReader r(block);
    const size_t count = std::min<size_t>(block.size() / kLinkKeyEntrySize, kLinkKeyCount);
    for (size_t i = 0; i < count; ++i) {
      VltLinkKeyPair& k = LinkKeys[i];
      k.InUse = r.I32();
      r.Skip(4);
      k.ThisField = FixedText(r, 256);
      k.LinkedField = FixedText(r, 256);
      k.ThisIndex = r.I32();
      k.LinkedIndex = r.I32();
    }
  }
  // 9 option text.
  if (!take(sizes[8])) return VltFail(nullptr, kVltErrReadFailed, kCutShort);
  OptionText = UnitsText(block.data(), block.size());
  return 1;
}

std::vector<uint8_t> VltDbField::ToBytes() const {
  KwMemFile mem;
  Write(mem);
  return std::vector<uint8_t>(mem.GetBuffer(), mem.GetBuffer() + mem.GetLength());
}

int VltDbField::FromBytes(const uint8_t* data, size_t length) {
  if (!data) return 0;
  KwMemFile mem(const_cast<uint8_t*>(data), length, 0, false);
  return Read(mem);
}

// ---- type and kind ----

int32_t VltDbField::GetValueKind() const {
  if (DbLink.Status != 0 && (DbLink.Mode & 1)) return kVltKindLinkRead;
  if ((CalcKind == 1 || CalcKind == 3) && CalcTrigger == 0) return kVltKindCalculated;
  if (CalcKind == 2) return kVltKindRanked;
  if (DbLink.Status != 0) return Type == 0 ? 0 : 1;
  return GetStorageClass();
}

int32_t VltDbField::GetValueType() const {
  const int32_t kind = GetValueKind();
  if (kind >= kVltKindRanked) return kind;
  if (DbLink.Status != 0) return kind;
  return Type;
}

KwString VltDbField::GetBoolText(const VltDbField* field, uint8_t value) {
  if (value == 1) return field ? field->TrueText : KwString(u"On");
  if (value == 0) return field ? field->FalseText : KwString(u"Off");
  return u"***";
}

// ---- cells ----

int32_t VltDbField::GetCellSize(const VltDbField* field) {
  if (!field) return 0;
  if (field->CalcKind != 0 && field->CalcTrigger == 0) return 0;
  const int32_t kind = field->GetValueKind();
  if (kind == kVltKindLinkRead) return 0;
  return VltKindCellSize(kind);
}

int VltDbField::AllocCells(int32_t rows) {
  if (rows < 0) return 0;
  const size_t size = static_cast<size_t>(GetCellSize());
  const bool flags = (StoreFlags & 1) != 0;
  const int32_t kind = GetValueKind();
  try {
    std::vector<uint8_t> cells = m_cells, scratch = m_scratch, cellFlags = m_flags, scratchFlags = m_scratchFlags;
    cells.resize((static_cast<size_t>(rows) + 1) * size);
    scratch.resize(kScratchCells * size);
    if (flags) {
      cellFlags.resize(static_cast<size_t>(rows) + 1);
      scratchFlags.resize(kScratchCells);
    }
    if (kind == 0 && !m_textHeap) m_textHeap = std::make_unique<VltTextHeap>(VltTextHeap::kTextLayout);
    if ((kind == 30 || kind == 31) && !m_cellHeap) m_cellHeap = std::make_unique<VltTextHeap>(VltTextHeap::kCellLayout);
    m_cells.swap(cells);
    m_scratch.swap(scratch);
    m_flags.swap(cellFlags);
    m_scratchFlags.swap(scratchFlags);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  m_rows = rows;
  return 1;
}

int32_t VltDbField::CellIndex(int32_t record) const {
  if (record >= 0) return m_rows >= 0 && record <= m_rows ? record : -1;
  return record >= -kScratchCells ? -record - 1 : -1;
}

uint8_t* VltDbField::CellAt(int32_t record) const {
  const size_t size = static_cast<size_t>(GetCellSize());
  const int32_t index = CellIndex(record);
  if (size == 0 || index < 0) return nullptr;
  std::vector<uint8_t>& array = record >= 0 ? m_cells : m_scratch;
  const size_t at = static_cast<size_t>(index) * size;
  return at + size <= array.size() ? array.data() + at : nullptr;
}

uint8_t* VltDbField::FlagAt(int32_t record) const {
  if (!(StoreFlags & 1)) return nullptr;
  const int32_t index = CellIndex(record);
  if (index < 0) return nullptr;
  std::vector<uint8_t>& array = record >= 0 ? m_flags : m_scratchFlags;
  return static_cast<size_t>(index) < array.size() ? array.data() + index : nullptr;
}

void VltDbField::TakeCells(VltDbField& other) {
  if (&other == this) return;
  m_cells = std::move(other.m_cells);
  m_scratch = std::move(other.m_scratch);
  m_flags = std::move(other.m_flags);
  m_scratchFlags = std::move(other.m_scratchFlags);
  m_rows = other.m_rows;
  m_textHeap = std::move(other.m_textHeap);
  m_cellHeap = std::move(other.m_cellHeap);
  DbLink.IndexArray = std::move(other.DbLink.IndexArray);
  other.m_cells = {};
  other.m_scratch = {};
  other.m_flags = {};
  other.m_scratchFlags = {};
  other.m_rows = -1;
  other.DbLink.IndexArray = {};
}

uint8_t* VltDbField::GetCellSlot(int32_t record) { return CellAt(record); }
const uint8_t* VltDbField::GetCellSlot(int32_t record) const { return CellAt(record); }

const void* VltDbField::GetCell(int32_t record, uint32_t* length) const {
  if (length) *length = 0;
  const uint8_t* slot = CellAt(record);
  if (!slot) return nullptr;
  if (m_textHeap) {
    const KwStringView text = m_textHeap->GetText(VltCellU32(slot, 0));
    return text.empty() ? u"" : text.data();
  }
  if (m_cellHeap) return m_cellHeap->GetCell(VltCellU32(slot, 0), length);
  if (length) *length = static_cast<uint32_t>(GetCellSize());
  return slot;
}

uint32_t VltDbField::GetCellDataSize(int32_t record) const {
  const uint8_t* slot = CellAt(record);
  if (!slot) return 0;
  if (m_textHeap) {
    const KwStringView text = m_textHeap->GetText(VltCellU32(slot, 0));
    return text.empty() ? 0 : static_cast<uint32_t>((text.size() + 1) * 2);
  }
  if (m_cellHeap) {
    uint32_t length = 0;
    m_cellHeap->GetCell(VltCellU32(slot, 0), &length);
    return length;
  }
  return static_cast<uint32_t>(GetCellSize());
}

int VltDbField::SetCellText(int32_t record, const char16_t* text) {
  uint8_t* slot = CellAt(record);
  if (!slot) return 0;
  if (!m_textHeap) m_textHeap = std::make_unique<VltTextHeap>(VltTextHeap::kTextLayout);
  const uint32_t handle = m_textHeap->AddTextOpt(VltCellU32(slot, 0), text ? text : u"");
  if (handle == 0) return 0;
  VltPutU32(slot, 0, handle);
  return 1;
}

int VltDbField::SetCellData(int32_t record, const void* bytes, uint32_t length) {
  uint8_t* slot = CellAt(record);
  if (!slot) return 0;
  if (!m_cellHeap) m_cellHeap = std::make_unique<VltTextHeap>(VltTextHeap::kCellLayout);
  const uint32_t index = bytes && length ? m_cellHeap->SetCell(VltCellU32(slot, 0), bytes, length) : 0;
  VltPutU32(slot, 0, index);
  return 1;
}

uint8_t VltDbField::GetRecordFlag(int32_t record) const {
  const uint8_t* flag = FlagAt(record);
  return flag ? *flag : 0;
}

void VltDbField::SetRecordFlag(int32_t record, uint8_t value) {
  if (uint8_t* flag = FlagAt(record)) *flag = value;
}

// ---- attached definitions ----

void VltDbField::SetCalcExpr(const char16_t* text) {
  if (!text) {
    Calc.reset();
    return;
  }
  if (!Calc) Calc = std::make_unique<FieldCalc>();
  Calc->Expr = text;
}

void VltDbField::SetRankDef(const FieldRank& rank) { Rank = std::make_unique<FieldRank>(rank); }

void VltDbField::SetNoteDef(const VltNoteDef* def) {
  Note.reset();
  if (!def) return;
  // Through the stored form, as every block record is copied.
  KwMemFile mem;
  def->Write(mem);
  mem.Seek(0, CFile::begin);
  auto copy = std::make_unique<VltNoteDef>();
  if (copy->Read(mem)) Note = std::move(copy);
}

const KwString* VltDbField::FindEnumText(int32_t value) const {
  for (const VltEnumEntry& e : Enum) {
    if (e.Value == value) return &e.Text;
  }
  return nullptr;
}

// ---- comparison ----

bool VltDbField::IsSame(const VltDbField& o, bool withCells) const {
  if (Name != o.Name || Head != o.Head || Tail != o.Tail || HeadHide != o.HeadHide || TailHide != o.TailHide)
    return false;
  if (Type != o.Type || Align != o.Align || Flags != o.Flags || ModeEx != o.ModeEx || CharSize != o.CharSize ||
      FieldSize != o.FieldSize || Disp1 != o.Disp1 || Disp2 != o.Disp2) {
    return false;
  }
  if (DispKeyF != o.DispKeyF || DispKeyB != o.DispKeyB || Qdisp != o.Qdisp || RenderKey != o.RenderKey ||
      DateTimeType != o.DateTimeType || DateTimeTypeEx != o.DateTimeTypeEx) {
    return false;
  }
  if (ZeroNul != o.ZeroNul || AutoNumber != o.AutoNumber || ShowEmpty != o.ShowEmpty || Html != o.Html ||
      CmykMode != o.CmykMode || ShowLinkKey != o.ShowLinkKey || ImeMode != o.ImeMode || Private != o.Private ||
      BlankMode != o.BlankMode || BlankChar != o.BlankChar || ExtraByte != o.ExtraByte || Hide != o.Hide) {
    return false;
  }
  if (BackColorSet != o.BackColorSet || (BackColorSet && BackColor != o.BackColor) || MarkWhite != o.MarkWhite) {
    return false;
  }
  if (AccessLevels[0] != o.AccessLevels[0] || AccessLevels[1] != o.AccessLevels[1] ||
      AccessLevels[2] != o.AccessLevels[2] || ExtraInt2 != o.ExtraInt2 || FreeText != o.FreeText) {
    return false;
  }
  if ((DbLink.Status != 0) != (o.DbLink.Status != 0)) return false;
  if (DbLink.Status != 0) {
    if (DbLink.Mode != o.DbLink.Mode || DbLink.DbName != o.DbLink.DbName || DbLink.KeyField != o.DbLink.KeyField ||
        DbLink.MapField != o.DbLink.MapField) {
      return false;
    }
    if ((DbLink.Mode & 1) && DbLink.RefField != o.DbLink.RefField) return false;
  }
  if (CalcKind != o.CalcKind || CalcTrigger != o.CalcTrigger || GetCalcExpr() != o.GetCalcExpr()) return false;
  if (!Rank != !o.Rank) return false;
  if (Rank) {
    if (Rank->Ref != o.Rank->Ref || Rank->Entries.size() != o.Rank->Entries.size()) return false;
    for (size_t i = 0; i < Rank->Entries.size(); ++i) {
      const RankDef& a = Rank->Entries[i];
      const RankDef& b = o.Rank->Entries[i];
      if (a.Rank != b.Rank || a.Range0 != b.Range0 || a.Range1 != b.Range1) return false;
    }
  }
  if (ChartBlock != o.ChartBlock) return false;
  if (!Note != !o.Note) return false;
  if (Note) {
    KwMemFile a, b;
    Note->Write(a);
    o.Note->Write(b);
    if (a.GetLength() != b.GetLength() || std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength()) != 0) return false;
  }
  if (withCells) {
    const int32_t size = GetCellSize();
    if (size != o.GetCellSize()) return false;
    const uint8_t* a = CellAt(0);
    const uint8_t* b = o.CellAt(0);
    if (a && b && std::memcmp(a, b, static_cast<size_t>(size)) != 0) return false;
  }
  return true;
}
