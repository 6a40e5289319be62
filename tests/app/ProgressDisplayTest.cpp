#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "app/shell/CMainProgress.h"
#include "app/shell/PaneProgress.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/ProfileFixture.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"

namespace {

// A status bar that records what the progress shows.
class FakeHost : public PaneProgressHost {
 public:
  bool HasWindow() override { return window; }
  KwString GetPaneText(int pane) override { return texts[pane]; }
  void SetPaneText(int pane, const KwString& text) override { texts[pane] = text; }
  void BeginBar(int pane, int range, int, COLORREF, COLORREF, COLORREF) override { ranges[pane] = range; }
  void SetBar(int pane, int pos) override {
    bars[pane] = pos;
    ++barSets;
  }
  void AnimateWait(int pane, int64_t counter) override { waits[pane] = counter; }
  void InvalidatePane(int) override {}
  void SetWaitCursor(bool on) override { cursor += on ? 1 : -1; }
  KwTaskbarProgress* Taskbar() override { return nullptr; }

  bool window = true;
  std::map<int, KwString> texts;
  std::map<int, int> ranges, bars;
  std::map<int, int64_t> waits;
  int barSets = 0;
  int cursor = 0;
};

class ProgressDisplay : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    UseSettings();
    panes = std::make_unique<PaneProgress>(host, [this] { return now; });
    SetPaneProgress(panes.get());
    boxes = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
    KwGetUiProviders().escapeDown = nullptr;
    KwGetUiProviders().escape.Clear();
  }
  void TearDown() override {
    SetPaneProgress(nullptr);
    ProgramWindowActiveHook() = nullptr;
    KwGetUiProviders().escape.Clear();
    ProfileTest::TearDown();
  }
  void PressEscape() { KwGetUiProviders().escape.NotePress(); }

  FakeHost host;
  int64_t now = 1000;
  std::unique_ptr<PaneProgress> panes;
  KwFakeMessageBoxes* boxes = nullptr;
};

}  // namespace

TEST(CMainProgressMask, StepMaskFollowsTheCount) {
  EXPECT_EQ(CMainProgress::GetStepMask(1000), 15u);
  EXPECT_EQ(CMainProgress::GetStepMask(51100), 127u);
  EXPECT_EQ(CMainProgress::GetStepMask(511 * 1000), 1023u);
  EXPECT_EQ(CMainProgress::GetStepMask(0), 15u);
}

TEST_F(ProgressDisplay, StepsShowClampedPercentagesAndATotalOfZeroShowsNothing) {
  CMainProgress progress;
  ASSERT_EQ(progress.Begin(1, 1, -1, -1, -1), 1);
  EXPECT_EQ(host.ranges[1], 100);
  EXPECT_EQ(progress.StepTo(50, 0), 0);
  EXPECT_EQ(host.barSets, 0);
  progress.StepTo(250, 100);
  EXPECT_EQ(host.bars[1], 100);
  progress.StepTo(-5, 100);
  EXPECT_EQ(host.bars[1], 0);
  const int sets = host.barSets;
  progress.StepTo(0, 100);  // the same percentage is not drawn again in mode 1
  EXPECT_EQ(host.barSets, sets);
  EXPECT_EQ(progress.SetPos(3, 0), 0);  // a ratio of a zero total
  progress.End();
  EXPECT_EQ(host.ranges[1], -1);
  EXPECT_EQ(host.cursor, 0);
}

TEST_F(ProgressDisplay, ModeTwoWritesElapsedAndEstimatedTimeAfterTheSavedText) {
  host.texts[0] = u"読み込み中";
  CMainProgress progress;
  ASSERT_EQ(progress.Begin(0x12, 1, -1, -1, -1), 1);
  now += 10000;
  progress.StepTo(25, 100);
  EXPECT_EQ(host.texts[0], FormatProgressTime(u"読み込み中 ", 10000, 40000, KwIsJapanese() != 0));
  EXPECT_EQ(FormatProgressTime(u"読み込み中 ", 10000, 40000, true), u"読み込み中 経過  0:00:10   推定所要  0:00:40");
  EXPECT_EQ(FormatProgressTime(u"", 3725000, 90061000, false), u"Elapsed  1:02:05  Total Estimated 25:01:01");
  progress.End();
  EXPECT_EQ(host.texts[0], u"読み込み中");
}

TEST_F(ProgressDisplay, BeginOnAnActivePaneIsRefusedAndItsEndStillPopsItsText) {
  CMainProgress first;
  ASSERT_EQ(first.Begin(1, 1, -1, -1, -1), 1);
  host.texts[0] = u"二つ目の前";
  CMainProgress second;
  EXPECT_EQ(second.Begin(1, 1, -1, -1, -1), 0);
  host.texts[0] = u"途中";
  second.End();
  EXPECT_EQ(host.texts[0], u"二つ目の前");

  CMainProgress inThree;
  inThree.SetPane(3);
  std::unique_ptr<KwProgress> child(inThree.CreateChild());
  EXPECT_EQ(child->GetPane(), 4);
  EXPECT_EQ(child->Begin(0x11, 1, -1, -1, -1), 0);
  // Without a frame window nothing begins.
  host.window = false;
  CMainProgress none;
  none.SetPane(2);
  EXPECT_EQ(none.Begin(1, 1, -1, -1, -1), 0);
}

TEST_F(ProgressDisplay, EscapeWithConfirmationAsksAndOnlyYesCancels) {
  CMainProgress progress;
  ASSERT_EQ(progress.Begin(0x11, 1, -1, -1, -1), 1);
  struct Case {
    int32_t answer;
    int32_t result;
  } cases[] = {{IDNO, 0}, {static_cast<int32_t>(0x80000000u | IDNO), 0}, {IDYES, 1}};
  for (const Case& c : cases) {
    boxes->answers.push_back(c.answer);
    PressEscape();
    EXPECT_EQ(progress.StepTo(10, 100), c.result) << c.answer;
  }
  ASSERT_EQ(boxes->shown.size(), 3u);
  EXPECT_EQ(boxes->shown[0].text, kConfirmCancelText);
  // Once cancelled, no more questions; IsCancelled stays set.
  PressEscape();
  EXPECT_EQ(progress.StepTo(20, 100), 1);
  EXPECT_EQ(boxes->shown.size(), 3u);
  EXPECT_EQ(progress.IsCancelled(), 1);
  EXPECT_EQ(progress.StepTo(30, 100), 0);
  EXPECT_EQ(progress.IsCancelled(), 1);
}

TEST_F(ProgressDisplay, EscapeWhileAnotherProgramIsInFrontDoesNotCancel) {
  CMainProgress progress;
  ASSERT_EQ(progress.Begin(1, 1, -1, -1, -1), 1);
  bool active = false;
  ProgramWindowActiveHook() = [&active] { return active; };
  PressEscape();
  EXPECT_EQ(progress.StepTo(10, 100), 0);
  EXPECT_EQ(progress.IsCancelled(), 0);
  active = true;
  PressEscape();
  EXPECT_EQ(progress.StepTo(10, 100), 1);
}

TEST_F(ProgressDisplay, BeginWaitsForEscapeReleaseAtMostTwoSeconds) {
  int asked = 0;
  KwGetUiProviders().escapeDown = [this, &asked] {
    ++asked;
    now += 100;  // the key stays down
    return true;
  };
  CMainProgress progress;
  EXPECT_EQ(progress.Begin(1, 1, -1, -1, -1), 1);
  EXPECT_LE(asked, 22);
  KwGetUiProviders().escapeDown = nullptr;
}

TEST_F(ProgressDisplay, WaitThreadAdvancesTheCounterAndTheFrameDrawsIt) {
  KwWriteProfileInt(u"VltStatusBar", u"WaitProgInterval", 5);
  {
    CMainWaitProgress wait(3, u"待機中", 0);
    ASSERT_NE(wait.Progress(), nullptr);
    EXPECT_EQ(host.texts[0], u"待機中");
    EXPECT_TRUE(panes->State(3).active);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (wait.Progress()->WaitCounter() < 25 + 3 * 4 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int64_t counter = wait.Progress()->WaitCounter();
    EXPECT_GE(counter, 37);
    EXPECT_EQ((counter - 25) % 4, 0);
    EXPECT_GE(panes->PollWaitSources(), 1);
    EXPECT_GE(host.waits[3], 37);
    EXPECT_EQ(host.cursor, 2);  // the wait object's and the pane's
  }
  EXPECT_FALSE(panes->State(3).active);
  EXPECT_EQ(panes->PollWaitSources(), 0);
  EXPECT_EQ(host.cursor, 0);
}
