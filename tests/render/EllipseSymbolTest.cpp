// Ellipse symbols in every fill mode on both drawing paths, and the circles of
// circle-display values, checked by the pixels they leave and the ellipses they ask for.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/EllipseSymbol.h"
#include "tests/model/VltLayerTestUtil.h"
#include "tests/render/PaintTestSupport.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class EllipseSymbolTest : public paint_test::PaintTest {
 protected:
  // A 200 x 200 pixel view of the world square (0,0)-(200,200).
  void Begin(gfx::DC* dc, KwGdiContext* gp = nullptr, int32_t dpi = 96, double rotation = 0) {
    paint.Setup(gp, dc, &project, _ROTRECT{100, 100, 200, 200, 0}, _FRECT{0, 0, 200, 200}, _FRECT{0, 0, 200, 200},
                rotation, dpi, 2500);
    paint.UpdateViewTransform();
  }
  // Draws into a fresh white 200 x 200 image, through the anti-aliased context when asked.
  void DrawOnImage(const PolBrush* fill, const ArcPen* line, bool gdip = false, POINT tl = {50, 50},
                   POINT br = {149, 149}) {
    bitmap = std::make_shared<gfx::Bitmap>(200, 200, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(kWhite);
    gfx::CairoDC dc(bitmap);
    KwGdiLib* lib = KwGdiLib::GetInstance();
    const int saved = lib->UseForPolygons();
    lib->SetUseForPolygons(gdip ? 1 : 0);
    std::unique_ptr<KwGdiContext> gp = gdip ? KwGdiLib::CreateContext(dc) : nullptr;
    Begin(&dc, gp.get());
    EXPECT_EQ(DrawEllipseSymbol(paint, tl, br, fill, line), 1);
    if (gp) gp->Flush();
    lib->SetUseForPolygons(saved);
  }
  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }

  VltPaint paint;
  std::shared_ptr<gfx::Bitmap> bitmap;
};

PolBrush Fill(COLORREF c, uint8_t mode = 0, uint8_t pattern = PolBrush::kSolid) {
  PolBrush b;
  b.Color = c;
  b.Mode = mode;
  b.Pattern = pattern;
  return b;
}

TEST_F(EllipseSymbolTest, WithoutStylesNothingIsDrawn) {
  gfx::RecordingDC dc;
  Begin(&dc);
  EXPECT_EQ(DrawEllipseSymbol(paint, {10, 10}, {20, 20}, nullptr, nullptr), 1);
  EXPECT_TRUE(dc.Calls("Ellipse").empty());
}

TEST_F(EllipseSymbolTest, EveryFillModePaintsInsideTheEllipseOnly) {
  struct Case {
    const char* name;
    PolBrush fill;
    bool gdip;
  } cases[] = {
      {"solid, device path", Fill(RGB(255, 0, 0)), false},
      {"solid, anti-aliased path", Fill(RGB(255, 0, 0)), true},
  };
  for (const Case& c : cases) {
    DrawOnImage(&c.fill, nullptr, c.gdip);
    EXPECT_EQ(At(100, 100), RGB(255, 0, 0)) << c.name;
    EXPECT_EQ(At(52, 52), kWhite) << c.name << ": the box's corner stays clear";
    EXPECT_EQ(At(160, 100), kWhite) << c.name;
  }
}

TEST_F(EllipseSymbolTest, TransparentHatchFillsWithoutAnOutline) {
  PolBrush hatch = Fill(RGB(0, 0, 255), PolBrush::kModeTransparent, 2);  // vertical hatch
  hatch.ColorTP = RGB(0, 255, 0);
  DrawOnImage(&hatch, nullptr);
  int ink = 0, paper = 0, key = 0;
  for (int x = 80; x < 120; ++x) {
    const COLORREF p = At(x, 100);
    ink += p == RGB(0, 0, 255);
    paper += p == kWhite;
    key += p == RGB(0, 255, 0);
  }
  EXPECT_GT(ink, 0);
  EXPECT_GT(paper, 0) << "the background colour is left out";
  EXPECT_EQ(key, 0);
  EXPECT_EQ(At(52, 52), kWhite);
}

TEST_F(EllipseSymbolTest, PartialAlphaBlendsTheBoxCornersWhite) {
  PolBrush half = Fill(RGB(0, 0, 0));
  half.Alpha = 128;
  ArcPen none;
  none.Style = 5;
  bitmap = std::make_shared<gfx::Bitmap>(200, 200, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(RGB(0, 0, 0));
  gfx::CairoDC dc(bitmap);
  Begin(&dc);
  DrawEllipseSymbol(paint, {50, 50}, {149, 149}, &half, &none);
  const COLORREF corner = At(51, 51), centre = At(100, 100);
  EXPECT_NEAR(GetRValue(corner), 128, 3) << "white blended at half strength over black";
  EXPECT_LE(GetRValue(centre), 3) << "the black fill over black";
}

TEST_F(EllipseSymbolTest, PathGradientWithACentreIsCentredOnTheBox) {
  PolBrush grad = Fill(RGB(255, 0, 0), 3);
  grad.ColorTP = RGB(0, 0, 255);
  DrawOnImage(&grad, nullptr, true);
  const COLORREF centre = At(100, 100), edge = At(53 + 2, 100);
  EXPECT_NE(centre, kWhite);
  EXPECT_NE(centre, edge) << "the colour runs from the centre to the edge";
  // Symmetric about the centre: left and right at the same distance match.
  const COLORREF l = At(75, 100), r = At(125, 100);
  EXPECT_NEAR(int(GetRValue(l)), int(GetRValue(r)), 8);
  EXPECT_NEAR(int(GetBValue(l)), int(GetBValue(r)), 8);
}

// Linear gradients 10 to 17 run from the fill colour to the background colour in steps of
// 45 degrees, turning clockwise on the screen from left-to-right.
TEST_F(EllipseSymbolTest, LinearGradientsRunInTheirDirection) {
  constexpr double kPi = 3.14159265358979323846;
  for (uint8_t mode = 10; mode <= 17; ++mode) {
    PolBrush grad = Fill(RGB(255, 0, 0), mode);
    grad.ColorTP = RGB(0, 0, 255);
    DrawOnImage(&grad, nullptr, true);
    const double a = (mode - 10) * kPi / 4, c = std::cos(a), s = std::sin(a);
    auto at = [&](double along, double across) {
      return At(int(std::lround(100 + along * c - across * s)), int(std::lround(100 + along * s + across * c)));
    };
    const COLORREF first = at(-30, 0), last = at(30, 0);
    EXPECT_GT(int(GetRValue(first)), int(GetRValue(last)) + 60) << int(mode) << ": red where the run starts";
    EXPECT_LT(int(GetBValue(first)), int(GetBValue(last)) - 60) << int(mode) << ": blue where it ends";
    // Across the run the colour does not change.
    EXPECT_NEAR(int(GetRValue(at(10, -30))), int(GetRValue(at(10, 30))), 8) << int(mode);
    EXPECT_EQ(At(52, 52), kWhite) << int(mode) << ": the box's corner stays clear";
  }
}

// Gradients along the outline: the fill colour in the middle (the box's centre for mode 5,
// the outline's for mode 4, the same here) fading to the background colour at the outline,
// alike in every direction.
TEST_F(EllipseSymbolTest, OutlineGradientsFadeFromTheMiddleToTheOutline) {
  for (uint8_t mode : {uint8_t(4), uint8_t(5)}) {
    PolBrush grad = Fill(RGB(255, 0, 0), mode);
    grad.ColorTP = RGB(0, 0, 255);
    DrawOnImage(&grad, nullptr, true);
    const COLORREF centre = At(100, 100), edge = At(54, 100);
    EXPECT_GT(int(GetRValue(centre)), 200) << int(mode);
    EXPECT_GT(int(GetBValue(edge)), int(GetBValue(centre)) + 100) << int(mode);
    // The outline's points are whole pixels about (99, 99), the box's middle truncated.
    const int r = GetRValue(At(69, 99));
    for (const POINT p : {POINT{129, 99}, POINT{99, 69}, POINT{99, 129}})
      EXPECT_NEAR(int(GetRValue(At(p.x, p.y))), r, 10) << int(mode) << " at " << p.x << "," << p.y;
    EXPECT_EQ(At(52, 52), kWhite) << int(mode);
  }
}

TEST_F(EllipseSymbolTest, AuroraBandAndOutlineOnTheDevicePath) {
  PolBrush aurora = Fill(RGB(255, 0, 0), 0, PolBrush::kAurora);
  aurora.ColorTP = RGB(255, 0, 0);
  aurora.AuroraWidth = 5;
  aurora.SizeFix = 1;
  ArcPen line;
  line.Color = RGB(0, 0, 255);
  DrawOnImage(&aurora, &line);
  EXPECT_EQ(At(100, 50), RGB(0, 0, 255)) << "the outline on top";
  EXPECT_NE(At(100, 58), kWhite) << "the band inside the outline";
  EXPECT_EQ(At(100, 100), kWhite) << "nothing in the middle";
}

// Circle-display values.
class CircleFieldTest : public EllipseSymbolTest {
 protected:
  void SetUp() override {
    EllipseSymbolTest::SetUp();
    layer = &project.Add(u"pts");
    db = layer->GetDb(4);
    db->AddField(std::make_unique<VltDbField>(kVltTypeCircle));
    db->AddRecords(2, -1);
  }
  // pen style, pattern, colour, width; fill colour, mode, background, pattern; radius, unit.
  void Value(int32_t row, double radius, int unit) {
    const std::string text = "0,0,255,0,65280,0,0,0," + std::to_string(radius) + "," + std::to_string(unit);
    ASSERT_TRUE(db->SetValueText(0, row, KwUtf8ToUtf16(text).c_str(), 0));
  }
  std::vector<gfx::RecordedCall> Circle(const _FPOINT& at, int32_t dpi = 96, double rotation = 0,
                                        int32_t expected = 1) {
    gfx::RecordingDC dc;
    Begin(&dc, nullptr, dpi, rotation);
    paint.SetCurrentLayer(layer);
    EXPECT_EQ(DrawCircleField(paint, 1, at, db, 0), expected);
    return dc.Calls("Ellipse");
  }
  VltLayer* layer = nullptr;
  VltDb* db = nullptr;
};

TEST_F(CircleFieldTest, ScreenPixelsKeepTheirSizeOnPaper) {
  Value(1, 10, 1);
  const auto calls = Circle({100, 100}, 600);
  ASSERT_EQ(calls.size(), 1u);
  // r = trunc(10 x 600 / 96) = 62 round the centre.
  _FPOINT d;
  paint.WorldToDevice({100, 100}, d);
  const int cx = KwRound(d.x), cy = KwRound(d.y);
  EXPECT_EQ(calls[0].args, std::to_string(cx - 62) + "," + std::to_string(cy - 62) + "," + std::to_string(cx + 63) +
                               "," + std::to_string(cy + 63));
}

TEST_F(CircleFieldTest, GroundCirclesCullAndStayRoundInATurnedView) {
  Value(1, 10, 0);
  EXPECT_TRUE(Circle({500, 500}).empty()) << "wholly outside the view, yet reported drawn";
  const auto turned = Circle({100, 100}, 96, 0.5);
  ASSERT_EQ(turned.size(), 1u);
  int l, t, r, b;
  ASSERT_EQ(std::sscanf(turned[0].args.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
  EXPECT_EQ(r - l, b - t);
  EXPECT_GT(r - l, 4);
}

TEST_F(CircleFieldTest, NoValueGivesZero) {
  EXPECT_TRUE(Circle({100, 100}, 96, 0, 0).empty());
  EXPECT_EQ(DrawCircleField(paint, 1, {100, 100}, nullptr, 0), 0);
}

}  // namespace
