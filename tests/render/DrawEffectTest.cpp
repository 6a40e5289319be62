// The zoom transition: its capture from the painter's context, its nine frames on a fake
// clock (in place, growing, shrinking on white), and the images of draw step 45.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/tiles/VltDrawEffect.h"
#include "tests/render/PaintTestSupport.h"

namespace {

// Keeps a copy of the target's picture for every frame, with the fake clock's time.
class FrameLog : public VltFramePresenter {
 public:
  explicit FrameLog(const uint32_t& clock) : m_clock(clock) {}
  void ShowFrame(gfx::DC& target) override {
    frames.push_back(std::make_shared<gfx::Bitmap>(target.SelectedBitmap()->Clone()));
    times.push_back(m_clock);
  }
  std::vector<std::shared_ptr<gfx::Bitmap>> frames;
  std::vector<uint32_t> times;

 private:
  const uint32_t& m_clock;
};

class DrawEffectTest : public paint_test::PaintTest {
 protected:
  static constexpr int kW = 100, kH = 80;
  void SetUp() override {
    PaintTest::SetUp();
    picture = std::make_shared<gfx::Bitmap>(kW, kH, gfx::BitmapFormat::Rgb24);
    // Red on the left half, blue on the right.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) picture->SetPixel(x, y, x < kW / 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    dc = std::make_unique<gfx::CairoDC>(picture);
    paint.Setup(nullptr, dc.get(), &project, _ROTRECT{50, 40, 100, 80, 0}, _FRECT{0, 0, kW, kH},
                _FRECT{0, 0, kW, kH}, 0, 96, 2500);
    paint.SetTickSource([this] { return clock; });
    paint.SetSleeper([this](uint32_t ms) { clock += ms; });
    paint.SetFramePresenter(&log);
  }
  void Capture(int32_t kind, const RECT& end) { paint.SetDrawEffect(nullptr, nullptr, kind, RECT{0, 0, kW, kH}, end, 0); }
  static bool Same(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
  }

  uint32_t clock = 1000;
  FrameLog log{clock};
  std::shared_ptr<gfx::Bitmap> picture;
  std::unique_ptr<gfx::CairoDC> dc;
  VltPaint paint;
};

TEST_F(DrawEffectTest, EqualRectanglesGiveNineIdenticalFramesPacedAndPlayOnce) {
  Capture(1, RECT{0, 0, kW, kH});
  EXPECT_EQ(paint.GetDrawEffectMode(), 0x1001u);
  const std::shared_ptr<gfx::Bitmap> before = std::make_shared<gfx::Bitmap>(picture->Clone());
  paint.PlayDrawEffect();
  ASSERT_EQ(log.frames.size(), 9u);
  for (const auto& f : log.frames) EXPECT_TRUE(Same(*f, *before));
  for (size_t i = 1; i < log.times.size(); ++i) EXPECT_EQ(log.times[i] - log.times[i - 1], 25u);
  EXPECT_FALSE(paint.HasDrawEffect());
  EXPECT_EQ(paint.GetDrawEffectSnapshot(), nullptr);
  // A second call finds nothing to play; the painter's own context is still there.
  paint.PlayDrawEffect();
  EXPECT_EQ(log.frames.size(), 9u);
  EXPECT_EQ(paint.GetDC(), dc.get());
}

TEST_F(DrawEffectTest, AZoomInByTwoGrowsTheFramesFromOnePointOneToOnePointNineTimesTheWidth) {
  const RECT start{0, 0, kW, kH}, end{-50, -40, 150, 120};
  for (int i = 1; i < 10; ++i) {
    const RECT f = DrawEffectFrame(start, end, i);
    EXPECT_EQ(f.right - f.left, int(kW * (1 + i / 10.0))) << i;
    EXPECT_EQ(f.left, int(-5.0 * i)) << i;
  }
  Capture(1, end);
  paint.PlayDrawEffect();
  ASSERT_EQ(log.frames.size(), 9u);
  // The last frame is 190 pixels wide from -45: the red half reaches x = 49.
  EXPECT_EQ(log.frames.back()->GetPixel(48, 40), RGB(255, 0, 0));
  EXPECT_EQ(log.frames.back()->GetPixel(52, 40), RGB(0, 0, 255));
}

TEST_F(DrawEffectTest, KindTwoWhitensTheRingOutsideAShrinkingFrame) {
  Capture(2, RECT{25, 20, 75, 60});
  paint.PlayDrawEffect();
  ASSERT_EQ(log.frames.size(), 9u);
  for (int i = 1; i <= 9; ++i) {
    const gfx::Bitmap& f = *log.frames[size_t(i - 1)];
    const RECT r = DrawEffectFrame(RECT{0, 0, kW, kH}, RECT{25, 20, 75, 60}, i);
    EXPECT_EQ(f.GetPixel(r.left - 1, kH / 2), RGB(255, 255, 255)) << i;
    EXPECT_EQ(f.GetPixel(kW / 2, r.top - 1), RGB(255, 255, 255)) << i;
    EXPECT_EQ(f.GetPixel(r.left + 2, kH / 2), RGB(255, 0, 0)) << i;
  }
}

TEST_F(DrawEffectTest, TheCaptureHoldsACopyOfTheViewAndModeZeroReleasesIt) {
  auto big = std::make_shared<gfx::Bitmap>(800, 600, gfx::BitmapFormat::Rgb24);
  big->Fill(RGB(10, 20, 30));
  gfx::CairoDC bigDc(big);
  VltPaint own;
  own.Setup(nullptr, &bigDc, &project, _ROTRECT{400, 300, 800, 600, 0}, _FRECT{0, 0, 800, 600},
            _FRECT{0, 0, 800, 600}, 0, 96, 2500);
  own.SetDrawEffect(nullptr, nullptr, 1, RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}, 0);
  EXPECT_EQ(own.GetDrawEffectMode(), 0x1001u);
  ASSERT_NE(own.GetDrawEffectSnapshot(), nullptr);
  EXPECT_EQ(own.GetDrawEffectSnapshot()->Width(), 800);
  EXPECT_EQ(own.GetDrawEffectSnapshot()->Height(), 600);
  // A copy: drawing on the view afterwards leaves the snapshot as it was.
  big->Fill(RGB(0, 0, 0));
  EXPECT_EQ(own.GetDrawEffectSnapshot()->GetPixel(400, 300), RGB(10, 20, 30));
  own.SetDrawEffect(nullptr, nullptr, 0, RECT{}, RECT{}, 0);
  EXPECT_EQ(own.GetDrawEffectSnapshot(), nullptr);
  EXPECT_FALSE(own.HasDrawEffect());
  EXPECT_EQ(own.GetDC(), &bigDc);
  // Without a context nothing is captured, the mode all the same stored.
  VltPaint bare;
  bare.SetDrawEffect(nullptr, nullptr, 1, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, 0);
  EXPECT_EQ(bare.GetDrawEffectMode(), 1u);
  EXPECT_FALSE(bare.HasDrawEffect());
  bare.PlayDrawEffect();
}

TEST_F(DrawEffectTest, StepFortyFiveWithNoImagesDrawsNothing) {
  gfx::RecordingDC recording(dc.get());
  VltPaint step;
  step.Setup(nullptr, &recording, &project, _ROTRECT{50, 40, 100, 80, 0}, _FRECT{0, 0, kW, kH}, _FRECT{0, 0, kW, kH},
             0, 96, 2500);
  step.SetOverPrintKind(6, 1, 2.0);
  const size_t before = recording.Calls().size();
  step.DrawAuxImages();
  EXPECT_EQ(recording.Calls().size(), before);
  EXPECT_EQ(step.IsOverPrintActive(), 0);
}

}  // namespace
