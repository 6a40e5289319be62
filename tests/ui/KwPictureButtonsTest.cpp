// The picture buttons' drawing and options and the anchor layout of resizable dialogs, headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/controls/KwShadeButton.h"
#include "ui/dialogs/KwDialogAnchors.h"

namespace {

int Luma(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }

}  // namespace

TEST(ShadeFace, EachKindVariesWhereItShouldAndTheNoiseStaysInItsGrain) {
  constexpr COLORREF kFace = RGB(128, 128, 128);
  KwShade flat;
  flat.granularity = 0;
  struct Case {
    int kind;
    POINT light, dark;  // on a 41 x 21 face
  } cases[] = {
      {kKwShadeDiagonal, {0, 0}, {40, 20}},
      {kKwShadeHorizontal, {0, 10}, {40, 10}},
      {kKwShadeVertical, {20, 0}, {20, 20}},
      {kKwShadeHorizontalBump, {20, 0}, {0, 0}},
      {kKwShadeVerticalBump, {0, 10}, {0, 0}},
      {kKwShadeSoftBump, {20, 10}, {0, 0}},
      {kKwShadeHardBump, {20, 10}, {40, 20}},
  };
  for (const Case& c : cases) {
    flat.kind = c.kind;
    const gfx::Bitmap face = KwRenderShade(flat, 41, 21, kFace, false, false);
    EXPECT_GT(Luma(face.GetPixel(c.light.x, c.light.y)), Luma(face.GetPixel(c.dark.x, c.dark.y))) << c.kind;
    // Pressed mirrors the pattern.
    const gfx::Bitmap pressed = KwRenderShade(flat, 41, 21, kFace, false, true);
    EXPECT_LT(Luma(pressed.GetPixel(c.light.x, c.light.y)), Luma(pressed.GetPixel(c.dark.x, c.dark.y))) << c.kind;
  }
  // The directional kinds do not vary across their direction.
  flat.kind = kKwShadeHorizontal;
  const gfx::Bitmap h = KwRenderShade(flat, 41, 21, kFace, false, false);
  EXPECT_EQ(h.GetPixel(5, 0), h.GetPixel(5, 20));
  flat.kind = kKwShadeVertical;
  const gfx::Bitmap v = KwRenderShade(flat, 41, 21, kFace, false, false);
  EXPECT_EQ(v.GetPixel(0, 5), v.GetPixel(40, 5));

  // Noise (kind 0 and unknown kinds): within the grain, not flat, the same on every paint; the
  // highlight lifts it.
  for (int kind : {static_cast<int>(kKwShadeNoise), 99, -1}) {
    KwShade noise;
    noise.kind = kind;
    const gfx::Bitmap a = KwRenderShade(noise, 30, 10, kFace, false, false);
    const gfx::Bitmap again = KwRenderShade(noise, 30, 10, kFace, false, false);
    const gfx::Bitmap hot = KwRenderShade(noise, 30, 10, kFace, true, false);
    bool varies = false;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 30; ++x) {
        const int d = static_cast<int>(GetRValue(a.GetPixel(x, y))) - 128;
        EXPECT_LE(std::abs(d), 8) << kind;
        varies = varies || d != 0;
        EXPECT_EQ(a.GetPixel(x, y), again.GetPixel(x, y));
        EXPECT_EQ(GetRValue(hot.GetPixel(x, y)), GetRValue(a.GetPixel(x, y)) + 10);
      }
    EXPECT_TRUE(varies) << kind;
  }
  // Channels stay in range on a white face; no face for an empty size.
  KwShade metal;
  metal.kind = kKwShadeMetal;
  EXPECT_FALSE(KwRenderShade(metal, 20, 20, RGB(255, 255, 255), true, false).IsNull());
  EXPECT_TRUE(KwRenderShade(metal, 0, 20, kFace, false, false).IsNull());
}

TEST(ShadeFace, ColoringBlendsTheColourIntoTheBase) {
  KwShade shade;
  shade.granularity = 0;
  shade.coloring = 50;
  shade.color = RGB(255, 0, 0);
  EXPECT_EQ(KwRenderShade(shade, 4, 4, RGB(100, 100, 100), false, false).GetPixel(1, 1), RGB(178, 50, 50));
}

TEST(MenuArrow, TriangleOnTransparentYellow) {
  const gfx::Bitmap arrow = KwMenuArrowBitmap();
  ASSERT_EQ(arrow.Width(), 16);
  ASSERT_EQ(arrow.Height(), 16);
  for (POINT p : {POINT{2, 3}, POINT{14, 3}, POINT{8, 14}, POINT{8, 8}})
    EXPECT_EQ(arrow.GetPixel(p.x, p.y), kKwMenuArrowColor) << p.x << "," << p.y;
  for (POINT p : {POINT{0, 0}, POINT{8, 2}, POINT{8, 15}, POINT{1, 3}, POINT{15, 3}, POINT{3, 12}, POINT{13, 12}})
    EXPECT_EQ(arrow.GetPixel(p.x, p.y), kKwMenuArrowTransparent) << p.x << "," << p.y;
}

TEST(KitButtonOptions, FrameAlignmentAndPlaceFromTheirNibbles) {
  using S = KwKitButtonStyle;
  struct Case {
    uint32_t options;
    S expected;
  } cases[] = {
      {0, {S::kSemiFlat, S::kAlignDefault, S::kPlaceDefault}},
      {1, {S::k3D, S::kAlignDefault, S::kPlaceDefault}},
      {2, {S::kFlat, S::kAlignDefault, S::kPlaceDefault}},
      {3, {S::kSemiFlat, S::kAlignDefault, S::kPlaceDefault}},
      {4, {S::kNoBorders, S::kAlignDefault, S::kPlaceDefault}},
      {0xF, {S::kSemiFlat, S::kAlignDefault, S::kPlaceDefault}},
      {0x11, {S::k3D, S::kAlignLeft, S::kPlaceDefault}},
      {0x22, {S::kFlat, S::kAlignRight, S::kPlaceDefault}},
      {0x134, {S::kNoBorders, S::kAlignCentre, S::kPlaceAbove}},
      {0x240, {S::kSemiFlat, S::kAlignDefault, S::kPlaceRight}},
      {0x3F0, {S::kSemiFlat, S::kAlignDefault, S::kPlaceDefault}},
      {0xFFFFF001, {S::k3D, S::kAlignDefault, S::kPlaceDefault}},  // higher bits ignored
  };
  for (const Case& c : cases) EXPECT_EQ(KwDecodeKitButtonOptions(c.options), c.expected) << std::hex << c.options;
}

TEST(AnchorLayout, MoveAndSizeTypesTakeTheirShareOfTheChange) {
  const RECT at{10, 20, 110, 40};
  const SIZE base{300, 200};
  struct Case {
    int move, size;
    POINT moveRatio, sizeRatio;
    RECT expected;  // after growing by (+100, +50)
  } cases[] = {
      {0, 0, {100, 100}, {100, 100}, {10, 20, 110, 40}},
      {1, 0, {100, 100}, {0, 0}, {110, 20, 210, 40}},     // keeps its distance from the right edge
      {2, 0, {100, 100}, {0, 0}, {10, 70, 110, 90}},      // and from the bottom
      {3, 0, {50, 50}, {0, 0}, {60, 45, 160, 65}},        // half the change both ways
      {0, 1, {0, 0}, {100, 100}, {10, 20, 210, 40}},      // grows in width only
      {0, 3, {0, 0}, {100, 100}, {10, 20, 210, 90}},
      {1, 1, {50, 0}, {50, 0}, {60, 20, 210, 40}},        // two columns sharing the width
      {3, 3, {150, -20}, {100, 100}, {110, 20, 310, 90}}, // ratios held to 0..100
  };
  for (const Case& c : cases) {
    KwDialogAnchors layout;
    ASSERT_TRUE(layout.Add(7, at, base, c.move, c.size, c.moveRatio, c.sizeRatio));
    const RECT r = layout.Arrange(SIZE{400, 250}).at(7);
    EXPECT_EQ(r.left, c.expected.left) << c.move << c.size;
    EXPECT_EQ(r.top, c.expected.top) << c.move << c.size;
    EXPECT_EQ(r.right, c.expected.right) << c.move << c.size;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.move << c.size;
    // Back at the size it was added at, it is where it was.
    const RECT back = layout.Arrange(base).at(7);
    EXPECT_EQ(back.left, at.left);
    EXPECT_EQ(back.right, at.right);
  }
}

TEST(AnchorLayout, RefusesUnknownTypesAndNeverTurnsAControlInsideOut) {
  KwDialogAnchors layout;
  for (int bad : {-1, 4})
    EXPECT_FALSE(layout.Add(1, RECT{0, 0, 10, 10}, SIZE{100, 100}, bad, 0, {}, {})) << bad;
  EXPECT_FALSE(layout.Add(1, RECT{0, 0, 10, 10}, SIZE{100, 100}, 0, 7, {}, {}));
  EXPECT_TRUE(layout.Empty());
  ASSERT_TRUE(layout.Add(1, RECT{5, 5, 50, 30}, SIZE{100, 100}, 0, 3, {}, POINT{100, 100}));
  const RECT r = layout.Arrange(SIZE{20, 10}).at(1);  // shrunk by 80 and 90
  EXPECT_EQ(r.right, r.left);
  EXPECT_EQ(r.bottom, r.top);
  // Odd changes are shared by truncation: 50% of -3 is -1.
  ASSERT_TRUE(layout.Add(1, RECT{5, 5, 50, 30}, SIZE{100, 100}, 1, 0, POINT{50, 0}, {}));
  EXPECT_EQ(layout.Arrange(SIZE{97, 100}).at(1).left, 4);
}
