// The binary body of rendering parameters: the current form written and read back, its
// damaged variants, and hand-built bodies of the three older forms.
#include <cstring>

#include "foundation/KwFile.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/render/RenderParamsRecords.h"
#include "tests/model/ModelTestUtil.h"
#include "tests/model/RenderParamsTestUtil.h"

using namespace render_test;
using model_test::ByteFile;
using model_test::Bytes;
using model_test::PutU32;
using model_test::U32At;

namespace {

// A 2 x 2 palette DIB of 1 bit.
StyleBlob SmallDib() {
  KwBinaryWriter w;
  BITMAPINFOHEADER h;
  h.biSize = 40;
  h.biWidth = 2;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 1;
  h.biClrUsed = 2;
  h.Write(w);
  w.WriteU32(0);
  w.WriteU32(0xFFFFFF);
  w.WriteU32(0x40000000);
  w.WriteU32(0x80000000);
  return std::make_shared<std::vector<uint8_t>>(w.TakeBuffer());
}

// A current-form symbol of one line segment through the given points.
StyleBlob LineSymbol(int points) {
  KwBinaryWriter seg;
  seg.WriteI32(VPatSegment::kLine);
  seg.WriteI32(points);
  SegmentPen pen;
  pen.Width = 0.2f;
  pen.Write(seg);
  for (int i = 0; i < points; ++i) {
    seg.WriteF64(i);
    seg.WriteF64(i * 2);
    seg.WriteF64(0);
  }
  VSymbolHeader h;
  h.Rect[2] = h.Rect[3] = 10;
  h.SegmentCount = 1;
  h.SegmentBytes = static_cast<int32_t>(seg.Buffer().size());
  KwBinaryWriter w;
  h.Write(w);
  w.WriteBytes(seg.Buffer().data(), seg.Buffer().size());
  return std::make_shared<std::vector<uint8_t>>(w.TakeBuffer());
}

std::unique_ptr<RenderParams> FullSet() {
  auto set = std::make_unique<RenderParams>();
  set->SetName(u"全部入り");
  ArcPen a = Pen(10, 19, 0xFF, 0.3f), b = Pen(0, 9);
  a.SetCaption(KwString(100, u'線'));
  a.PatternBitmap = SmallDib();
  a.Pattern = 1;
  a.VectorPattern = LineSymbol(3);
  a.VectorPatternSize = static_cast<int32_t>(a.VectorPattern->size());
  a.VpatBits = kVpatInUse;
  a.DashCount = 2;
  a.DashStyle[0] = 1.5f;
  a.Reserve[5] = 7;
  a.Scale = {1, 25000, 1000};
  const ArcPen pens[] = {a, b};
  set->AddArcPens(pens, 2, 1);
  PolBrush brush = Brush(0, 5, 0x00FF00);
  brush.Pattern = PolBrush::kBitmap;
  brush.PatternImage = SmallDib();
  brush.PatternSize = static_cast<uint32_t>(brush.PatternImage->size());
  set->AddPolBrushes(&brush, 1, 1);
  PntPat pat = Point(1, 2);
  pat.Image = LineSymbol(2);
  pat.ImageSize = static_cast<uint32_t>(pat.Image->size());
  pat.Spot = {0.5, 0.25};
  set->AddPntPats(&pat, 1, 1);
  set->AddArcArrows(&pat, 1, 1);
  const PntPat box = Point(3, 4);
  set->AddTextBoxes(&box, 1, 1);
  set->RebuildPaletteIds(1);
  set->ColumnWidths = {10, 20, 30};
  set->AuxValue1 = 4;
  set->AuxValue2 = 9;
  set->Palette.FrameWidth = 0.75;
  set->Palette.HideDefPat = 1;
  set->SetNamedText(u"Note", u"メモ");
  return set;
}

std::vector<uint8_t> Body(RenderParams& set, int32_t mask = -1) {
  KwMemFile file;
  int32_t error = -1;
  EXPECT_EQ(set.WriteBinary(file, &error, nullptr, mask), 1);
  EXPECT_EQ(error, 0);
  return Bytes(file);
}

std::unique_ptr<RenderParams> Read(const std::vector<uint8_t>& bytes, int32_t* error = nullptr, int32_t mask = -1) {
  auto set = std::make_unique<RenderParams>();
  ByteFile file(bytes);
  int32_t code = -1;
  const int ok = set->ReadBinary(file, &code, nullptr, mask);
  if (error) *error = code;
  return ok ? std::move(set) : nullptr;
}

// Where the 1040-byte header starts: behind the info block and its checksum.
size_t HeaderAt(const std::vector<uint8_t>& body) {
  VltInfoBlock block;
  ByteFile file(body);
  block.Read(&file);
  return static_cast<size_t>(file.GetPosition());
}

// Offset of a directory entry's field: 0 count, 8 size, 16 offset.
size_t EntryAt(const std::vector<uint8_t>& body, int entry) { return HeaderAt(body) + 16 + 24 * size_t(entry); }

}  // namespace

TEST_F(RenderParamsTest, BodyRoundTripIsByteIdentical) {
  auto set = FullSet();
  const std::vector<uint8_t> first = Body(*set);
  EXPECT_FALSE(set->IsModified());
  int32_t error = -1;
  auto back = Read(first, &error);
  ASSERT_TRUE(back);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Body(*back), first);

  EXPECT_EQ(back->GetName(), u"全部入り");
  ASSERT_EQ(back->GetArcPenCount(), 2);
  const ArcPen& pen = *back->GetArcPen(1, 0, nullptr);
  EXPECT_EQ(pen.CaptionText(), KwString(100, u'線'));
  EXPECT_EQ(pen.Reserve[5], 7);
  EXPECT_EQ(*pen.PatternBitmap, *SmallDib());
  EXPECT_TRUE(pen.HasVectorPattern());
  EXPECT_EQ(pen.Scale, (ScaleDispControl{1, 25000, 1000}));
  EXPECT_EQ(back->GetPolBrush(0, 0, nullptr)->PatternSize, SmallDib()->size());
  EXPECT_EQ(back->GetPntPat(0, 0, nullptr)->Spot, (PntPat::SpotPoint{0.5, 0.25}));
  EXPECT_EQ(back->GetTextBoxCount(), 1);
  EXPECT_EQ(back->PaletteIds, set->PaletteIds);
  EXPECT_EQ(back->ColumnWidths, set->ColumnWidths);
  EXPECT_EQ(back->Palette.Bytes(), set->Palette.Bytes());
  EXPECT_EQ(back->AuxValue1, 4);
  EXPECT_EQ(back->AuxValue2, 9);
  KwString note;
  EXPECT_TRUE(back->GetNamedText(u"Note", note));
  EXPECT_EQ(back->GetFormatVersion(), 700);
}

TEST_F(RenderParamsTest, BodyWithoutExtensionsKeepsShortCaptions) {
  auto set = FullSet();
  std::vector<uint8_t> body = Body(*set);
  PutU32(body, HeaderAt(body) + 8, 0);
  auto back = Read(body);
  ASSERT_TRUE(back);
  const ArcPen& pen = *back->GetArcPen(1, 0, nullptr);
  EXPECT_EQ(pen.CaptionText(), KwString(63, u'線'));
  EXPECT_EQ(pen.Reserve[5], 0);
  EXPECT_EQ(back->GetPolBrushCount(), 1);
}

TEST_F(RenderParamsTest, MaskAndDamagedSections) {
  auto set = FullSet();
  const std::vector<uint8_t> body = Body(*set);
  auto tables = Read(body, nullptr, RenderParams::kMaskSystemPalette);
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->GetArcPenCount(), 2);
  EXPECT_EQ(tables->GetArcArrowCount(), 0);
  EXPECT_TRUE(tables->PaletteIds.empty());
  EXPECT_TRUE(tables->ColumnWidths.empty());
  EXPECT_EQ(tables->GetName(), u"全部入り");

  // A record whose offset points past the end is left out; the other is read.
  std::vector<uint8_t> broken = body;
  const size_t pensAt = static_cast<size_t>(model_test::U64At(broken, EntryAt(broken, 1) + 16));
  PutU32(broken, pensAt + 8, 0x7FFFFFF0);
  auto one = Read(broken);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->GetArcPenCount(), 1);
  EXPECT_EQ(one->PaletteIds.size(), 5u);  // rebuilt for the styles that are there

  // A table count no section can hold allocates nothing and reads what is there.
  std::vector<uint8_t> huge = body;
  PutU32(huge, EntryAt(huge, 2), 0x7FFFFFFF);
  auto none = Read(huge);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetPolBrushCount(), 0);
}

TEST_F(RenderParamsTest, OversizedIdListIsSkippedAndRebuilt) {
  auto set = FullSet();
  set->PaletteIds.assign(10000, PaletteId::MakePen(0));
  auto back = Read(Body(*set));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPaletteIdCount(), back->GetStyleCount());
  EXPECT_TRUE(back->PaletteIdsFitTables());
  EXPECT_EQ(back->ColumnWidths, (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(back->Palette.FrameWidth, 0.75);
}

TEST_F(RenderParamsTest, TinyBlobIsStoredAsNone) {
  PolBrush brush = Brush(0, 1);
  brush.PatternImage = std::make_shared<std::vector<uint8_t>>(12, uint8_t(1));
  brush.PatternSize = 12;
  KwMemFile file;
  WritePolBrushCore(file, brush);
  const std::vector<uint8_t> bytes = Bytes(file);
  ASSERT_EQ(bytes.size(), 188u);
  EXPECT_EQ(U32At(bytes, 156), 0u);
  EXPECT_EQ(U32At(bytes, 172), 0u);
}

TEST_F(RenderParamsTest, PenStoredAloneKeeps63Characters) {
  ArcPen pen = Pen(1, 2);
  pen.SetCaption(KwString(100, u'a'));
  pen.PatternBitmap = SmallDib();
  KwMemFile file;
  WriteArcPenCore(file, pen);
  WriteArcPenCore(file, Pen(3, 4));
  file.SeekToBegin();
  ArcPen first, second;
  ASSERT_EQ(ReadArcPenCore(file, first), 1);
  ASSERT_EQ(ReadArcPenCore(file, second), 1);
  EXPECT_EQ(first.CaptionText(), KwString(63, u'a'));
  EXPECT_TRUE(first.PatternBitmap);
  EXPECT_EQ(second.Range0, 3);
}

// ---- older forms ------------------------------------------------------------------------------

namespace {

// An older-form info block with no sections, kind 10.
void WriteOlderBlock(KwBinaryWriter& out) {
  KwBinaryWriter b;
  b.WriteU32(96);
  b.WriteU32(10);
  b.WriteU32(1538);
  b.WriteU32(32);
  b.WriteU32(96 + 512);
  b.WriteZeros(76 + 512);
  const uint64_t sum = VltInfoBlock::Checksum(b.Buffer().data(), b.Buffer().size());
  out.WriteBytes(b.Buffer().data(), b.Buffer().size());
  out.WriteU64(sum);
}

// A version-6 symbol: one segment of `points` points (240-byte head).
std::vector<uint8_t> SymbolV6(int points, bool line) {
  KwBinaryWriter w;
  VSymbolHeader h;
  h.SegmentCount = 1;
  h.Write(w);
  w.WriteI32(line ? 1 : 2);
  w.WriteI32(points);
  w.WriteZeros(4);
  KwBinaryWriter payload;
  payload.WriteFixedString(u"segment caption long", 64);
  payload.WriteI32(1);
  payload.WriteI32(2);
  payload.WriteU32(0);
  payload.WriteU32(0);
  payload.WriteU32(0x123456);
  payload.WriteF32(0.5f);
  w.WriteBytes(payload.Buffer().data(), payload.Buffer().size());
  w.WriteZeros(240 - 12 - payload.Buffer().size());
  for (int i = 0; i < points * 3; ++i) w.WriteF64(i);
  return w.TakeBuffer();
}

std::vector<uint8_t> CoreBytes(size_t size, int32_t r0, int32_t r1) {
  std::vector<uint8_t> b(size, 0);
  PutU32(b, 128, uint32_t(r0));
  PutU32(b, 132, uint32_t(r1));
  return b;
}

}  // namespace

TEST_F(RenderParamsTest, VersionSixBodyReads) {
  KwBinaryWriter w;
  WriteOlderBlock(w);
  const size_t headerAt = w.Buffer().size();
  w.WriteZeros(784);
  // Tables back to back: 6 pens, 9 brushes, 10 point styles, the last one's symbol of a
  // single point (rejected whole).
  const size_t pensAt = w.Buffer().size();
  for (int i = 0; i < 6; ++i) {
    auto core = CoreBytes(260, 60 - 10 * i, 65 - 10 * i);
    core[250] = 9;  // not held by this form
    w.WriteBytes(core.data(), core.size());
  }
  const size_t brushesAt = w.Buffer().size();
  for (int i = 0; i < 9; ++i) {
    const auto core = CoreBytes(188, i, i);
    w.WriteBytes(core.data(), core.size());
  }
  const size_t pointsAt = w.Buffer().size();
  for (int i = 0; i < 10; ++i) {
    const std::vector<uint8_t> symbol = SymbolV6(i == 9 ? 1 : 2, i % 2 == 0);
    auto core = CoreBytes(200, i, i);
    PutU32(core, 172, uint32_t(symbol.size()));
    PutU32(core, 184, 77);  // any nonzero marker
    w.WriteBytes(core.data(), core.size());
    w.WriteBytes(symbol.data(), symbol.size());
  }
  std::vector<uint8_t> body = w.TakeBuffer();
  PutU32(body, headerAt, 784);
  PutU32(body, headerAt + 4, 6);
  const auto entry = [&](int n, size_t count, size_t offset) {
    PutU32(body, headerAt + 16 + 16 * size_t(n) + 4, uint32_t(count));
    PutU32(body, headerAt + 16 + 16 * size_t(n) + 8, uint32_t(offset));
    PutU32(body, headerAt + 16 + 16 * size_t(n), 1);
  };
  entry(1, 6, pensAt);
  entry(2, 9, brushesAt);
  entry(3, 10, pointsAt);

  int32_t error = -1;
  auto set = Read(body, &error);
  ASSERT_TRUE(set);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(set->GetFormatVersion(), 600);
  ASSERT_EQ(set->GetArcPenCount(), 6);
  EXPECT_EQ(set->GetArcPen(0, 0, nullptr)->Range0, 60);  // file order kept
  EXPECT_EQ(set->GetArcPen(0, 0, nullptr)->OverlayOrder, 0);
  EXPECT_EQ(set->GetPolBrushCount(), 9);
  ASSERT_EQ(set->GetPntPatCount(), 10);
  for (int i = 0; i < 9; ++i) {
    const PntPat& p = *set->GetPntPat(i, 0, nullptr);
    ASSERT_TRUE(p.Image) << i;
    EXPECT_EQ(p.ImageSize, 56u + 116u + 48u);
    const auto segments = VSymbol::Segments(BlobBytes(p.Image));
    ASSERT_EQ(segments.size(), 1u);
    if (segments[0].IsLine()) {
      EXPECT_EQ(segments[0].Pen().Color, 0x123456u);
      EXPECT_EQ(CaptionText(StyleCaption{}), u"");
    }
  }
  EXPECT_FALSE(set->GetPntPat(9, 0, nullptr)->Image);
  EXPECT_EQ(set->GetPaletteIdCount(), 0);
}

namespace {

// An ANSI pen record of the older forms.
void AnsiPen(KwBinaryWriter& w, int32_t r0, int32_t r1, const char* caption) {
  std::vector<uint8_t> b(160, 0);
  std::memcpy(b.data(), caption, std::strlen(caption));
  PutU32(b, 64, uint32_t(r0));
  PutU32(b, 68, uint32_t(r1));
  PutU32(b, 80, 0xFF);
  b[91] = 40;
  w.WriteBytes(b.data(), b.size());
}

void AnsiBrush(KwBinaryWriter& w, size_t size, int32_t r0, bool dib) {
  std::vector<uint8_t> b(size, 0);
  PutU32(b, 64, uint32_t(r0));
  PutU32(b, 68, uint32_t(r0 + 5));
  PutU32(b, 92, dib ? 1 : 0);
  w.WriteBytes(b.data(), b.size());
  if (dib) w.WriteBytes(SmallDib()->data(), SmallDib()->size());
}

void AnsiPoint(KwBinaryWriter& w, int32_t r0) {
  std::vector<uint8_t> b(136, 0);
  PutU32(b, 64, uint32_t(r0));
  PutU32(b, 68, uint32_t(r0));
  b[132] = 9;
  w.WriteBytes(b.data(), b.size());
}

// The 532-byte form: version 4, pens and one brush after the header, the descriptor and
// the palette window after them; old ids when given.
std::vector<uint8_t> Body532(int pens, bool brushDib, int points, const std::vector<uint32_t>& oldIds,
                             size_t* coordAt = nullptr) {
  KwBinaryWriter w;
  w.WriteZeros(532);
  for (int i = 0; i < pens; ++i)
    AnsiPen(w, 10 * (pens - i), 10 * (pens - i) + 5, "\x90\xfc");  // "線" in the multibyte code page
  AnsiBrush(w, 108, 0, brushDib);
  for (int i = 0; i < points; ++i) AnsiPoint(w, i);
  const size_t coord = w.Buffer().size();
  w.WriteZeros(420);
  const size_t palette = w.Buffer().size();
  w.WriteI32(static_cast<int32_t>(oldIds.size()));
  for (uint32_t id : oldIds) w.WriteU32(id);
  w.WriteI32(0);
  KwBinaryWriter block;
  block.WriteI32(256);
  block.WriteI32(1);
  block.WriteZeros(104);
  block.WriteF64(0.25);
  block.WriteF64(0.1);
  block.WriteZeros(256 - block.Buffer().size());
  w.WriteBytes(block.Buffer().data(), block.Buffer().size());
  std::vector<uint8_t> b = w.TakeBuffer();
  PutU32(b, 0, 532);
  PutU32(b, 4, 4);
  std::memcpy(&b[8], "old set", 7);
  PutU32(b, 264, uint32_t(pens));
  PutU32(b, 268, 1);
  PutU32(b, 272, uint32_t(points));
  PutU32(b, 276, uint32_t(coord));
  PutU32(b, 280, uint32_t(palette));
  if (coordAt) *coordAt = coord;
  return b;
}

}  // namespace

TEST_F(RenderParamsTest, Body532Reads) {
  size_t coordAt = 0;
  int32_t error = -1;
  auto set = Read(Body532(25, false, 0, {}, &coordAt), &error);
  EXPECT_EQ(coordAt, 4640u);
  ASSERT_TRUE(set);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(set->GetFormatVersion(), 400);
  EXPECT_EQ(set->GetName(), u"old set");
  ASSERT_EQ(set->GetArcPenCount(), 25);
  EXPECT_EQ(set->GetArcPen(0, 0, nullptr)->Range0, 10);  // sorted
  EXPECT_EQ(set->GetArcPen(0, 0, nullptr)->CaptionText(), u"線");
  EXPECT_EQ(set->GetArcPen(0, 0, nullptr)->Alpha, 40);
  ASSERT_EQ(set->GetPolBrushCount(), 1);
  EXPECT_EQ(set->GetPolBrush(0, 0, nullptr)->Factor, 1.0f);
  EXPECT_EQ(set->GetPaletteIdCount(), 26);
  EXPECT_TRUE(set->PaletteIdsFitTables());
  EXPECT_EQ(set->Palette.FrameWidth, 0.25);
  EXPECT_EQ(set->Palette.FramePolFrameWidth, 0.1);
  EXPECT_EQ(set->Palette.ModeArcPen, 1);
}

TEST_F(RenderParamsTest, Body532OldIdsRemapAndBrushImagesAreSkipped) {
  // Pens 1 and 0 (old kind bits 0001), then the brush (0010) and the point (0100).
  const std::vector<uint32_t> ids = {0x10000001, 0x10000000, 0x20000000, 0x40000000};
  auto set = Read(Body532(2, true, 1, ids));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->PaletteIds, (std::vector<uint32_t>{PaletteId::MakePen(1), PaletteId::MakePen(0),
                                                    PaletteId::MakeBrush(0), PaletteId::MakePntPat(0)}));
  ASSERT_EQ(set->GetPntPatCount(), 1);
  // The point record after the brush's DIB is read from the right place.
  EXPECT_EQ(set->GetPntPat(0, 0, nullptr)->Alpha, 9);
  EXPECT_TRUE(set->GetPolBrush(0, 0, nullptr)->PatternImage);
}

TEST_F(RenderParamsTest, VersionFiveBodyReads) {
  KwBinaryWriter w;
  std::vector<uint8_t> legacy(496, 0);
  PutU32(legacy, 0, 496);
  PutU32(legacy, 4, 10);
  legacy[32] = 5;
  PutU32(legacy, 8, VltFileHeader::Checksum(legacy.data() + 16, 480));
  w.WriteBytes(legacy.data(), legacy.size());
  const size_t headerAt = w.Buffer().size();
  w.WriteZeros(1296);
  const size_t nameAt = w.Buffer().size();
  w.WriteBytes("v5", 2);
  const size_t pensAt = w.Buffer().size();
  AnsiPen(w, 1, 2, "pen");
  const size_t pointsAt = w.Buffer().size();
  // A point with a version-5 symbol of one pen segment.
  std::vector<uint8_t> symbol(56 + 176 + 48, 0);
  PutU32(symbol, 0, 56);
  PutU32(symbol, 44, 1);
  PutU32(symbol, 56, 1);
  PutU32(symbol, 60, 2);
  PutU32(symbol, 64, 176 + 48);
  PutU32(symbol, 56 + 12 + 80, 0xABCDEF);
  std::vector<uint8_t> point(136, 0);
  PutU32(point, 108, uint32_t(symbol.size()));
  PutU32(point, 116, 1);
  w.WriteBytes(point.data(), point.size());
  w.WriteBytes(symbol.data(), symbol.size());
  const size_t paletteAt = w.Buffer().size();
  w.WriteI32(0);
  w.WriteI32(0);
  std::vector<uint8_t> block(520, 0);
  PutU32(block, 0, 520);
  std::memcpy(&block[144 + 28], "\x82\x6c\x82\x72", 4);  // "ＭＳ" in the multibyte code page
  w.WriteBytes(block.data(), block.size());
  std::vector<uint8_t> body = w.TakeBuffer();
  PutU32(body, headerAt, 1296);
  PutU32(body, headerAt + 4, 5);
  const auto entry = [&](int n, size_t count, size_t offset) {
    PutU32(body, headerAt + 16 + 8 * size_t(n), uint32_t(count));
    PutU32(body, headerAt + 20 + 8 * size_t(n), uint32_t(offset));
  };
  entry(0, 2, nameAt);
  entry(1, 1, pensAt);
  entry(3, 1, pointsAt);
  entry(11, 1, paletteAt);

  int32_t error = -1;
  auto set = Read(body, &error);
  ASSERT_TRUE(set);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(set->GetFormatVersion(), 500);
  EXPECT_EQ(set->GetName(), u"v5");
  EXPECT_EQ(set->GetArcPen(0, 0, nullptr)->CaptionText(), u"pen");
  const PntPat& p = *set->GetPntPat(0, 0, nullptr);
  ASSERT_TRUE(p.Image);
  const auto segments = VSymbol::Segments(BlobBytes(p.Image));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].Pen().Color, 0xABCDEFu);
  EXPECT_EQ(set->Palette.Font.FaceName(), u"ＭＳ");
  EXPECT_EQ(set->GetPaletteIdCount(), 2);
}

TEST_F(RenderParamsTest, UnknownBodyFailsWithCode) {
  const std::vector<uint8_t> junk(2000, 0x5A);
  int32_t error = 0;
  EXPECT_FALSE(Read(junk, &error));
  EXPECT_NE(error, 0);
}
