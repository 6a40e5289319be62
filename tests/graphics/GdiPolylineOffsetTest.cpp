#include "graphics/GdiPolylineOffset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/RecordingDC.h"

using gfx::RecordingDC;

namespace {
std::vector<std::string> Lines(const RecordingDC& rec) {
  std::vector<std::string> out;
  for (const auto& c : rec.Calls("Polyline")) out.push_back(c.args);
  return out;
}
const POINT kLine[] = {{0, 0}, {100, 0}};
const std::string kInput = "(0,0) (100,0)";
}  // namespace

TEST(GdiPolylineOffset, ZeroOffsetDrawsTheInputOnce) {
  RecordingDC a, b;
  GdiPolylineOffset(a, kLine, 2, 0);
  GdiPolylineOffsetSides(b, kLine, 2, 0, 3);
  EXPECT_EQ(Lines(a), std::vector<std::string>{kInput});
  EXPECT_EQ(Lines(b), std::vector<std::string>{kInput});
}

TEST(GdiPolylineOffset, OffsetLinesLieBesideTheInput) {
  RecordingDC rec;
  GdiPolylineOffset(rec, kLine, 2, 5);
  ASSERT_EQ(Lines(rec).size(), 1u);
  EXPECT_NE(Lines(rec)[0], kInput);
  const std::string args = Lines(rec)[0];
  EXPECT_TRUE(args.find(",5)") != std::string::npos || args.find(",-5)") != std::string::npos) << args;
}

TEST(GdiPolylineOffset, SidesFlagsChooseWhatIsDrawn) {
  RecordingDC one, both, none;
  GdiPolylineOffsetSides(one, kLine, 2, 4, kOffsetSidePlus);
  GdiPolylineOffsetSides(both, kLine, 2, -4, kOffsetSidePlus | kOffsetSideMinus);
  GdiPolylineOffsetSides(none, kLine, 2, 4, 0);
  ASSERT_EQ(Lines(one).size(), 1u);
  ASSERT_EQ(Lines(both).size(), 2u);
  EXPECT_EQ(Lines(both)[0], Lines(one)[0]);  // the offset is made non-negative
  EXPECT_NE(Lines(both)[1], Lines(both)[0]);
  for (const auto& l : Lines(both)) EXPECT_NE(l, kInput);
  EXPECT_TRUE(Lines(none).empty());
}

TEST(GdiPolylineOffset, CollapsedRingsFallBackToTheInput) {
  const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const std::string input = "(0,0) (10,0) (10,10) (0,10) (0,0)";
  bool fellBack = false;
  for (int offset : {40, -40}) {  // one of the two directions shrinks the ring until it turns over
    RecordingDC rec;
    GdiPolylineOffset(rec, square, 5, offset);
    ASSERT_EQ(Lines(rec).size(), 1u);
    fellBack |= Lines(rec)[0] == input;
  }
  EXPECT_TRUE(fellBack);
  KwArray<POINT> ring;
  for (const POINT& p : square) ring.Add(p);
  EXPECT_DOUBLE_EQ(std::fabs(PolygonSignedAreaPt(ring)), 100);
  EXPECT_EQ(PolygonSignedAreaPt(KwArray<POINT>{{0, 0}, {1, 1}}), 0);
}
