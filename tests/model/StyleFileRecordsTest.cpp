#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ModelTestUtil.h"
#include "foundation/KwStartup.h"
#include "model/base/StyleFileRecords.h"
#include "model/base/VltBase.h"
#include "platform/Runtime.h"

using namespace model_test;

namespace {

KwString Letters(size_t n) {
  KwString text;
  for (size_t i = 0; i < n; ++i) text += char16_t(u'あ' + i % 70);
  return text;
}

template <size_t N>
std::vector<uint8_t> Vec(const std::array<uint8_t, N>& a) {
  return std::vector<uint8_t>(a.begin(), a.end());
}

StyleBlob Blob(int32_t header) {
  auto blob = std::make_shared<std::vector<uint8_t>>(64, 0);
  (*blob)[0] = uint8_t(header);
  return blob;
}

}  // namespace

TEST(StyleFileRecords, CaptionsAre63CharactersInTheRecordAnd261InTheExtension) {
  ArcPen pen;
  pen.SetCaption(Letters(300));
  pen.Reserve[0] = 0xAB;
  pen.Reserve[127] = 0xCD;
  std::array<uint8_t, kArcPenFileRecordSize> record{};
  std::array<uint8_t, kStyleExtensionSize> extension{};
  WriteFileRecord(pen, record);
  WriteExtension(pen, extension);

  ArcPen back;
  ReadFileRecord(record, back);
  EXPECT_EQ(back.CaptionText(), Letters(63));  // a file without extensions
  EXPECT_EQ(back.Reserve[0], 0);
  ReadExtension(extension, back);
  EXPECT_EQ(back.CaptionText(), Letters(261));
  EXPECT_EQ(back.Reserve[0], 0xAB);
  EXPECT_EQ(back.Reserve[127], 0xCD);

  // Zero after the caption's terminator, whatever its length.
  for (size_t length : {size_t(0), size_t(5), size_t(261)}) {
    PolBrush brush;
    brush.SetCaption(Letters(length));
    std::array<uint8_t, kStyleExtensionSize> ext;
    ext.fill(0xEE);
    WriteExtension(brush, ext);
    for (size_t i = length * 2; i < 524; ++i) ASSERT_EQ(ext[i], 0) << length << " at " << i;
  }
}

TEST(StyleFileRecords, LineRecordLayout) {
  ArcPen pen;
  pen.Color = 0x00112233;
  pen.Width = 1.5f;
  pen.Scale = {1, 200, 100};
  pen.PatternBitmap = Blob(40);
  pen.VectorPatternSize = 77;  // no symbol pointer: no flag and size 0
  pen.Color2 = 0x00445566;
  pen.SegmentFlag = 1;
  pen.SideLineDistance = 2.5f;
  std::array<uint8_t, kArcPenFileRecordSize> record{};
  WriteFileRecord(pen, record);
  const std::vector<uint8_t> b = Vec(record);
  EXPECT_EQ(U32At(b, 144), 0x00112233u);
  EXPECT_EQ(U32At(b, 208), 1u);
  EXPECT_EQ(U32At(b, 212), 1u);
  EXPECT_EQ(U32At(b, 224), 0u);
  EXPECT_EQ(U32At(b, 228), 0u);
  EXPECT_EQ(U32At(b, 244), 0x00445566u);
  EXPECT_EQ(b[251], 1);
  EXPECT_EQ(U32At(b, 256), 0u);

  ArcPen back;
  EXPECT_EQ(ReadFileRecord(record, back), kStyleFollowsDib);
  EXPECT_FALSE(back.PatternBitmap);
  EXPECT_FLOAT_EQ(back.Width, 1.5f);
  EXPECT_EQ(back.Scale, pen.Scale);
  EXPECT_EQ(back.SegmentFlag, 1);
  EXPECT_FLOAT_EQ(back.SideLineDistance, 2.5f);

  pen.PatternBitmap = nullptr;
  pen.VectorPattern = Blob(56);
  WriteFileRecord(pen, record);
  EXPECT_EQ(ReadFileRecord(record, back), kStyleFollowsSymbol);
  EXPECT_EQ(back.VectorPatternSize, 77);
}

TEST(StyleFileRecords, FillAndPointRecordsRoundTripEveryField) {
  PolBrush brush;
  brush.SetCaption(u"畑");
  brush.Range0 = 1;
  brush.Range1 = 2;
  brush.Color = 3;
  brush.ColorTP = 4;
  brush.Pattern = 40;
  brush.SegmentFlag = 1;
  brush.AlphaBitmap = 1;
  brush.Mode = 12;
  brush.Alpha2 = 5;
  brush.Gamma = 6;
  brush.GdiplusFlag = 7;
  brush.ExBrush = 8;
  brush.PatternImage = Blob(40);
  brush.PatternSize = 64;
  brush.Factor = 1.5f;
  brush.SizeFix = 1;
  brush.Alpha = 9;
  brush.AuroraFlag = 10;
  brush.WindingFill = 1;
  brush.AuroraWidth = 0.75f;
  brush.Scale = {1, 2, 3};
  std::array<uint8_t, kPolBrushFileRecordSize> record{};
  WriteFileRecord(brush, record);
  const std::vector<uint8_t> b = Vec(record);
  EXPECT_EQ(b[144], 40);
  EXPECT_EQ(b[165], 9);
  EXPECT_EQ(U32At(b, 172), 1u);
  PolBrush back;
  EXPECT_EQ(ReadFileRecord(record, back), kStyleFollowsDib);
  back.PatternImage = brush.PatternImage;  // pointers never travel in the record
  EXPECT_EQ(back.CaptionText(), u"畑");
  EXPECT_EQ(back.PatternSize, 64u);
  EXPECT_EQ(back.Mode, 12);
  EXPECT_EQ(back.WindingFill, 1);
  EXPECT_FLOAT_EQ(back.AuroraWidth, 0.75f);
  EXPECT_EQ(back.Scale, brush.Scale);

  PntPat pat;
  pat.Spot = {1.25, -2.5};
  pat.FactorY = 3;
  pat.RotateMode = 2;
  pat.Factor = 4;
  pat.ExPat = 5;
  pat.ColorOverride = 1;
  pat.Scale = {1, 9, 8};
  std::array<uint8_t, kPntPatFileRecordSize> pr{};
  WriteFileRecord(pat, pr);
  EXPECT_EQ(U32At(Vec(pr), 184), 0u);
  PntPat pback;
  EXPECT_EQ(ReadFileRecord(pr, pback), 0);
  EXPECT_EQ(pback.Spot, pat.Spot);
  EXPECT_EQ(pback.RotateMode, 2);
  EXPECT_EQ(pback.ColorOverride, 1);
  EXPECT_EQ(pback.ExPat, 5);
  EXPECT_EQ(pback.Scale, pat.Scale);
}

TEST(StyleFileRecords, ScaleVisibility) {
  const ScaleDispControl minOnly{1, 25000, 0}, none{1, 0, 0}, range{1, 2.5f, 2.5f};
  struct Case {
    const ScaleDispControl* control;
    double denominator;
    bool visible;
  };
  const Case cases[] = {
      {&minOnly, 25000, true}, {&minOnly, 24999.9999995, true}, {&minOnly, 25000.6, false}, {&none, 1e9, true},
      {&range, 2.46, true},    {&range, 2.44, false},           {&minOnly, 0, true},        {&minOnly, -3, true}};
  for (const Case& c : cases) EXPECT_EQ(c.control->IsVisibleAt(c.denominator), c.visible) << c.denominator;
}

TEST(StyleFileRecords, BitMaskColorsBlock) {
  BitMaskColors colors;
  BitMaskColors::Init(colors, 3);
  colors.BitMaskC = 0x12;
  colors.Colors[7] = 0x00ABCDEF;
  KwMemFile file;
  EXPECT_EQ(BitMaskColors::Write(colors, file), 1);
  const std::vector<uint8_t> b = Bytes(file);
  ASSERT_EQ(b.size(), 180u);
  EXPECT_EQ(U32At(b, 0), 180u);
  EXPECT_EQ(b[16], 3);
  EXPECT_EQ(U32At(b, 48), 0x00ABCDEFu);

  BitMaskColors back;
  file.SeekToBegin();
  EXPECT_EQ(BitMaskColors::Read(back, file, 176), 0);
  file.SeekToBegin();
  EXPECT_EQ(BitMaskColors::Read(back, file, 180), 1);
  EXPECT_EQ(back, colors);

  std::vector<uint8_t> bad = b;
  PutU32(bad, 0, 176);
  ByteFile badFile(bad);
  BitMaskColors untouched;
  EXPECT_EQ(BitMaskColors::Read(untouched, badFile, 180), 0);
  EXPECT_EQ(untouched, BitMaskColors{});
  ByteFile shortFile(std::vector<uint8_t>(b.begin(), b.begin() + 100));
  EXPECT_EQ(BitMaskColors::Read(untouched, shortFile, 180), 0);
}

TEST(StyleFileRecords, CreditComesFromTheNamedTextThenTheKey) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltBase layer;
  EXPECT_EQ(VltGetCredit(nullptr), u"");
  layer.SetKey(u"Credit", u"国土地理院");
  EXPECT_EQ(VltGetCredit(&layer), u"国土地理院");
  layer.SetNamedText(u"Credit", u"出典: 自作");
  EXPECT_EQ(VltGetCredit(&layer), u"出典: 自作");
}
