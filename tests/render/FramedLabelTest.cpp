// Framed labels with leader lines, laid out with the fake measurer ("AB" at 20 px is a
// 20 x 20 box) on a recording context, so that every point is worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/RecordingDC.h"
#include "render/label/VltTextPainter.h"

namespace {

LOGFONTW Font() {
  LOGFONTW lf;
  lf.lfHeight = -20;
  lf.SetFaceName(u"IPAGothic");
  return lf;
}

LabelBoxStyle Box(float dx, float dy, int frameKind = 2) {
  LabelBoxStyle b;
  b.size = LabelBoxStyle::kSize;
  b.frameKind = frameKind;
  b.framePenWidth = 0.3f;
  b.frameFillColor = -1;
  b.pointCount = 1;
  b.offsetX[0] = dx;
  b.offsetY[0] = dy;
  b.leaderPenStyle = 0;
  b.leaderColor = 0x0000FF;
  b.leaderWidth = 0.3f;
  return b;
}

class FramedLabel : public ::testing::Test {
 protected:
  void SetUp() override { painter.measurer = &fake; }
  void Label(const LabelBoxStyle* box, int drawNow = 1, int align = 0, const char16_t* text = u"AB") {
    painter.DrawLabel(dc, POINT{100, 200}, text, Font(), 0, 0, 0, 0, 0, align, box, nullptr, 1.0, drawNow, 0, 0, 0, 1.0,
                      0, 0, 0, 0, nullptr);
  }
  std::string Leader() const {
    const auto calls = dc.Calls("Polyline");
    return calls.empty() ? "" : calls[0].args;
  }
  gfx::FakeTextMeasurer fake;
  VltTextPainter painter;
  gfx::RecordingDC dc;
};

}  // namespace

TEST_F(FramedLabel, BoxPokingOutOfTheClipIsDropped) {
  // Unframed "AB" at (100, 200) covers (100, 200)-(120, 220).
  painter.SetClipRect(_LRECT{100, 200, 120, 220});
  Label(nullptr);
  EXPECT_EQ(dc.Calls("TextOut").size(), 1u);
  dc.Clear();
  painter.SetClipRect(_LRECT{100, 200, 119, 220});
  Label(nullptr);
  Label(nullptr, 0);
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_TRUE(painter.deferred.empty()) << "neither drawn nor recorded";
  // A framed label is checked where its text goes: 5 mm = 19 px right and up.
  painter.SetClipRect(_LRECT{119, 181, 139, 201});
  const LabelBoxStyle box = Box(5, 5);
  Label(&box);
  EXPECT_EQ(dc.Calls("TextOut").size(), 1u);
  painter.SetClipRect(_LRECT{119, 182, 139, 201});
  dc.Clear();
  Label(&box);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(FramedLabel, OffsetMovesTheTextAndAStraightLeaderJoinsTheFrame) {
  const LabelBoxStyle box = Box(5, 5);
  Label(&box);
  const auto texts = dc.Calls("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].args, "119,181 \"AB\"") << "5 mm at 96 dpi is 19 px, right and up";
  // The quad grown by 5 % about its centre: (119, 181)-(140, 202); the leader leaves its
  // top-left corner for the anchor.
  EXPECT_EQ(Leader(), "(119,181) (100,200)");
  EXPECT_EQ(dc.Calls("Polyline")[0].snapshot.pen.Log().brush.color, 0x0000FFu);
  ASSERT_EQ(dc.Calls("Polygon").size(), 1u);
  EXPECT_EQ(dc.Calls("Polygon")[0].args, "(119,181) (140,181) (140,202) (119,202)");

  // Twice the box scale doubles the offset unless the box has a fixed size.
  dc.Clear();
  painter.DrawLabel(dc, POINT{100, 200}, u"AB", Font(), 0, 0, 0, 0, 0, 0, &box, nullptr, 2.0, 1, 0, 0, 0, 1.0, 0, 0, 0,
                    0, nullptr);
  EXPECT_EQ(dc.Calls("TextOut")[0].args, "138,162 \"AB\"");
  LabelBoxStyle fixed = box;
  fixed.fixedSize = 1;
  dc.Clear();
  painter.DrawLabel(dc, POINT{100, 200}, u"AB", Font(), 0, 0, 0, 0, 0, 0, &fixed, nullptr, 2.0, 1, 0, 0, 0, 1.0, 0, 0,
                    0, 0, nullptr);
  EXPECT_EQ(dc.Calls("TextOut")[0].args, "119,181 \"AB\"");

  // No offset: no leader and the text stays on the anchor.
  dc.Clear();
  const LabelBoxStyle still = Box(0, 0);
  Label(&still);
  EXPECT_TRUE(dc.Calls("Polyline").empty());
  EXPECT_EQ(dc.Calls("TextOut")[0].args, "100,200 \"AB\"");
}

TEST_F(FramedLabel, GapBeyondTheLastSegmentStopsAtThePreviousPoint) {
  LabelBoxStyle box = Box(5, 5);
  box.gap = 100;
  Label(&box);
  EXPECT_EQ(Leader(), "(119,181) (119,181)");
  dc.Clear();
  box.gap = 2;  // 7 px of the 26.9 px leader are left free
  Label(&box);
  EXPECT_EQ(Leader(), "(119,181) (104,195)");
}

TEST_F(FramedLabel, DrawModes) {
  struct Case {
    int mode;
    bool leader, frame, text;
    size_t kept;
  };
  const LabelBoxStyle box = Box(5, 5);
  for (const Case& c : {Case{0, true, true, true, 1}, Case{1, true, false, false, 0}, Case{2, false, true, true, 0}}) {
    dc.Clear();
    painter.drawn.clear();
    painter.drawMode = c.mode;
    Label(&box);
    EXPECT_EQ(!dc.Calls("Polyline").empty(), c.leader) << c.mode;
    EXPECT_EQ(!dc.Calls("Polygon").empty(), c.frame) << c.mode;
    EXPECT_EQ(!dc.Calls("TextOut").empty(), c.text) << c.mode;
    EXPECT_EQ(painter.drawn.size(), c.kept) << c.mode;
  }
}

TEST_F(FramedLabel, LeaderMeetsTheFrameByAlignment) {
  const LabelBoxStyle box = Box(5, 5);
  Label(&box, 1, kLabelAlignCenter | kLabelAlignMiddle);
  EXPECT_EQ(Leader(), "(119,181) (100,200)") << "the centre of (109, 171)-(130, 192)";
  dc.Clear();
  Label(&box, 1, kLabelAlignCenter | kLabelAlignRight);
  EXPECT_EQ(Leader(), "(109,202) (100,200)") << "alignment 3: the bottom-left corner";
}

TEST_F(FramedLabel, ClipLineKeepsTheLeaderOutOfItsFrameAndGivesTheClipBack) {
  ASSERT_EQ(painter.clipLine, 1);
  dc.IntersectClipRect(0, 0, 500, 500);
  const LabelBoxStyle box = Box(5, 5);
  Label(&box, 1, kLabelAlignCenter | kLabelAlignMiddle);
  const auto leader = dc.Calls("Polyline");
  ASSERT_EQ(leader.size(), 1u);
  ASSERT_TRUE(leader[0].snapshot.clip.has_value());
  EXPECT_FALSE(leader[0].snapshot.clip->Contains(119, 181)) << "the frame's area is cut out";
  EXPECT_TRUE(leader[0].snapshot.clip->Contains(100, 200));
  ASSERT_TRUE(dc.GetClipRegion().has_value());
  EXPECT_EQ(dc.GetClipRegion()->Bounds(), (RECT{0, 0, 500, 500}));
  EXPECT_TRUE(dc.GetClipRegion()->Contains(119, 181)) << "the caller's clip is back";
  // The frame and text after the leader are not clipped by it.
  EXPECT_TRUE(dc.Calls("Polygon")[0].snapshot.clip->Contains(119, 181));

  dc.SelectClipRgn(nullptr);
  dc.Clear();
  Label(&box, 1, kLabelAlignCenter | kLabelAlignMiddle);
  EXPECT_FALSE(dc.GetClipRegion().has_value()) << "no clip before, none after";
  painter.clipLine = 0;
  dc.Clear();
  Label(&box, 1, kLabelAlignCenter | kLabelAlignMiddle);
  EXPECT_FALSE(dc.Calls("Polyline")[0].snapshot.clip.has_value());
}

TEST_F(FramedLabel, DeferredLabelIsRecordedNotDrawn) {
  const LabelBoxStyle box = Box(5, 5);
  painter.calloutFlag = 1;
  Label(&box, 0);
  EXPECT_TRUE(dc.Calls().empty());
  ASSERT_EQ(painter.deferred.size(), 1u);
  const VltLabelRecord& r = painter.deferred[0];
  EXPECT_EQ(r.anchor, (POINT{100, 200})) << "the caller's anchor, not the text's";
  EXPECT_EQ(r.bounds, (RECT{119, 181, 139, 201}));
  EXPECT_EQ(r.boxIndex, 1);
  EXPECT_EQ(painter.labelBoxes[0].offsetX[0], 5.0f);
  EXPECT_EQ(painter.GetLabelText(r.textOffset), u"AB");
  EXPECT_EQ(r.calloutFlag, 1);
  EXPECT_EQ(r.noMove, 0);

  // Unframed: drawn labels are kept only on request; tables are never moved.
  Label(nullptr, 0, 0, u"<table>");
  EXPECT_EQ(painter.deferred.back().noMove, 1);
  Label(nullptr, 1);
  EXPECT_TRUE(painter.drawn.empty());
  painter.keepDrawnLabels = 1;
  Label(nullptr, 1);
  EXPECT_EQ(painter.drawn.size(), 1u);
}

TEST_F(FramedLabel, QuadHelpers) {
  const POINT q[4] = {{0, 10}, {0, 0}, {20, 0}, {20, 10}};
  POINT out[4];
  ExpandQuad(q, 2, out);
  EXPECT_EQ(out[0], (POINT{-2, 12}));
  EXPECT_EQ(out[1], (POINT{-2, -2}));
  EXPECT_EQ(out[2], (POINT{22, -2}));
  EXPECT_EQ(out[3], (POINT{22, 12}));
  ScaleQuad(q, 2, out);
  EXPECT_EQ(out[1], (POINT{-10, -5}));
  EXPECT_EQ(out[3], (POINT{30, 15}));
  POINT p{0, 0};
  MovePointToward(POINT{10, 0}, p, 3.7);
  EXPECT_EQ(p, (POINT{3, 0}));
  POINT near{0, 0};
  MovePointToward(POINT{1, 0}, near, 3);
  EXPECT_EQ(near, (POINT{0, 0}));
}
