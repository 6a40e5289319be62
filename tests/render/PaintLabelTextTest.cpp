// One label through the paint: font sizes and limits, alignment 15, size records, device
// anchors, symbol texts and the font cache, through the recording context.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/FontResolver.h"
#include "platform/gfx/RecordingDC.h"
#include "render/label/VltTextPainter.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

class LabelPaintTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    SetUpView(paint, &dc, 0, 96);
    paint.TextPainter().measurer = &fake;
  }
  VltPaint::LabelDrawArgs Label(const char16_t* text, int32_t height) {
    VltPaint::LabelDrawArgs a;
    a.text = text;
    a.font.lfHeight = height;
    a.font.SetFaceName(u"Gothic");
    a.sizeFix = 1;
    a.deviceAnchor = 1;
    a.anchor[0] = 100.4;
    a.anchor[1] = 50.6;
    return a;
  }
  std::vector<gfx::RecordedCall> Texts() {
    std::vector<gfx::RecordedCall> out;
    for (const auto& c : dc.Calls())
      if (c.name.find("Text") != std::string::npos && c.name != "SetTextColor" && c.name != "SetTextAlign")
        out.push_back(c);
    return out;
  }
  gfx::FakeTextMeasurer fake;
  gfx::RecordingDC dc{nullptr, 96, &fake};
  VltPaint paint;
};

TEST_F(LabelPaintTest, SmallTextsAreNotDrawnUnlessGrown) {
  EXPECT_EQ(paint.DrawLabelText(Label(u"ab", 2)), 0);
  EXPECT_TRUE(Texts().empty());
  paint.SetTextSizeLimits(3, 0, 1, 0);  // 3 mm: 11.3 px at 96 dpi
  EXPECT_EQ(paint.DrawLabelText(Label(u"ab", 1)), 1);
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty()) << dc.Dump();
  EXPECT_EQ(std::abs(texts.front().snapshot.font.Log().lfHeight), 11);
  paint.SetTextSizeLimits(3, 0, 0, 0);  // without growth the small text is left out
  dc.Clear();
  EXPECT_EQ(paint.DrawLabelText(Label(u"ab", 8)), 0);
}

TEST_F(LabelPaintTest, AlignmentFifteenAndTheSizeRecord) {
  auto a = Label(u"ab", 12);
  a.align = 15;
  EXPECT_EQ(paint.DrawLabelText(a), 0);
  a.align = 0;
  std::array<uint8_t, 40> record{};
  const int32_t kind = 40;
  const double mm = 5;
  std::memcpy(record.data(), &kind, 4);
  std::memcpy(record.data() + 16, &mm, 8);
  a.sizeRecord = &record;
  EXPECT_EQ(paint.DrawLabelText(a), 1);
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().snapshot.font.Log().lfHeight, -18);          // the record wins over the font
  EXPECT_EQ(dc.GetFont().Log().lfHeight, gfx::Font().Log().lfHeight);  // the previous font is back
}

TEST_F(LabelPaintTest, SymbolTextsAreNeverDrawnAsText) {
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@set@@12", 12)), 1);  // does not parse: nothing, counts 1
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@nosuchset@@12@R", 12)), 1);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(LabelPaintTest, IdenticalFontsAreMadeOnce) {
  paint.DrawLabelText(Label(u"ab", 12));
  paint.DrawLabelText(Label(u"cd", 12));
  EXPECT_EQ(paint.GetLabelFontsMade(), 1);
  auto other = Label(u"ef", 12);
  other.font.SetFaceName(u"Mincho");
  paint.DrawLabelText(other);
  EXPECT_EQ(paint.GetLabelFontsMade(), 2);
}

}  // namespace
