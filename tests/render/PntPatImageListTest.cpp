// Point symbols fitted to the icon cells of the symbol pickers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/style/VSymbol.h"
#include "render/EngineTestSupport.h"
#include "render/view/PntPatImageList.h"
#include "tests/model/RenderParamsTestUtil.h"

using engine_test::BrushPayload;
using engine_test::Near;

namespace {

PntPat BitmapPat(const gfx::Bitmap& b, int bitCount, int32_t code = 0) {
  PntPat p;
  p.Range0 = p.Range1 = code;
  p.Image = std::make_shared<std::vector<uint8_t>>(b.ToPackedDib(bitCount));
  p.ImageSize = static_cast<uint32_t>(p.Image->size());
  return p;
}

// A 10 x 5 unit filled rectangle turned by 30 degrees, its spot in the middle.
PntPat TurnedVectorPat(float factor) {
  PntPat p;
  p.Image = engine_test::Symbol({{2, BrushPayload(0x0000FF), {0, 0, 10, 0, 10, 5, 0, 5}}}, 0, 0, 10, 5);
  const float rotation = 30;
  std::memcpy(p.Image->data() + 40, &rotation, sizeof rotation);
  p.ImageSize = static_cast<uint32_t>(p.Image->size());
  p.Factor = factor;
  p.Spot = {5, 2.5};
  return p;
}

// The bounds of the cell's pixels that are not white: left, top, right, bottom (inclusive).
std::array<int, 4> InkBounds(const gfx::Bitmap& b) {
  std::array<int, 4> r{b.Width(), b.Height(), -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != 0xFFFFFF)
        r = {std::min(r[0], x), std::min(r[1], y), std::max(r[2], x), std::max(r[3], y)};
  return r;
}

class PntPatImageListTest : public render_test::RenderParamsTest {};

TEST_F(PntPatImageListTest, SmallBitmapIsMagnifiedTwiceAndCentredInTheCell) {
  // Top-left quarter red, the rest blue: doubled and centred, red fills the cell's top-left 16 x 16.
  gfx::Bitmap b(16, 16, gfx::BitmapFormat::Rgb24);
  b.Fill(0xFF0000);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b.SetPixel(x, y, 0x0000FF);
  RenderParams set;
  const PntPat pat = BitmapPat(b, 24, 1);
  set.AddPntPats(&pat, 1, 0);

  for (const int flags : {kPntPatImageMagnify | 3, kPntPatImageMagnify | 2, 0}) {
    SCOPED_TRACE(flags);
    auto list = CreatePntPatImageList(&set, 32, 32, flags, nullptr, 0);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->images.size(), 1u);
    const gfx::Bitmap& cell = list->images[0];
    EXPECT_EQ(cell.Width(), 32);
    EXPECT_EQ(cell.Height(), 32);
    const int side = flags == (kPntPatImageMagnify | 3) ? 32 : flags == (kPntPatImageMagnify | 2) ? 24 : 16;
    const int left = 16 - side / 2;
    EXPECT_EQ(InkBounds(cell), (std::array<int, 4>{left, left, left + side - 1, left + side - 1}));
    EXPECT_TRUE(Near(cell.GetPixel(left + side / 4, left + side / 4), 0x0000FF, 8));
    EXPECT_TRUE(Near(cell.GetPixel(left + 3 * side / 4, left + 3 * side / 4), 0xFF0000, 8));
    EXPECT_TRUE(Near(cell.GetPixel(left + 1, left + side - 2), 0xFF0000, 8));
  }
}

TEST_F(PntPatImageListTest, LargeBitmapShrinksToTheCellWithoutTouchingTheStoredFactor) {
  gfx::Bitmap b(64, 48, gfx::BitmapFormat::Rgb24);
  b.Fill(0x00FF00);
  PntPat pat = BitmapPat(b, 24);
  pat.Factor = 0;
  const PntPatCellFit fit = FitPntPatToCell(pat, 32, 32, 3, 96);
  ASSERT_TRUE(fit.drawable);
  EXPECT_NEAR(fit.pat.Factor, 0.495, 1e-6);
  EXPECT_EQ(fit.pat.Spot.x, 32);
  EXPECT_EQ(fit.pat.Spot.y, 24);
  EXPECT_EQ(pat.Factor, 0);

  pat.Factor = 2;  // a stored factor is kept in the product
  EXPECT_NEAR(FitPntPatToCell(pat, 32, 32, 0, 96).pat.Factor, 0.99, 1e-6);
}

TEST_F(PntPatImageListTest, VectorSymbolFitsTheCellWhateverItsFactorAndRotation) {
  const double expected = 0.95 * 32 / (10 * 96 / 25.4);  // 0.804
  for (const float factor : {0.0f, 1.0f, 3.0f}) {
    SCOPED_TRACE(factor);
    const PntPat pat = TurnedVectorPat(factor);
    const PntPatCellFit fit = FitPntPatToCell(pat, 32, 32, 0, 96);
    ASSERT_TRUE(fit.drawable);
    EXPECT_NEAR(fit.scale * fit.pat.Factor, expected, 1e-12);
    EXPECT_NEAR(expected, 0.804, 5e-4);

    RenderParams set;
    set.AddPntPats(&pat, 1, 0);
    auto list = CreatePntPatImageList(&set, 32, 32, 0, nullptr, 0);
    ASSERT_TRUE(list);
    // Unturned, 30.4 x 15.2 pixels around the centre.
    const auto ink = InkBounds(list->images[0]);
    EXPECT_NEAR(ink[0], 1, 1);
    EXPECT_NEAR(ink[2], 30, 1);
    EXPECT_NEAR(ink[1], 8, 1);
    EXPECT_NEAR(ink[3], 23, 1);
    VSymbolHeader head;  // the stored symbol keeps its rotation
    ASSERT_TRUE(head.Read(BlobBytes(set.GetPntPat(0, 0, nullptr)->Image)));
    EXPECT_EQ(head.Rotation, 30);
  }
}

TEST_F(PntPatImageListTest, CodesGiveOneImagePerCodeAndBlankCellsForUnknownCodes) {
  gfx::Bitmap ink(8, 8, gfx::BitmapFormat::Rgb24);
  ink.Fill(0x000000);
  RenderParams set;
  const PntPat pats[] = {BitmapPat(ink, 24, 5), BitmapPat(ink, 1, 7), TurnedVectorPat(1)};
  set.AddPntPats(pats, 3, 0);

  const int32_t codes[] = {5, 999, 7};
  auto list = CreatePntPatImageList(&set, 32, 32, kPntPatImageMagnify | 1, codes, 3);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->images.size(), 3u);
  EXPECT_EQ(list->maskColor, 0xFFFFFFu);
  EXPECT_EQ(InkBounds(list->images[0]), (std::array<int, 4>{12, 12, 19, 19}));
  EXPECT_EQ(InkBounds(list->images[1])[2], -1);                                 // all white
  EXPECT_EQ(InkBounds(list->images[2]), (std::array<int, 4>{12, 12, 19, 19}));  // 1-bit drawn as 24-bit

  // Without codes: every point symbol in table order.
  auto all = CreatePntPatImageList(&set, 32, 32, 0, codes, 0);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->images.size(), 3u);

  RenderParams empty;
  EXPECT_FALSE(CreatePntPatImageList(&empty, 32, 32, 0, codes, 3));
  EXPECT_FALSE(CreatePntPatImageList(nullptr, 32, 32, 0, nullptr, 0));
  EXPECT_FALSE(CreatePntPatImageList(&set, 0, 32, 0, nullptr, 0));
}

}  // namespace
