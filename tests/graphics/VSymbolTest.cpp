#include <gtest/gtest.h>

#include "DibTestSupport.h"
#include "StyleTestSupport.h"
#include "graphics/style/PaletteWindowBlock.h"
#include "graphics/style/VSymbol.h"

using style_test::Bytes;

namespace {

const double kRect[4] = {-1, -2, 3, 4};

// A pen payload built at its documented offsets.
Bytes PenPayload(float width, uint8_t dashCount, uint8_t gdiplusFlag) {
  Bytes p(108);
  p.Text(0, u"line");
  p.I32(32, -5);
  p.I32(36, 9);
  p.I32(40, 7 | 0x10000);
  p.I32(44, 3);
  p.I32(48, 0x00123456);
  p.F32(52, width);
  p.U8(56, dashCount);
  p.U8(57, gdiplusFlag);
  p.U8(58, 2);
  p.U8(59, 200);
  for (int i = 0; i < 12; ++i) p.F32(60 + 4 * i, 1.0f + i);
  return p;
}

Bytes BrushPayload(uint8_t gdiplusFlag) {
  Bytes p(56);
  p.Text(0, u"area");
  p.I32(32, 1);
  p.I32(36, 2);
  p.I32(40, 0x00ABCDEF);
  p.I32(44, 0x00FFFFFF);
  p.U8(48, 9);
  p.U8(49, 128);
  p.U8(52, 10);
  p.U8(53, 64);
  p.U8(54, 1);
  p.U8(55, gdiplusFlag);
  return p;
}

}  // namespace

TEST(VPatSegmentPayloads, EqualIndependentlyBuiltBytes) {
  const Bytes penBytes = PenPayload(0.5f, 2, 0x12);
  const SegmentPen pen = SegmentPen::Read(std::span<const uint8_t, 108>(penBytes.b.data(), 108));
  EXPECT_EQ(pen.Range0, -5);
  EXPECT_EQ(pen.Style, 7u | 0x10000);
  EXPECT_EQ(pen.Width, 0.5f);
  EXPECT_EQ(pen.DashStyle[11], 12.0f);
  KwBinaryWriter w;
  pen.Write(w);
  EXPECT_EQ(w.Buffer(), penBytes.b);

  const Bytes brushBytes = BrushPayload(0x10);
  const SegmentBrush brush = SegmentBrush::Read(std::span<const uint8_t, 56>(brushBytes.b.data(), 56));
  EXPECT_EQ(brush.ColorTP, 0x00FFFFFFu);
  EXPECT_EQ(brush.Mode, 10);
  KwBinaryWriter wb;
  brush.Write(wb);
  EXPECT_EQ(wb.Buffer(), brushBytes.b);
}

TEST(VPatSegmentPayloads, CarryTheSegmentFlagInBitFourAndAShortCaption) {
  ArcPen pen;
  pen.SetCaption(u"a caption longer than fifteen");
  pen.GdiplusFlag = 0x12;  // a stray bit 4 in the record is not the segment flag
  pen.SegmentFlag = 0;
  pen.Width = 0.7f;
  const SegmentPen compact = SegmentPen::FromArcPen(pen);
  EXPECT_EQ(compact.GdiplusFlag, 0x02);
  EXPECT_EQ(compact.Caption[14], u'e');
  EXPECT_EQ(compact.Caption[15], 0);
  pen.SegmentFlag = 1;
  ArcPen back;
  back.Line2D = 77;
  SegmentPen::FromArcPen(pen).ToArcPen(back);
  EXPECT_EQ(back.SegmentFlag, 1);
  EXPECT_EQ(back.GdiplusFlag, 0x02);
  EXPECT_EQ(back.Line2D, 0);  // the record is zeroed first
  EXPECT_EQ(back.CaptionText(), u"a caption longe");

  PolBrush b;
  b.SegmentFlag = 1;
  b.AlphaBitmap = 1;
  b.Pattern = 40;
  PolBrush fromSegment;
  SegmentBrush::FromPolBrush(b).ToPolBrush(fromSegment);
  EXPECT_EQ(fromSegment.SegmentFlag, 1);
  EXPECT_EQ(fromSegment.AlphaBitmap, 0);  // a segment brush never asks for the alpha-bitmap fill
  EXPECT_EQ(fromSegment.Pattern, 40);
}

TEST(VPatSegment, ToArcPenScalesWidthAndDashesByTheFactor) {
  const Bytes bytes = PenPayload(0.5f, 2, 0x10);
  const SegmentPen payload = SegmentPen::Read(std::span<const uint8_t, 108>(bytes.b.data(), 108));
  ArcPen pen;
  VPatSegment::ToArcPen(payload, 2, pen);
  EXPECT_EQ(pen.Width, 1.0f);
  EXPECT_EQ(pen.DashStyle[0], 2.0f);
  EXPECT_EQ(pen.DashStyle[11], 24.0f);  // all twelve, not only the counted ones
  EXPECT_EQ(pen.SegmentFlag, 1);
  EXPECT_EQ(pen.GdiplusFlag, 0);
  VPatSegment::ToArcPen(payload, 0, pen);
  EXPECT_EQ(pen.Width, 0.5f);
  EXPECT_EQ(pen.DashStyle[11], 12.0f);
  const Bytes solid = PenPayload(0.5f, 0, 0);
  VPatSegment::ToArcPen(SegmentPen::Read(std::span<const uint8_t, 108>(solid.b.data(), 108)), 3, pen);
  EXPECT_EQ(pen.Width, 1.5f);
  EXPECT_EQ(pen.DashStyle[0], 1.0f);  // no dashes in use: left alone
}

TEST(VSymbol, SegmentsWalkLinesPolygonsAndCircles) {
  const auto blob = style_test::MakeVSymbol(
      {{1, PenPayload(0.3f, 0, 0).b, {0, 0, 5, 5, 9, 0}}, {0x12, BrushPayload(0).b, {2, 2, 4, 2}}}, kRect);
  bool complete = false;
  const auto segs = VSymbol::Segments(blob, &complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_TRUE(segs[0].IsLine());
  EXPECT_EQ(segs[0].Count, 3);
  EXPECT_EQ(segs[0].Point(1).x, 5);
  EXPECT_EQ(segs[0].Pen().Width, 0.3f);
  // Kind 0x12: a circle filled with the brush payload, centre point 0, rim through point 1.
  EXPECT_FALSE(segs[1].IsLine());
  EXPECT_TRUE(segs[1].IsCircle());
  EXPECT_EQ(segs[1].Brush().Color, 0x00ABCDEFu);
  const _FPOINT c = segs[1].Point(0), rim = segs[1].Point(1);
  EXPECT_DOUBLE_EQ(KwDistance2D(c, rim), 2.0);
}

TEST(VSymbol, NormalizeRebuildsFieldByField) {
  // Zero segments: just the header.
  int32_t size = -1;
  const auto empty = VSymbol::Normalize(style_test::MakeVSymbol({}, kRect), &size);
  ASSERT_TRUE(empty);
  EXPECT_EQ(size, 56);
  EXPECT_EQ(empty->size(), 56u);

  // Stray bytes after a brush payload's 56 bytes are not carried over; the header's
  // kept words and byte total are copied as they are.
  Bytes brush(108);
  brush.b = BrushPayload(0).b;
  brush.b.resize(108, 0xEE);
  auto bytes =
      style_test::MakeVSymbol({{2, brush.b, {0, 0, 1, 0, 1, 1}}, {1, PenPayload(1, 1, 0).b, {0, 0, 1, 1}}}, kRect);
  Bytes h(0);
  h.b = bytes;
  h.I32(4, 0x1234);
  h.I32(48, 999);
  const auto norm = VSymbol::Normalize(h.b, &size);
  ASSERT_TRUE(norm);
  EXPECT_EQ(size, static_cast<int32_t>(bytes.size()));
  Bytes expected(0);
  expected.b = h.b;
  std::fill(expected.b.begin() + 56 + 8 + 56, expected.b.begin() + 56 + 116, 0);
  EXPECT_EQ(*norm, expected.b);

  EXPECT_FALSE(VSymbol::Normalize(dib_test::Solid24(2, 2, 0, 0, 0), &size));
  EXPECT_EQ(size, 0);
}

TEST(VSymbol, RefusesSegmentsThatOverrunTheBlob) {
  const auto good = style_test::MakeVSymbol({{1, PenPayload(1, 0, 0).b, {0, 0, 1, 1}}}, kRect);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"count claims more segments", [](Bytes& b) { b.I32(44, 5); }},
      {"point count past the end", [](Bytes& b) { b.I32(56 + 4, 1000); }},
      {"huge point count", [](Bytes& b) { b.I32(56 + 4, 0x7FFFFFFF); }},
      {"negative point count", [](Bytes& b) { b.I32(56 + 4, -3); }},
      {"cut inside the fixed part", [](Bytes& b) { b.b.resize(100); }},
  };
  for (const Case& c : cases) {
    Bytes b(0);
    b.b = good;
    c.damage(b);
    bool complete = true;
    const auto segs = VSymbol::Segments(b.b, &complete);
    EXPECT_FALSE(complete) << c.what;
    int32_t size = 0;
    const auto norm = VSymbol::Normalize(b.b, &size);
    ASSERT_TRUE(norm) << c.what;
    // What was kept is consistent: the header counts exactly the segments present.
    const auto again = VSymbol::Segments(*norm, &complete);
    EXPECT_TRUE(complete) << c.what;
    EXPECT_EQ(again.size(), segs.size()) << c.what;
    VSymbolHeader hdr;
    ASSERT_TRUE(hdr.Read(*norm));
    EXPECT_EQ(hdr.SegmentBytes, size - 56) << c.what;
  }
}

TEST(PackedDibBlob, SizeAndCloneFollowTheHeader) {
  const auto dib = dib_test::Solid24(3, 2, 1, 2, 3);  // stride 12
  EXPECT_EQ(PackedDibSize(dib), 40u + 24u);
  auto longer = dib;
  longer.resize(longer.size() + 10, 0xAA);
  const StyleBlob clone = PackedDibClone(longer);
  ASSERT_TRUE(clone);
  EXPECT_EQ(*clone, dib);
  // A palette DIB with biClrUsed 0 counts 2^bits colours.
  Bytes pal(40 + 8 + 4);
  pal.I32(0, 40);
  pal.I32(4, 1);
  pal.I32(8, 1);
  pal.U8(14, 1);
  EXPECT_EQ(PackedDibSize(pal.b), 52u);
  auto cut = dib;
  cut.resize(50);
  EXPECT_FALSE(PackedDibClone(cut));
  EXPECT_FALSE(PackedDibClone(std::span<const uint8_t>()));
  EXPECT_EQ(PackedDibSize(style_test::MakeVSymbol({}, kRect)), 0u);
}

TEST(PaletteWindowBlock, Is552BytesAtTheDocumentedOffsets) {
  PaletteWindowBlock b;
  b.ModeArcPen = 1;
  b.ModeTextBox = 5;
  b.ModeCaption = 6;
  b.ModeRange = 7;
  b.ModeDan = 8;
  b.ModeRetsu = 9;
  b.Font.lfHeight = -12;
  b.Font.SetFaceName(u"ゴシック");
  b.FontColor = 0x00112233;
  b.ModeStretchText = 10;
  b.FrameTitle = 11;
  b.FramePolFrame = 13;
  b.FrameWidth = 0.25;
  b.FramePolFrameWidth = 1.5;
  b.WindowX = 100;
  b.WindowNoFrame = 1;
  b.HideNullPen = 1;
  b.HideNullPat = 3;
  b.HideDefPen = 4;
  b.HideDefPat = 6;

  Bytes e(552);
  e.I32(0, 552);
  e.I32(4, 1);
  e.I32(20, 5);
  e.I32(68, 6);
  e.I32(72, 7);
  e.I32(132, 8);
  e.I32(136, 9);
  e.I32(140, 1);
  e.I32(144, -12);
  e.Text(144 + 28, u"ゴシック");
  e.I32(236, 0x00112233);
  e.I32(240, 10);
  e.I32(244, 11);
  e.I32(252, 13);
  e.F64(256, 0.25);
  e.F64(264, 1.5);
  e.I32(272, 100);
  e.I32(292, 1);
  e.U8(296, 1);
  e.U8(298, 3);
  e.U8(300, 4);
  e.U8(302, 6);
  EXPECT_EQ(b.Bytes(), e.b);

  PaletteWindowBlock back;
  ASSERT_TRUE(back.Read(e.b));
  EXPECT_EQ(back.Bytes(), e.b);
  EXPECT_EQ(back.Font.FaceName(), u"ゴシック");

  // A block with another size field, or a short one, leaves the target unchanged.
  PaletteWindowBlock keep;
  keep.ModeDan = 42;
  e.I32(0, 551);
  EXPECT_FALSE(keep.Read(e.b));
  e.I32(0, 552);
  EXPECT_FALSE(keep.Read(std::span<const uint8_t>(e.b).first(551)));
  EXPECT_EQ(keep.ModeDan, 42);
}
