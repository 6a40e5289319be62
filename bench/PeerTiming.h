#pragma once
// Our code and its peer timed in the same process, one after the other in each round
// (so both see the same machine state), and the ratio peer time / our time reported: above
// 1 means ours is faster. A ratio means something only when both sides made the same
// output, so every run ends with a check of the two outputs; the ratio is printed and put
// in the benchmark's counters only when that check passed. Both sides run on one
// processor: the first run confines the process to the processor it is on, so code that
// sizes its threads by the processors it may use runs single-threaded like its peers. The
// min and median over the rounds go to the counters and to standard output, the check's
// text beside them.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/PeerReport.h"

namespace bench_peer {

template <class F>
double SecondsOf(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Confines the process (this thread and every thread it starts from now on) to the
// processor it is running on; done once.
inline void OnOneProcessor() {
  static const int cpu = [] {
    const int at = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (at >= 0) CPU_SET(at, &set);
    const bool pinned = at >= 0 && sched_setaffinity(0, sizeof set, &set) == 0;
    std::printf("peer benchmarks: %s\n", pinned ? ("both sides on processor " + std::to_string(at)).c_str()
                                                 : "could not confine to one processor");
    return at;
  }();
  (void)cpu;
}

// Prints the check, and the ratio beside it only when the check passed; a failed check
// also marks the benchmark as failed.
inline void Report(benchmark::State& state, const char* label, const std::vector<double>& oursTimes,
                   const std::vector<double>& peerTimes, const Check& check) {
  if (oursTimes.empty() || peerTimes.empty()) return;
  const Summary s = Summarise(label, oursTimes, peerTimes, check);
  state.counters["ours_ms"] = s.oursMin * 1e3;
  state.counters["peer_ms"] = s.peerMin * 1e3;
  if (s.ratio) {
    state.counters["ratio_min"] = s.ratio->min;
    state.counters["ratio_median"] = s.ratio->median;
  }
  std::printf("%s\n", s.line.c_str());
  std::fflush(stdout);
  if (!check.passed) state.SkipWithError(("output check failed: " + check.what).c_str());
}

// Runs `rounds` rounds of ours then peer (the order alternates per round), then `check`
// (returning a Check) on the outputs the last round left, and reports.
template <class Ours, class Peer, class CheckOutputs>
void RunInterleaved(benchmark::State& state, const char* label, int rounds, Ours&& ours, Peer&& peer,
                    CheckOutputs&& check) {
  OnOneProcessor();
  std::vector<double> oursTimes, peerTimes;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      if (r % 2 == 0) {
        oursTimes.push_back(SecondsOf(ours));
        peerTimes.push_back(SecondsOf(peer));
      } else {
        peerTimes.push_back(SecondsOf(peer));
        oursTimes.push_back(SecondsOf(ours));
      }
    }
  }
  if (oursTimes.empty()) return;
  Report(state, label, oursTimes, peerTimes, check());
}

// Without a check of the outputs the times are printed but no ratio.
template <class Ours, class Peer>
void RunInterleaved(benchmark::State& state, const char* label, int rounds, Ours&& ours, Peer&& peer) {
  RunInterleaved(state, label, rounds, std::forward<Ours>(ours), std::forward<Peer>(peer),
                 [] { return Failed("the outputs were not compared"); });
}

}  // namespace bench_peer
