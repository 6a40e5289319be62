// The floating scale bar: its picture against its hit areas, level steps and limits,
// drags, input outside its own areas, fades and the drag guard of its mode.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/AppTestFixture.h"
#include "app/view/TrFloatScaleBar.h"
#include "platform/gfx/DC.h"

namespace {

class FloatScaleBarTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    TrFloatScaleBar::Host host;
    // The view zooms at once and gives the bar its new level, as its paint does.
    host.notify = [this](int32_t kind, int32_t value) {
      sent.emplace_back(kind, value);
      if (kind == TrFloatScaleBar::kLevel) bar->SetLevel(value);
    };
    host.startTimer = [this](int32_t id, int32_t ms) { timers[id] = ms; };
    host.stopTimer = [this](int32_t id) { timers.erase(id); };
    host.repaint = [this] { ++repaints; };
    bar = std::make_unique<TrFloatScaleBar>(std::move(host));
    ASSERT_TRUE(bar->Created());
    bar->SetMode(1);
  }
  void Tick(int32_t id) {
    for (int i = 0; i < 30 && timers.count(id); ++i) bar->OnTimer(id);
  }
  std::unique_ptr<TrFloatScaleBar> bar;
  std::vector<std::pair<int32_t, int32_t>> sent;
  std::map<int32_t, int32_t> timers;
  int repaints = 0;
};

TEST_F(FloatScaleBarTest, PictureMatchesTheHitAreas) {
  EXPECT_EQ(bar->PlaceRect().right - bar->PlaceRect().left, 96);  // 36 + 60
  EXPECT_EQ(bar->PlaceRect().bottom - bar->PlaceRect().top, 294);
  // A dark-blue pixel of each part of the artwork lies in that part's hit area.
  gfx::CairoDC dc(std::make_shared<gfx::Bitmap>(96, 294, gfx::BitmapFormat::Rgb24));
  TrFloatScaleBar::Host none;
  auto probe = std::make_unique<TrFloatScaleBar>(none);
  probe->Place({0, 0});
  probe->SetMode(2);
  probe->Show(1);
  probe->Draw(dc);
  const gfx::Bitmap& picture = *dc.SelectedBitmap();
  const struct {
    POINT at;
    int32_t area;
  } parts[] = {{{17, 15}, 1}, {{17, 45}, 2}, {{5, 27}, 3}, {{29, 27}, 4},
               {{17, 150}, 5}, {{17, 68}, 6}, {{17, 273}, 7}};
  for (const auto& part : parts) {
    const COLORREF c = picture.GetPixel(part.at.x, part.at.y);
    EXPECT_LT(GetRValue(c) + GetGValue(c), 60) << part.at.x << "," << part.at.y;  // blue ink
    EXPECT_EQ(TrFloatScaleBar::HitArea(part.at), part.area) << part.at.x << "," << part.at.y;
  }
}

TEST_F(FloatScaleBarTest, LevelsLimitsAndDrags) {
  EXPECT_EQ(TrFloatScaleBar::LevelAtRow(265), 2);  // computed 1, clamped
  EXPECT_EQ(TrFloatScaleBar::LevelAtRow(78), 18);
  bar->SetLevel(18);
  EXPECT_FALSE(bar->OnLButtonDown({17, 70}));  // zoom in at 18: the press is the view's
  bar->SetLevel(2);
  EXPECT_FALSE(bar->OnLButtonDown({17, 270}));  // zoom out at 2
  EXPECT_TRUE(sent.empty());
  bar->SetLevel(10);
  EXPECT_TRUE(bar->OnLButtonDown({17, 70}));
  EXPECT_TRUE(bar->OnLButtonDown({10, 30}));  // the left arrow, tested before zoom in
  EXPECT_EQ(sent, (std::vector<std::pair<int32_t, int32_t>>{{1, 11}, {2, 3}}));

  // A press on the stored level's step sends nothing but starts a drag; moving down sends
  // each new level once.
  sent.clear();
  bar->SetLevel(10);
  const int32_t row10 = 78 + (18 - 10) * 11 + 2;
  EXPECT_TRUE(bar->OnLButtonDown({17, row10}));
  EXPECT_TRUE(sent.empty());
  for (int y = row10; y < row10 + 24; ++y) bar->OnMouseMove({17, y});
  EXPECT_EQ(sent, (std::vector<std::pair<int32_t, int32_t>>{{1, 9}, {1, 8}}));
  EXPECT_FALSE(bar->OnMouseMove({50, 150}));  // outside the own areas: the view's
  // The mode does not change during a drag unless forced.
  bar->SetMode(2);
  EXPECT_EQ(bar->GetMode(), 1);
  bar->SetMode(2 | TrFloatScaleBar::kForce);
  EXPECT_EQ(bar->GetMode(), 2);
  EXPECT_TRUE(bar->OnLButtonUp({17, 150}));
  EXPECT_FALSE(bar->Dragging());
}

TEST_F(FloatScaleBarTest, Fades) {
  EXPECT_EQ(bar->Alpha(), 100);
  bar->OnMouseMove({17, 150});
  ASSERT_EQ(timers[TrFloatScaleBar::kTimerFadeIn], 50);
  int steps = 0;
  while (timers.count(TrFloatScaleBar::kTimerFadeIn) && steps < 30) bar->OnTimer(TrFloatScaleBar::kTimerFadeIn), ++steps;
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(bar->Alpha(), 255);
  bar->OnLeave();
  Tick(TrFloatScaleBar::kTimerFadeOut);
  EXPECT_EQ(bar->Alpha(), 100);
  // Opaque: never below full.
  bar->SetMode(2);
  bar->OnLeave();
  Tick(TrFloatScaleBar::kTimerFadeOut);
  EXPECT_EQ(bar->Alpha(), 255);
}

}  // namespace
