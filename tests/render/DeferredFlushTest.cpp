// The deferred label flush: alignment by vertical shift passes or the rectangle solver,
// leaders drawn before frames and texts, the leader offset of moved boxed labels, the
// flush's own font, and Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/ProfileFixture.h"
#include "platform/gfx/RecordingDC.h"
#include "render/label/VltTextPainter.h"

namespace {

LOGFONTW Font(int height = 20) {
  LOGFONTW lf;
  lf.lfHeight = -height;
  lf.SetFaceName(u"IPAGothic");
  return lf;
}

LabelBoxStyle Box() {
  LabelBoxStyle b;
  b.size = LabelBoxStyle::kSize;
  b.frameKind = 2;
  b.frameFillColor = -1;
  b.pointCount = 1;
  b.offsetX[0] = 5;
  b.offsetY[0] = 5;
  b.leaderWidth = 0.3f;
  return b;
}

// Counts the fonts selected into it.
class FontCountingDC : public gfx::RecordingDC {
 public:
  using gfx::RecordingDC::SelectObject;
  gfx::Font SelectObject(const gfx::Font& font) override {
    ++selected;
    return gfx::RecordingDC::SelectObject(font);
  }
  int selected = 0;
};

class DeferredFlush : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    UseSettings();
    painter.measurer = &fake;
    painter.cancelPoller = &poller;
  }
  void Queue(POINT at, const LabelBoxStyle* box = nullptr, const LOGFONTW& font = Font(), double boxScale = 1.0) {
    painter.DrawLabel(dc, at, u"AB", font, 0, 0, 0, 0, 0, 0, box, nullptr, boxScale, 0, 0, 0, 0, 1.0, 0, 0, 0, 0,
                      nullptr);
  }
  // Index of the first call of any of the names, or of the last one with last.
  int IndexOf(std::initializer_list<std::string> names, bool last) const {
    int found = -1;
    const auto& calls = dc.Calls();
    for (int i = 0; i < static_cast<int>(calls.size()); ++i)
      if (std::find(names.begin(), names.end(), calls[i].name) != names.end()) {
        if (!last) return i;
        found = i;
      }
    return found;
  }
  gfx::FakeTextMeasurer fake;
  gfx::ScriptedCancelPoller poller;
  VltTextPainter painter;
  FontCountingDC dc;
};

}  // namespace

TEST(DeferredAlignPasses, FromTheAlignLevel) {
  EXPECT_EQ(DeferredAlignPasses(-1, 99), 20);
  EXPECT_EQ(DeferredAlignPasses(-1, 999), 2);
  EXPECT_EQ(DeferredAlignPasses(-1, 4000), 1);
  EXPECT_EQ(DeferredAlignPasses(-1, 0), 20);
  EXPECT_EQ(DeferredAlignPasses(0, 5), 1);
  EXPECT_EQ(DeferredAlignPasses(4, 5000), 4);
}

TEST_F(DeferredFlush, EmptyQueueTouchesNothing) {
  painter.clipCheck = 1;
  painter.fontOffsetX = 0.5;
  painter.drawMode = 2;
  painter.FlushDeferredLabels(dc, 1);
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_EQ(dc.selected, 0);
  EXPECT_EQ(poller.Polls(), 0u);
  EXPECT_EQ(painter.drawMode, 2);
  EXPECT_EQ(painter.clipCheck, 1);
  EXPECT_EQ(painter.fontOffsetX, 0.5);
}

TEST_F(DeferredFlush, LeadersFirstThenFramesAndTexts) {
  const LabelBoxStyle box = Box();
  for (int i = 0; i < 3; ++i) Queue(POINT{100 + 200 * i, 300}, &box);
  painter.clipCheck = 1;
  painter.tateFontMode = 3;
  painter.FlushDeferredLabels(dc, 1);
  EXPECT_EQ(dc.Calls("Polyline").size(), 3u);
  EXPECT_EQ(dc.Calls("Polygon").size(), 3u);
  EXPECT_EQ(dc.Calls("TextOut").size(), 3u);
  EXPECT_LT(IndexOf({"Polyline"}, true), IndexOf({"Polygon", "TextOut"}, false));
  EXPECT_EQ(painter.drawMode, 0);
  EXPECT_EQ(painter.clipCheck, 1) << "restored";
  EXPECT_EQ(painter.tateFontMode, 3);
  EXPECT_EQ(painter.deferred.size(), 3u) << "the queue stays";
}

TEST_F(DeferredFlush, OverlappingLabelsAreShiftedApart) {
  Queue(POINT{100, 300});
  Queue(POINT{105, 305});
  painter.FlushDeferredLabels(dc, 1);
  const auto texts = dc.Calls("TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].args, "100,300 \"AB\"");
  EXPECT_EQ(texts[1].args, "105,326 \"AB\"") << "below the first with a gap of a third of 20";
  EXPECT_EQ(painter.deferred[1].moveY, 21);

  // The solver moves the second one by the smaller way out.
  KwWriteProfileInt(u"SystemEnvMgr", u"AlignMode", 1);
  VltTextPainter solver;
  solver.measurer = &fake;
  solver.DrawLabel(dc, POINT{100, 300}, u"AB", Font(), 0, 0, 0, 0, 0, 0, nullptr, nullptr, 1, 0, 0, 0, 1, 1.0, 0, 0, 0,
                   0, nullptr);
  solver.DrawLabel(dc, POINT{117, 305}, u"AB", Font(), 0, 0, 0, 0, 0, 0, nullptr, nullptr, 1, 0, 0, 0, 0, 1.0, 0, 0, 0,
                   0, nullptr);
  dc.Clear();
  solver.FlushDeferredLabels(dc, 1);
  const auto moved = dc.Calls("TextOut");
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].args, "100,300 \"AB\"") << "no-move";
  EXPECT_EQ(moved[1].args, "120,305 \"AB\"") << "3 px right";
}

TEST_F(DeferredFlush, MovedBoxLabelKeepsItsAnchorAndItsTextFollows) {
  const LabelBoxStyle box = Box();
  Queue(POINT{100, 200}, &box, Font(), 2.0);
  // As if the shift passes had moved it down by 10 px.
  painter.deferred[0].moveY = 10;
  painter.deferred[0].anchor.y += 10;
  painter.FlushDeferredLabels(dc, 1);
  // 5 mm at box scale 2 is 38 px up; 2.646 mm / 2 less is 28 px.
  ASSERT_EQ(dc.Calls("TextOut").size(), 1u);
  EXPECT_EQ(dc.Calls("TextOut")[0].args, "138,172 \"AB\"");
  const std::string leader = dc.Calls("Polyline")[0].args;
  EXPECT_EQ(leader.substr(leader.rfind('(')), "(100,200)") << "the queued anchor";
  EXPECT_EQ(painter.labelBoxes[0].offsetY[0], 5.0f) << "restored";
  EXPECT_EQ(painter.deferred[0].anchor, (POINT{100, 210}));
}

TEST_F(DeferredFlush, AFontIsMadeOnlyWhenItChanges) {
  const LOGFONTW a = Font(20), b = Font(24);
  for (int i = 0; i < 6; ++i) Queue(POINT{100 + 150 * i, 300}, nullptr, a);
  dc.selected = 0;
  painter.FlushDeferredLabels(dc, 0);
  const int same = dc.selected;
  painter.ResetLabels();
  for (int i = 0; i < 6; ++i) Queue(POINT{100 + 150 * i, 300}, nullptr, i % 2 ? b : a);
  dc.selected = 0;
  painter.FlushDeferredLabels(dc, 0);
  // Each change gives the earlier font back and selects the new one: five changes in the
  // leader pass, six in the text pass (its first record differs from the last one).
  EXPECT_EQ(dc.selected - same, 2 * 11);
  EXPECT_EQ(dc.GetFont().Log(), gfx::Stock::SystemFont().Log()) << "the context's own font is back";
}

TEST_F(DeferredFlush, EscapeHeldBeforeTheFlush) {
  poller = gfx::ScriptedCancelPoller({true});
  Queue(POINT{100, 300});
  Queue(POINT{105, 305});
  painter.FlushDeferredLabels(dc, 1);
  EXPECT_TRUE(dc.Calls().empty()) << "vertical mode: nothing drawn";
  EXPECT_EQ(painter.deferred[1].moveY, 21) << "but the shift passes ran";
  EXPECT_EQ(painter.drawMode, 0);

  KwWriteProfileInt(u"SystemEnvMgr", u"AlignMode", 1);
  painter.ResetLabels();
  for (int i = 0; i < 40; ++i) Queue(POINT{10 + 40 * i, 300});
  dc.Clear();
  painter.FlushDeferredLabels(dc, 1);
  EXPECT_EQ(dc.Calls("TextOut").size(), 1u) << "solver: only the first record";
  dc.Clear();
  painter.FlushDeferredLabels(dc, 0);
  EXPECT_EQ(dc.Calls("TextOut").size(), 40u) << "without polling all are drawn";
}
