#include "bench/PeerReport.h"

#include <gtest/gtest.h>

namespace bench_peer {
namespace {

TEST(PeerReport, RatioOnlyBesideAPassedCheck) {
  const std::vector<double> ours{1, 2, 4}, peer{2, 2, 2};
  struct Case {
    Check check;
    bool ratio;
    const char* says;
  } cases[] = {
      {Passed("texts equal: 3 of 3"), true, "check passed: texts equal: 3 of 3"},
      {Failed("2 texts differ"), false, "no ratio | check FAILED: 2 texts differ"},
      {Check{}, false, "check FAILED"},
  };
  for (const Case& c : cases) {
    const Summary s = Summarise("label", ours, peer, c.check);
    EXPECT_EQ(s.ratio.has_value(), c.ratio) << c.says;
    EXPECT_NE(s.line.find(c.says), std::string::npos) << s.line;
    EXPECT_EQ(s.line.find("peer/ours") != std::string::npos, c.ratio) << s.line;
    // The times are reported either way.
    EXPECT_DOUBLE_EQ(s.oursMin, 1);
    EXPECT_DOUBLE_EQ(s.oursMedian, 2);
    EXPECT_DOUBLE_EQ(s.peerMedian, 2);
  }
}

TEST(PeerReport, RatiosPairTheRoundsBeforeTakingMinAndMedian) {
  // Per round 2, 1 and 0.5: pairing matters, the ratio of the two minimums would be 2.
  const Summary s = Summarise("label", {1, 2, 4}, {2, 2, 2}, Passed("same"));
  ASSERT_TRUE(s.ratio);
  EXPECT_DOUBLE_EQ(s.ratio->min, 0.5);
  EXPECT_DOUBLE_EQ(s.ratio->median, 1);
  // Rounds that were not timed give no ratio, whatever the check says.
  EXPECT_FALSE(Summarise("label", {}, {}, Passed("same")).ratio);
}

}  // namespace
}  // namespace bench_peer
