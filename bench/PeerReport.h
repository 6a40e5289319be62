#pragma once
// What a peer benchmark reports once both sides ran: the times of each side (min and
// median over the rounds), the check of the two outputs, and the ratio peer time / our
// time only when that check passed. Kept apart from the timing so that the rule "no ratio
// without a passed check" can be tested without the benchmark library.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench_peer {

// The outcome of comparing the two outputs: whether they agree, and what was compared
// and found ("texts equal: 1000000 of 1000000", "2 of 4194304 pixels differ by more than
// 8 levels, limit 0.1 %").
struct Check {
  bool passed = false;
  std::string what;
};

inline Check Passed(std::string what) { return {true, std::move(what)}; }
inline Check Failed(std::string what) { return {false, std::move(what)}; }

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Ratio {
  double min = 0, median = 0;
};

struct Summary {
  double oursMin = 0, oursMedian = 0, peerMin = 0, peerMedian = 0;
  std::optional<Ratio> ratio;  // only when the check passed
  std::string line;            // the line printed for the benchmark
};

// Times in seconds, one per round on each side, paired by round for the ratios.
inline Summary Summarise(const char* label, const std::vector<double>& oursTimes,
                         const std::vector<double>& peerTimes, const Check& check) {
  Summary s;
  if (!oursTimes.empty()) {
    s.oursMin = *std::min_element(oursTimes.begin(), oursTimes.end());
    s.oursMedian = Median(oursTimes);
  }
  if (!peerTimes.empty()) {
    s.peerMin = *std::min_element(peerTimes.begin(), peerTimes.end());
    s.peerMedian = Median(peerTimes);
  }
  char times[200];
  std::snprintf(times, sizeof times, "%-34s ours min %9.3f med %9.3f ms | peer min %9.3f med %9.3f ms | ", label,
                s.oursMin * 1e3, s.oursMedian * 1e3, s.peerMin * 1e3, s.peerMedian * 1e3);
  s.line = times;
  std::vector<double> ratios;
  for (size_t i = 0; i < oursTimes.size() && i < peerTimes.size(); ++i)
    if (oursTimes[i] > 0) ratios.push_back(peerTimes[i] / oursTimes[i]);
  if (check.passed && !ratios.empty()) {
    s.ratio = Ratio{*std::min_element(ratios.begin(), ratios.end()), Median(ratios)};
    char ratio[100];
    std::snprintf(ratio, sizeof ratio, "peer/ours min %.3f median %.3f | ", s.ratio->min, s.ratio->median);
    s.line += ratio;
    s.line += "check passed: " + check.what;
  } else if (check.passed) {
    s.line += "no ratio | no rounds timed";
  } else {
    s.line += "no ratio | check FAILED: " + check.what;
  }
  return s;
}

}  // namespace bench_peer
