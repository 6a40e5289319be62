#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "PolyMaskTestSupport.h"
#include "graphics/mask/PolyMaskOp.h"
#include "graphics/mask/QuickSortIndexed.h"

using namespace polymask_test;

namespace {

std::vector<uint8_t> Mask(PolyMaskOp& op, const TestPolygon& p, int w, int h, _FPOINT* label = nullptr,
                          const RECT* clip = nullptr, int* result = nullptr) {
  std::vector<uint8_t> mask(size_t(RowBytes(w) * h), 0);
  const std::vector<POINT> pts = p.DevicePoints();
  const std::vector<uint8_t> flags = p.Flags();
  const int r = op.FillMask(pts.data(), p.FlagsOrNull(flags), int32_t(pts.size()), w, h, mask.data(), label, clip);
  if (result) *result = r;
  return mask;
}

// The trapezoids of a buffer, each as one ring of a polygon.
TestPolygon TrapezoidRings(const PolyPolygonBuf& buf) {
  TestPolygon t;
  int at = 0;
  for (int i = 0; i < buf.polygonCount; ++i) {
    std::vector<_FPOINT> ring;
    for (int k = 0; k < buf.counts[size_t(i)] - 1; ++k)
      ring.emplace_back(buf.points[size_t(at + k)].x, buf.points[size_t(at + k)].y);
    t.rings.push_back(ring);
    at += buf.counts[size_t(i)];
  }
  return t;
}

TestPolygon Rect(int x0, int y0, int x1, int y1) {
  return {{{{double(x0), double(y0)}, {double(x1), double(y0)}, {double(x1), double(y1)}, {double(x0), double(y1)}}}};
}

// Overlapping axis-parallel rectangles, each its own ring: every band edge lies on a whole
// column, so the trapezoids are exact rectangles.
TestPolygon RandomRectangles(std::mt19937& rng, int count, int size) {
  std::uniform_int_distribution<int> c(-4, size + 4);
  TestPolygon p;
  for (int i = 0; i < count; ++i) {
    int x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
    if (x0 == x1) ++x1;
    if (y0 == y1) ++y1;
    p.rings.push_back(Rect(x0, y0, x1, y1).rings[0]);
  }
  return p;
}

}  // namespace

TEST(PolyMaskOp, StartsEmptyWithTheDefaultResolution) {
  PolyMaskOp op;
  EXPECT_EQ(op.WorkCapacity(), 0);
  EXPECT_EQ(op.Mode(), 0);
  EXPECT_EQ(op.Density(), 0);
  EXPECT_EQ(op.RasterResolution(), 8192);
}

TEST(PolyMaskOp, MaskRowsArePaddedToWordsWithTheLeftmostPixelInTheTopBit) {
  PolyMaskOp op;
  int result = 0;
  // A rectangle over columns 15 to 16 of a mask 17 wide: rows are 4 bytes.
  const auto mask = Mask(op, Rect(15, 1, 16, 3), 17, 4, nullptr, nullptr, &result);
  ASSERT_EQ(mask.size(), 16u);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(mask[4 + 1], 0x01);  // pixel 15: lowest bit of byte 1
  EXPECT_EQ(mask[4 + 2], 0x80);  // pixel 16: top bit of byte 2
  EXPECT_EQ(mask[8 + 2], 0x80);
  EXPECT_EQ(mask[12 + 2], 0x00);  // the last vertex row is not filled
  EXPECT_EQ(CountBits(mask), 4);
}

TEST(PolyMaskOp, SetMaskBitsFillsWholeBytesBetweenTheEnds) {
  uint8_t row[4] = {0, 0, 0, 0};
  EXPECT_FALSE(SetMaskBits(row, 5, 5));
  EXPECT_TRUE(SetMaskBits(row, 5, 26));
  EXPECT_EQ(row[0], 0x07);
  EXPECT_EQ(row[1], 0xFF);
  EXPECT_EQ(row[2], 0xFF);
  EXPECT_EQ(row[3], 0xE0);
  uint8_t one[1] = {0};
  EXPECT_TRUE(SetMaskBits(one, 2, 4));
  EXPECT_EQ(one[0], 0x38);
}

TEST(PolyMaskOp, ASliverInsideOnePixelColumnSetsNothingAndLeavesTheLabel) {
  PolyMaskOp op;
  _FPOINT label(7, 8, 9);
  int result = 1;
  // Every span runs from 30 to less than 31.
  const TestPolygon sliver{{{{30, 0}, {31, 20}, {30, 20}}}};
  const auto mask = Mask(op, sliver, 40, 30, &label, nullptr, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(CountBits(mask), 0);
  EXPECT_EQ(label.x, 7);
  EXPECT_EQ(label.z, 9);
}

TEST(PolyMaskOp, InnerRingIsAHoleAndOverlapsAreEmpty) {
  PolyMaskOp op;
  TestPolygon holed = Rect(0, 0, 20, 20);
  holed.rings.push_back(Rect(5, 5, 15, 15).rings[0]);
  const auto mask = Mask(op, holed, 32, 32);
  EXPECT_TRUE(Bit(mask, 32, 2, 2));
  EXPECT_FALSE(Bit(mask, 32, 10, 10));
  TestPolygon overlap = Rect(0, 0, 10, 10);
  overlap.rings.push_back(Rect(5, 5, 15, 15).rings[0]);
  const auto m2 = Mask(op, overlap, 32, 32);
  EXPECT_TRUE(Bit(m2, 32, 2, 2));
  EXPECT_TRUE(Bit(m2, 32, 12, 12));
  EXPECT_FALSE(Bit(m2, 32, 7, 7));
  // The trapezoids leave the same hole.
  PolyPolygonBuf buf;
  const auto pts = holed.DevicePoints();
  const auto flags = holed.Flags();
  op.ComputeSpans(pts.data(), flags.data(), int32_t(pts.size()), nullptr, nullptr, buf);
  const TestPolygon traps = TrapezoidRings(buf);
  EXPECT_TRUE(traps.Inside(2.5, 2.5));
  EXPECT_FALSE(traps.Inside(10.5, 10.5));
}

TEST(PolyMaskOp, NullFlagsAndZeroFlagsGiveTheSameMask) {
  PolyMaskOp op;
  std::mt19937 rng(3);
  for (int i = 0; i < 20; ++i) {
    const TestPolygon p = RandomPolygon(rng, 2, 0, 60);
    const auto pts = p.DevicePoints();
    const std::vector<uint8_t> zeros(pts.size(), 0);
    std::vector<uint8_t> a(size_t(RowBytes(64) * 64)), b(a.size());
    op.FillMask(pts.data(), nullptr, int32_t(pts.size()), 64, 64, a.data(), nullptr, nullptr);
    op.FillMask(pts.data(), zeros.data(), int32_t(pts.size()), 64, 64, b.data(), nullptr, nullptr);
    EXPECT_EQ(a, b);
  }
}

TEST(PolyMaskOp, ClipLimitsRowsAndColumns) {
  PolyMaskOp op;
  const TestPolygon big = Rect(-10, -10, 50, 50);
  int result = 1;
  // A clip whose top lies below the polygon sets nothing; one above it ends at the first row.
  RECT below{0, 60, 40, 70};
  EXPECT_EQ(CountBits(Mask(op, Rect(2, 2, 20, 20), 40, 80, nullptr, &below, &result)), 0);
  EXPECT_EQ(result, 0);
  RECT above{0, 0, 40, 1};
  EXPECT_EQ(CountBits(Mask(op, Rect(2, 10, 20, 20), 40, 40, nullptr, &above, &result)), 0);
  // Inclusive clip rows 3 to 5, columns from 4 to the clip's right (a span reaching it ends there).
  RECT clip{4, 3, 9, 5};
  const auto m = Mask(op, big, 40, 40, nullptr, &clip);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(Bit(m, 40, x, y), y >= 3 && y <= 5 && x >= 4 && x <= 9) << x << "," << y;
}

TEST(PolyMaskOp, SpansPastTheRightEdgeEndInTheLastColumn) {
  PolyMaskOp op;
  const auto m = Mask(op, Rect(10, 0, 30, 2), 20, 4);
  EXPECT_TRUE(Bit(m, 20, 19, 0));
  EXPECT_TRUE(Bit(m, 20, 10, 1));
  EXPECT_EQ(CountBits(m), 20);
  // A span beginning right of the last column ends the row.
  EXPECT_EQ(CountBits(Mask(op, Rect(25, 0, 30, 2), 20, 4)), 0);
  // Rows above the mask only move the edges on: a polygon reaching far above costs nothing.
  const TestPolygon tall{{{{0, -2000000000.0}, {4, -2000000000.0}, {4, 3}, {0, 3}}}};
  EXPECT_EQ(CountBits(Mask(op, tall, 20, 10)), 15);
}

TEST(PolyMaskOp, LabelIsTheWidestOfTheMiddleSpans) {
  PolyMaskOp op;
  // A triangle widening downwards: of the middle spans the lowest considered is widest.
  const TestPolygon tri{{{{20, 0}, {40, 40}, {0, 40}}}};
  _FPOINT label(0, 0, 0);
  Mask(op, tri, 48, 48, &label);
  EXPECT_EQ(label.z, 1.0);
  EXPECT_NEAR(label.x, 20, 1);
  // Rows 1 to 39 give m = 39 spans, s = 19; the candidates are 20 and 18: the widest is row 21.
  EXPECT_EQ(label.y, 21);
}

TEST(PolyMaskOp, FillMaskAgreesWithTheReferenceRasteriserButOnEdgePixels) {
  PolyMaskOp op;
  const auto cases = LoadReference();
  ASSERT_GE(cases.size(), 40u);
  int edgeDiffs = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    const ReferenceCase& rc = cases[c];
    const auto mask = Mask(op, rc.polygon, rc.width, rc.height);
    for (int y = 0; y < rc.height; ++y) {
      for (int x = 0; x < rc.width; ++x) {
        if (Bit(mask, rc.width, x, y) == Bit(rc.mask, rc.width, x, y)) continue;
        ++edgeDiffs;
        // The rows are sampled at their own y and the pixels between the truncated ends
        // are set: any difference lies within one pixel of an edge.
        EXPECT_LT(rc.polygon.DistanceToBoundary(x, y), 1.0 + 1e-9) << "case " << c << " pixel " << x << "," << y;
      }
    }
  }
  EXPECT_GT(edgeDiffs, 0);  // the rules differ on edges, so the check above has work to do
}

TEST(PolyMaskOp, TrapezoidsCoverTheMaskOfRectilinearPolygonsExactly) {
  std::mt19937 rng(11);
  PolyMaskOp op;
  for (int i = 0; i < 60; ++i) {
    const TestPolygon p = RandomRectangles(rng, 1 + i % 6, 40);
    PolyPolygonBuf buf;
    const auto pts = p.DevicePoints();
    const auto flags = p.Flags();
    op.ComputeSpans(pts.data(), p.FlagsOrNull(flags), int32_t(pts.size()), nullptr, nullptr, buf);
    EXPECT_EQ(Mask(op, TrapezoidRings(buf), 48, 48), Mask(op, p, 48, 48)) << i;
  }
}

// Bands are cut where edges of self-crossing or overlapping rings cross, so the trapezoids
// never overlap and their union is the polygon, whatever fill rule the painter uses.
TEST(PolyMaskOp, TrapezoidsOfRandomPolygonsAreDisjointAndCoverTheMask) {
  std::mt19937 rng(12);
  PolyMaskOp op;
  for (int i = 0; i < 120; ++i) {
    const TestPolygon p = RandomPolygon(rng, i, -5, 70);
    PolyPolygonBuf buf;
    const auto pts = p.DevicePoints();
    const auto flags = p.Flags();
    op.ComputeSpans(pts.data(), p.FlagsOrNull(flags), int32_t(pts.size()), nullptr, nullptr, buf);
    const TestPolygon traps = TrapezoidRings(buf);
    std::vector<int> cover(64 * 64, 0);
    for (const auto& ring : traps.rings) {
      TestPolygon one;
      one.rings.push_back(ring);
      const auto m = Mask(op, one, 64, 64);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) cover[size_t(y * 64 + x)] += Bit(m, 64, x, y);
    }
    std::vector<uint8_t> union_(size_t(RowBytes(64) * 64), 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (cover[size_t(y * 64 + x)] > 0) union_[size_t(y * RowBytes(64) + (x >> 3))] |= uint8_t(0x80 >> (x & 7));
    const auto mask = Mask(op, p, 64, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Touching trapezoids share the column of their common edge; nothing else is shared.
        if (cover[size_t(y * 64 + x)] > 1) {
          EXPECT_LT(p.DistanceToBoundary(x, y), 1.0 + 1e-9);
        }
        // Band ends are rounded to whole units: the union may differ from the mask by that
        // half unit beside the edge rule's pixel.
        if (Bit(union_, 64, x, y) != Bit(mask, 64, x, y)) {
          EXPECT_LT(p.DistanceToBoundary(x, y), 1.5 + 1e-9) << i << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(PolyMaskOp, ApexTriangleIsOneFivePointTrapezoid) {
  PolyMaskOp op;
  const POINT tri[3] = {{10, 0}, {20, 10}, {0, 10}};
  PolyPolygonBuf buf;
  EXPECT_EQ(op.ComputeSpans(tri, nullptr, 3, nullptr, nullptr, buf), 1);
  ASSERT_EQ(buf.pointCount, 5);
  EXPECT_EQ(buf.counts[0], 5);
  const std::vector<POINT> expected{{10, 0}, {10, 0}, {20, 10}, {0, 10}, {10, 0}};
  EXPECT_EQ(std::vector<POINT>(buf.points.begin(), buf.points.begin() + 5), expected);
  // The count returned includes what the buffer held before.
  EXPECT_EQ(op.ComputeSpans(tri, nullptr, 3, nullptr, nullptr, buf), 2);
}

TEST(PolyMaskOp, ComputeSpansClipsToTheClipAndTheXRange) {
  PolyMaskOp op;
  const POINT tri[3] = {{10, 0}, {20, 10}, {0, 10}};
  PolyPolygonBuf buf;
  RECT clip{0, 4, 100, 6};
  RECT range{6, 0, 12, 0};
  op.ComputeSpans(tri, nullptr, 3, &clip, &range, buf);
  ASSERT_EQ(buf.polygonCount, 1);
  // Rows 4 to 6: the left edge runs from 6 to 4 (clamped to 6), the right from 14 to 16 (to 12).
  const std::vector<POINT> expected{{6, 4}, {12, 4}, {12, 6}, {6, 6}, {6, 4}};
  EXPECT_EQ(std::vector<POINT>(buf.points.begin(), buf.points.begin() + 5), expected);
  RECT away{0, 20, 100, 30};
  EXPECT_EQ(op.ComputeSpans(tri, nullptr, 3, &away, nullptr, buf), 1);
}

TEST(PolyMaskOp, ShellSortAndQuickSortGiveTheSameTrapezoids) {
  // A staircase of 1202 vertices (quicksort) and the same ring cut to 402 (Shell sort):
  // both decompose into rectangles whose union is the polygon's mask exactly.
  for (int steps : {200, 600}) {
    TestPolygon p;
    std::vector<_FPOINT> ring;
    for (int s = 0; s < steps; ++s) {
      ring.emplace_back(s % 37, s);
      ring.emplace_back(s % 37, s + 1);
    }
    ring.emplace_back(80, steps);
    ring.emplace_back(80, 0);
    p.rings.push_back(ring);
    PolyMaskOp op;
    PolyPolygonBuf buf;
    const auto pts = p.DevicePoints();
    op.ComputeSpans(pts.data(), nullptr, int32_t(pts.size()), nullptr, nullptr, buf);
    EXPECT_EQ(buf.polygonCount, steps);
    EXPECT_EQ(Mask(op, TrapezoidRings(buf), 96, 640), Mask(op, p, 96, 640)) << steps;
  }
}

TEST(PolyMaskOp, RefusesCountsAndExtentsThatWouldOverflowItsStores) {
  PolyMaskOp op;
  const POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  uint8_t mask[64] = {};
  PolyPolygonBuf buf;
  // A count beyond what the 32-bit stores address is refused before anything is read.
  EXPECT_EQ(op.FillMask(tri, nullptr, INT32_MAX, 16, 16, mask, nullptr, nullptr), 0);
  EXPECT_EQ(op.ComputeSpans(tri, nullptr, INT32_MAX - 500, nullptr, nullptr, buf), 0);
  EXPECT_EQ(op.WorkCapacity(), 0);
  EXPECT_EQ(op.FillMask(tri, nullptr, -5, 16, 16, mask, nullptr, nullptr), 0);
  // Extents across the whole 32-bit plane: band heights and edge slopes stay exact.
  const POINT huge[4] = {
      {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  std::vector<uint8_t> m(size_t(RowBytes(16) * 16));
  EXPECT_EQ(op.FillMask(huge, nullptr, 4, 16, 16, m.data(), nullptr, nullptr), 1);
  EXPECT_EQ(CountBits(m), 256);
  EXPECT_EQ(op.ComputeSpans(huge, nullptr, 4, nullptr, nullptr, buf), 1);
  EXPECT_EQ(buf.points[0].y, INT32_MIN);
  EXPECT_EQ(buf.points[2].y, INT32_MAX);
  // A trapezoid buffer that cannot grow further refuses the trapezoid instead of writing.
  PolyPolygonBuf full;
  full.pointCapacity = INT32_MAX - 2;
  full.pointCount = INT32_MAX - 4;
  EXPECT_EQ(op.ComputeSpans(tri, nullptr, 3, nullptr, nullptr, full), 0);
  EXPECT_EQ(full.pointCount, INT32_MAX - 4);
  EXPECT_TRUE(full.points.empty());
}

TEST(QuickSortIndexed, SortsThroughItsCallbacksWhateverTheOrder) {
  std::mt19937 rng(5);
  std::vector<std::vector<int>> inputs;
  inputs.push_back({});
  inputs.push_back({4});
  inputs.push_back({2, 1});
  std::vector<int> ascending(100000), descending(100000), equal(100000, 7), few(100000), random(100000);
  for (int i = 0; i < 100000; ++i) {
    ascending[size_t(i)] = i;
    descending[size_t(i)] = -i;
    few[size_t(i)] = int(rng() % 3);
    random[size_t(i)] = int(rng());
  }
  for (auto* v : {&ascending, &descending, &equal, &few, &random}) inputs.push_back(*v);
  for (std::vector<int> v : inputs) {
    std::vector<int> expected = v;
    std::sort(expected.begin(), expected.end());
    int64_t compares = 0;
    QuickSortIndexed(
        int32_t(v.size()),
        [&](int32_t i, int32_t j) {
          ++compares;
          return v[size_t(i)] > v[size_t(j)] ? 1 : (v[size_t(i)] < v[size_t(j)] ? -1 : 0);
        },
        [&](int32_t i, int32_t j) { std::swap(v[size_t(i)], v[size_t(j)]); });
    EXPECT_EQ(v, expected);
    // Sorted, reversed and all-equal input stay well away from quadratic work.
    EXPECT_LT(compares, int64_t(v.size()) * 64 + 16);
  }
}
