#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwResourceModules.h"
#include "graphics/tip/KwBitmap.h"
#include "graphics/tip/KwColorArgb.h"
#include "graphics/tip/KwTrackTip.h"
#include "platform/gfx/RecordingDC.h"

using namespace gfx;

namespace {

// A popup that records what the tip asks of it and paints into a recording context.
class FakeTipWindow : public KwTipWindow {
 public:
  bool Exists() const override { return exists; }
  bool Create() override {
    ++creates;
    exists = true;
    return true;
  }
  void SetAlpha(uint8_t a) override { alpha = a; }
  void MoveShow(int x, int y, int w, int h) override { placed = RECT{x, y, x + w, y + h}; }
  RECT MonitorAt(int, int) const override { return RECT{0, 0, 1920, 1080}; }
  DC* MeasureDC() override { return &dc; }
  DC* BeginPaint() override {
    dc.Clear();
    return &dc;
  }
  void EndPaint() override { ++paints; }

  bool exists = false;
  int creates = 0, paints = 0;
  int alpha = -1;
  RECT placed{};
  RecordingDC dc;
};

LOGFONTW Font16() {
  LOGFONTW lf;
  lf.lfHeight = 16;
  return lf;
}

}  // namespace

TEST(FitRectToMonitor, FlipsToTheSideThatFitsAndStaysOnTheMonitor) {
  const RECT m{0, 0, 800, 600};
  struct Case {
    POINT pt;
    POINT out;
  } cases[] = {
      {{100, 100}, {108, 92}},   // right and above by the offset
      {{100, 595}, {100, 577}},  // too low: above the point by the height
      {{790, 100}, {732, 100}},  // too far right: left of the point
      {{790, 590}, {732, 572}},  // both
      {{-5, 3}, {3, -5}},        // fits right and below: never moved, even off the monitor
      {{-5, 600}, {0, 582}},     // flipped above, then pulled onto the left edge
  };
  for (const Case& c : cases) EXPECT_EQ(FitRectToMonitor(c.pt, 50, 10, 8, 8, m), c.out) << c.pt.x << "," << c.pt.y;
}

TEST(KwTrackTip, BoxGeometry) {
  // Six characters measuring 50 x 16, shown for (500, 400).
  const KwTrackTipBox box = KwTrackTip::Layout(50, 16, 6, 500, 400, RECT{0, 0, 1920, 1080}, false);
  EXPECT_EQ(box.width, 72);
  EXPECT_EQ(box.height, 30);
  EXPECT_EQ(box.x, 508);
  EXPECT_EQ(box.y, 362);
}

TEST(KwTrackTip, ShowMovesOnePopupAndHideMakesItTransparent) {
  auto window = std::make_unique<FakeTipWindow>();
  FakeTipWindow& w = *window;
  KwTrackTip tip(std::move(window), Font16());
  tip.Show(500, 400, u"123456");  // the fake measurer: 8 x 16 per character
  EXPECT_EQ(w.creates, 1);
  EXPECT_EQ(w.alpha, 255);
  EXPECT_EQ(w.placed, (RECT{508, 362, 508 + 70, 362 + 30}));
  EXPECT_EQ(tip.LastText(), u"123456");
  const auto& calls = w.dc.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].name, "PatBlt");
  EXPECT_EQ(calls[0].snapshot.brush.Log().color, KwTrackTip::kBackColour);
  const auto text = w.dc.Calls("DrawText");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].args.rfind("[11,7,59,23]", 0), 0u);
  EXPECT_EQ(w.dc.Calls("LineTo").size(), 6u);

  tip.Hide();
  EXPECT_EQ(w.alpha, 0);
  EXPECT_TRUE(tip.LastText().empty());
  tip.Show(100, 100, u"12");
  EXPECT_EQ(w.creates, 1);  // the same popup moves
  EXPECT_EQ(w.placed.left, 108);
  EXPECT_EQ(w.paints, 2);
}

TEST(KwTrackTip, EmptyOrNullTextShowsNothing) {
  auto window = std::make_unique<FakeTipWindow>();
  FakeTipWindow& w = *window;
  KwTrackTip tip(std::move(window), Font16());
  tip.Show(10, 10, nullptr);
  tip.Show(10, 10, u"");
  EXPECT_EQ(w.creates, 0);
  EXPECT_EQ(w.paints, 0);
  tip.Show(10, 10, u"ab");
  tip.Show(20, 20, u"");
  EXPECT_EQ(w.alpha, 0);  // the earlier tip is hidden, not left standing
  EXPECT_EQ(w.paints, 1);
}

TEST(KwTrackTip, MultiLineTextIsMeasuredWholeAndDrawnLeftAligned) {
  auto window = std::make_unique<FakeTipWindow>();
  FakeTipWindow& w = *window;
  KwTrackTip tip(std::move(window), Font16());
  tip.Show(300, 300, u"12 m\n3 m");
  EXPECT_TRUE(tip.LastBox().multiLine);
  const auto text = w.dc.Calls("DrawText");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].args.substr(text[0].args.size() - 2), " 0");  // format 0: left, top
}

TEST(KwColorArgb, KeepsTheAlphaAsGiven) {
  EXPECT_EQ(ColorRefToArgb(0x0000FF, 0), 0x00FF0000u);
  EXPECT_EQ(ColorRefToArgb(0x123456, 0x80), 0x80563412u);
}

TEST(KwBitmap, DrawsCentredWithTheWidthCutToTheCell) {
  auto bmp = std::make_shared<Bitmap>(16, 16, BitmapFormat::Rgb24);
  KwBitmap b;
  b.Attach(bmp, kBitmapOpaque);
  RecordingDC dc;
  b.Draw(&dc, RECT{0, 0, 40, 20});
  ASSERT_EQ(dc.Calls("BitBlt").size(), 1u);
  EXPECT_EQ(dc.Calls("BitBlt")[0].args.rfind("12,2,16,16", 0), 0u);
  dc.Clear();
  b.Draw(&dc, RECT{5, 0, 15, 40});
  EXPECT_EQ(dc.Calls("BitBlt").at(0).args.rfind("5,12,10,16", 0), 0u);

  KwBitmap alpha;
  alpha.Attach(bmp, kBitmapPerPixelAlpha);
  RecordingDC a;
  alpha.Draw(&a, RECT{0, 0, 40, 20});
  ASSERT_EQ(a.Calls("AlphaBlend").size(), 1u);
  EXPECT_EQ(a.Calls("AlphaBlend")[0].args.rfind("12,2,16,16", 0), 0u);

  KwBitmap empty;
  RecordingDC none;
  empty.Draw(&none, RECT{0, 0, 40, 20});
  EXPECT_TRUE(none.Calls().empty());
}

TEST(KwBitmap, LoadsFromTheResourceModules) {
  Bitmap source(4, 3, BitmapFormat::Rgb24);
  source.Fill(0x00FF00);
  const std::vector<uint8_t> dib = source.ToPackedDib(24);
  const KwResourceEntry entries[] = {{u"9034", u"BITMAP", dib.data(), dib.size()}};
  const KwResourceModule module(entries, 1, nullptr, 0);
  KwResourceModules modules;
  modules.AddModule(&module);
  KwBitmap b;
  EXPECT_EQ(b.LoadFromResourceDlls(modules, 9035, kBitmapOpaque), 0);
  EXPECT_EQ(b.Width(), 0);
  ASSERT_EQ(b.LoadFromResourceDlls(modules, 9034, 0xFFFFFF), 1);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Transparency(), 0xFFFFFF);
  EXPECT_EQ(b.Get()->GetPixel(1, 1), 0x00FF00u);
}
