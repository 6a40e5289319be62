#include <gtest/gtest.h>

#include <limits>

#include "DrawTestSupport.h"
#include "platform/gfx/DC.h"
#include "support/TestSupport.h"

using namespace gfx;
using draw_test::Canvas;
using draw_test::Near;

TEST(GfxDc, RectangleDrawsPenBorderAndBrushInterior) {
  Canvas c(40, 40);
  c.dc->SelectObject(Pen::Create(PS_SOLID, 1, RGB(255, 0, 0)));
  c.dc->SelectObject(Brush::Solid(RGB(0, 0, 255)));
  c.dc->Rectangle(10, 10, 30, 20);
  EXPECT_EQ(c.At(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(c.At(29, 15), RGB(255, 0, 0));
  EXPECT_EQ(c.At(20, 19), RGB(255, 0, 0));
  EXPECT_EQ(c.At(20, 15), RGB(0, 0, 255));
  EXPECT_EQ(c.At(30, 15), RGB(255, 255, 255));  // right edge excluded
  EXPECT_EQ(c.At(20, 20), RGB(255, 255, 255));
  EXPECT_EQ(c.Ink(), (RECT{10, 10, 30, 20}));
  // Without a pen the filled area is one pixel smaller.
  Canvas n(40, 40);
  n.dc->SelectObject(Stock::NullPen());
  n.dc->SelectObject(Stock::BlackBrush());
  n.dc->Rectangle(10, 10, 30, 20);
  EXPECT_EQ(n.Ink(), (RECT{10, 10, 29, 19}));
}

TEST(GfxDc, PolygonFillRuleIsHonoured) {
  const POINT pts[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}, {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
  for (FillMode mode : {ALTERNATE, WINDING}) {
    Canvas c(50, 50);
    c.dc->SelectObject(Stock::NullPen());
    c.dc->SelectObject(Stock::BlackBrush());
    c.dc->SetPolyFillMode(mode);
    c.dc->Polygon(pts, 10);
    EXPECT_EQ(c.At(5, 5), 0u);
    EXPECT_EQ(c.At(20, 20), mode == WINDING ? 0u : 0xFFFFFFu) << mode;
    EXPECT_EQ(c.At(45, 45), 0xFFFFFFu);
  }
}

TEST(GfxDc, CosmeticLinesAreOnePixelAndStylesLeaveGaps) {
  struct Case {
    uint32_t style;
    int minInk, maxInk;
  } cases[] = {{PS_SOLID, 99, 101}, {PS_DASH, 70, 80}, {PS_DOT, 45, 55}, {PS_NULL, 0, 0}};
  for (const Case& k : cases) {
    Canvas c(120, 10);
    c.dc->SetBkMode(TRANSPARENT);
    c.dc->SelectObject(Pen::Create(k.style, 0, 0));
    c.dc->MoveTo(0, 5);
    c.dc->LineTo(100, 5);
    EXPECT_GE(c.Count(0), k.minInk) << k.style;
    EXPECT_LE(c.Count(0), k.maxInk) << k.style;
    EXPECT_EQ(c.Count(0), [&] {
      int n = 0;
      for (int x = 0; x < 120; ++x) n += c.At(x, 5) == 0;
      return n;
    }()) << "ink only on the line's row";
  }
  // Opaque mode fills the gaps with the background colour.
  Canvas o(120, 10);
  o.dc->SetBkColor(RGB(0, 255, 0));
  o.dc->SelectObject(Pen::Create(PS_DASH, 0, 0));
  o.dc->MoveTo(0, 5);
  o.dc->LineTo(100, 5);
  EXPECT_GT(o.Count(RGB(0, 255, 0)), 15);
}

TEST(GfxDc, GeometricPensHaveWidthCapsAndPatternBrushes) {
  Canvas c(60, 40);
  c.dc->SelectObject(Pen::CreateExt(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, LogBrush{BS_SOLID, RGB(0, 0, 0), 0, nullptr}));
  c.dc->MoveTo(10, 20);
  c.dc->LineTo(50, 20);
  const RECT ink = c.Ink();
  EXPECT_NEAR(ink.bottom - ink.top, 5, 1);
  EXPECT_NEAR(ink.left, 10, 1);  // flat caps do not reach past the ends
  EXPECT_NEAR(ink.right, 50, 1);
  Canvas r(60, 40);
  r.dc->SelectObject(Pen::CreateExt(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 5, LogBrush{BS_SOLID, 0, 0, nullptr}));
  r.dc->MoveTo(10, 20);
  r.dc->LineTo(50, 20);
  EXPECT_NEAR(r.Ink().left, 8, 1);
  // A hatched pen brush leaves the hatch's gaps.
  Canvas h(60, 40);
  h.dc->SetBkMode(TRANSPARENT);
  h.dc->SelectObject(Pen::CreateExt(PS_GEOMETRIC, 8, LogBrush{BS_HATCHED, 0, HS_VERTICAL, nullptr}));
  h.dc->MoveTo(8, 20);
  h.dc->LineTo(50, 20);
  EXPECT_EQ(h.At(16, 20), 0u);
  EXPECT_EQ(h.At(17, 20), 0xFFFFFFu);
}

TEST(GfxDc, HatchBrushesMatchTheirTilesAndHonourTheBackgroundMode) {
  for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
    for (BkMode mode : {OPAQUE, TRANSPARENT}) {
      Canvas c(32, 32, RGB(9, 9, 9));
      c.dc->SetBkMode(mode);
      c.dc->SetBkColor(RGB(0, 255, 0));
      c.dc->SelectObject(Stock::NullPen());
      c.dc->SelectObject(Brush::Hatched(hatch, RGB(255, 0, 0)));
      c.dc->PatBlt(0, 0, 32, 32, PATCOPY);
      Canvas f(32, 32, RGB(9, 9, 9));
      f.dc->SetBkMode(mode);
      f.dc->SetBkColor(RGB(0, 255, 0));
      f.dc->SelectObject(Stock::NullPen());
      f.dc->SelectObject(Brush::Hatched(hatch, RGB(255, 0, 0)));
      f.dc->Rectangle(0, 0, 33, 33);
      const uint8_t* tile = HatchTile(hatch);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const bool ink = (tile[y % 8] >> (7 - x % 8)) & 1;
          const COLORREF want = ink ? RGB(255, 0, 0) : mode == OPAQUE ? RGB(0, 255, 0) : RGB(9, 9, 9);
          ASSERT_EQ(f.At(x, y), want) << "fill hatch " << hatch << " at " << x << "," << y;
          if (mode == OPAQUE) {
            ASSERT_EQ(c.At(x, y), want) << "patblt hatch " << hatch;
          }
        }
    }
  }
}

TEST(GfxDc, PatternBrushesUseTextAndBackgroundColoursForMonoAndColoursForDibs) {
  auto mono = std::make_shared<Bitmap>(2, 2, BitmapFormat::Mono);
  mono->SetBit(0, 0, true);
  Canvas c(8, 8);
  c.dc->SetTextColor(RGB(255, 0, 0));
  c.dc->SetBkColor(RGB(0, 0, 255));
  c.dc->SelectObject(Brush::Pattern(mono));
  c.dc->PatBlt(0, 0, 8, 8, PATCOPY);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(2, 2), RGB(0, 0, 255));
  Bitmap tile(2, 1, BitmapFormat::Rgb24);
  tile.SetPixel(0, 0, RGB(1, 2, 3));
  tile.SetPixel(1, 0, RGB(4, 5, 6));
  const auto dib = tile.ToPackedDib(24);
  Canvas d(8, 8);
  d.dc->SelectObject(Stock::NullPen());
  d.dc->SelectObject(Brush::DibPattern(dib.data(), dib.size()));
  d.dc->Rectangle(0, 0, 9, 9);
  EXPECT_EQ(d.At(4, 3), RGB(1, 2, 3));
  EXPECT_EQ(d.At(5, 3), RGB(4, 5, 6));
  EXPECT_TRUE(Brush::DibPattern(dib.data(), 10).IsNull());  // malformed -> null brush
}

TEST(GfxDc, EllipsesAndPiesStayInTheirBoxes) {
  Canvas c(60, 60);
  c.dc->SelectObject(Stock::BlackBrush());
  c.dc->Ellipse(10, 10, 50, 40);
  const RECT ink = c.Ink();
  EXPECT_NEAR(ink.left, 10, 1);
  EXPECT_NEAR(ink.right, 50, 1);
  EXPECT_NEAR(ink.top, 10, 1);
  EXPECT_NEAR(ink.bottom, 40, 1);
  EXPECT_EQ(c.At(30, 25), 0u);
  EXPECT_EQ(c.At(11, 11), 0xFFFFFFu);
  // A quarter pie from the right radial counter-clockwise to the top one: upper-right.
  Canvas p(60, 60);
  p.dc->SelectObject(Stock::BlackBrush());
  p.dc->Pie(10, 10, 50, 50, 50, 30, 30, 10);
  EXPECT_EQ(p.At(38, 22), 0u);
  EXPECT_EQ(p.At(22, 22), 0xFFFFFFu);
  EXPECT_EQ(p.At(38, 38), 0xFFFFFFu);
}

TEST(GfxDc, ClipNeverLeaksForAnyRegionOperation) {
  const Region base = Region::FromRect(5, 5, 30, 30);
  const POINT tri[] = {{20, 0}, {40, 40}, {0, 40}};
  const Region other = Region::FromPolygon(tri, 3, ALTERNATE);
  for (RegionOp op : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
    Canvas c(45, 45);
    c.dc->SelectClipRgn(&base);
    c.dc->SelectClipRgn(&other, op);
    const Region expect = Region::Combined(base, other, op);
    c.dc->SelectObject(Pen::Create(PS_SOLID, 3, 0));
    c.dc->SelectObject(Stock::BlackBrush());
    c.dc->Ellipse(-10, -10, 60, 60);
    c.dc->PatBlt(0, 0, 45, 45, BLACKNESS);
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 45; ++x) ASSERT_EQ(c.At(x, y) == 0, expect.Contains(x, y)) << op << " " << x << "," << y;
  }
  Canvas c(10, 10);
  c.dc->IntersectClipRect(2, 2, 4, 4);
  EXPECT_EQ(c.dc->GetClipBox(), (RECT{2, 2, 4, 4}));
  c.dc->SelectClipRgn(nullptr);
  EXPECT_EQ(c.dc->GetClipBox(), (RECT{0, 0, 10, 10}));
}

namespace {
// A 4 x 4 source of distinct colours in a memory context.
std::unique_ptr<DC> Source(DC& like, std::shared_ptr<Bitmap>& bmp) {
  bmp = std::make_shared<Bitmap>(4, 4, BitmapFormat::Rgb24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) bmp->SetPixel(x, y, RGB(x * 60 + 10, y * 60 + 20, (x ^ y) * 50 + 5));
  auto mem = like.CreateCompatibleDC();
  mem->SelectBitmap(bmp);
  return mem;
}
}  // namespace

TEST(GfxDc, RasterOperationsAreExact) {
  struct Case {
    uint32_t rop;
    COLORREF (*f)(COLORREF s, COLORREF d);
  } cases[] = {
      {SRCCOPY, [](COLORREF s, COLORREF) { return s; }},
      {SRCAND, [](COLORREF s, COLORREF d) { return s & d; }},
      {SRCPAINT, [](COLORREF s, COLORREF d) { return s | d; }},
      {SRCINVERT, [](COLORREF s, COLORREF d) { return s ^ d; }},
      {NOTSRCCOPY, [](COLORREF s, COLORREF) { return ~s & 0xFFFFFF; }},
      {DSTINVERT, [](COLORREF, COLORREF d) { return ~d & 0xFFFFFF; }},
  };
  for (const Case& k : cases) {
    Canvas c(8, 8, RGB(0x33, 0xCC, 0x5A));
    std::shared_ptr<Bitmap> sb;
    auto src = Source(*c.dc, sb);
    ASSERT_TRUE(c.dc->BitBlt(2, 3, 4, 4, *src, 0, 0, k.rop));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(c.At(2 + x, 3 + y), k.f(sb->GetPixel(x, y), RGB(0x33, 0xCC, 0x5A))) << std::hex << k.rop;
    EXPECT_EQ(c.At(1, 3), RGB(0x33, 0xCC, 0x5A));
  }
  // StretchBlt doubles each pixel (nearest neighbour).
  Canvas s(8, 8);
  std::shared_ptr<Bitmap> sb;
  auto src = Source(*s.dc, sb);
  s.dc->StretchBlt(0, 0, 8, 8, *src, 0, 0, 4, 4, SRCCOPY);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(s.At(x, y), sb->GetPixel(x / 2, y / 2));
}

TEST(GfxDc, ColourAndMonoConversionsFollowTextAndBackgroundColours) {
  // Colour -> mono: the source's background colour becomes 1 (white), the rest 0.
  std::shared_ptr<Bitmap> sb;
  Canvas like(1, 1);
  auto src = Source(*like.dc, sb);
  src->SetBkColor(sb->GetPixel(1, 1));
  auto maskBmp = std::make_shared<Bitmap>(4, 4, BitmapFormat::Mono);
  auto maskDc = like.dc->CreateCompatibleDC();
  maskDc->SelectBitmap(maskBmp);
  maskDc->BitBlt(0, 0, 4, 4, *src, 0, 0, SRCCOPY);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(maskBmp->GetBit(x, y), x == 1 && y == 1);
  // Mono -> colour: 0 takes the text colour, 1 the background colour of the destination.
  Canvas c(4, 4);
  c.dc->SetTextColor(RGB(255, 0, 0));
  c.dc->SetBkColor(RGB(0, 0, 255));
  c.dc->BitBlt(0, 0, 4, 4, *maskDc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(c.At(2, 1), RGB(255, 0, 0));
}

TEST(GfxDc, MaskBltCopiesWhereTheMaskIsSetAndKeepsTheRest) {
  Canvas c(4, 4, RGB(7, 7, 7));
  std::shared_ptr<Bitmap> sb;
  auto src = Source(*c.dc, sb);
  Bitmap mask(4, 4, BitmapFormat::Mono);
  for (int i = 0; i < 4; ++i) mask.SetBit(i, i, true);
  ASSERT_TRUE(c.dc->MaskBlt(0, 0, 4, 4, *src, 0, 0, mask, 0, 0, 0xAACC0020));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(c.At(x, y), x == y ? sb->GetPixel(x, y) : RGB(7, 7, 7));
}

TEST(GfxDc, AlphaBlendConstantAndPerPixel) {
  Canvas c(2, 1, RGB(0, 0, 0));
  auto sb = std::make_shared<Bitmap>(2, 1, BitmapFormat::Rgb24);
  sb->SetPixel(0, 0, RGB(200, 100, 50));
  sb->SetPixel(1, 0, RGB(200, 100, 50));
  auto src = c.dc->CreateCompatibleDC();
  src->SelectBitmap(sb);
  c.dc->AlphaBlend(0, 0, 2, 1, *src, 0, 0, 2, 1, 128, false);
  EXPECT_TRUE(Near(c.At(0, 0), RGB(100, 50, 25), 1));
  // Per-pixel: premultiplied source with alpha in the fourth byte.
  Canvas d(2, 1, RGB(100, 100, 100));
  sb->SetRawPixel(0, 0, 0x80402010);  // alpha 128, premultiplied colour
  sb->SetRawPixel(1, 0, 0x00000000);  // fully transparent
  d.dc->AlphaBlend(0, 0, 2, 1, *src, 0, 0, 2, 1, 255, true);
  EXPECT_TRUE(Near(d.At(0, 0), RGB(0x40 + 50, 0x20 + 50, 0x10 + 50), 1));
  EXPECT_EQ(d.At(1, 0), RGB(100, 100, 100));
  EXPECT_FALSE(d.dc->AlphaBlend(0, 0, 2, 1, *src, 1, 0, 2, 1, 255, false));  // source out of range
}

TEST(GfxDc, StretchDibitsCountsSourceRowsFromTheBottom) {
  Bitmap pic(2, 3, BitmapFormat::Rgb24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) pic.SetPixel(x, y, RGB(x * 100, y * 100, 0));
  const auto dib = pic.ToPackedDib(24);
  auto view = DibView::Parse(dib.data(), dib.size());
  ASSERT_TRUE(view);
  Canvas c(4, 4);
  // Stored rows 0..1 are the bottom two picture rows (y = 2 and 1).
  EXPECT_EQ(c.dc->StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, *view, SRCCOPY), 2);
  EXPECT_EQ(c.At(0, 0), RGB(0, 100, 0));
  EXPECT_EQ(c.At(1, 1), RGB(100, 200, 0));
  Canvas s(4, 6);
  s.dc->StretchDIBits(0, 0, 4, 6, 0, 0, 2, 3, *view, SRCCOPY);
  EXPECT_EQ(s.At(3, 5), RGB(100, 200, 0));
  EXPECT_EQ(s.At(0, 0), RGB(0, 0, 0));
}

TEST(GfxDc, StretchesFromSourceRectanglesNearTheIntegerLimitsDrawNothing) {
  Bitmap pic(2, 3, BitmapFormat::Rgb24);
  const auto dib = pic.ToPackedDib(24);
  auto view = DibView::Parse(dib.data(), dib.size());
  ASSERT_TRUE(view);
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Rect {
    int sx, sy, sw, sh;
  } rects[] = {{kMax - 1, kMax - 1, kMax, kMax}, {kMin, kMin, kMax, kMin}, {kMax, 0, -kMax, 2}, {0, kMin + 1, 2, kMin}};
  for (const Rect& r : rects) {
    Canvas c(4, 4, RGB(1, 2, 3));
    c.dc->StretchDIBits(0, 0, 4, 4, r.sx, r.sy, r.sw, r.sh, *view, SRCCOPY);
    Canvas s(4, 4, RGB(1, 2, 3));
    std::shared_ptr<Bitmap> sb;
    auto src = Source(*s.dc, sb);
    s.dc->StretchBlt(0, 0, 4, 4, *src, r.sx, r.sy, r.sw, r.sh, SRCCOPY);
    // Far from every source pixel: the canvases keep their colour.
    EXPECT_EQ(c.At(1, 1), RGB(1, 2, 3)) << r.sx << "," << r.sy;
    EXPECT_EQ(s.At(1, 1), RGB(1, 2, 3)) << r.sx << "," << r.sy;
  }
}

TEST(GfxDc, StateSavesRestoresAndSelectionsReturnThePrevious) {
  Canvas c(10, 10);
  const Pen red = Pen::Create(PS_SOLID, 1, RGB(255, 0, 0));
  EXPECT_EQ(c.dc->SelectObject(red), Stock::BlackPen());
  const int level = c.dc->SaveDC();
  c.dc->SelectObject(Stock::NullPen());
  c.dc->SetTextColor(RGB(1, 2, 3));
  c.dc->IntersectClipRect(0, 0, 1, 1);
  c.dc->SaveDC();
  EXPECT_TRUE(c.dc->RestoreDC(level));
  EXPECT_EQ(c.dc->GetPen(), red);
  EXPECT_EQ(c.dc->GetTextColor(), 0u);
  EXPECT_FALSE(c.dc->GetClipRegion());
  EXPECT_FALSE(c.dc->RestoreDC(-1));
  EXPECT_EQ(c.dc->GetDeviceCaps(LOGPIXELSX), 96);
}

TEST(GfxDc, WorldTransformMovesPrimitives) {
  Canvas c(40, 40);
  c.dc->SetWorldTransform(Xform{2, 0, 0, 2, 5, 7});
  c.dc->SelectObject(Stock::NullPen());
  c.dc->SelectObject(Stock::BlackBrush());
  c.dc->Rectangle(0, 0, 6, 6);
  EXPECT_EQ(c.Ink(), (RECT{5, 7, 15, 17}));
  EXPECT_FALSE(c.dc->SetWorldTransform(Xform{0, 0, 0, 0, 0, 0}));
}

TEST(GfxDc, PdfPagesAreWrittenOnlyWhenFinished) {
  trh_test::TempDir dir;
  const std::string path = (dir / "out.pdf").string();
  {
    PdfDocument doc(path, 100, 50, 300);
    ASSERT_TRUE(doc.Ok());
    EXPECT_TRUE(doc.Page().IsPrinting());
    EXPECT_EQ(doc.Page().GetDeviceCaps(LOGPIXELSX), 300);
    doc.Page().SelectObject(Stock::BlackBrush());
    doc.Page().Rectangle(10, 10, 200, 200);
    EXPECT_TRUE(doc.Page().PatBlt(0, 0, 5, 5, WHITENESS));
    EXPECT_FALSE(doc.Page().PatBlt(0, 0, 5, 5, DSTINVERT));
    EXPECT_TRUE(doc.Finish());
  }
  EXPECT_EQ(trh_test::ReadFileBytes(path).substr(0, 5), "%PDF-");
  trh_test::WriteFileBytes(dir / "keep.pdf", "old");
  { PdfDocument abandoned((dir / "keep.pdf").string(), 10, 10, 96); }
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "keep.pdf"), "old");
}
