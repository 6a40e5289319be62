#pragma once
// Our code and its peer timed in the same process, one after the other in each round
// (so both see the same machine state), and the ratio peer time / our time reported: above
// 1 means ours is faster. The min and median over the rounds go to the benchmark's
// counters and to standard output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench_peer {

template <class F>
double SecondsOf(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `rounds` rounds of ours then peer (the order alternates per round) and reports.
template <class Ours, class Peer>
void RunInterleaved(benchmark::State& state, const char* label, int rounds, Ours&& ours, Peer&& peer) {
  std::vector<double> oursTimes, peerTimes, ratios;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      double o, p;
      if (r % 2 == 0) {
        o = SecondsOf(ours);
        p = SecondsOf(peer);
      } else {
        p = SecondsOf(peer);
        o = SecondsOf(ours);
      }
      oursTimes.push_back(o);
      peerTimes.push_back(p);
      ratios.push_back(p / o);
    }
  }
  if (ratios.empty()) return;
  const double oursMin = *std::min_element(oursTimes.begin(), oursTimes.end());
  const double peerMin = *std::min_element(peerTimes.begin(), peerTimes.end());
  const double ratioMin = *std::min_element(ratios.begin(), ratios.end());
  const double ratioMedian = Median(ratios);
  state.counters["ours_ms"] = oursMin * 1e3;
  state.counters["peer_ms"] = peerMin * 1e3;
  state.counters["ratio_min"] = ratioMin;
  state.counters["ratio_median"] = ratioMedian;
  std::printf("%-34s ours min %9.3f med %9.3f ms | peer min %9.3f med %9.3f ms | peer/ours min %.3f median %.3f\n",
              label, oursMin * 1e3, Median(oursTimes) * 1e3, peerMin * 1e3, Median(peerTimes) * 1e3, ratioMin,
              ratioMedian);
  std::fflush(stdout);
}

}  // namespace bench_peer
