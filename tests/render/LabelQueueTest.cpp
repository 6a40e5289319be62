// Label queues: the vertical shift against earlier labels and the rectangle solver.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "render/label/LabelRectList.h"
#include "render/label/VltTextPainter.h"

namespace {

_FRECT Rect(double l, double t, double r, double b) {
  _FRECT f;
  f.minx = l;
  f.miny = t;
  f.maxx = r;
  f.maxy = b;
  return f;
}

VltLabelRecord Record(int l, int t, int r, int b, uint8_t noMove = 0) {
  VltLabelRecord rec;
  rec.bounds = RECT{l, t, r, b};
  rec.anchor = POINT{l, b};
  rec.noMove = noMove;
  return rec;
}

bool Overlap(const LabelRect& a, const LabelRect& b) {
  const int r = LabelRectList::Relation(a, b);
  return (r & 0x0F) && (r & 0xF0);
}

}  // namespace

TEST(LabelRanges, ClosedRangesAndRelations) {
  EXPECT_TRUE(RangesOverlap(0, 10, 10, 20)) << "touching counts";
  EXPECT_TRUE(RangesOverlap(0, 10, -5, 20)) << "inside the other";
  EXPECT_FALSE(RangesOverlap(0, 10, 11, 20));
  EXPECT_EQ(IntervalRelation(0, 10, 5, 15), 1);
  EXPECT_EQ(IntervalRelation(0, 10, -5, 5), 2);
  EXPECT_EQ(IntervalRelation(0, 10, 2, 8), 3);
  EXPECT_EQ(IntervalRelation(2, 8, 0, 10), 3);
  EXPECT_EQ(IntervalRelation(0, 10, 11, 12), 0);
  LabelRectList l;
  l.Add(Rect(0, 0, 10, 10), 0, 1, 0);
  l.Add(Rect(5, 20, 15, 30), 1, 1, 0);
  EXPECT_EQ(LabelRectList::Relation(l[0], l[1]), 0) << "apart in y";
  l.Add(Rect(-4, 0, 4, 20), 2, 1, 0);
  EXPECT_EQ(LabelRectList::Relation(l[0], l[2]), 2 | 3 << 4);
}

TEST(LabelRectList, MarginGrowsAboutTheCentre) {
  LabelRectList l;
  EXPECT_EQ(l.Add(Rect(0, 0, 100, 20), 7, 1, 0.2), 1);
  EXPECT_DOUBLE_EQ(l[0].x0, -10);
  EXPECT_DOUBLE_EQ(l[0].x1, 110);
  EXPECT_DOUBLE_EQ(l[0].y0, -2);
  EXPECT_DOUBLE_EQ(l[0].y1, 22);
  EXPECT_EQ(l[0].labelIndex, 7);
  EXPECT_EQ(l[0].moveCount, 0);
}

TEST(LabelRectList, TwoEqualRectanglesRunEveryPass) {
  LabelRectList l;
  l.Add(Rect(0, 100, 50, 120), 0, 1, 0);
  l.Add(Rect(0, 100, 50, 120), 1, 1, 0);
  std::set<int> settled;
  EXPECT_EQ(l.Resolve(5, settled), 5) << "touching keeps moving them by 0";
  EXPECT_TRUE(settled.empty());
  // One sits on top of the other.
  const LabelRect& a = l[0];
  const LabelRect& b = l[1];
  EXPECT_DOUBLE_EQ(a.y0, 80);
  EXPECT_DOUBLE_EQ(a.y1, 100);
  EXPECT_DOUBLE_EQ(b.y0, 100);
  EXPECT_EQ(a.x0, b.x0);
}

TEST(LabelRectList, OverlapWithAFixedRectangleMovesSideways) {
  LabelRectList l;
  l.Add(Rect(0, 0, 100, 20), 0, 0, 0);
  l.Add(Rect(97, 10, 197, 30), 1, 1, 0);
  std::set<int> settled;
  EXPECT_EQ(l.Resolve(10, settled), 10) << "after the first pass it moves by 0 (touching)";
  EXPECT_DOUBLE_EQ(l[1].x0, 100) << "3 px right, not 10 down";
  EXPECT_DOUBLE_EQ(l[1].y0, 10);
  EXPECT_DOUBLE_EQ(l[0].x0, 0) << "the fixed one never moves";
  EXPECT_TRUE(settled.empty()) << "still touching";

  LabelRectList empty;
  settled = {1, 2};
  EXPECT_EQ(empty.Resolve(10, settled), 0);
  EXPECT_TRUE(settled.empty());
}

TEST(LabelRectList, SettledRectanglesOverlapNothingOnRandomSets) {
  std::mt19937 rng(54);
  for (int round = 0; round < 40; ++round) {
    LabelRectList l;
    const int n = 5 + round * 3;
    std::uniform_real_distribution<double> pos(0, 600), w(10, 120), h(8, 30);
    for (int i = 0; i < n; ++i) {
      const double x = pos(rng), y = pos(rng);
      l.Add(Rect(x, y, x + w(rng), y + h(rng)), i, (i % 7) != 0, round % 3 == 0 ? 0.1 : 0);
    }
    std::set<int> settled;
    for (int it = 0; it < 11; ++it)
      if (l.Resolve(100, settled) < 1) break;
    std::set<int> labels;
    for (int p : settled) {
      ASSERT_TRUE(l[p].movable) << "a fixed rectangle never settles";
      for (int q = 0; q < l.GetCount(); ++q) {
        if (q != p) {
          ASSERT_FALSE(Overlap(l[p], l[q])) << "round " << round << " positions " << p << ", " << q;
        }
      }
      labels.insert(l[p].labelIndex);
    }
    EXPECT_EQ(labels.size(), settled.size());
    // Everything movable that overlaps nothing is in the set.
    for (int p = 0; p < l.GetCount(); ++p) {
      if (!l[p].movable || settled.count(p)) continue;
      bool any = false;
      for (int q = 0; q < l.GetCount() && !any; ++q) any = q != p && Overlap(l[p], l[q]);
      EXPECT_TRUE(any) << "round " << round << " position " << p;
    }
  }
}

TEST(LabelQueue, ShiftClearMovesBelowOrAboveAllHits) {
  struct Case {
    int top;
    int wantTop;
  };
  // Hits span 100..160; the label is 30 high, so the gap is 10.
  for (const Case& c : {Case{110, 170}, Case{100, 60}, Case{90, 60}}) {
    VltTextPainter p;
    p.QueueDeferredLabel(Record(0, 100, 50, 130));
    p.QueueDeferredLabel(Record(40, 130, 90, 160));
    p.QueueDeferredLabel(Record(500, 100, 550, 130));  // apart in x: no hit
    p.QueueDeferredLabel(Record(20, c.top, 60, c.top + 30));
    EXPECT_EQ(p.ShiftLabelClear(3), 1);
    const VltLabelRecord& r = p.deferred[3];
    EXPECT_EQ(r.bounds.top, c.wantTop) << c.top;
    EXPECT_EQ(r.bounds.bottom - r.bounds.top, 30);
    EXPECT_EQ(r.moveY, c.wantTop - c.top);
    EXPECT_EQ(r.anchor.y, c.top + 30 + c.wantTop - c.top);
  }
  VltTextPainter p;
  p.QueueDeferredLabel(Record(0, 0, 10, 10));
  p.QueueDeferredLabel(Record(20, 0, 30, 10));
  EXPECT_EQ(p.ShiftLabelClear(1), 0);
  EXPECT_EQ(p.deferred[1].moveY, 0);
}

TEST(LabelQueue, StoresTextsBoxesAndHonoursTheDropFlag) {
  VltTextPainter p;
  const int64_t a = p.AddLabelText(u"東京");
  const int64_t b = p.AddLabelText(u"大阪");
  EXPECT_EQ(p.GetLabelText(a), u"東京");
  EXPECT_EQ(p.GetLabelText(b), u"大阪");
  EXPECT_TRUE(p.GetLabelText(0).empty());
  EXPECT_EQ(p.AddLabelTextBox(nullptr), 0);
  LabelBoxStyle box;
  box.size = LabelBoxStyle::kSize;
  EXPECT_EQ(p.AddLabelTextBox(&box), 1);
  EXPECT_EQ(p.AddLabelTextBox(&p.labelBoxes[0]), 2) << "an entry of the list itself";
  p.QueueDrawnLabel(VltLabelRecord{});
  p.dropDrawnLabels = 1;
  p.QueueDrawnLabel(VltLabelRecord{});
  EXPECT_EQ(p.drawn.size(), 1u);
  p.ResetLabels();
  EXPECT_TRUE(p.drawn.empty());
  EXPECT_EQ(p.labelBoxes.size(), 2u) << "boxes outlive the per-paint reset";
}

TEST(LabelQueue, SortsAreStable) {
  VltTextPainter p;
  for (int i = 0; i < 4; ++i) {
    VltLabelRecord r = Record(0, i % 2 ? 5 : 10, 10, 20);
    r.orderKey = i;
    p.QueueDeferredLabel(r);
  }
  p.SortDeferredByTop();
  EXPECT_EQ(p.deferred[0].orderKey, 1);
  EXPECT_EQ(p.deferred[1].orderKey, 3);
  EXPECT_EQ(p.deferred[2].orderKey, 0);
  p.SortDeferredByOrder();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.deferred[i].orderKey, i);
}
