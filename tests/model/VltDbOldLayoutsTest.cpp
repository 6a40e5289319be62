// The older attribute-table bodies, built byte by byte from their layouts: the v6 body
// behind the older information block, the old body and the oldest body behind the
// 496-byte legacy header, and the fallback from one reader to the next.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ModelTestUtil.h"
#include "VltDbTestUtil.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwFile.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDbFile.h"
#include "model/db/VltDbOldCells.h"
#include "tests/model/ByteImage.h"

namespace {

using db_test::DbTest;
using model_test::ByteFile;

// A growable little-endian byte image with writes at fixed offsets.
struct Image : model_test::ByteImage {
  using ByteImage::Text;
  // A text in the program's multibyte code page.
  void Text(size_t at, const std::u16string& s) { Text(at, KwWideToStdString(KwStringView(s), 932)); }
  void Wide(size_t at, const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      U8(at + 2 * i, uint8_t(s[i]));
      U8(at + 2 * i + 1, uint8_t(s[i] >> 8));
    }
  }
};

// The 496-byte legacy header of a table: kind 2, a version byte and a writer stamp.
std::vector<uint8_t> LegacyHeader(uint8_t version, std::array<uint8_t, 5> stamp = {5, 3, 0, 0, 0}) {
  VltFileHeader h;
  Image img;
  img.I32(0, 496);
  img.I32(4, 2);
  img.Text(16, "VT-Veltras Ver5");
  img.U8(32, version);
  for (size_t i = 0; i < 4; ++i) img.U8(304 + i, stamp[i]);
  img.I32(308, stamp[4]);
  img.Grow(496);
  img.I32(8, int32_t(VltFileHeader::Checksum(img.b.data() + 16, 480)));
  return img.b;
}

// The older information block with no sections, of the given kind and format.
std::vector<uint8_t> OlderInfoBlock(uint32_t kind, uint32_t format) {
  Image img;
  img.I32(0, 96);
  img.I32(4, int32_t(kind));
  img.I32(8, int32_t(format));
  img.I32(12, 32);
  img.I32(16, 96 + 512);
  img.Grow(96 + 512);
  const uint64_t sum = VltInfoBlock::Checksum(img.b.data(), img.b.size());
  img.I64(img.b.size(), int64_t(sum));
  return img.b;
}

// A 1,764-byte field record of the old body.
std::vector<uint8_t> OldField(const std::u16string& name, int32_t type, int32_t charSize, uint8_t dispKeyF) {
  Image r;
  r.I32(0, 1764);
  r.Text(16, name);
  r.I32(336, type);
  r.I32(352, charSize);
  r.U8(368, dispKeyF);
  r.Grow(1764);
  return r.b;
}

// A 1,820-byte field record of the oldest body.
std::vector<uint8_t> OldestField(const std::u16string& name, int32_t type, int32_t charSize, bool calculated = false) {
  Image r;
  r.Text(0, name);
  r.I32(320, type);
  r.I32(336, charSize);
  if (calculated) {
    r.I32(1424, 1);
    r.Text(1436, std::string("[a]+1"));
  }
  r.Grow(1820);
  return r.b;
}

// A 3,124-byte field record of the v6 body.
std::vector<uint8_t> V6Field(const std::u16string& name, int32_t type, int32_t charSize, uint32_t colour = 0) {
  Image r;
  r.I32(0, 3124);
  r.I32(4, int32_t(colour));
  r.Wide(16, name);
  r.I32(656, type);
  r.I32(672, charSize);
  r.Grow(3124);
  return r.b;
}

KwString Text(VltDb& db, int32_t field, int32_t row) {
  const void* p = db.GetText(field, row, false);
  return p ? KwString(static_cast<const char16_t*>(p)) : KwString();
}

// ---- field records and cell widths ----------------------------------------------------------

TEST_F(DbTest, OlderCellWidthsFollowTheStorageClassAndCharSize) {
  struct Case {
    int32_t type, charSize, v6, old;
  } cases[] = {{kVltTypeString, 10, 24, 12},   {kVltTypeInteger, 0, 4, 4},        {kVltTypeReal, 0, 8, 8},
               {kVltTypeBool, 0, 1, 1},        {kVltTypeFontFace, 0, 108, 68},    {kVltTypeTextSize, 0, 40, 32},
               {kVltTypeCircle, 0, 1540, 328}, {kVltTypeArcArrow, 0, 140, 104},   {kVltTypeTextBox, 0, 104, 68},
               {kVltTypeScaleCtrl, 0, 12, 12}, {kVltTypeTextAttrib, 0, 316, 232}, {kVltTypeTextAttribB, 0, 0, 0},
               {kVltTypeDecimal, 0, 16, 16}};
  for (const Case& c : cases) {
    VltDbField f(c.type);
    f.CharSize = c.charSize;
    EXPECT_EQ(f.GetCellSizeV6(), c.v6) << c.type;
    EXPECT_EQ(f.GetCellSizeOld(), c.old) << c.type;
  }
  VltDbField calc(kVltTypeInteger);
  calc.CalcKind = 1;
  VltDbField linked(kVltTypeInteger);
  linked.DbLink.Status = 1;
  linked.DbLink.Mode = 1;
  EXPECT_EQ(calc.GetCellSizeV6(), 0);
  EXPECT_EQ(linked.GetCellSizeOld(), 0);
}

TEST_F(DbTest, TheV6FieldRecordReadsItsColourRuleAndRefusesAForeignSize) {
  ByteFile plain(V6Field(u"名前", kVltTypeString, 20, 0x00123456));
  VltDbField f;
  ASSERT_EQ(f.ReadRecordV6(plain), 1);
  EXPECT_EQ(f.Name, u"名前");
  EXPECT_EQ(f.CharSize, 20);
  EXPECT_EQ(f.BackColor, 0xFFFFFFu);  // no enable byte: white whatever the low bytes say
  ByteFile enabled(V6Field(u"c", kVltTypeInteger, 0, 0x01123456));
  ASSERT_EQ(f.ReadRecordV6(enabled), 1);
  EXPECT_EQ(f.BackColor, 0x123456u);
  std::vector<uint8_t> bad = V6Field(u"x", 0, 0);
  bad[0] = 0x30;
  ByteFile foreign(bad);
  EXPECT_EQ(f.ReadRecordV6(foreign), 0);
}

TEST_F(DbTest, TheOldFieldRecordGivesDateTimeType18ForZero) {
  ByteFile file(OldField(u"日時", kVltTypeDateTime, 0, 0));
  VltDbField f;
  ASSERT_EQ(f.ReadRecordOld(file), 1);
  EXPECT_EQ(f.DateTimeType, 18);
}

// ---- old body -------------------------------------------------------------------------------

// An old body: a text field of CharSize 10, an integer field and a font field, two
// records, a DAO link block and a selection.
std::vector<uint8_t> OldBody(uint8_t version, std::array<uint8_t, 5> stamp) {
  Image img;
  img.Append(LegacyHeader(version, stamp));
  const size_t rec = img.Zeros(1116);
  img.I32(rec, 1116);
  img.I32(rec + 16, 3);   // LockField
  img.I32(rec + 28, 2);   // DispMode
  img.I32(rec + 24, 1);   // link active
  img.I32(rec + 32, 12);  // font height
  img.Text(rec + 32 + 28, std::string("MS Gothic"));
  auto dir = [&](int entry, int32_t size, size_t pos) {
    img.I32(rec + 604 + 8 * size_t(entry), size);
    img.I32(rec + 608 + 8 * size_t(entry), int32_t(pos));
  };
  const size_t name = img.Size();
  img.Text(name, u"道路");
  dir(0, 5, name);
  const size_t fields = img.Size();
  img.Append(OldField(u"名称", kVltTypeString, 10, 1));
  img.Append(OldField(u"幅員", kVltTypeInteger, 0, 0));
  img.Append(OldField(u"書体", kVltTypeFontFace, 0, 0));
  dir(1, 3, fields);
  const size_t table = img.Zeros(12);
  dir(2, 2, table);
  // The text column follows the table directly, whatever its position word says.
  for (const char16_t* t : {u"", u"国道1号", u"県道"}) {
    const size_t at = img.Zeros(12);
    img.Text(at, std::u16string(t));
  }
  img.I32(table, 999999);
  const size_t ints = img.Zeros(12);
  img.I32(table + 4, int32_t(ints));
  img.I32(ints + 4, 7);
  img.I32(ints + 8, -3);
  const size_t fonts = img.Zeros(3 * 68);
  img.I32(table + 8, int32_t(fonts));
  img.I32(fonts + 68, 68);
  img.I32(fonts + 68 + 4, 0x0000FF);
  img.I32(fonts + 68 + 8, 20);
  img.Text(fonts + 68 + 8 + 28, std::string("Mincho"));
  img.I32(fonts + 136, 60);  // a foreign size word
  const size_t link = img.Size();
  img.I32(link, 56);
  img.I32(link + 4, 1);
  size_t at = link + 8;
  for (const char* t : {"T", "C:/data/x.mdb", "", "", "tbl", ""}) {
    img.Text(at, std::string(t));
    at += std::strlen(t) + 1;
  }
  img.Grow(at + 4);
  dir(4, int32_t(at + 4 - link), link);
  const size_t sel = img.Size();
  img.I32(sel, 2);
  dir(6, 1, sel);
  return img.b;
}

TEST_F(DbTest, AnOldBodyLoadsFieldsWidenedCellsAndCharSizes) {
  ByteFile file(OldBody(5, {5, 2, 2, 6, 9}));
  VltDb db;
  int32_t error = -1;
  ASSERT_EQ(db.ReadRazV6(file, &error, nullptr, 255), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(db.GetFormatVersion(), 500);
  EXPECT_EQ(db.GetName(), u"道路");
  ASSERT_EQ(db.GetFieldCount(), 3);
  EXPECT_EQ(db.GetRecordCount(), 2);
  EXPECT_EQ(db.GetField(0)->Name, u"名称");
  EXPECT_EQ(db.GetField(0)->CharSize, 12);  // the old cell width becomes the character size
  EXPECT_EQ(Text(db, 0, 1), u"国道1号");
  EXPECT_EQ(Text(db, 0, 2), u"県道");
  EXPECT_EQ(db.GetInt(1, 1), 7);
  EXPECT_EQ(db.GetInt(1, 2), -3);
  const uint8_t* font = db.GetField(2)->GetCellSlot(1);
  EXPECT_EQ(VltCellI32(font, 0), 108);
  EXPECT_EQ(VltCellI32(font, 4), 0xFF);
  EXPECT_EQ(VltCellI32(font, 16), 20);
  EXPECT_EQ(VltFontCellFace(font), u"Mincho");
  EXPECT_EQ(VltCellI32(db.GetField(2)->GetCellSlot(2), 0), 0);
  // Written before 5.2.2.7.0: the quick display follows the front key.
  EXPECT_EQ(db.GetField(0)->Qdisp, 1);
  EXPECT_EQ(db.GetLockField(), 3);
  EXPECT_EQ(db.GetDispMode(), 2);
  EXPECT_EQ(db.GetFont().lfHeight, 12);
  std::vector<int32_t> selection;
  db.GetSelection(selection);
  EXPECT_EQ(selection, std::vector<int32_t>{2});
  EXPECT_FALSE(db.IsModified());
}

TEST_F(DbTest, AnOldLinkIsKeptUnconnectedAndConnectingWarns1012) {
  ByteFile file(OldBody(5, {5, 3, 0, 0, 0}));
  VltDb db;
  int32_t error = -1;
  ASSERT_EQ(db.ReadRazOld(file, &error, nullptr, 255), 1);
  EXPECT_EQ(db.GetField(0)->Qdisp, 0);  // a later writer: no copy
  EXPECT_TRUE(db.IsDaoLinked());
  EXPECT_EQ(db.GetDaoLink().Texts[1], u"C:/data/x.mdb");
  EXPECT_EQ(db.GetDaoLink().Texts[4], u"tbl");
  int32_t linkError = 0;
  EXPECT_EQ(db.RestoreLinks(&linkError, nullptr), 0);
  EXPECT_EQ(linkError, kVltDbErrLinkFailed);
}

// ---- oldest body ----------------------------------------------------------------------------

std::vector<uint8_t> OldestBody(bool linked) {
  Image img;
  img.Append(LegacyHeader(4));
  const size_t rec = img.Zeros(1376);
  img.I32(rec, 1376);
  img.I32(rec + 264, 5);
  img.I32(rec + 272, 1820);
  img.I32(rec + 276, 1);
  img.I32(rec + 288, 4);
  img.Append(OldestField(u"短整数", 19, 0));
  img.Append(OldestField(u"長整数", 21, 0));
  img.Append(OldestField(u"文字", kVltTypeString, 12));
  img.Append(OldestField(u"矢印", kVltTypeArcArrow, 0));
  img.Append(OldestField(u"計算", kVltTypeInteger, 0, true));
  if (!linked) {
    const size_t a = img.Zeros(8);
    img.I32(a + 4, 41);
    const size_t b = img.Zeros(16);
    img.I64(b + 8, int64_t(1) << 40);
    const size_t t = img.Zeros(32);
    img.Text(t + 16, u"赤");
    const size_t arrow = img.Zeros(208);
    img.I32(arrow + 104, 104);
    img.I32(arrow + 104 + 32, 250);
    img.F32(arrow + 104 + 4 + 8, 3.5f);  // the first part has kind 0: its float clears
  }
  const size_t name = img.Size();
  img.Text(name, u"旧表");
  img.I32(rec + 804, 7);
  img.I32(rec + 808, int32_t(name));
  if (linked) {
    const size_t link = img.Size();
    img.I32(link, 56);
    img.Grow(link + 40);
    img.I32(rec + 812, 40);
    img.I32(rec + 816, int32_t(link));
  }
  const size_t path = img.Size();
  img.Text(path, std::string("old.ndb"));
  img.I32(rec + 804 + 72, 8);
  img.I32(rec + 808 + 72, int32_t(path));
  return img.b;
}

TEST_F(DbTest, AnOldestBodyMapsRetiredTypesAndAppliesItsCellFixUps) {
  ByteFile file(OldestBody(false));
  VltDb db;
  int32_t error = -1;
  ASSERT_EQ(db.ReadRazV6(file, &error, nullptr, 255), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(db.GetFormatVersion(), 400);
  EXPECT_EQ(db.GetName(), u"旧表");
  ASSERT_EQ(db.GetFieldCount(), 5);
  EXPECT_EQ(db.GetField(0)->Type, kVltTypeInteger);
  EXPECT_EQ(db.GetField(1)->Type, kVltTypeInteger64);
  EXPECT_EQ(db.GetInt(0, 1), 41);
  EXPECT_EQ(db.GetInt64(1, 1), int64_t(1) << 40);
  EXPECT_EQ(db.GetField(2)->CharSize, 16);  // (12 + 4) rounded to 4
  EXPECT_EQ(Text(db, 2, 1), u"赤");
  const uint8_t* arrow = db.GetField(3)->GetCellSlot(1);
  EXPECT_EQ(VltCellI32(arrow, 0), 140);
  EXPECT_EQ(VltCellI32(arrow, 44), 50);  // +32 of the old cell, its second part moved to +44
  EXPECT_EQ(VltCellF32(arrow, 12), 0.0f);
  EXPECT_EQ(db.GetField(4)->CalcKind, 1);
  EXPECT_EQ(db.GetField(4)->GetCalcExpr(), u"[a]+1");
  EXPECT_EQ(db.GetDispMode(), 4);
}

TEST_F(DbTest, ALinkedOldestBodyLoadsNoCells) {
  ByteFile file(OldestBody(true));
  VltDb db;
  int32_t error = -1;
  ASSERT_EQ(db.ReadRazOldest(file, &error, nullptr), 1);
  EXPECT_EQ(db.GetRecordCount(), 0);
  EXPECT_EQ(db.GetName(), u"旧表");
}

TEST_F(DbTest, OldestCircleAndArrowCellsAreRebuiltBeforeWidening) {
  uint8_t old[320] = {};
  uint8_t rebuilt[328];
  uint8_t cell[1540];
  VltPutI32(old, 0, 99);
  UpgradeOldestCell(17, old, rebuilt);
  ConvertOldCell(17, rebuilt, cell);
  EXPECT_TRUE(std::all_of(cell, cell + 1540, [](uint8_t b) { return b == 0; }));
  VltPutI32(old, 0, 320);
  VltPutI32(old, 4 + 80, 0x00FF00);  // pen colour
  VltPutF32(old, 4 + 84, 0.5f);      // pen width
  VltPutF64(old, 288, 12.5);
  UpgradeOldestCell(17, old, rebuilt);
  EXPECT_EQ(VltCellI32(rebuilt, 0), 328);
  EXPECT_EQ(VltCellF32(rebuilt, 284), 1.0f);
  ConvertOldCell(17, rebuilt, cell);
  EXPECT_EQ(VltCellI32(cell, 0), 1540);
  EXPECT_EQ(VltCellU32(cell, 4 + 540), 0x00FF00u);
  EXPECT_EQ(VltCellF32(cell, 4 + 544), 0.5f);
  EXPECT_EQ(VltCellF64(cell, 1512), 12.5);
  uint8_t arrow[104] = {};
  VltPutI32(arrow, 32, -250);
  UpgradeOldestCell(18, arrow, rebuilt);
  EXPECT_EQ(VltCellI32(arrow, 32), -50);  // the sign stays
}

// ---- v6 body --------------------------------------------------------------------------------

std::vector<uint8_t> V6Body(uint32_t format) {
  Image img;
  img.Append(OlderInfoBlock(3, format));
  const size_t base = 0;
  const size_t head = img.Zeros(1628);
  img.I32(head, 1628);
  img.I32(head + 16, 5);
  img.I32(head + 32, 0);  // setting word below 1: 100
  auto dir = [&](int entry, int32_t size, int32_t count, size_t pos) {
    const size_t e = head + 604 + 16 * size_t(entry);
    img.I32(e, size);
    img.I32(e + 4, count);
    img.I64(e + 8, int64_t(pos - base));
  };
  const size_t name = img.Size();
  img.I32(name, 3);
  img.Wide(name + 4, u"v6表");
  dir(0, 10, 3, name);
  const size_t fields = img.Size();
  img.Append(V6Field(u"名前", kVltTypeString, 10));
  img.Append(V6Field(u"円", kVltTypeCircle, 0));
  img.Append(V6Field(u"数", kVltTypeInteger, 0));
  dir(1, 3 * 3124, 3, fields);
  const size_t table = img.Zeros(24);
  dir(2, 24, 1, table);
  const size_t texts = img.Zeros(2 * 24);
  img.Wide(texts + 24, u"テスト");
  img.I64(table, int64_t(texts));
  const size_t circles = img.Zeros(2 * 452);
  img.I32(circles + 452, 452);
  img.Wide(circles + 452 + 4, u"pen");
  img.I32(circles + 452 + 4 + 144, 0x0000FF);    // colour
  img.F32(circles + 452 + 4 + 148, 0.25f);       // width
  img.I32(circles + 452 + 232 + 132, 0x00FF00);  // brush Range1
  img.I32(circles + 452 + 432, 7);
  img.I64(table + 8, int64_t(circles));
  const size_t ints = img.Zeros(8);
  img.I32(ints + 4, 123);
  img.I64(table + 16, int64_t(ints));
  return img.b;
}

TEST_F(DbTest, AV6BodyLoadsUtf16TextsAndWidensCircleCells) {
  ByteFile file(V6Body(1538));
  VltDb db;
  int32_t error = -1;
  ASSERT_EQ(db.ReadRazV6(file, &error, nullptr, 255), 1);
  EXPECT_EQ(db.GetFormatVersion(), 600);
  EXPECT_EQ(db.GetName(), u"v6表");
  ASSERT_EQ(db.GetFieldCount(), 3);
  EXPECT_EQ(db.GetRecordCount(), 1);
  EXPECT_EQ(Text(db, 0, 1), u"テスト");
  const uint8_t* empty = db.GetField(1)->GetCellSlot(0);
  EXPECT_TRUE(std::all_of(empty, empty + 1540, [](uint8_t b) { return b == 0; }));
  const uint8_t* circle = db.GetField(1)->GetCellSlot(1);
  EXPECT_EQ(VltCellI32(circle, 0), 1540);
  EXPECT_EQ(VltCellU32(circle, 4 + 540), 0x0000FFu);
  EXPECT_EQ(VltCellF32(circle, 4 + 544), 0.25f);
  EXPECT_EQ(VltCellU32(circle, 796 + 528), 0x00FF00u);
  EXPECT_EQ(VltCellI32(circle, 1520), 7);
  EXPECT_EQ(db.GetInt(2, 1), 123);
  EXPECT_EQ(db.GetLockField(), 5);
  EXPECT_FALSE(db.IsModified());
}

TEST_F(DbTest, TheReaderChainHandsOnByFormatAndEndsWith1002OnGarbage) {
  // Format 1535 is not v6: the old and oldest readers refuse it in turn.
  ByteFile old(V6Body(1535));
  VltDb a;
  int32_t error = 0;
  EXPECT_EQ(a.ReadRazV6(old, &error, nullptr, 255), 0);
  EXPECT_EQ(error, kVltErrOtherKind);
  // The current reader hands a body without its own information block down the chain.
  ByteFile v6(V6Body(1538));
  VltDb b;
  ASSERT_TRUE(b.ReadBody(v6, &error, nullptr));
  EXPECT_EQ(b.GetFormatVersion(), 600);
  std::vector<uint8_t> junk(4000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 37 + 11);
  ByteFile garbage(junk);
  VltDb c;
  EXPECT_FALSE(c.ReadBody(garbage, &error, nullptr));
  EXPECT_EQ(error, kVltErrOtherKind);
  EXPECT_EQ(c.GetFieldCount(), 0);
}

}  // namespace
