#include <gtest/gtest.h>

#include <cstring>

#include "foundation/KwFile.h"
#include "model/ModelTestUtil.h"
#include "model/db/VltDbField.h"

namespace {

using model_test::ByteFile;
using model_test::PutU32;
using model_test::U32At;

// ---- an independent builder of the record, from the layout table ----

struct Fixture {
  std::vector<uint8_t> b;
  void U8(size_t at, uint8_t v) { b.at(at) = v; }
  void U32(size_t at, uint32_t v) { PutU32(b, at, v); }
  void Text(size_t at, KwStringView t) {
    for (size_t i = 0; i < t.size(); ++i) {
      b.at(at + 2 * i) = uint8_t(t[i]);
      b.at(at + 2 * i + 1) = uint8_t(t[i] >> 8);
    }
  }
  void F64(size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(at, uint32_t(bits));
    U32(at + 4, uint32_t(bits >> 32));
  }
};

VltDbField SampleField() {
  VltDbField f(kVltTypeReal);
  f.Name = u"面積";
  f.Head = u"約";
  f.Tail = u"㎡";
  f.HeadHide = 0;
  f.TailHide = 0;
  f.Align = 6;
  f.Flags = VltDbField::kCurrency;
  f.ModeEx = 2;
  f.CharSize = 20;
  f.FieldSize = 30;
  f.Disp1 = 12;
  f.Disp2 = 2;
  f.DispKeyF = 1;
  f.RenderSubKey = 1;
  f.SearchKey = 1;
  f.DateTimeType = 0x70;
  f.DateTimeTypeEx = 0x11;
  f.ZeroNul = 1;
  f.Hide[3] = 1;
  f.Lock = 1;
  f.CmykMode = 1;
  f.ImeMode = 2;
  f.DbLink.Status = 1;
  f.DbLink.Mode = 2;
  f.DbLink.RefField = u"コード";
  f.DbLink.DbName = u"市町村";
  f.DbLink.KeyField = u"CODE";
  f.DbLink.MapField = u"NAME";
  f.CalcKind = 1;
  f.CalcTrigger = 1;
  f.SetCalcExpr(u"[A]*2");
  f.ExtraInt1 = 77;
  f.AccessLevels = {1, 2, 3, 4};
  f.ExtraInt2 = -5;
  f.Private = 1;
  f.BlankMode = 1;
  f.ExtraByte = 9;
  f.BlankChar = u'_';
  f.StoreFlags = 1;
  f.BackColorSet = 1;
  f.BackColor = 0x123456;
  FieldRank rank;
  rank.Ref = u"人口";
  rank.RefIndex = 3;
  rank.Entries = {{1, 1, 0.0, 100.0}, {2, 2, 100.0, 1e6}};
  f.SetRankDef(rank);
  f.FreeText = u"自由";
  f.TrueText = u"はい";
  f.FalseText = u"いいえ";
  f.Enum = {{7, u"七"}};
  f.LinkKeys[1] = {1, u"K1", u"K2", 4, 5};
  f.OptionText = u"MultiLinkSep=,";
  f.ChartBlock = {1, 2, 3, 4, 5};
  VltNoteDef note;
  note.SlotName[0] = u"面積";
  note.SlotIndex[0] = 0;
  f.SetNoteDef(&note);
  return f;
}

std::vector<uint8_t> ExpectedRecord(const VltDbField& f) {
  Fixture x{std::vector<uint8_t>(3076, 0)};
  x.U32(0, 3076);
  x.U32(4, 0x01123456);
  x.Text(16, u"面積");
  x.Text(528, u"約");
  x.Text(592, u"㎡");
  const uint32_t ints[] = {4, 6, 0x10, 2, 20, 30, 12, 2};
  for (size_t i = 0; i < 8; ++i) x.U32(656 + 4 * i, ints[i]);
  x.U8(688, 1);     // DispKeyF
  x.U8(691, 1);     // RenderSubKey
  x.U8(693, 0);     // Head Hide
  x.U8(694, 0);     // Tail Hide
  x.U8(695, 1);     // SearchKey
  x.U8(696, 0x70);  // DateTimeType
  x.U8(697, 1);     // ZeroNul
  x.U8(703, 1);     // hide place 3
  x.U8(708, 1);     // Lock
  x.U8(710, 0x11);  // DateTimeTypeEx
  x.U8(713, 1);     // CmykMode
  x.U8(715, 2);     // ImeMode
  x.U32(716, 1);
  x.U32(720, 2);
  x.Text(724, u"コード");
  x.Text(1236, u"市町村");
  x.Text(1748, u"CODE");
  x.Text(2260, u"NAME");
  x.U8(2792, 1);
  x.U8(2793, 1);
  x.U32(2796, 77);
  for (int i = 0; i < 4; ++i) x.U8(2816 + i, uint8_t(i + 1));
  x.U32(2820, uint32_t(-5));
  x.U8(2824, 1);
  x.U8(2825, 1);
  x.U8(2826, 9);
  x.U32(2828, u'_');
  x.U8(2832, 1);

  std::vector<std::vector<uint8_t>> blocks(9);
  {  // calculation
    Fixture c{std::vector<uint8_t>(32 + 10, 0)};
    c.U32(0, 32);
    c.U32(16, 5);
    c.Text(32, u"[A]*2");
    blocks[0] = c.b;
  }
  {  // rank
    Fixture r{std::vector<uint8_t>(544 + 48, 0)};
    r.Text(0, u"人口");
    r.U32(512, 3);
    r.U32(516, 2);
    r.U32(544, 1);
    r.U32(548, 1);
    r.F64(552, 0.0);
    r.F64(560, 100.0);
    r.U32(568, 2);
    r.U32(572, 2);
    r.F64(576, 100.0);
    r.F64(584, 1e6);
    blocks[1] = r.b;
  }
  blocks[2] = {1, 2, 3, 4, 5};
  {
    KwMemFile mem;
    f.GetNoteDef()->Write(mem);
    blocks[3] = model_test::Bytes(mem);
  }
  {
    Fixture t{std::vector<uint8_t>(4, 0)};
    t.Text(0, u"自由");
    blocks[4] = t.b;
  }
  {
    Fixture t{std::vector<uint8_t>(128, 0)};
    t.Text(0, u"はい");
    t.Text(64, u"いいえ");
    blocks[5] = t.b;
  }
  {
    Fixture e{std::vector<uint8_t>(28 + 520, 0)};
    e.U32(0, 1);
    e.U32(28, 7);
    e.Text(36, u"七");
    blocks[6] = e.b;
  }
  {
    Fixture k{std::vector<uint8_t>(4160, 0)};
    k.U32(1040, 1);
    k.Text(1048, u"K1");
    k.Text(1560, u"K2");
    k.U32(2072, 4);
    k.U32(2076, 5);
    blocks[7] = k.b;
  }
  {
    Fixture t{std::vector<uint8_t>(28, 0)};
    t.Text(0, u"MultiLinkSep=,");
    blocks[8] = t.b;
  }
  uint32_t offset = 3076;
  for (size_t i = 0; i < 9; ++i) {
    x.U32(2948 + 8 * i, uint32_t(blocks[i].size()));
    x.U32(2952 + 8 * i, offset);
    offset += uint32_t(blocks[i].size());
  }
  for (const auto& block : blocks) x.b.insert(x.b.end(), block.begin(), block.end());
  return x.b;
}

VltDbField ReadBack(const std::vector<uint8_t>& bytes, int* result = nullptr) {
  VltDbField f;
  const int r = f.FromBytes(bytes.data(), bytes.size());
  if (result) *result = r;
  return f;
}

TEST(VltDbField, RecordBytesFollowTheLayout) {
  const VltDbField f = SampleField();
  EXPECT_EQ(f.ToBytes(), ExpectedRecord(f));
}

TEST(VltDbField, RecordRoundTripKeepsEveryStoredAttribute) {
  const VltDbField f = SampleField();
  int result = 0;
  const VltDbField back = ReadBack(f.ToBytes(), &result);
  ASSERT_EQ(result, 1);
  EXPECT_TRUE(back.IsSame(f, false));
  EXPECT_EQ(back.ToBytes(), f.ToBytes());
  EXPECT_EQ(back.TrueText, u"はい");
  EXPECT_EQ(back.Enum.size(), 1u);
  EXPECT_EQ(*back.FindEnumText(7), u"七");
  EXPECT_EQ(back.LinkKeys[1].LinkedField, u"K2");
  EXPECT_EQ(back.OptionText, u"MultiLinkSep=,");
  EXPECT_EQ(back.Rank->RefIndex, 3);
  ASSERT_NE(back.GetNoteDef(), nullptr);
  EXPECT_TRUE(back.GetNoteDef()->IsBound());

  // Copies go through the record too.
  VltDbField copy(f);
  EXPECT_TRUE(copy.IsSame(f, false));
  auto clone = f.Clone();
  EXPECT_TRUE(clone->IsSame(f, false));
}

TEST(VltDbField, DefaultsAndAnUnboundNoteAreNotStored) {
  VltDbField f(kVltTypeTextAttribB);
  VltNoteDef unbound;
  f.SetNoteDef(&unbound);
  const std::vector<uint8_t> b = f.ToBytes();
  // Only the Boolean texts (128) and the link key pairs (4160) follow the header.
  EXPECT_EQ(b.size(), 3076u + 128 + 4160);
  EXPECT_EQ(U32At(b, 4), 0xFFFFFFu);
  EXPECT_EQ(U32At(b, 2948 + 8 * 3), 0u);
  const VltDbField back = ReadBack(b);
  EXPECT_EQ(back.GetNoteDef(), nullptr);
  EXPECT_EQ(back.TrueText, u"On");
  EXPECT_EQ(back.DateTimeType, 0x12);
  EXPECT_EQ(back.CharSize, 16);
}

TEST(VltDbField, ShortBlocksAndCutTexts) {
  std::vector<uint8_t> b = VltDbField().ToBytes();
  // Block 6 of two full 32-character texts reads back as 31 characters each.
  const size_t bool6 = 3076;
  for (size_t i = 0; i < 64; ++i) b[bool6 + 2 * i] = 'x';
  const VltDbField cut = ReadBack(b);
  EXPECT_EQ(cut.TrueText, KwString(31, u'x'));
  EXPECT_EQ(cut.FalseText, KwString(31, u'x'));

  // A block 8 of 2080 bytes fills two link key pairs.
  VltDbField keyed;
  keyed.LinkKeys[0].InUse = 1;
  keyed.LinkKeys[1].ThisField = u"B";
  keyed.LinkKeys[2].ThisField = u"C";
  std::vector<uint8_t> k = keyed.ToBytes();
  PutU32(k, 2948 + 8 * 7, 2080);
  k.resize(k.size() - 2080);
  const VltDbField two = ReadBack(k);
  EXPECT_EQ(two.LinkKeys[0].InUse, 1);
  EXPECT_EQ(two.LinkKeys[1].ThisField, u"B");
  EXPECT_TRUE(two.LinkKeys[2].ThisField.empty());
}

TEST(VltDbField, DamagedRecordsAreRefused) {
  const std::vector<uint8_t> good = SampleField().ToBytes();
  const size_t calc = 3076, rank = calc + 42, enumAt = rank + 592 + 5 + U32At(good, 2948 + 8 * 3) + 4 + 128;
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"header size word", 0, 3075},
      {"calculation head", calc, 33},
      {"calculation length beyond its block", calc + 16, 6},
      {"negative calculation length", calc + 16, uint32_t(-1)},
      {"rank count beyond its block", rank + 516, 3},
      {"huge rank count", rank + 516, 0x7FFFFFFF},
      {"enumeration count beyond its block", enumAt, 2},
      {"block size beyond the file", 2948 + 8 * 8, 1u << 30},
      {"negative block size", 2948 + 8 * 4, uint32_t(-4)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    PutU32(b, c.at, c.value);
    int result = 1;
    ReadBack(b, &result);
    EXPECT_EQ(result, 0) << c.what;
  }
  int result = 1;
  ReadBack(std::vector<uint8_t>(good.begin(), good.begin() + 3000), &result);
  EXPECT_EQ(result, 0);
  // A chart block the field cannot judge is kept as written; a note block that does not
  // read is dropped and reading goes on.
  std::vector<uint8_t> b = good;
  const size_t note = rank + 592 + 5;
  PutU32(b, note, 864);
  const VltDbField noNote = ReadBack(b, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(noNote.GetNoteDef(), nullptr);
  EXPECT_EQ(noNote.OptionText, u"MultiLinkSep=,");
}

TEST(VltDbField, ValueKindsAndCellSizes) {
  struct Case {
    int32_t type;
    int32_t linkStatus, linkMode, calcKind, calcTrigger;
    int32_t kind, cellSize;
  } cases[] = {
      {19, 0, 0, 0, 0, 0, 4},
      {kVltTypeDegree, 0, 0, 0, 0, 4, 8},
      {kVltTypeMask, 0, 0, 0, 0, 5, 1},
      {kVltTypeDateTime, 0, 0, 0, 0, 4, 8},
      {kVltTypeNumeric, 0, 0, 0, 0, 0, 4},
      {kVltTypeEnum, 0, 0, 0, 0, 1, 4},
      {kVltTypeTextAttribB, 0, 0, 0, 0, 27, 0},
      {kVltTypeBlob, 0, 0, 0, 0, 30, 4},
      {kVltTypeDbInDb, 0, 0, 0, 0, 31, 4},
      {kVltTypeCircle, 0, 0, 0, 0, 17, 1540},
      {kVltTypeReal, 1, 1, 0, 0, kVltKindLinkRead, 0},
      {kVltTypeReal, 2, 0, 0, 0, 1, 4},
      {kVltTypeString, 2, 0, 0, 0, 0, 4},
      {kVltTypeReal, 0, 0, 1, 0, kVltKindCalculated, 0},
      {kVltTypeReal, 0, 0, 1, 1, 4, 8},
      {kVltTypeReal, 0, 0, 2, 0, kVltKindRanked, 0},
      {kVltTypeReal, 0, 0, 2, 1, kVltKindRanked, 16},
  };
  for (const Case& c : cases) {
    VltDbField f(c.type);
    f.DbLink.Status = c.linkStatus;
    f.DbLink.Mode = c.linkMode;
    f.CalcKind = c.calcKind;
    f.CalcTrigger = c.calcTrigger;
    EXPECT_EQ(f.GetValueKind(), c.kind) << c.type;
    EXPECT_EQ(f.GetCellSize(), c.cellSize) << c.type;
  }
  EXPECT_EQ(VltDbField::GetCellSize(nullptr), 0);
  EXPECT_TRUE(VltDbField::GetTypeName(19).empty());
  EXPECT_EQ(VltDbField(kVltTypeDegree).GetValueType(), kVltTypeDegree);
  EXPECT_EQ(VltFieldTypeFromXmlName(u"TextAttrib-B"), 27);
  EXPECT_EQ(VltFieldTypeCount(), 27);
}

TEST(VltDbField, SmallLookups) {
  EXPECT_EQ(VltDbField::GetBoolText(nullptr, 2), u"***");
  EXPECT_EQ(VltDbField::GetBoolText(nullptr, 1), u"On");
  for (int32_t code : {3, 7, 33}) EXPECT_EQ(VltAlignName(code), u"左上");
  EXPECT_EQ(VltAlignName(15), u"非表示");
  int32_t code = -1;
  KwString name = u"unchanged";
  EXPECT_EQ(VltAlignFromIndex(10, code, name), 0);
  EXPECT_EQ(name, u"unchanged");
  EXPECT_EQ(VltAlignFromIndex(9, code, name), 1);
  EXPECT_EQ(code, 15);
  VltDbField f;
  f.AccessLevels = {10, 0, 20, 0};
  EXPECT_TRUE(f.AllowsLevel(0x10A));
  EXPECT_FALSE(f.AllowsLevel2(0x10A));
}

TEST(VltDbField, ComparisonIgnoresTheAttributesWithoutBehaviour) {
  const VltDbField f = SampleField();
  auto other = f.Clone();
  other->SearchKey = 0;
  other->OptionText = u"different";
  other->Enum.clear();
  other->LinkKeys[1].InUse = 0;
  other->StoreFlags = 0;
  EXPECT_TRUE(other->IsSame(f, false));
  other->Name = u"別";
  EXPECT_FALSE(other->IsSame(f, false));
  auto rank = f.Clone();
  rank->Rank->Entries[1].Range1 = 5;
  EXPECT_FALSE(rank->IsSame(f, false));
}

TEST(VltDbField, CellsHeapsScratchRowsAndFlags) {
  VltDbField text(kVltTypeString);
  text.StoreFlags = 1;
  ASSERT_EQ(text.AllocCells(3), 1);
  EXPECT_EQ(text.SetCellText(2, u"東京"), 1);
  EXPECT_EQ(KwString(static_cast<const char16_t*>(text.GetCell(2))), u"東京");
  EXPECT_EQ(text.GetCellDataSize(2), 6u);
  EXPECT_EQ(KwString(static_cast<const char16_t*>(text.GetCell(1))), u"");
  EXPECT_EQ(text.GetCellDataSize(1), 0u);
  EXPECT_EQ(text.SetCellText(-16, u"scratch"), 1);
  EXPECT_EQ(KwString(static_cast<const char16_t*>(text.GetCell(-16))), u"scratch");
  EXPECT_EQ(text.GetCellSlot(4), nullptr);
  EXPECT_EQ(text.GetCellSlot(-21), nullptr);
  text.SetRecordFlag(3, 5);
  EXPECT_EQ(text.GetRecordFlag(3), 5);
  EXPECT_EQ(text.GetRecordFlag(9), 0);

  VltDbField blob(kVltTypeBlob);
  ASSERT_EQ(blob.AllocCells(1), 1);
  const uint8_t data[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(blob.SetCellData(1, data, 6), 1);
  uint32_t length = 0;
  const auto* got = static_cast<const uint8_t*>(blob.GetCell(1, &length));
  ASSERT_EQ(length, 6u);
  EXPECT_EQ(std::memcmp(got, data, 6), 0);
  EXPECT_EQ(blob.SetCellData(1, nullptr, 0), 1);
  EXPECT_EQ(blob.GetCell(1, &length), nullptr);

  VltDbField note(kVltTypeTextAttribB);
  note.AllocCells(5);
  EXPECT_EQ(note.GetCell(1), nullptr);
  EXPECT_EQ(note.SetCellText(1, u"x"), 0);
  VltDbField flagless(kVltTypeInteger);
  flagless.AllocCells(2);
  flagless.SetRecordFlag(1, 1);
  EXPECT_EQ(flagless.GetRecordFlag(1), 0);

  // Assign takes the definition and empty heaps, never the cells.
  VltDbField assigned(kVltTypeInteger);
  assigned.Assign(text);
  EXPECT_NE(assigned.GetTextHeap(), nullptr);
  EXPECT_EQ(assigned.GetCellSlot(0), nullptr);
}

TEST(VltDbField, TransferRecordsOfOlderLayouts) {
  VltFieldTransferRecord r;
  r.Name = u"名前";
  r.Tail = u"円";
  r.Type = kVltTypeInteger;
  r.RenderKey = 2;
  r.Disp1 = 5;
  r.CalcExpr = u"[A]+1";
  VltDbField f(kVltTypeReal);
  f.FreeText = u"old";
  f.FromTransferRecord(r);
  EXPECT_EQ(f.Name, u"名前");
  EXPECT_EQ(f.Type, kVltTypeInteger);
  EXPECT_EQ(f.HeadHide, 1);
  EXPECT_EQ(f.TailHide, 0);
  EXPECT_EQ(f.RenderKey, 0);
  EXPECT_EQ(f.RenderSubKey, 1);
  EXPECT_EQ(f.CalcKind, 1);
  EXPECT_EQ(f.GetCalcExpr(), u"[A]+1");
  EXPECT_TRUE(f.FreeText.empty());

  VltFieldDescriptor d;
  d.Name = u"n";
  VltDbField g;
  g.FromDescriptor(d);
  EXPECT_EQ(g.Calc, nullptr);
  EXPECT_EQ(g.CalcKind, 0);
}

}  // namespace
