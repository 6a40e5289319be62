#include <gtest/gtest.h>

#include <future>

#include "DrawTestSupport.h"
#include "platform/gfx/GdiPlusContext.h"

using namespace gfx;
using draw_test::Canvas;
using draw_test::Near;

TEST(GfxAa, SmoothingModeSwitchesAntiAliasing) {
  for (int mode : {SmoothingModeNone, SmoothingModeAntiAlias}) {
    Canvas c(60, 60);
    auto g = GdiPlusContext::OnDC(*c.dc);
    ASSERT_TRUE(g);
    g->SetSmoothingMode(mode);
    g->DrawLine(GpPen::Make(0xFF000000, 2.5f, PS_SOLID), 5, 5, 50, 30);
    int grey = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const COLORREF p = c.At(x, y);
        grey += p != 0 && p != 0xFFFFFF;
      }
    if (mode == SmoothingModeNone) EXPECT_EQ(grey, 0);
    else EXPECT_GT(grey, 20);
  }
}

TEST(GfxAa, PenAlphaBlendsAndStyleFiveIsInvisible) {
  Canvas c(20, 20);
  GdiPlusContext g(c.bitmap);
  g.DrawLine(GpPen::Make(0x80FF0000, 4, PS_SOLID | PS_ENDCAP_FLAT), 0, 10, 20, 10);
  EXPECT_TRUE(Near(c.At(10, 10), RGB(255, 127, 127), 2));
  g.DrawLine(GpPen::Make(0xFF000000, 4, PS_NULL), 0, 5, 20, 5);
  EXPECT_EQ(c.At(10, 5), 0xFFFFFFu);
  EXPECT_DOUBLE_EQ(GpPen::Make(0xFF000000, 0.2, 0).width, 1);
}

TEST(GfxAa, DashesAreMeasuredInPenWidths) {
  Canvas c(200, 20);
  GdiPlusContext g(c.bitmap);
  g.DrawLine(GpPen::Make(0xFF000000, 4, PS_DASH | PS_ENDCAP_FLAT), 0, 10, 160, 10);
  // Dash 12 px, gap 4 px along row 10.
  EXPECT_EQ(c.At(6, 10), 0u);
  EXPECT_EQ(c.At(14, 10), 0xFFFFFFu);
  EXPECT_EQ(c.At(22, 10), 0u);
}

TEST(GfxAa, GradientBrushesRunBetweenTheirColours) {
  Canvas c(100, 100);
  GdiPlusContext g(c.bitmap);
  const RectF box{0, 0, 100, 100};
  g.FillRectangle(GpBrush::LinearGradient(box, 0, 0xFFFF0000, 0xFF0000FF), box);
  EXPECT_TRUE(Near(c.At(0, 50), RGB(255, 0, 0), 6));
  EXPECT_TRUE(Near(c.At(99, 50), RGB(0, 0, 255), 6));
  EXPECT_TRUE(Near(c.At(50, 10), RGB(127, 0, 127), 6));
  Canvas v(100, 100);
  GdiPlusContext gv(v.bitmap);
  gv.FillRectangle(GpBrush::LinearGradient(box, 90, 0xFFFF0000, 0xFF0000FF), box);
  EXPECT_TRUE(Near(v.At(50, 0), RGB(255, 0, 0), 6));
  EXPECT_TRUE(Near(v.At(50, 99), RGB(0, 0, 255), 6));
  // Path gradients: the centre colour at the centre, the surround colour at the edge.
  Canvas p(100, 100);
  GdiPlusContext gp(p.bitmap);
  gp.FillEllipse(GpBrush::PathGradientEllipse(box, std::nullopt, 0xFFFFFF00, 0xFF000000), box);
  EXPECT_TRUE(Near(p.At(50, 50), RGB(255, 255, 0), 8));
  EXPECT_TRUE(Near(p.At(50, 1), RGB(0, 0, 0), 30));
  EXPECT_EQ(p.At(2, 2), 0xFFFFFFu);  // nothing outside the ellipse
  Canvas o(100, 100);
  GdiPlusContext go(o.bitmap);
  std::vector<PointF> tri = {{50, 0}, {100, 100}, {0, 100}};
  go.FillPolygon(GpBrush::PathGradientOutline(tri, std::nullopt, 0xFF00FF00, 0xFF0000FF), tri.data(), 3);
  EXPECT_TRUE(Near(o.At(50, 66), RGB(0, 255, 0), 20));
  EXPECT_TRUE(Near(o.At(50, 98), RGB(0, 0, 255), 30));
  auto blended = GpBrush::LinearGradient(box, 0, 0xFF000000, 0xFFFFFFFF);
  EXPECT_TRUE(blended.SetBlend({0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0, 0.5, 1}));
  EXPECT_FALSE(blended.SetBlend({0xFFFF0000}, {0}));
}

TEST(GfxAa, HatchAndTextureBrushesRepeatTiles) {
  Canvas c(16, 16);
  GdiPlusContext g(c.bitmap);
  g.FillRectangle(GpBrush::Hatch(50, 0xFF000000, 0xFFFFFFFF), RectF{0, 0, 16, 16});  // large checker board
  EXPECT_EQ(c.At(0, 0), 0u);
  EXPECT_EQ(c.At(4, 0), 0xFFFFFFu);
  EXPECT_EQ(c.At(4, 4), 0u);
  EXPECT_EQ(c.At(8, 8), 0u);
  auto tex = std::make_shared<Bitmap>(2, 1, BitmapFormat::Rgb24);
  tex->SetPixel(0, 0, RGB(255, 0, 255));
  tex->SetPixel(1, 0, RGB(0, 128, 0));
  Canvas t(8, 4);
  GdiPlusContext gt(t.bitmap);
  gt.FillRectangle(GpBrush::Texture(tex, 1, 0xFFFF00FF), RectF{0, 0, 8, 4});  // magenta is the key
  EXPECT_EQ(t.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(t.At(1, 0), RGB(0, 128, 0));
  EXPECT_EQ(t.At(3, 2), RGB(0, 128, 0));
}

TEST(GfxAa, ImagesDrawScaledWithAlphaAndKeyColour) {
  Bitmap img(2, 2, BitmapFormat::Rgb24);
  img.SetPixel(0, 0, RGB(255, 0, 0));
  img.SetPixel(1, 0, RGB(0, 255, 0));
  img.SetPixel(0, 1, RGB(0, 0, 255));
  img.SetPixel(1, 1, RGB(255, 255, 255));
  Canvas c(20, 20, 0);
  GdiPlusContext g(c.bitmap);
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  g.DrawImage(img, RectF{0, 0, 20, 20}, RectF{0, 0, 2, 2}, 255, 0xFFFFFFFF);
  EXPECT_EQ(c.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.At(15, 5), RGB(0, 255, 0));
  EXPECT_EQ(c.At(5, 15), RGB(0, 0, 255));
  EXPECT_EQ(c.At(15, 15), 0u);  // white is the key: the black background shows
  Canvas a(4, 4, 0);
  GdiPlusContext ga(a.bitmap);
  ga.DrawImage(img, RectF{0, 0, 4, 4}, RectF{0, 0, 1, 1}, 128);
  EXPECT_TRUE(Near(a.At(2, 2), RGB(128, 0, 0), 2));
}

TEST(GfxAa, ClipCombineModesAndTransforms) {
  Canvas c(40, 40);
  GdiPlusContext g(c.bitmap);
  g.SetClipRect(RectF{0, 0, 20, 40}, CombineModeReplace);
  g.SetClipRect(RectF{10, 0, 20, 40}, CombineModeXor);
  g.FillRectangle(GpBrush::Solid(0xFF000000), RectF{0, 0, 40, 40});
  EXPECT_EQ(c.At(5, 5), 0u);
  EXPECT_EQ(c.At(15, 5), 0xFFFFFFu);
  EXPECT_EQ(c.At(25, 5), 0u);
  EXPECT_EQ(c.At(35, 5), 0xFFFFFFu);
  g.SetClipRect(RectF{0, 0, 40, 40}, CombineModeReplace);
  g.SetClipRect(RectF{0, 0, 10, 10}, CombineModeExclude);
  EXPECT_FALSE(g.GetClip()->Contains(5, 5));
  EXPECT_TRUE(g.GetClip()->Contains(15, 5));
  g.ResetClip();
  Canvas r(40, 40);
  GdiPlusContext gr(r.bitmap);
  gr.RotateAt(90, 20, 20);  // clockwise: a bar to the right of the centre ends up below it
  gr.FillRectangle(GpBrush::Solid(0xFF000000), RectF{25, 18, 10, 4});
  EXPECT_EQ(r.At(20, 30), 0u);
  EXPECT_EQ(r.At(30, 20), 0xFFFFFFu);
}

TEST(GfxAa, StringsDrawWithABrush) {
  draw_test::PinFonts();
  Canvas c(120, 40);
  GdiPlusContext g(c.bitmap);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  LOGFONTW lf;
  lf.lfHeight = -20;
  lf.SetFaceName(u"ＭＳ ゴシック");
  EXPECT_TRUE(g.DrawString(lf, GpBrush::Solid(0xFFFF0000), 5, 5, u"道路"));
  const RECT ink = c.Ink();
  EXPECT_GE(ink.left, 5);
  EXPECT_GT(ink.right, 30);
  EXPECT_GT(c.Count(RGB(255, 0, 0), 20), 10);
}

// Without a key colour an image is painted from its own pixels; that must match the
// converted copy a key colour absent from the image goes through, for opaque colour
// bitmaps, premultiplied ARGB and ARGB whose channels exceed alpha.
TEST(GfxAa, ImagesWithoutKeyMatchTheConvertedCopy) {
  for (BitmapFormat f : {BitmapFormat::Rgb24, BitmapFormat::Argb32}) {
    for (bool overRange : {false, true}) {
      if (overRange && f != BitmapFormat::Argb32) continue;
      Bitmap img(5, 4, f);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) img.SetArgb(x, y, (uint32_t(40 + 50 * x) << 24) | (x * 60 << 16) | (y * 80 << 8) | 200);
      if (overRange) img.SetRawPixel(1, 1, 0x10FF8040);
      for (int interpolation : {InterpolationModeNearestNeighbor, InterpolationModeHighQualityBicubic}) {
        Canvas direct(30, 30, RGB(20, 90, 160)), copied(30, 30, RGB(20, 90, 160));
        for (Canvas* c : {&direct, &copied}) {
          GdiPlusContext g(c->bitmap);
          g.SetInterpolationMode(interpolation);
          g.DrawImage(img, RectF{2, 3, 25, 21}, RectF{0.5, 0, 4, 4}, 200, c == &copied ? 0xFF010203 : 0);
        }
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 30; ++x) ASSERT_EQ(direct.At(x, y), copied.At(x, y)) << x << "," << y;
      }
    }
  }
}

// The device context's clip is kept in its Cairo context between primitives: it must
// follow every change of the selected clip and never reach the anti-aliased drawing made
// on the same surface.
TEST(GfxAa, DeviceClipFollowsSelectionAndStaysOutOfTheAntiAliasedPath) {
  Canvas c(40, 40);
  auto g = GdiPlusContext::OnDC(*c.dc);
  ASSERT_TRUE(g);
  DC& dc = *c.dc;
  dc.SelectObject(Stock::NullPen());
  auto fill = [&](COLORREF colour) {
    dc.SelectObject(Brush::Solid(colour));
    dc.Rectangle(0, 0, 41, 41);
  };
  const Region left = Region::FromRect(0, 0, 20, 40), bottom = Region::FromRect(0, 20, 40, 40);
  dc.SelectClipRgn(&left);
  fill(0);
  g->FillRectangle(GpBrush::Solid(0xFF00FF00), RectF{20, 0, 20, 10});
  dc.SaveDC();
  dc.SelectClipRgn(&bottom);
  fill(RGB(0, 0, 255));
  dc.RestoreDC(-1);
  fill(RGB(255, 0, 0));
  dc.SelectClipRgn(nullptr);
  dc.SelectObject(Brush::Solid(RGB(255, 255, 0)));
  dc.Rectangle(25, 12, 35, 18);
  EXPECT_EQ(c.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.At(5, 30), RGB(255, 0, 0));
  EXPECT_EQ(c.At(30, 5), RGB(0, 255, 0));
  EXPECT_EQ(c.At(30, 30), RGB(0, 0, 255));
  EXPECT_EQ(c.At(30, 15), RGB(255, 255, 0));
  EXPECT_EQ(c.At(30, 19), 0xFFFFFFu);
}

// A plain solid fill (no clip, no transform) is drawn on a context of its own; it must
// give the pixels of the general path (forced here by a clip over the whole canvas), ignore
// the device context's clip as that path does, and leave the device context's state alone.
TEST(GfxAa, PlainSolidFillsGiveThePixelsOfTheGeneralPath) {
  const std::vector<PointF> star = {{20, 2}, {31, 37}, {2, 14}, {38, 14}, {9, 37}};
  for (int mode : {SmoothingModeNone, SmoothingModeAntiAlias})
    for (FillMode rule : {ALTERNATE, WINDING}) {
      SCOPED_TRACE(testing::Message() << "smoothing " << mode << " rule " << rule);
      Canvas plain(40, 40), general(40, 40);
      for (Canvas* c : {&plain, &general}) {
        const Region half = Region::FromRect(0, 0, 20, 40);
        c->dc->SelectClipRgn(&half);
        auto g = GdiPlusContext::OnDC(*c->dc);
        ASSERT_TRUE(g);
        g->SetSmoothingMode(mode);
        if (c == &general) g->SetClipRegion(Region::FromRect(0, 0, 40, 40), CombineModeReplace);
        g->FillPolygon(GpBrush::Solid(0xFF0000C0), star.data(), int(star.size()), rule);
        g->FillPolygon(GpBrush::Solid(0x8000A000), star.data() + 1, 3, rule);  // translucent over it
        c->dc->SelectObject(Stock::NullPen());
        c->dc->SelectObject(Brush::Solid(RGB(255, 255, 0)));
        c->dc->Rectangle(0, 0, 41, 3);  // the device context's clip still holds
      }
      int differ = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) differ += plain.At(x, y) != general.At(x, y);
      EXPECT_EQ(differ, 0);
      EXPECT_EQ(plain.At(30, 1), 0xFFFFFFu);
      EXPECT_EQ(plain.At(10, 1), RGB(255, 255, 0));
      EXPECT_NE(plain.At(30, 20), 0xFFFFFFu);  // right of the device clip, filled
    }
}

// A large batch is drawn in bands side by side; every pixel must come out as drawing the
// polylines one by one gives it, translucent overlaps, dashes, clips and transforms included,
// but for a level or two of anti-aliasing rounding in a few pixels next to the band edges.
TEST(GfxAa, LineBatchDrawsTheSamePixelsAsSeparateLines) {
  std::vector<PointF> pts;
  std::vector<int> counts;
  uint32_t seed = 7;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(range));
  };
  for (int i = 0; i < 1500; ++i) {
    double x = next(520) - 10, y = next(520) - 10;
    counts.push_back(3 + next(8));
    for (int k = 0; k < counts.back(); ++k) {
      pts.push_back(PointF{x, y});
      x += next(41) - 20, y += next(41) - 20;
    }
  }
  counts.push_back(1);  // too short: left out
  pts.push_back(PointF{5, 5});
  GpPen dashed = GpPen::Make(0xFF2040C0, 1.1, PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER);
  dashed.dashes = {5, 3};
  const GpPen pens[] = {GpPen::Make(0xFF000000, 1.1, PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER),
                        GpPen::Make(0x80FF0000, 3, PS_SOLID), dashed,
                        GpPen::Make(0xFF000000, 2, PS_DASHDOT | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL)};
  for (int setup = 0; setup < 3; ++setup)
    for (const GpPen& pen : pens) {
      Canvas one(500, 500), batch(500, 500), later(500, 500);
      auto a = GdiPlusContext::OnDC(*one.dc), b = GdiPlusContext::OnDC(*batch.dc), c = GdiPlusContext::OnDC(*later.dc);
      ASSERT_TRUE(a && b && c);
      for (GdiPlusContext* g : {a.get(), b.get(), c.get()}) {
        g->SetSmoothingMode(SmoothingModeAntiAlias);
        if (setup == 1) g->SetClipRect(RectF{30, 130, 400, 251}, CombineModeReplace);
        if (setup == 2) g->RotateAt(17, 250, 250);
      }
      size_t at = 0;
      for (int c : counts) {
        if (c >= 2) a->DrawLines(pen, pts.data() + at, c);
        at += size_t(c);
      }
      EXPECT_TRUE(b->DrawLinesBatch(pen, pts.data(), counts.data(), int(counts.size())));
      std::future<void> background;
      EXPECT_TRUE(c->DrawLinesBatch(pen, pts.data(), counts.data(), int(counts.size()), &background));
      // Confined to one processor, or thin round lines drawn straight into the pixels, the
      // batch is drawn at once, with no background task.
      if (background.valid()) background.get();
      a->Flush();
      b->Flush();
      c->Flush();
      int rounded = 0, differing = 0;
      for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
          for (const Canvas* other : {&batch, &later}) {
            rounded += one.At(x, y) != other->At(x, y);
            differing += !Near(one.At(x, y), other->At(x, y), 2);
          }
      EXPECT_EQ(differing, 0) << "setup " << setup << " pen " << GpPenText(pen);
      EXPECT_LE(rounded, 40) << "setup " << setup << " pen " << GpPenText(pen);
      EXPECT_GT(one.Count(0xFFFFFF, 0), 0);
    }
}
