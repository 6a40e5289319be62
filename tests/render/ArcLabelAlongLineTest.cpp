// Arc labels set along the line: where each character goes, how it is turned, and when no
// label is drawn, checked through the calls the painter records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "model/db/VltCellText.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/ArcLabelAlongLine.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "tests/render/PaintTestSupport.h"

namespace {

constexpr double kPxPerMm = 96 / 25.4;

struct Out {
  int32_t x, y, escapement;
  std::string text;
};

class ArcLabelAlongLineTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    font.lfHeight = -20;  // 20 px cells: full-width characters 20 px wide, others 10
    db.AddField(std::make_unique<VltDbField>(kVltTypeFontFace));
    db.AddRecords(1, -1);
    styleFields.fill(-1);
  }
  // Draws `text` along a device line (the view maps world units 1:1, y turned over) and
  // returns the result; `outs` gets each character drawn.
  int32_t Draw(std::vector<_FPOINT> device, KwStringView text, KwStringView options = u"", double side = 0) {
    for (_FPOINT& p : device) p.y = 1000 - p.y;
    dc = std::make_unique<gfx::RecordingDC>();
    SetUpView(paint, dc.get());
    const int32_t drawn = paint.DrawTextAlongLine(device.data(), int32_t(device.size()), text, styleFields.data(), 0,
                                                  side, options, &db, 1, font);
    outs.clear();
    for (const auto& c : dc->Calls("TextOut")) {
      Out o{};
      char quoted[64] = {};
      sscanf(c.args.c_str(), "%d,%d \"%63[^\"]", &o.x, &o.y, quoted);
      o.text = quoted;
      o.escapement = c.snapshot.font.Log().lfEscapement;
      outs.push_back(o);
    }
    return drawn;
  }

  VltPaint paint;
  VltDb db;
  LOGFONTW font{};
  std::array<int32_t, 84> styleFields{};
  std::unique_ptr<gfx::RecordingDC> dc;
  std::vector<Out> outs;
};

TEST_F(ArcLabelAlongLineTest, FourCharactersSitSymmetricallyAboutTheMiddle) {
  const double end = 100 + 100 * kPxPerMm, middle = (100 + end) / 2;
  ASSERT_EQ(Draw({{100, 500}, {end, 500}}, u"あいうえ"), 1);
  ASSERT_EQ(outs.size(), 4u);
  // The pitch is one 20 px cell; each character's top left is half a cell before its point
  // and 0.9 of half the height above it.
  const double at[] = {-1.5, -0.5, 0.5, 1.5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(outs[i].x, int32_t(middle + at[i] * 20 - 10)) << i;
    EXPECT_EQ(outs[i].y, 491) << i;
    EXPECT_EQ(outs[i].escapement, 0) << i;
  }
  EXPECT_EQ(outs[0].text, "あ");
  EXPECT_EQ(outs[3].text, "え");
}

TEST_F(ArcLabelAlongLineTest, OneCharacterIsSetBetweenTwoSpacesAtTheMiddle) {
  // A bent line: the middle lies on the rising second leg, so the character takes its turn.
  ASSERT_EQ(Draw({{100, 500}, {200, 500}, {200, 400}}, u"A"), 1);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].text, "\u3000");
  EXPECT_EQ(outs[1].text, "A");
  EXPECT_EQ(outs[2].text, "\u3000");
  EXPECT_EQ(outs[1].escapement, 900);  // up the screen: turned a quarter left
}

TEST_F(ArcLabelAlongLineTest, AShortLineShrinksThePitchAndATinyOneGetsNoLabel) {
  ASSERT_EQ(Draw({{100, 500}, {160, 500}}, u"あいうえ"), 1);
  ASSERT_EQ(outs.size(), 4u);
  // The characters just fill the line: first and last half a cell from its ends.
  EXPECT_EQ(outs[0].x + 10, 110);
  EXPECT_NEAR(outs[3].x + 10, 150, 1);
  EXPECT_NEAR(outs[1].x - outs[0].x, 40.0 / 3, 1);

  EXPECT_EQ(Draw({{100, 500}, {103, 500}}, u"あいうえ"), 0) << "under 1 mm";
  EXPECT_TRUE(outs.empty());
}

TEST_F(ArcLabelAlongLineTest, LeftAndStartOffsetTheLineAndStartAtItsBeginning) {
  // Offset = 2 mm + half the 20 px height, to the left of a line drawn left to right (up).
  const int32_t shift = int32_t((2 + 10 / kPxPerMm) * kPxPerMm);
  ASSERT_EQ(Draw({{100, 500}, {500, 500}}, u"あいうえ", u"ls", 2), 1);
  ASSERT_EQ(outs.size(), 4u);
  EXPECT_EQ(outs[0].x, 100);
  EXPECT_EQ(outs[0].y, 500 - shift - 9);
  ASSERT_EQ(Draw({{100, 500}, {500, 500}}, u"あいうえ", u"R", 2), 1);
  EXPECT_EQ(outs[0].y, 500 + shift - 9) << "right: below the line";
  EXPECT_EQ(outs[0].x + 10, 300 - 30) << "centred without S or E";
  ASSERT_EQ(Draw({{100, 500}, {500, 500}}, u"あいうえ", u"E"), 1);
  EXPECT_EQ(outs[3].x + 10, 490) << "pushed to the end";
}

TEST_F(ArcLabelAlongLineTest, ARightToLeftLineTurnsTheCharactersOver) {
  ASSERT_EQ(Draw({{500, 500}, {100, 500}}, u"あいうえ"), 1);
  ASSERT_EQ(outs.size(), 4u);
  for (const Out& o : outs) EXPECT_EQ(std::abs(o.escapement), 1800);
  EXPECT_GT(outs[0].x, outs[3].x) << "the text runs from the line's start, on the right";
}

TEST_F(ArcLabelAlongLineTest, AHiddenFontCellOrNoTextDrawsNothing) {
  std::array<uint8_t, kVltFontCellSize> cell{};
  VltPutI32(cell.data(), 0, int32_t(kVltFontCellSize));
  cell[8] = 1;
  ASSERT_TRUE(db.SetValue(0, 1, cell.data(), 0, uint32_t(cell.size())));
  styleFields[0] = 0;
  EXPECT_EQ(Draw({{100, 500}, {500, 500}}, u"あいうえ"), 0);
  EXPECT_TRUE(outs.empty());
  styleFields[0] = -1;
  EXPECT_EQ(Draw({{100, 500}, {500, 500}}, u""), 0);
  EXPECT_EQ(Draw({{100, 500}}, u"あ"), 0);
}

TEST_F(ArcLabelAlongLineTest, SizeAngleAndColourCellsStyleTheText) {
  db.AddField(std::make_unique<VltDbField>(kVltTypeTextSize));
  db.AddField(std::make_unique<VltDbField>(kVltTypeReal));
  db.AddField(std::make_unique<VltDbField>(kVltTypeColor));
  std::array<uint8_t, 40> size{};
  VltPutI32(size.data(), 0, 40);
  const double heightMm = 5, widthMm = 4, angle = 30;
  std::memcpy(size.data() + 16, &heightMm, 8);
  std::memcpy(size.data() + 24, &widthMm, 8);
  ASSERT_TRUE(db.SetValue(1, 1, size.data(), 0, uint32_t(size.size())));
  ASSERT_TRUE(db.SetValue(2, 1, &angle, 0, 8));
  const int32_t colour = 0x0000FF;
  ASSERT_TRUE(db.SetValue(3, 1, &colour, 0, 4));
  styleFields[1] = 1, styleFields[2] = 2, styleFields[5] = 3;
  ASSERT_EQ(Draw({{100, 500}, {500, 500}}, u"あいうえ"), 1);
  const auto calls = dc->Calls("TextOut");
  ASSERT_EQ(calls.size(), 4u);
  const LOGFONTW& drawn = calls[0].snapshot.font.Log();
  EXPECT_EQ(drawn.lfHeight, -19) << "5 mm at 96 dpi, rounded";
  EXPECT_EQ(drawn.lfWidth, 8) << "half the 4 mm width";
  EXPECT_EQ(drawn.lfEscapement, 300) << "the cell's angle on top of the line's";
  EXPECT_EQ(calls[0].snapshot.textColor, COLORREF(0x0000FF));
  EXPECT_NE(dc->GetTextColor(), COLORREF(0x0000FF)) << "the text colour is given back";
}

TEST_F(ArcLabelAlongLineTest, DebugSwitchMarksTheCentreAndEachCharacter) {
  KwWriteProfileInt(u"NTXWCmd", u"LADEBUG", 1);
  ASSERT_EQ(Draw({{100, 500}, {500, 500}}, u"あいうえ"), 1);
  const auto dot = dc->Calls("Ellipse");
  ASSERT_EQ(dot.size(), 1u);
  EXPECT_EQ(dot[0].args, "296,496,305,505");
  EXPECT_EQ(dot[0].snapshot.brush.Log().color, COLORREF(0x00FF00));
  EXPECT_EQ(dc->Calls("Rectangle").size(), 4u);
  KwWriteProfileInt(u"NTXWCmd", u"LADEBUG", 0);
  ASSERT_EQ(Draw({{100, 500}, {500, 500}}, u"あいうえ"), 1);
  EXPECT_TRUE(dc->Calls("Ellipse").empty());
}

TEST_F(ArcLabelAlongLineTest, TheArcLabelHookDrawsThroughTheDecorations) {
  dc = std::make_unique<gfx::RecordingDC>();
  SetUpView(paint, dc.get());
  const _FPOINT line[] = {{100, 500, 0}, {500, 500, 0}};
  VltCurvedAnnotation label;
  label.points = line;
  label.count = 2;
  label.text = u"あい";
  label.font = &font;
  label.db = &db;
  label.styleFields = styleFields.data();
  label.arcId = 1;
  VltMapDecorations().DrawCurvedAnnotation(paint, label);
  EXPECT_EQ(dc->Calls("TextOut").size(), 2u);
}

// Real glyphs: in either direction of the line the turned characters stay on it.
TEST_F(ArcLabelAlongLineTest, GlyphsInkTheLineInEitherDirection) {
  font.lfFaceName[0] = u'S', font.lfFaceName[1] = u'a', font.lfFaceName[2] = u'n', font.lfFaceName[3] = u's';
  for (const bool reversed : {false, true}) {
    auto bitmap = std::make_shared<gfx::Bitmap>(1000, 1000, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(RGB(255, 255, 255));
    gfx::CairoDC cairo(bitmap);
    SetUpView(paint, &cairo);
    const _FPOINT line[] = {{reversed ? 500.0 : 100.0, 500, 0}, {reversed ? 100.0 : 500, 500, 0}};
    ASSERT_EQ(paint.DrawTextAlongLine(line, 2, u"漢字漢字", styleFields.data(), 0, 0, u"", &db, 1, font), 1);
    int near = 0, far = 0;
    for (int y = 470; y < 530; ++y)
      for (int x = 250; x < 350; ++x)
        if (bitmap->GetPixel(x, y) != RGB(255, 255, 255)) ++(std::abs(y - 500) <= 12 ? near : far);
    EXPECT_GT(near, 50) << reversed;
    EXPECT_EQ(far, 0) << reversed;
  }
}

TEST(PointAlongPolyline, ForwardsBackwardsAndPastTheEnds) {
  const std::vector<_FPOINT> p = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  const std::vector<double> len = {10, 10};
  constexpr double kHalfPi = 1.5707963267948966;
  struct Case {
    int32_t start;
    double distance;
    int32_t found;
    double x, y, z;
  } cases[] = {
      {0, 0, 1, 0, 0, 0},         {0, 4, 1, 4, 0, 0},          {0, 15, 1, 10, 5, kHalfPi},
      {0, 25, 0, 10, 10, kHalfPi}, {2, -5, 1, 10, 5, kHalfPi}, {2, -14, 1, 6, 0, 0},
      {1, -30, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    _FPOINT out{};
    EXPECT_EQ(PointAlongPolyline(p, len, c.start, c.distance, out), c.found) << c.distance;
    EXPECT_NEAR(out.x, c.x, 1e-9) << c.distance;
    EXPECT_NEAR(out.y, c.y, 1e-9) << c.distance;
    EXPECT_NEAR(out.z, c.z, 1e-9) << c.distance;
  }
}

}  // namespace
