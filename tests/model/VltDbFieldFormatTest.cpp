#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "foundation/KwAngleText.h"
#include "foundation/KwDecimal.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltCellSummary.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDateTime.h"
#include "model/db/VltDbField.h"
#include "model/db/VltDbFieldFormat.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/KwNumText.h"

namespace {

std::vector<uint8_t> Cell(uint32_t size) { return std::vector<uint8_t>(size, 0); }
std::vector<uint8_t> I32Cell(int32_t v) {
  auto c = Cell(4);
  VltPutI32(c.data(), 0, v);
  return c;
}
std::vector<uint8_t> F64Cell(double v) {
  auto c = Cell(8);
  VltPutF64(c.data(), 0, v);
  return c;
}

KwString Canonical(const VltDbField& f, const void* cell) {
  KwString out;
  f.FormatValue(cell, out);
  return out;
}
KwString Display(const VltDbField& f, const void* cell, uint32_t length = 0) {
  KwString out;
  VltDbField::FormatValueEx(f, f, cell, out, 8192, length);
  return out;
}

std::vector<uint8_t> FontCell() {
  auto c = Cell(kVltFontCellSize);
  EXPECT_EQ(VltParseFont(u"-16:0:0:0:700:1:0:0:128:0:0:0:0:ＭＳ 明朝:810000ff:1:2:3", c.data()), 1);
  return c;
}
std::vector<uint8_t> TextBoxCell() {
  auto c = Cell(kVltTextBoxCellSize);
  EXPECT_EQ(VltParseTextBox(u"1,2,3,4.50,0,6,7.25,8.00,9.00,10,11,12.50,13,2,15.00,16.00,17.00,18.00,19.00,"
                            u"20.00,21.00,22,23,24,25.00,26",
                            c.data()),
            1);
  return c;
}

// Every type code: the canonical text reads back into the same cell bytes, by this
// Part's cell parsers for the compound cells and by the number readers for the others.
TEST(VltDbFieldFormat, CanonicalTextsReadBackForEveryTypeCode) {
  using Parse = std::function<std::vector<uint8_t>(const KwString&, const VltDbField&)>;
  auto int32Parse = [](const KwString& t, const VltDbField&) { return I32Cell(KwWtol(t)); };
  auto realParse = [](const KwString& t, const VltDbField&) { return F64Cell(KwParseDouble(t.c_str())); };
  auto byteParse = [](const KwString& t, const VltDbField&) { return std::vector<uint8_t>{uint8_t(KwWtol(t))}; };
  auto fixedParse = [](int (*parse)(const char16_t*, uint8_t*), uint32_t size) {
    return [parse, size](const KwString& t, const VltDbField&) {
      auto c = Cell(size);
      EXPECT_EQ(parse(t.c_str(), c.data()), 1) << KwUtf16ToUtf8(t);
      return c;
    };
  };
  struct Case {
    int32_t type;
    std::vector<uint8_t> cell;
    Parse parse;
    std::function<void(VltDbField&)> setup = nullptr;
  };
  DECIMAL dec;
  kwdec::FromStr(u"-12345.678901234567890123", &dec);
  KwBinaryWriter decWriter;
  dec.Write(decWriter);
  auto textAttr = Cell(kVltTextAttrCellSize);
  VltPutI32(textAttr.data(), 0, kVltTextAttrCellSize);
  VltPutI32(textAttr.data(), 8, 3);
  std::memcpy(textAttr.data() + kVltTextAttrFontOffset, FontCell().data(), kVltFontCellSize);
  VltPutU32(textAttr.data(), 124, 0xFF00FF);
  VltParseTextSize(u"12.125:8:1.5:2", textAttr.data() + kVltTextAttrSizeOffset);
  std::memcpy(textAttr.data() + kVltTextAttrBoxOffset, TextBoxCell().data(), kVltTextBoxCellSize);
  VltParseScaleCtrl(u"1,500,25000", textAttr.data() + kVltTextAttrScaleOffset);
  VltPutF64(textAttr.data(), 284, 45.25);
  textAttr[296] = 7;
  VltPutI32(textAttr.data(), 292, -9);
  auto textSize = Cell(kVltTextSizeCellSize);
  VltParseTextSize(u"H:10.5 W:8.25 P:1.125 F:4", textSize.data());
  auto scale = Cell(kVltScaleCtrlCellSize);
  VltParseScaleCtrl(u"3,1000.50,50000.25", scale.data());

  std::vector<Case> cases = {
      {kVltTypeInteger, I32Cell(-123456), int32Parse},
      {kVltTypeIntegerZeroForward, I32Cell(42), int32Parse},
      {kVltTypeInteger64,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80},
       [](const KwString& t, const VltDbField&) {
         const int64_t v = KwTextToInt(t).value_or(0);
         std::vector<uint8_t> c(8);
         for (int i = 0; i < 8; ++i) c[i] = uint8_t(uint64_t(v) >> (8 * i));
         return c;
       }},
      {kVltTypeReal, F64Cell(1234567.891), realParse},
      {kVltTypeReal, F64Cell(-0.000125), realParse, [](VltDbField& f) { f.Disp2 = 0; }},
      {kVltTypeAlpha, F64Cell(3.25), realParse},
      {kVltTypeRotation, F64Cell(-179.5), realParse},
      {kVltTypeBool, {1}, byteParse},
      {kVltTypeDegree, F64Cell(35.5),
       [](const KwString& t, const VltDbField&) { return F64Cell(KwParseDegrees(t.c_str())); }},
      {kVltTypeFraction,
       {3, 0, 0, 0, 4, 0, 0, 0},
       [](const KwString& t, const VltDbField&) {
         const int64_t v = KwParseFraction(t.c_str());
         std::vector<uint8_t> c(8);
         for (int i = 0; i < 8; ++i) c[i] = uint8_t(uint64_t(v) >> (8 * i));
         return c;
       }},
      {kVltTypeDecimal, decWriter.Buffer(),
       [](const KwString& t, const VltDbField&) {
         DECIMAL d;
         kwdec::FromStr(t, &d);
         KwBinaryWriter w;
         d.Write(w);
         return w.Buffer();
       }},
      {kVltTypeFontFace, FontCell(), fixedParse(VltParseFont, kVltFontCellSize)},
      {kVltTypeColor, I32Cell(0x00FF8000),
       [](const KwString& t, const VltDbField& f) {
         uint32_t c = 0;
         EXPECT_EQ(VltParseColor(t.c_str(), c, f.CmykMode), 1);
         return I32Cell(int32_t(c));
       }},
      {kVltTypeColor, I32Cell(0x0A141E28),
       [](const KwString& t, const VltDbField& f) {
         uint32_t c = 0;
         EXPECT_EQ(VltParseColor(t.c_str(), c, f.CmykMode), 1);
         return I32Cell(int32_t(c));
       },
       [](VltDbField& f) { f.CmykMode = 1; }},
      {kVltTypeTextSize, textSize, fixedParse(VltParseTextSize, kVltTextSizeCellSize)},
      {kVltTypeMask, {1}, byteParse},
      {kVltTypeTextAlign, I32Cell(10), int32Parse},
      {kVltTypeTextBox, TextBoxCell(), fixedParse(VltParseTextBox, kVltTextBoxCellSize)},
      {kVltTypeChart, TextBoxCell(), fixedParse(VltParseTextBox, kVltTextBoxCellSize)},
      {kVltTypeDateTime, F64Cell(DateTimeToSerial(2024, 3, 5, 7, 8, 9)),
       [](const KwString& t, const VltDbField& f) { return F64Cell(VltParseDateTime(t.c_str(), f.DateTimeTypeEx)); }},
      {kVltTypeDateTime, F64Cell(DateTimeToSerial(2019, 5, 1, 0, 0, 0)),
       [](const KwString& t, const VltDbField& f) { return F64Cell(VltParseDateTime(t.c_str(), f.DateTimeTypeEx)); },
       [](VltDbField& f) { f.DateTimeType = 0x70; }},
      {kVltTypeScaleCtrl, scale, fixedParse(VltParseScaleCtrl, kVltScaleCtrlCellSize)},
      {kVltTypeTextAttrib, textAttr, fixedParse(VltParseTextAttr, kVltTextAttrCellSize)},
      {kVltTypeEnum, I32Cell(7), int32Parse},
  };
  for (Case& c : cases) {
    VltDbField f(c.type);
    if (c.setup) c.setup(f);
    const KwString text = Canonical(f, c.cell.data());
    EXPECT_FALSE(text.empty()) << c.type;
    EXPECT_EQ(c.parse(text, f), c.cell) << c.type << " " << KwUtf16ToUtf8(text);
  }
  // Texts are themselves; no-cell and heap kinds have no canonical text.
  EXPECT_EQ(Canonical(VltDbField(kVltTypeString), u"北海道"), u"北海道");
  EXPECT_EQ(Canonical(VltDbField(kVltTypeNumeric), u"0012"), u"0012");
  for (int32_t type : {int32_t(kVltTypeTextAttribB), int32_t(kVltTypeBlob), int32_t(kVltTypeDbInDb), 19}) {
    const auto cell = Cell(16);
    EXPECT_TRUE(Canonical(VltDbField(type), cell.data()).empty()) << type;
  }
  // The two compound cells parsed by the value setters still have their texts.
  auto arrow = Cell(kVltArcArrowCellSize);
  VltPutI32(arrow.data(), 0, kVltArcArrowCellSize);
  arrow[4 + 17] = 1;
  EXPECT_EQ(Canonical(VltDbField(kVltTypeArcArrow), arrow.data()),
            u"0,0,0.00,0,0.00,0.000,0,0,0.00,0,0.00,0.000,0,0,0.00,0,0.00,0.000,1,0,0");
  auto circle = Cell(kVltCircleCellSize);
  VltPutI32(circle.data(), 0, kVltCircleCellSize);
  VltPutF64(circle.data(), 1512, 2.5);
  EXPECT_EQ(Canonical(VltDbField(kVltTypeCircle), circle.data()), u"0,0,0,0.000,0,0,0,0,2.50,0, 0,0,0,0,0,0,0.00,0");
}

TEST(VltDbFieldFormat, CanonicalSpecialForms) {
  VltDbField zeroPad(kVltTypeIntegerZeroForward);
  zeroPad.Disp1 = 5;
  EXPECT_EQ(Canonical(zeroPad, I32Cell(42).data()), u"00042");
  VltDbField real(kVltTypeReal);
  EXPECT_EQ(Canonical(real, F64Cell(0.1 + 0.2).data()), u"0.3");
  EXPECT_TRUE(Canonical(real, F64Cell(NAN).data()).empty());
  real.Flags = VltDbField::kCurrency;
  real.Disp2 = 2;
  EXPECT_EQ(Canonical(real, F64Cell(1234567.891).data()), u"1,234,567.89");
  real.Flags = VltDbField::kHEX;
  EXPECT_EQ(Canonical(real, F64Cell(35.5).data()), KwFormatDms(35.5, 2));
  auto font = FontCell();
  VltPutI32(font.data(), 0, 100);
  EXPECT_TRUE(Canonical(VltDbField(kVltTypeFontFace), font.data()).empty());
  EXPECT_EQ(VltColorCellText(0x00FF8000, 0), u"  0: 128: 255");
  // A value known to be narrower than the type's is not read as that type (the fraction
  // code is in no row of the type table, so its field keeps 4-byte text cells).
  KwString out = u"x";
  VltDbField(kVltTypeFraction).FormatValue(I32Cell(3).data(), out, 8192, 4);
  EXPECT_TRUE(out.empty());
  real.FormatValue(F64Cell(1.5).data(), out, 2);
  EXPECT_EQ(out.size(), 1u);
}

// Display counts come from field records as any int32: counts past the formatter's cap
// give the text of the cap, in every real form, without overflowing on the way.
TEST(VltDbFieldFormat, HugeDisplayCountsActAsTheCap) {
  const auto cell = F64Cell(35.5);
  for (const int32_t flags : {0, VltDbField::kCurrency, VltDbField::kExponent, VltDbField::kHEX}) {
    SCOPED_TRACE(flags);
    VltDbField huge(kVltTypeReal), cap(kVltTypeReal);
    huge.Flags = cap.Flags = flags;
    huge.Disp1 = huge.Disp2 = INT_MAX;
    cap.Disp1 = cap.Disp2 = kKwFormatMaxWidth;
    EXPECT_EQ(Canonical(huge, cell.data()), Canonical(cap, cell.data()));
    EXPECT_EQ(Display(huge, cell.data()), Display(cap, cell.data()));
    huge.Disp2 = INT_MIN;
    Canonical(huge, cell.data());
    Display(huge, cell.data());
  }
}

TEST(VltDbFieldFormat, DisplayTexts) {
  VltDbField real(kVltTypeReal);
  real.Flags = VltDbField::kCurrency;
  real.Disp1 = 12;
  real.Disp2 = 2;
  EXPECT_EQ(Display(real, F64Cell(1234567.891).data()), u"1,234,567.89");
  real.Disp1 = 14;
  EXPECT_EQ(Display(real, F64Cell(1234567.891).data()), u"  1,234,567.89");
  real.ZeroNul = 1;
  EXPECT_TRUE(Display(real, F64Cell(0).data()).empty());
  real.Flags = 0;
  real.ZeroNul = 0;
  real.Disp1 = 8;
  real.Head = u"約";
  real.HeadHide = 0;
  real.Tail = u"m";
  real.TailHide = 0;
  EXPECT_EQ(Display(real, F64Cell(2.345).data()), u"約    2.35m");
  real.ModeEx = 1;
  EXPECT_EQ(Display(real, F64Cell(2.349).data()), u"約    2.34m");
  real.ModeEx = 0;
  real.Flags = VltDbField::kExponent;
  real.Disp1 = 10;
  real.Disp2 = 2;
  EXPECT_EQ(Display(real, F64Cell(12345).data()), u"約  1.23E+04m");

  VltDbField integer(kVltTypeInteger);
  integer.Disp1 = 5;
  EXPECT_EQ(Display(integer, I32Cell(42).data()), u"   42");
  integer.ZeroNul = 2;
  EXPECT_TRUE(Display(integer, I32Cell(INT32_MIN).data()).empty());
  VltDbField zeroPad(kVltTypeIntegerZeroForward);
  zeroPad.Disp1 = 4;
  EXPECT_EQ(Display(zeroPad, I32Cell(7).data()), u"0007");

  EXPECT_EQ(Display(VltDbField(kVltTypeColor), I32Cell(0x00FF8000).data()), u"  0: 128: 255");
  VltDbField cmyk(kVltTypeColor);
  cmyk.CmykMode = 1;
  EXPECT_EQ(Display(cmyk, I32Cell(0x0A141E28).data()), u" 10:  20:  30:  40");

  EXPECT_EQ(Display(VltDbField(kVltTypeFontFace), FontCell().data()), u"ＭＳ 明朝 12.0 pt  F S N 2 3");
  auto badFont = FontCell();
  VltPutI32(badFont.data(), 0, 0);
  EXPECT_EQ(Display(VltDbField(kVltTypeFontFace), badFont.data()), u"フォント型:??");
  EXPECT_EQ(Display(VltDbField(kVltTypeTextSize), Cell(40).data()), u"文字サイズ型:??");
  EXPECT_EQ(Display(VltDbField(kVltTypeTextBox), TextBoxCell().data()), u"文字ボックス型");
  EXPECT_EQ(Display(VltDbField(kVltTypeArcArrow), Cell(140).data()), u"アーク矢印型??");
  EXPECT_EQ(Display(VltDbField(kVltTypeMask), std::vector<uint8_t>{1}.data()), u"Mask On");
  EXPECT_EQ(Display(VltDbField(kVltTypeTextAlign), I32Cell(9).data()), u"中下");
  EXPECT_EQ(Display(VltDbField(kVltTypeBool), std::vector<uint8_t>{2}.data()), u"***");

  VltDbField date(kVltTypeDateTime);
  EXPECT_EQ(Display(date, F64Cell(DateTimeToSerial(2024, 3, 5, 7, 8, 9)).data()), u"2024/3/5  7:08:09");
  EXPECT_TRUE(Display(date, F64Cell(0).data()).empty());
  EXPECT_TRUE(Display(date, F64Cell(25569.5).data()).empty());

  VltDbField text(kVltTypeString);
  text.Head = u"[";
  text.HeadHide = 0;
  EXPECT_TRUE(Display(text, u"").empty());
  text.ShowEmpty = 1;
  EXPECT_EQ(Display(text, u""), u"[");
  text.BlankMode = 1;
  text.BlankChar = u'_';
  EXPECT_EQ(Display(text, u"a b\u3000c"), u"[a_b_c");
  const KwString longText(20000, u'x');
  EXPECT_EQ(Display(text, longText.c_str()), KwString(8191, u'x'));
  KwString small;
  VltDbField::FormatValueEx(text, text, u"abcdef", small, 4);
  EXPECT_EQ(small, u"abc");

  VltDbField noteB(kVltTypeTextAttribB);
  EXPECT_EQ(Display(noteB, u""), u"注記属性B??");
  VltNoteDef bound;
  bound.SlotIndex[0] = 1;
  noteB.SetNoteDef(&bound);
  EXPECT_EQ(Display(noteB, u""), u"注記属性B");

  VltDbField enumField(kVltTypeEnum);
  enumField.Enum = {{1, u"一"}, {2, u"二"}};
  EXPECT_EQ(Display(enumField, I32Cell(2).data()), u"二");
  EXPECT_TRUE(Display(enumField, I32Cell(3).data()).empty());

  // A linked value: the linked field gives the type, this column the display attributes.
  VltDbField column(kVltTypeString);
  column.Tail = u"人";
  column.TailHide = 0;
  VltDbField linked(kVltTypeInteger);
  KwString out;
  VltDbField::FormatValueEx(column, linked, I32Cell(12).data(), out);
  EXPECT_EQ(out, u"      12人");
}

std::vector<uint8_t> BlobHead(int32_t type) {
  std::vector<uint8_t> b(32, 0);
  VltPutU32(b.data(), 0, kVltBlobMagic);
  VltPutI32(b.data(), 4, type);
  VltPutU32(b.data(), 8, 20);
  return b;
}

TEST(VltDbFieldFormat, BlobAndTableCells) {
  VltDbField blob(kVltTypeBlob);
  const auto camera = BlobHead(7);
  VltSetCellSummaryHooks({});
  EXPECT_EQ(Display(blob, camera.data(), 0), u"blob--");
  EXPECT_TRUE(Display(blob, camera.data(), 32).empty());
  EXPECT_EQ(Display(blob, BlobHead(1).data(), 32), u"blob-file?");
  EXPECT_EQ(Display(blob, BlobHead(3).data(), 32), u"VPAT");
  EXPECT_EQ(Display(blob, BlobHead(9).data(), 32), u"blob??");

  VltCellSummaryHooks hooks;
  hooks.blob = [](const uint8_t*, uint32_t, int32_t type, VltBlobSummary& s) {
    s.recordingKnown = true;
    s.year = 2024, s.month = 5, s.day = 6, s.hour = 7, s.minute = 8;
    s.lengthMs = 12500;
    s.width = 640, s.height = 480;
    s.namesKnown = true;
    for (int i = 0; i < (type == 1 ? 12 : 1); ++i) s.fileNames.push_back(u"C:\\写真\\p" + KwFormat(u"%d", i) + u".jpg");
    return true;
  };
  hooks.db = [](const uint8_t*, uint32_t, VltDbSummary& s) {
    s.readable = true;
    s.name = KwString(40, u'表');
    s.fieldCount = 3;
    s.count = 10;
    return true;
  };
  VltSetCellSummaryHooks(hooks);
  EXPECT_EQ(Display(blob, camera.data(), 32), u"2024/05/06 07:08 (640 X 480 ピクセル)");
  EXPECT_EQ(Display(blob, BlobHead(6).data(), 32), u"2024/05/06 07:08 (12秒)");
  EXPECT_EQ(Display(blob, BlobHead(1).data(), 32),
            u"FILE(12): p0.jpg p1.jpg p2.jpg p3.jpg p4.jpg p5.jpg p6.jpg p7.jpg p8.jpg p9.jpg ...");
  VltDbField table(kVltTypeDbInDb);
  EXPECT_EQ(Display(table, BlobHead(4).data(), 32), KwString(32, u'表') + u" 3 X 10");
  EXPECT_EQ(Display(table, BlobHead(5).data(), 32), u"db??");
  EXPECT_EQ(Display(table, BlobHead(4).data(), 0), u"db--");
  VltSetCellSummaryHooks({});
  EXPECT_EQ(Display(table, BlobHead(4).data(), 32), u"db?");
}

TEST(VltDbFieldFormat, ParsersRefuseShortTextsAndReadOtherSpellings) {
  uint8_t cell[kVltTextAttrCellSize];
  EXPECT_EQ(VltParseTextSize(u"1:2", cell), 0);
  EXPECT_EQ(VltParseScaleCtrl(u"1", cell), 0);
  EXPECT_EQ(VltParseTextBox(u"1,2,3", cell), 0);
  EXPECT_EQ(VltParseFont(u"1:2:3", cell), 0);
  EXPECT_EQ(VltParseTextAttr(u"1;2;3", cell), 0);
  uint32_t color = 77;
  EXPECT_EQ(VltParseColor(u"1,2", color, 0), 0);
  EXPECT_EQ(color, 77u);
  EXPECT_EQ(VltParseColor(u"RGB(10,20,30)", color, 0), 1);
  EXPECT_EQ(color, 0x1E140Au);
  EXPECT_EQ(VltParseColor(u"10 20 30", color, 0), 1);
  EXPECT_EQ(color, 0x1E140Au);
  // An empty face name stays empty instead of taking the colour's place.
  ASSERT_EQ(VltParseFont(u"-12:0:0:0:400:0:0:0:1:0:0:0:0::000000ff:0:0:0", cell), 1);
  EXPECT_TRUE(VltFontCellFace(cell).empty());
  EXPECT_EQ(VltCellU32(cell, kVltFontColorOffset), 0xFFu);
  // A note attribute whose embedded texts do not parse still marks its records as set.
  ASSERT_EQ(VltParseTextAttr(u"1;FontFace();2;FontSize();TextBox();0,0,0;1.5;3;4", cell), 1);
  EXPECT_EQ(VltCellI32(cell, kVltTextAttrFontOffset), 108);
  EXPECT_EQ(VltCellI32(cell, kVltTextAttrSizeOffset), 40);
  EXPECT_EQ(VltCellI32(cell, kVltTextAttrBoxOffset), 104);
  EXPECT_EQ(VltCellF64(cell, 284), 1.5);
}

TEST(VltDbFieldFormat, FractionsAndPaddedFormat) {
  EXPECT_EQ(VltFractionValue(VltMakeFraction(3, -4)), -0.75);
  EXPECT_EQ(VltFractionNumerator(VltMakeFraction(3, -4)), -3);
  EXPECT_EQ(VltFractionValue(VltFractionFromInt(5)), 5.0);
  EXPECT_EQ(VltFractionValue(VltFractionFromDouble(0.1234)), 0.123);
  EXPECT_EQ(VltFractionValue(VltMakeFraction(1, 0)), 0.0);
  EXPECT_EQ(VltMakePaddedFormat(6), u"%s%6s%s");
}

}  // namespace
