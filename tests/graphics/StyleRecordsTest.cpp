#include <gtest/gtest.h>

#include <limits>

#include "DibTestSupport.h"
#include "StyleTestSupport.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "graphics/style/VltCmyk.h"

using style_test::Blob;

namespace {

const double kRect[4] = {0, 0, 10, 5};

std::vector<uint8_t> LineSymbol() {
  style_test::Bytes pen(108);
  pen.I32(52, 0);
  return style_test::MakeVSymbol({{1, pen.b, {0, 0, 10, 0, 10, 5}}}, kRect);
}

}  // namespace

TEST(ScaleDispControl, ShowsAtDenominatorsRoundedAsDisplayed) {
  struct Case {
    int32_t ctrl;
    float minD, maxD;
    double x;
    bool shown;
  } cases[] = {
      {1, 25000, 0, 25000, true},     {1, 25000, 0, 24999.6, true},
      {1, 25000, 0, 25000.6, false},  {1, 0, 5000, 4999.4, false},
      {1, 0, 5000, 4999.6, true},     {1, 25000, 5000, 4999.4, false},
      {1, 25000, 5000, 4999.6, true}, {1, 25000, 5000, 25000.6, false},
      {1, 0, 2.5f, 2.46, true},   // 2.46 is compared as 2.5
      {1, 0, 0.44f, 0.44, true},  // below 1 nothing is rounded (0.4 would be hidden)
      {1, 0.3f, 0, 0.44, false},  // ... and 0.44 stays above 0.3
      {0, 100, 50, 1e6, true},    // Ctrl 0 always shows
      {1, 100, 50, 0, true},          {1, 100, 50, -3, true},
      {1, 0, 0, 123, true},
  };
  for (const Case& c : cases) {
    const ScaleDispControl s{c.ctrl, c.minD, c.maxD};
    EXPECT_EQ(ScaleDispControl::Contains(&s, c.x), c.shown) << c.minD << " " << c.maxD << " at " << c.x;
    EXPECT_EQ(s.IsVisibleAt(c.x), c.shown);
  }
  EXPECT_TRUE(ScaleDispControl::Contains(nullptr, 5));
}

TEST(ScaleDispControl, IsTwelveLittleEndianBytes) {
  KwBinaryWriter w;
  ScaleDispControl{1, 25000, 0.5f}.Write(w);
  style_test::Bytes expected(12);
  expected.I32(0, 1);
  expected.F32(4, 25000);
  expected.F32(8, 0.5f);
  EXPECT_EQ(w.Buffer(), expected.b);
  KwBinaryReader r(w.Buffer());
  ScaleDispControl back;
  ASSERT_TRUE(back.Read(r));
  EXPECT_EQ(back, (ScaleDispControl{1, 25000, 0.5f}));
}

TEST(StyleRecords, ImageKinds) {
  PolBrush b;
  b.PatternImage = Blob(LineSymbol());
  b.PatternSize = static_cast<uint32_t>(b.PatternImage->size());
  EXPECT_EQ(PolBrush::GetPatternKind(&b), kImageVSymbol);
  b.ExBrush = 3;
  EXPECT_EQ(PolBrush::GetPatternKind(&b), 0x22);
  EXPECT_EQ(PolBrush::GetPatternSize(&b, 96, nullptr), (SIZE{0, 0}));
  b.PatternSize = 0;
  b.ExBrush = 0;
  EXPECT_EQ(PolBrush::GetPatternKind(&b), kImageNone);  // a VSymbol needs its size
  b.PatternImage = Blob({1, 2, 3});
  EXPECT_EQ(PolBrush::GetPatternKind(&b), kImageNone);
  EXPECT_EQ(PolBrush::GetPatternKind(nullptr), 0);

  PntPat p;
  p.Image = Blob(LineSymbol());
  EXPECT_EQ(PntPat::GetImageKind(&p), kImageNone);  // pointer set, size 0
  p.ImageSize = static_cast<uint32_t>(p.Image->size());
  EXPECT_EQ(PntPat::GetImageKind(&p), kImageVSymbol);
  p.ExPat = 5;  // no 0x70000000 bit: not an extended symbol
  EXPECT_EQ(PntPat::GetImageKind(&p), kImageVSymbol);
  p.ExPat = 0x10000005;
  EXPECT_EQ(PntPat::GetImageKind(&p), 0x22);
}

TEST(StyleRecords, PatternSizeOfDibAndSymbolCells) {
  PolBrush b;
  b.PatternImage = Blob(dib_test::Solid24(12, 7, 0, 0, 0));
  _FPOINT pt;
  EXPECT_EQ(PolBrush::GetPatternSize(&b, 96, &pt), (SIZE{12, 7}));
  EXPECT_EQ(pt.z, 1);
  b.PatternImage = Blob(LineSymbol());  // 10 x 5 mm
  b.PatternSize = static_cast<uint32_t>(b.PatternImage->size());
  EXPECT_EQ(PolBrush::GetPatternSize(&b, 254, &pt), (SIZE{100, 50}));
  EXPECT_DOUBLE_EQ(pt.x, 100);
}

TEST(StyleRecords, PntPatCopyCutsAnOverclaimingSymbolHeader) {
  std::vector<uint8_t> bytes = LineSymbol();
  const int32_t real = static_cast<int32_t>(bytes.size());
  style_test::Bytes h(0);
  h.b = bytes;
  h.I32(48, 100000);  // claims far more than the blob holds
  PntPat src;
  src.Image = Blob(h.b);
  src.ImageSize = static_cast<uint32_t>(real);
  PntPat dst;
  PntPat::Copy(&dst, &src);
  ASSERT_TRUE(dst.Image);
  EXPECT_NE(dst.Image, src.Image);
  EXPECT_EQ(dst.ImageSize, src.ImageSize);
  EXPECT_EQ(dst.Image->size(), static_cast<size_t>(real) + 128);
  VSymbolHeader hdr;
  ASSERT_TRUE(hdr.Read(*dst.Image));
  EXPECT_EQ(hdr.SegmentBytes, real - 56);
  EXPECT_TRUE(std::equal(bytes.begin() + 56, bytes.end(), dst.Image->begin() + 56));
}

TEST(StyleRecords, IsSamePenComparesWhatMakesTheDevicePen) {
  ArcPen a;
  a.Style = 7;
  a.Width = 0.3f;
  a.DashCount = 2;
  a.DashStyle = {3, 1, 5, 5};
  ArcPen b = a;
  b.SetCaption(u"other");
  b.Range0 = -4;
  b.Scale.Ctrl = 1;
  b.Alpha = 9;
  EXPECT_TRUE(ArcPen::IsSamePen(a, b));
  b = a;
  b.DashStyle[3] = 9;  // beyond the dash count: ignored
  EXPECT_TRUE(ArcPen::IsSamePen(a, b));
  b = a;
  b.DashCount = 3;  // same values, different count
  EXPECT_FALSE(ArcPen::IsSamePen(a, b));
  b = a;
  b.Width = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(ArcPen::IsSamePen(b, b));
  b = a;
  b.PatternBitmap = Blob(dib_test::Solid24(2, 2, 0, 0, 0));
  EXPECT_FALSE(ArcPen::IsSamePen(a, b));
  b.UserStyleFlags = 1;
  a = b;
  EXPECT_TRUE(ArcPen::IsSamePen(a, b));  // the same bitmap object
}

// Run under AddressSanitizer: every combination of plain copies, deep copies and frees
// must leave each record's images valid and free each block once.
TEST(StyleRecords, CopiesAndFreesOwnTheirImagesIndependently) {
  ArcPen pen;
  pen.PatternBitmap = Blob(dib_test::Solid24(3, 3, 1, 2, 3));
  pen.VectorPattern = Blob(LineSymbol());
  pen.VectorPatternSize = static_cast<int32_t>(pen.VectorPattern->size());
  pen.VpatBits = kVpatInUse;
  ArcPen shared = pen;  // plain copy shares
  ArcPen deep;
  ArcPen::Copy(&deep, &pen);
  EXPECT_EQ(shared.PatternBitmap, pen.PatternBitmap);
  EXPECT_NE(deep.PatternBitmap, pen.PatternBitmap);
  EXPECT_EQ(*deep.PatternBitmap, *pen.PatternBitmap);
  EXPECT_EQ(deep.VectorPattern->size(), pen.VectorPattern->size() + 4);
  EXPECT_TRUE(deep.HasVectorPattern());
  ArcPen::FreeOwned(&pen);
  EXPECT_FALSE(pen.PatternBitmap);
  EXPECT_EQ(pen.VectorPatternSize, 0);
  EXPECT_FALSE(pen.VpatBits & kVpatInUse);
  EXPECT_EQ((*shared.PatternBitmap)[0], 40);  // the plain copy still holds its images
  ArcPen::FreeOwned(&shared);
  ArcPen::FreeOwned(nullptr);
  EXPECT_TRUE(deep.HasVectorPattern());

  // A size field that claims more than the blob holds copies only what is there.
  ArcPen liar;
  liar.VectorPattern = Blob(LineSymbol());
  liar.VectorPatternSize = 1 << 30;
  ArcPen::Copy(&deep, &liar);
  EXPECT_EQ(deep.VectorPattern->size(), liar.VectorPattern->size() + 4);

  PolBrush brush;
  brush.Pattern = PolBrush::kSymbol;
  brush.PatternImage = Blob(LineSymbol());
  brush.PatternSize = static_cast<uint32_t>(brush.PatternImage->size());
  PolBrush brushCopy;
  PolBrush::Copy(&brushCopy, &brush);
  PolBrush::FreePattern(&brush);
  EXPECT_EQ(brush.PatternSize, 0u);
  ASSERT_TRUE(brushCopy.PatternImage);
  EXPECT_EQ(*brushCopy.PatternImage, LineSymbol());

  PntPat pat;
  PntPat::SetImage(&pat, Blob(dib_test::Solid24(4, 2, 0, 0, 0)));
  EXPECT_EQ(pat.ImageSize, 40u + 12u * 2);
  EXPECT_EQ(pat.Factor, 1.0f);
  PntPat view;
  PntPat::CopyFrom(&view, &pat);
  EXPECT_EQ(view.Image, pat.Image);
  PntPat owned;
  PntPat::Copy(&owned, &pat);
  PntPat::FreeImage(&pat);
  EXPECT_EQ(PntPat::GetImageKind(&owned), kImageDib);
  EXPECT_EQ(PntPat::GetImageKind(&view), kImageDib);
}

TEST(StyleRecords, CaptionsAreCutTo261Units) {
  ArcPen pen;
  pen.SetCaption(KwString(300, u'あ'));
  EXPECT_EQ(pen.CaptionText().size(), 261u);
  EXPECT_EQ(pen.Caption[261], 0);
}

TEST(StyleRecords, DashUnitIsTheWidthOnlyForFlaggedHairlines) {
  ArcPen pen;
  pen.Width = 0.5f;
  pen.UserStyleFlags = 1;
  EXPECT_EQ(pen.GetDashUnit(), 1.0);
  pen.Width = 0;
  EXPECT_EQ(pen.GetDashUnit(), 0.0);
  pen.UserStyleFlags = 2;
  EXPECT_EQ(pen.GetDashUnit(), 1.0);
}

TEST(VltCmyk, PercentagesOfColours) {
  EXPECT_EQ(VltRgbToCmyk(0x000000), 100u);
  EXPECT_EQ(VltRgbToCmyk(0xFFFFFF), 0u);
  // red: C 0, M 100, Y 100, K 0
  EXPECT_EQ(VltRgbToCmyk(RGB(255, 0, 0)), 100u << 16 | 100u << 8);
  // grey 128: k = 127 -> K 49
  EXPECT_EQ(VltRgbToCmyk(RGB(128, 128, 128)), 49u);
  EXPECT_EQ(VltCmykToRgb(100), 0u);
  EXPECT_EQ(VltCmykToRgb(0), 0xFFFFFFu);
  EXPECT_EQ(VltCmykToRgb(100u << 16 | 100u << 8), RGB(255, 0, 0));
  EXPECT_EQ(VltCmykToRgb(0xFFFFFFFF), 0u);  // out-of-range percentages stay in range
}
