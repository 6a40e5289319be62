#include "ui/controls/CCtrlMessageBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

namespace {

// Every character 10 wide and 12 high; the close glyph 11 × 13.
class FakeMeasurer : public KwBarMeasurer {
 public:
  bool dc = true;
  bool HasDC() const override { return dc; }
  SIZE TextExtent(KwStringView text) const override { return SIZE{static_cast<int>(text.size()) * 10, 12}; }
  int WrappedHeight(KwStringView text, int width) const override {
    const int perLine = std::max(1, width / 10);
    return 12 * static_cast<int>((text.size() + perLine - 1) / perLine);
  }
  SIZE CloseGlyph() const override { return SIZE{11, 13}; }
};

struct Fixture {
  FakeMeasurer measurer;
  int width = 200;
  int grown = 0;
  bool hideChosen = false;
  int offers = 0;
  std::optional<KwString> tooltip;
  CCtrlMessageBar bar;
  Fixture() {
    CCtrlMessageBar::Host h;
    h.clientWidth = [this] { return width; };
    h.growHost = [this](int dy) { grown += dy; };
    h.relayout = [] {};
    h.invalidate = [] {};
    h.setTooltip = [this](std::optional<KwString> t) { tooltip = std::move(t); };
    h.offerHide = [this] {
      ++offers;
      return hideChosen;
    };
    bar.AttachHost(std::move(h), &measurer);
  }
  void PaintNow() {
    auto bitmap = std::make_shared<gfx::Bitmap>(width, std::max(1, bar.Height()), gfx::BitmapFormat::Rgb24);
    gfx::CairoDC dc(bitmap);
    bar.Paint(dc);
  }
};

}  // namespace

TEST(CCtrlMessageBar, HeightsFromTheTextTheCloseGlyphAndTheIcon) {
  struct Case {
    const char* what;
    bool dc;
    int close;
    int wrap;
    int icon;
    const char16_t* text;
    int height;
  } cases[] = {
      {"no device context", false, 0, 0, -1, u"abc", 15 + 2 + 2},
      {"one line", true, 0, 0, -1, u"abc", 12 + 2 + 2},
      {"close glyph taller than the text", true, 1, 0, -1, u"abc", 13 + 2 + 2},
      {"icon of 16", true, 0, 0, 0, u"abc", 16 + 2 + 2},
      // 200 wide less the indent 2 + 11 + 4 = 17: 18 characters a line, 40 characters: 3 lines.
      {"wrapped", true, 1, 1, -1, u"0123456789012345678901234567890123456789", 36 + 2 + 2},
      {"empty text shows no bar", true, 1, 0, -1, u"", 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.measurer.dc = c.dc;
    f.bar.m_closeButton = c.close;
    f.bar.m_wordWrap = c.wrap;
    f.bar.drawIcon = [](gfx::DC&, int, POINT) {};
    f.bar.SetMessageText(c.text, c.icon, true);
    EXPECT_EQ(f.bar.Height(), c.height) << c.what;
  }
}

TEST(CCtrlMessageBar, ACutTextGetsTheTooltipAndAShortOneNone) {
  Fixture f;
  f.bar.SetMessageText(u"短い", -1, true);
  f.PaintNow();
  EXPECT_FALSE(f.bar.IsTruncated());
  EXPECT_FALSE(f.tooltip);
  const KwString longText(40, u'長');
  f.bar.SetMessageText(longText, -1, true);
  f.PaintNow();
  EXPECT_TRUE(f.bar.IsTruncated());
  EXPECT_EQ(f.tooltip, longText);
  f.bar.SetMessageText(u"短い", -1, true);
  f.PaintNow();
  EXPECT_FALSE(f.tooltip);
}

TEST(CCtrlMessageBar, ClicksHideItAndDismissingTheMenuKeepsIt) {
  Fixture f;
  f.bar.SetMessageText(u"メッセージ", -1, true);
  f.bar.OnButtonDown(false, {20, 5});  // right press on the bar: "Hide" offered, dismissed
  EXPECT_EQ(f.offers, 1);
  EXPECT_TRUE(f.bar.IsMessageBarVisible());
  f.bar.OnButtonDown(true, {20, 50});  // below the bar: nothing
  EXPECT_EQ(f.offers, 1);
  f.bar.OnButtonDown(true, {195, 2});  // the close button
  EXPECT_FALSE(f.bar.IsMessageBarVisible());
  EXPECT_EQ(f.bar.Height(), 0);
  f.bar.ShowMessageBar(true);
  f.hideChosen = true;
  f.bar.OnButtonDown(true, {20, 5});
  EXPECT_FALSE(f.bar.IsMessageBarVisible());
}

TEST(CCtrlMessageBar, TheHostGrowsOnceAndShrinksBackAndNothingHappensWithoutAHost) {
  Fixture f;
  f.bar.m_resizeHost = 1;
  f.bar.SetMessageText(u"abc", -1, true);
  const int height = f.bar.Height();
  f.bar.ShowMessageBar(true);
  EXPECT_EQ(f.grown, height);
  f.bar.ShowMessageBar(false);
  f.bar.ShowMessageBar(false);
  EXPECT_EQ(f.grown, 0);
  f.bar.DetachHost();
  f.bar.ShowMessageBar(true);
  EXPECT_EQ(f.bar.Height(), 0);
  EXPECT_FALSE(f.bar.IsMessageBarVisible());
}
