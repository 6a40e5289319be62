#include <gtest/gtest.h>

#include "PolyMaskTestSupport.h"
#include "graphics/mask/PolyMaskToPnt.h"

using namespace polymask_test;

namespace {

const POINT kSquare[5] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
const POINT kRect[4] = {{0, 0}, {80, 0}, {80, 100}, {0, 100}};

// Records every trapezoid the scan hands over.
struct Recorder : PolyMaskExBase {
  std::vector<MaskTrapezoid> got;
  int OnTrapezoid(int32_t top, int32_t bottom, double xlT, double xrT, double xlB, double xrB) override {
    got.push_back({top, bottom, xlT, xrT, xlB, xrB});
    return 0;
  }
};

}  // namespace

TEST(PolyMaskExBase, CutsAPolygonIntoTheTrapezoidsBetweenVertexRows) {
  // A diamond: two bands, each one trapezoid with a single-point end; zero-height bands are
  // passed on as well.
  const POINT diamond[4] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
  Recorder r;
  EXPECT_EQ(r.ScanTrapezoids(diamond, nullptr, 4), 0);
  std::vector<MaskTrapezoid> real;
  for (const auto& t : r.got)
    if (t.top < t.bottom) real.push_back(t);
  ASSERT_EQ(real.size(), 2u);
  EXPECT_EQ(real[0].top, 0);
  EXPECT_EQ(real[0].bottom, 10);
  EXPECT_DOUBLE_EQ(real[0].xlT, 10);
  EXPECT_DOUBLE_EQ(real[0].xrT, 10);
  EXPECT_DOUBLE_EQ(real[0].xlB, 0);
  EXPECT_DOUBLE_EQ(real[0].xrB, 20);
  EXPECT_DOUBLE_EQ(real[1].xlB, 10);
  EXPECT_DOUBLE_EQ(real[1].xrB, 10);
}

TEST(PolyMaskToPnt, SmallConvexPolygonInCentralModeTakesTheMeanOfItsCorners) {
  for (int n : {4, 5}) {
    PolyMaskToPnt finder;
    _FPOINT label(0, 0, 7);
    EXPECT_EQ(finder.FindLabelPoint(kSquare, nullptr, n, 0, label, nullptr), 1);
    EXPECT_EQ(label.x, 50);
    EXPECT_EQ(label.y, 50);
    EXPECT_EQ(label.z, 7);
    EXPECT_TRUE(finder.Trapezoids().empty());  // no scan ran
  }
  // A star whose turns all go one way but which winds twice has an empty middle under the
  // even-odd rule: it is not taken for convex.
  const POINT star[5] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  PolyMaskToPnt finder;
  _FPOINT label;
  EXPECT_EQ(finder.FindLabelPoint(star, nullptr, 5, 0, label, nullptr), 1);
  EXPECT_FALSE(finder.Trapezoids().empty());
  TestPolygon p{{{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}}};
  EXPECT_TRUE(p.Inside(label.x, label.y)) << label.x << "," << label.y;
}

TEST(PolyMaskToPnt, GridModeScansAndTakesTheMiddleRowOfItsBand) {
  PolyMaskToPnt finder;
  _FPOINT label;
  EXPECT_EQ(finder.FindLabelPoint(kSquare, nullptr, 5, 5, label, nullptr), 1);
  // 257 rows of equal width spaced 100/257 apart; mode 5 takes row (102 + 154) / 2 = 128.
  EXPECT_EQ(label.x, 50);
  EXPECT_EQ(label.y, int(128 * 100.0 / 257));
  EXPECT_EQ(label.z, 1);
  // Bit 15 of the mode is ignored.
  _FPOINT again;
  EXPECT_EQ(finder.FindLabelPoint(kSquare, nullptr, 5, 0x8005, again, nullptr), 1);
  EXPECT_EQ(finder.Mode(), 5);
  EXPECT_EQ(again.x, label.x);
  EXPECT_EQ(again.y, label.y);
}

TEST(PolyMaskToPnt, GridColumnsMoveAnEighthOfTheRowAndRowsFollowTheBands) {
  struct Case {
    int mode;
    double x;
    bool lowerHalf;  // larger y
  } cases[] = {{1, 30, true}, {2, 40, true}, {3, 50, true}, {7, 30, false}, {9, 50, false}};
  for (const Case& c : cases) {
    PolyMaskToPnt finder;
    _FPOINT label;
    ASSERT_EQ(finder.FindLabelPoint(kRect, nullptr, 4, c.mode, label, nullptr), 1);
    EXPECT_EQ(label.x, c.x) << c.mode;
    EXPECT_EQ(label.y > 50, c.lowerHalf) << c.mode;
  }
}

TEST(PolyMaskToPnt, PolygonBeyondTheClipStopsAtTheFirstBand) {
  PolyMaskToPnt finder;
  const POINT low[4] = {{0, 100}, {50, 100}, {50, 200}, {0, 200}};
  const RECT clip{0, 0, 300, 50};
  _FPOINT label(3, 4, 5);
  EXPECT_EQ(finder.FindLabelPoint(low, nullptr, 4, 5, label, &clip), 0);
  EXPECT_EQ(label.z, 0);
  EXPECT_TRUE(finder.Clipped());
  // A clip cutting the polygon keeps the label inside the clip.
  const RECT half{0, 150, 300, 400};
  EXPECT_EQ(finder.FindLabelPoint(low, nullptr, 4, 0, label, &half), 1);
  EXPECT_GE(label.y, 150);
  EXPECT_TRUE(finder.Clipped());
}

TEST(PolyMaskToPnt, QuickModeStopsAtTheFirstSizeableTrapezoid) {
  // A comb: many thin teeth first, then a broad body.
  std::vector<POINT> comb;
  for (int i = 0; i < 30; ++i) {
    comb.push_back({i * 10, 0});
    comb.push_back({i * 10 + 2, 0});
    comb.push_back({i * 10 + 2, 40 - i});
    comb.push_back({i * 10 + 10, 40 - i});
  }
  comb.push_back({300, 500});
  comb.push_back({0, 500});
  PolyMaskToPnt quick, full;
  _FPOINT a, b;
  quick.FindLabelPoint(comb.data(), nullptr, int32_t(comb.size()), 10, a, nullptr);
  full.FindLabelPoint(comb.data(), nullptr, int32_t(comb.size()), 0, b, nullptr);
  EXPECT_LE(quick.Trapezoids().size(), 11u);
  EXPECT_GT(full.Trapezoids().size(), 30u);
}

TEST(PolyMaskToPnt, PrecisionLevelIsClamped) {
  PolyMaskToPnt finder;
  EXPECT_EQ(finder.Resolution(), 256);
  const std::pair<int, int> cases[] = {{-5, 1100}, {0, 1100}, {3, 800}, {10, 100}, {20, 100}};
  for (auto [level, resolution] : cases) {
    finder.SetPrecision(level);
    EXPECT_EQ(finder.Resolution(), resolution) << level;
  }
}

TEST(PolyMaskToPnt, MapPolygonsAreScaledToTenMillionUnitsAndBack) {
  // An L in plane coordinates far from the origin.
  const _FPOINT l[6] = {{-35000, 12000}, {-34000, 12000}, {-34000, 12100},
                        {-34900, 12100}, {-34900, 13000}, {-35000, 13000}};
  TestPolygon p{{std::vector<_FPOINT>(l, l + 6)}};
  for (int mode : {0, 1, 5, 9, 10}) {
    PolyMaskToPnt finder;
    _FPOINT label;
    ASSERT_EQ(FindPolygonLabelPoint(finder, l, nullptr, 6, mode, label, nullptr, 0, 0), 1) << mode;
    EXPECT_TRUE(p.Inside(label.x, label.y)) << mode << ": " << label.x << "," << label.y;
  }
  const _FPOINT flat[3] = {{0, 5}, {10, 5}, {20, 5}};
  PolyMaskToPnt finder;
  _FPOINT label;
  EXPECT_EQ(FindPolygonLabelPoint(finder, flat, nullptr, 3, 5, label, nullptr, 0, 0), 0);
}

TEST(PolyMaskToPnt, ClipRingToRectReturnsAClosedRingOrNothing) {
  const _FPOINT quad[5] = {{-10, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, 0}};
  KwArray<_FPOINT> out;
  const int n = ClipRingToRect(quad, 5, RECT{0, 2, 20, 20}, out);
  ASSERT_GT(n, 0);
  EXPECT_EQ(out[0].x, out[n - 1].x);
  EXPECT_EQ(out[0].y, out[n - 1].y);
  for (const _FPOINT& q : out) {
    EXPECT_GE(q.x, 0);
    EXPECT_GE(q.y, 2);
  }
  EXPECT_EQ(ClipRingToRect(quad, 5, RECT{50, 50, 60, 60}, out), 0);
}
