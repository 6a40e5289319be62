// Device pens and brushes made from style records, checked through the recording context.
#include <gtest/gtest.h>

#include "DibTestSupport.h"
#include "StyleTestSupport.h"
#include "graphics/style/StyleRecords.h"
#include "platform/gfx/RecordingDC.h"

using namespace gfx;

namespace {

// The pen state a recording context reports for a line drawn with the pen.
std::string DrawnWith(const Pen& pen, int dpi) {
  RecordingDC dc(nullptr, dpi);
  dc.SelectObject(pen);
  const POINT pts[2] = {{0, 0}, {10, 0}};
  dc.Polyline(pts, 2);
  const std::string s = dc.Calls("Polyline").at(0).state;
  return s.substr(0, s.find(" bk="));
}

std::string FilledWith(const Brush& brush) {
  RecordingDC dc;
  dc.SelectObject(brush);
  const POINT pts[3] = {{0, 0}, {10, 0}, {0, 10}};
  dc.Polygon(pts, 3);
  const std::string s = dc.Calls("Polygon").at(0).state;
  return s.substr(s.find("brush="));
}

ArcPen StylePen(uint32_t style, float width, std::initializer_list<float> dashes = {}) {
  ArcPen p;
  p.Style = style;
  p.Width = width;
  p.Color = RGB(255, 0, 0);
  for (float d : dashes) p.DashStyle[p.DashCount++] = d;
  return p;
}

}  // namespace

TEST(ArcPenCreateGdiPen, WidthsDashesAndGeometricPens) {
  struct Case {
    const char* what;
    ArcPen pen;
    int dpi;
    const char* expected;
  } cases[] = {
      {"0.25 mm is 1 px at 96 dpi, a cosmetic pen keeps its dash", StylePen(PS_DASH, 0.25f), 96, "pen=DASH/1/#FF0000"},
      {"at 600 dpi a DASH pen turns geometric, caps and joins dropped",
       StylePen(PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 0.25f), 600, "pen=DASH/6/#FF0000/round/round"},
      {"a wide SOLID pen stays cosmetic", StylePen(PS_SOLID | PS_ENDCAP_FLAT, 1.55f), 96, "pen=SOLID/6/#FF0000"},
      {"a geometric pen keeps its caps", StylePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 0.5f), 96,
       "pen=SOLID/2/#FF0000/flat/bevel"},
      {"USERSTYLE 3, 1 at 96 dpi", StylePen(PS_GEOMETRIC | 7, 0, {3, 1}), 96,
       "pen=USERSTYLE/1/#FF0000/round/round/{11,4}"},
      {"an odd entry is dropped", StylePen(PS_GEOMETRIC | 7, 0, {3, 1, 2}), 96,
       "pen=USERSTYLE/1/#FF0000/round/round/{11,4}"},
      {"a zero first pair makes a solid geometric pen", StylePen(PS_GEOMETRIC | 7, 0, {0, 0, 3, 1}), 96,
       "pen=SOLID/1/#FF0000/round/round"},
      {"zero entries are kept until a zero pair stops the walk", StylePen(PS_GEOMETRIC | 7, 0, {2, 1, 0, 0, 3}), 96,
       "pen=USERSTYLE/1/#FF0000/round/round/{8,4,0,0}"},
      {"a wide USERSTYLE pen turns geometric with its dashes", StylePen(7, 1, {1, 1}), 254,
       "pen=USERSTYLE/10/#FF0000/round/round/{10,10}"},
      {"dpi 0 means 96", StylePen(PS_DASH, 0.25f), 0, "pen=DASH/1/#FF0000"},
      {"NULL stays NULL", StylePen(PS_NULL, 2), 96, "pen=NULL/8/#FF0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawnWith(c.pen.CreateGdiPen(c.dpi), 96), c.expected) << c.what;
}

TEST(ArcPenCreateGdiPen, FlaggedHairlineDashesCollapseToOnePixel) {
  for (float width : {0.0f, -0.5f}) {
    ArcPen p = StylePen(PS_GEOMETRIC | 7, width, {3, 1, 2, 2});
    p.UserStyleFlags = 1;
    EXPECT_EQ(p.CreateGdiPen(600).Log().dashes, (std::vector<uint32_t>{1, 1, 1, 1})) << width;
  }
}

TEST(ArcPenCreateGdiPen, BrushOfAGeometricPen) {
  ArcPen p = StylePen(PS_GEOMETRIC, 1);
  p.Pattern = 1;  // bitmap, but none present
  EXPECT_EQ(DrawnWith(p.CreateGdiPen(96), 96), "pen=SOLID/4/#FF0000/round/round");
  p.Pattern = 3;
  EXPECT_EQ(DrawnWith(p.CreateGdiPen(96), 96), "pen=SOLID/4/#FF0000/round/round/HATCH4/#FF0000");
  p.Pattern = 1;
  p.PatternBitmap = style_test::Blob(dib_test::Solid24(5, 3, 0, 0, 255));
  const gfx::Pen pen = p.CreateGdiPen(96);
  EXPECT_EQ(pen.Log().brush.style, BS_DIBPATTERNPT);
  EXPECT_EQ(pen.Log().brush.color, 0u);
  ASSERT_TRUE(pen.Log().brush.pattern);
  EXPECT_EQ(pen.Log().brush.pattern->Width(), 5);
  p.PatternBitmap = style_test::Blob({40, 0, 0, 0});  // a header alone is no DIB: solid
  EXPECT_EQ(p.CreateGdiPen(96).Log().brush.style, BS_SOLID);
}

TEST(PolBrushCreateGdiBrush, DitheredGreyHasExactly33WhitePixels) {
  PolBrush b;
  b.Color = 0x808080;
  const auto brush = PolBrush::CreateGdiBrush(&b, 1, 0);
  ASSERT_TRUE(brush);
  ASSERT_EQ(brush->Log().style, BS_PATTERN);
  const Bitmap& cell = *brush->Log().pattern;
  ASSERT_EQ(cell.Width(), 8);
  int white = 0, black = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const COLORREF c = cell.GetPixel(x, y);
      white += c == 0xFFFFFF;
      black += c == 0;
    }
  EXPECT_EQ(white, 33);
  EXPECT_EQ(black, 31);
  EXPECT_EQ(FilledWith(*brush), "brush=PATTERN(8x8)");
  // Black lights nothing: the first threshold is 1, not 0.
  b.Color = 0;
  const auto dark = PolBrush::CreateGdiBrush(&b, 1, 0);
  EXPECT_EQ(dark->Log().pattern->GetPixel(0, 0), 0u);
}

TEST(PolBrushCreateGdiBrush, HatchCellsAreEnlargedOnlyFromScaleTwo) {
  PolBrush b;
  b.Pattern = 6;  // horizontal
  b.Color = RGB(0, 0, 255);
  EXPECT_EQ(FilledWith(*PolBrush::CreateGdiBrush(&b, 2, 1.6)), "brush=HATCH0/#0000FF");
  EXPECT_EQ(FilledWith(*PolBrush::CreateGdiBrush(&b, 0, 2.6)), "brush=HATCH0/#0000FF");
  const auto big = PolBrush::CreateGdiBrush(&b, 2, 2.6);
  EXPECT_EQ(FilledWith(*big), "brush=DIB(24x24)");
  const Bitmap& cell = *big->Log().pattern;
  // The horizontal hatch's ink row becomes three rows; its gaps come out white.
  for (int y = 0; y < 24; ++y) EXPECT_EQ(cell.GetPixel(11, y), y < 3 ? RGB(0, 0, 255) : 0xFFFFFFu) << y;

  // A bitmap pattern is enlarged from its top-left 8 x 8 pixels.
  b.Pattern = PolBrush::kBitmap;
  b.PatternImage = style_test::Blob(dib_test::Make(10, 10, 24, {}, [](int x, int row) {
    return (x == 0 && row == 9) ? 0x00FF0000u : 0x00000000u;  // red at the top-left pixel
  }));
  const auto pattern = PolBrush::CreateGdiBrush(&b, 2, 2.0);
  EXPECT_EQ(FilledWith(*pattern), "brush=DIB(16x16)");
  EXPECT_EQ(pattern->Log().pattern->GetPixel(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(pattern->Log().pattern->GetPixel(2, 2), 0u);
}

TEST(PolBrushCreateGdiBrush, ExtendedHatchesAreSolidUnlessAskedToEnlarge) {
  PolBrush b;
  b.Pattern = 10 + 12;  // 50 %
  b.Color = RGB(0, 128, 0);
  b.ColorTP = RGB(255, 255, 0);
  EXPECT_EQ(FilledWith(*PolBrush::CreateGdiBrush(&b, 0, 3)), "brush=SOLID/#008000");
  EXPECT_EQ(FilledWith(*PolBrush::CreateGdiBrush(&b, 2, 3)), "brush=SOLID/#008000");
  EXPECT_EQ(FilledWith(*PolBrush::CreateGdiBrush(&b, 4 | 2, 1.4)), "brush=SOLID/#008000");
  const auto big = PolBrush::CreateGdiBrush(&b, 4 | 2, 3);
  EXPECT_EQ(FilledWith(*big), "brush=DIB(96x96)");
  const Bitmap& cell = *big->Log().pattern;
  EXPECT_EQ(cell.GetPixel(0, 0), RGB(0, 128, 0));    // 50 %: ink at (0, 0) ...
  EXPECT_EQ(cell.GetPixel(3, 0), RGB(255, 255, 0));  // ... a gap in the back colour next to it
  b.Mode = PolBrush::kModeTransparent;
  EXPECT_EQ(PolBrush::CreateGdiBrush(&b, 4 | 2, 3)->Log().pattern->GetPixel(3, 0), 0xFFFFFFu);
}

TEST(PolBrushCreateGdiBrush, HollowIsTheNullBrushWhateverTheFlags) {
  PolBrush b;
  b.Pattern = PolBrush::kHollow;
  for (unsigned flags : {0u, 1u, 2u, 7u}) EXPECT_EQ(FilledWith(*PolBrush::CreateGdiBrush(&b, flags, 4)), "brush=NULL");
  EXPECT_FALSE(PolBrush::CreateGdiBrush(nullptr, 0, 1));
  b.Pattern = PolBrush::kSymbol;
  b.Color = RGB(1, 2, 3);
  EXPECT_EQ(FilledWith(*PolBrush::CreateGdiBrush(&b, 0, 1)), "brush=SOLID/#010203");
  // A wild scale cannot ask for a huge cell.
  b.Pattern = 2;
  EXPECT_LE(PolBrush::CreateGdiBrush(&b, 2, 1e12)->Log().pattern->Width(), 2048);
}
