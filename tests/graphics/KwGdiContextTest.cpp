#include <gtest/gtest.h>

#include "graphics/DibTestSupport.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"

using gfx::RecordingDC;

namespace {

// A context that only logs, with the interpolation mode (and so the process-wide default) set.
std::unique_ptr<KwGdiContext> Recording(RecordingDC& dc, int interpolation) {
  auto ctx = KwGdiLib::CreateContext(dc);
  EXPECT_TRUE(ctx);
  if (ctx) ctx->SetInterpolationMode(interpolation);
  return ctx;
}

std::vector<std::string> DibCalls(const RecordingDC& dc) {
  std::vector<std::string> out;
  for (const gfx::RecordedCall& c : dc.Calls("DrawDib")) out.push_back(c.args);
  return out;
}

}  // namespace

TEST(KwGdiContextDrawDib, StrongReductionIsPreReducedToAboutThreeTimesTheDeviceSize) {
  const PackedDib dib = dib_test::Solid24(100, 100, 1, 2, 3);
  struct Case {
    int interpolation;
    const char* expected;
  } cases[] = {
      {gfx::InterpolationModeHighQualityBicubic, "dib31x31x24 (0,0,31,31) -> (5,6,10,10)"},  // ratio 10, k 3
      {gfx::InterpolationModeBilinear, "dib21x21x24 (0,0,21,21) -> (5,6,10,10)"},            // k 2
  };
  for (const Case& c : cases) {
    RecordingDC dc;
    auto ctx = Recording(dc, c.interpolation);
    EXPECT_TRUE(ctx->DrawDib(&dib, 5, 6, 10, 10, 0, 0, 100, 100, 0, 0, 0));
    EXPECT_EQ(DibCalls(dc), std::vector<std::string>{c.expected});
  }
}

TEST(KwGdiContextDrawDib, MildReductionAndEnlargementDrawTheRegionItself) {
  const PackedDib dib = dib_test::Solid24(100, 100, 1, 2, 3);
  RecordingDC dc;
  auto ctx = Recording(dc, gfx::InterpolationModeHighQualityBicubic);
  KwGdiLib::SetCopyRegionFlag(0);
  EXPECT_TRUE(ctx->DrawDib(&dib, 0, 0, 40, 40, 10, 20, 100, 80, 0, 0, 0));   // ratio 2.5: straight
  EXPECT_TRUE(ctx->DrawDib(&dib, 0, 0, 200, 200, 10, 20, 50, 50, 0, 0, 0));  // enlarged: cut out first
  EXPECT_EQ(DibCalls(dc), (std::vector<std::string>{"dib100x100x24 (10,20,100,80) -> (0,0,40,40)",
                                                    "dib50x50x24 (0,0,50,50) -> (0,0,200,200)"}));
  // With the copy-region flag, and when the straight drawing fails, the region is cut out.
  dc.Clear();
  dc.FailCalls("DrawDib", 1);
  EXPECT_TRUE(ctx->DrawDib(&dib, 0, 0, 40, 40, 10, 20, 90, 80, 0, 0, 0));
  EXPECT_EQ(DibCalls(dc).back(), "dib90x80x24 (0,0,90,80) -> (0,0,40,40)");
  KwGdiLib::SetCopyRegionFlag(1);
}

TEST(KwGdiContextDrawDib, HugeRegionsAreDrawnInOverlappingBands) {
  // 30000 x 3000 pixels: 3 x 90,000,000 / 2^27 + 1 = 3 bands (1 bit keeps the test small).
  const PackedDib dib = dib_test::Make(30000, 3000, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, [](int, int) { return 0; });
  RecordingDC dc;
  auto ctx = Recording(dc, gfx::InterpolationModeHighQualityBicubic);
  EXPECT_TRUE(ctx->DrawDib(&dib, 0, 0, 30000, 3000, 0, 0, 30000, 3000, 0, 0, 0));
  // dh = sh = 1001, overlap 1: each inner edge takes one more row on both sides.
  EXPECT_EQ(DibCalls(dc), (std::vector<std::string>{"dib30000x1002x1 (0,0,30000,1002) -> (0,0,30000,1002)",
                                                    "dib30000x1003x1 (0,0,30000,1003) -> (0,1000,30000,1003)",
                                                    "dib30000x999x1 (0,0,30000,999) -> (0,2001,30000,999)"}));
}

TEST(KwGdiContextDrawDib, StencilsTakeTheInkAndLeaveWhiteTransparent) {
  // Black ink (index 0) in the left column, white elsewhere.
  const PackedDib dib =
      dib_test::Make(2, 2, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, [](int x, int) { return x == 0 ? 0u : 1u; });
  auto target = std::make_shared<gfx::Bitmap>(2, 2, gfx::BitmapFormat::Argb32);
  auto ctx = KwGdiLib::CreateContextOnBitmap(target);
  ctx->SetInterpolationMode(gfx::InterpolationModeNearestNeighbor);
  EXPECT_TRUE(ctx->DrawDib(&dib, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0x01000000, RGB(255, 0, 0)));
  ctx->Flush();
  EXPECT_EQ(target->GetArgb(0, 1), 0xFFFF0000u);
  EXPECT_EQ(target->GetArgb(1, 1) >> 24, 0u);

  auto plain = std::make_shared<gfx::Bitmap>(2, 2, gfx::BitmapFormat::Argb32);
  auto ctx2 = KwGdiLib::CreateContextOnBitmap(plain);
  ctx2->SetInterpolationMode(gfx::InterpolationModeNearestNeighbor);
  EXPECT_TRUE(ctx2->DrawDibWhole(&dib, 0, 0, 2, 2, 0, 0));
  ctx2->Flush();
  EXPECT_EQ(plain->GetArgb(0, 0), 0xFF000000u);
  EXPECT_EQ(plain->GetArgb(1, 0), 0xFFFFFFFFu);
  KwGdiLib::SetDefaultInterpolationMode(gfx::InterpolationModeHighQualityBicubic);
}

TEST(KwGdiContext, ImagePartsTakeConstantAlphaAndAKeyColour) {
  gfx::Bitmap red(2, 2, gfx::BitmapFormat::Rgb24);
  red.Fill(RGB(255, 0, 0));
  for (auto [alpha, key, expectedAlpha] :
       {std::tuple<int, uint32_t, int>{0, 0, 255}, {128, 0, 128}, {255, 0x01FF0000, 0}}) {
    auto target = std::make_shared<gfx::Bitmap>(2, 2, gfx::BitmapFormat::Argb32);
    auto ctx = KwGdiLib::CreateContextOnBitmap(target);
    EXPECT_TRUE(ctx->DrawImageRect(&red, 0, 0, 2, 2, 0, 0, 2, 2, static_cast<uint8_t>(alpha), key));
    ctx->Flush();
    EXPECT_NEAR(static_cast<int>(target->GetArgb(1, 1) >> 24), expectedAlpha, 2) << alpha;
  }
}

TEST(KwGdiContext, PolylinesNeedTwoPointsAndOffsetsFallBackToTheLineItself) {
  RecordingDC dc;
  auto ctx = KwGdiLib::CreateContext(dc);
  auto pen = CreateGdipPen(0xFF000000, 1, 0);
  ctx->SelectPen(pen.get());
  const POINT two[] = {{0, 0}, {10, 0}};
  EXPECT_TRUE(ctx->DrawPolyline(two, 2));
  EXPECT_FALSE(ctx->DrawPolyline(two, 1));
  EXPECT_EQ(ctx->GetLastStatus(), kGpInvalidParameter);
  EXPECT_EQ(dc.Calls("DrawLines").size(), 1u);

  // A 4 x 4 closed square shifted inward by 10 turns over: the square itself is drawn.
  dc.Clear();
  const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  const POINT* none = nullptr;
  EXPECT_FALSE(ctx->DrawPolylineOffset(pen.get(), none, 0, 5));
  EXPECT_TRUE(ctx->DrawPolylineOffset(pen.get(), square, 5, 10));
  EXPECT_TRUE(ctx->DrawPolylineOffset(pen.get(), square, 5, -10));
  const auto calls = dc.Calls("DrawLines");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, "(0,0) (4,0) (4,4) (0,4) (0,0)");
  EXPECT_NE(calls[1].args, calls[0].args) << "outward the offset ring is drawn";
}

// Collected polylines keep their place among the context's other calls and their own pens:
// a pen change, any other call and the end of the batch draw what is collected first.
TEST(KwGdiContextLineBatch, CollectedLinesKeepTheirOrderAndPens) {
  RecordingDC dc;
  auto ctx = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(ctx);
  auto black = CreateGdipPen(0xFF000000, 1, 0), red = CreateGdipPen(0xFFFF0000, 1, 0);
  auto brush = std::make_unique<gfx::GpBrush>(gfx::GpBrush::Solid(0xFF00FF00));
  const POINT a[] = {{0, 0}, {5, 5}}, b[] = {{1, 1}, {2, 2}, {3, 1}}, c[] = {{7, 7}, {8, 9}};
  const POINT two[] = {{0, 0}, {1, 1}, {4, 4}, {5, 5}};
  const int counts[] = {2, 2};
  auto names = [&dc] {
    std::string s;
    for (const gfx::RecordedCall& call : dc.Calls()) s += call.name + "(" + call.args + ") ";
    return s;
  };
  ctx->BeginLineBatch();
  ctx->SelectPen(black.get());
  EXPECT_TRUE(ctx->DrawPolyline(a, 2));
  EXPECT_TRUE(ctx->DrawPolyline(b, 3));
  EXPECT_EQ(names(), "");  // collected
  ctx->SelectPen(red.get());
  EXPECT_TRUE(ctx->DrawPolyPolyline(two, counts, 2));
  EXPECT_TRUE(ctx->FillRectangleWith(brush.get(), 0, 0, 3, 3));
  EXPECT_TRUE(ctx->DrawPolyline(c, 2));
  ctx->EndLineBatch();
  EXPECT_TRUE(ctx->DrawPolyline(c, 2));  // drawn at once after the batch
  EXPECT_EQ(names(),
            "DrawLines((0,0) (5,5)) DrawLines((1,1) (2,2) (3,1)) DrawLines((0,0) (1,1)) DrawLines((4,4) (5,5)) "
            "FillRectangle((0,0,3,3)) DrawLines((7,7) (8,9)) DrawLines((7,7) (8,9)) ");
  const auto lines = dc.Calls("DrawLines");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[0].state.find("FF000000"), std::string::npos);
  EXPECT_NE(lines[2].state.find("FFFF0000"), std::string::npos);
  EXPECT_FALSE(ctx->DrawPolyline(c, 1));
  EXPECT_EQ(ctx->GetLastStatus(), kGpInvalidParameter);
}

// A batch large enough to be stroked in the background while more is collected gives the
// picture drawing without a batch gives (but for anti-aliasing rounding), the later fill
// over it included.
TEST(KwGdiContextLineBatch, LargeBatchesDrawTheSamePicture) {
  std::vector<POINT> pts;
  uint32_t seed = 11;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(range));
  };
  for (int i = 0; i < 25000; ++i) {
    POINT p{next(400), next(400)};
    for (int k = 0; k < 15; ++k, p.x += next(17) - 8, p.y += next(17) - 8) pts.push_back(p);
  }
  const POINT corner[] = {{0, 0}, {10, 10}};
  auto pen = CreateGdipPen(0xFF204080, 1.1f, 0);
  auto fill = std::make_unique<gfx::GpBrush>(gfx::GpBrush::Solid(0xFFFFFFFF));
  std::shared_ptr<gfx::Bitmap> pictures[2];
  for (int batched = 0; batched < 2; ++batched) {
    auto bitmap = std::make_shared<gfx::Bitmap>(400, 400, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(0xFFFFFF);
    gfx::CairoDC dc{bitmap, 96};
    auto ctx = KwGdiLib::CreateContext(dc);
    ASSERT_TRUE(ctx);
    ctx->SetSmoothingMode(gfx::SmoothingModeAntiAlias);
    if (batched) ctx->BeginLineBatch();
    ctx->SelectPen(pen.get());
    for (size_t at = 0; at < pts.size(); at += 15) ctx->DrawPolyline(pts.data() + at, 15);
    ctx->FillRectangleWith(fill.get(), 100, 100, 50, 50);
    ctx->DrawPolyline(corner, 2);
    ctx->EndLineBatch();
    ctx->Flush();
    pictures[batched] = bitmap;
  }
  int differing = 0, white = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      const COLORREF a = pictures[0]->GetPixel(x, y), b = pictures[1]->GetPixel(x, y);
      // Band edges may round anti-aliasing a level or two apart.
      differing += std::abs(int(GetRValue(a)) - int(GetRValue(b))) > 2 ||
                   std::abs(int(GetGValue(a)) - int(GetGValue(b))) > 2 ||
                   std::abs(int(GetBValue(a)) - int(GetBValue(b))) > 2;
      white += x >= 100 && x < 150 && y >= 100 && y < 150 && pictures[1]->GetPixel(x, y) == 0xFFFFFF;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(white, 50 * 50);  // the fill stays over the lines before it
}
