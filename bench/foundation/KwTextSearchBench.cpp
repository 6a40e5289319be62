// Byte search and number text beside their C library peers: KwBoyerMooreFind against
// memmem on a 32 MB buffer, KwFormatDouble(x, 15) against snprintf("%.15g") over a
// million table values, each run interleaved with its peer.
#include <benchmark/benchmark.h>
#include <string.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwTextSearch.h"

namespace {
// A buffer like the body of a PDF file, with the marker near its end.
const std::string& Buffer() {
  static const std::string buffer = [] {
    std::string b(32 << 20, ' ');
    std::mt19937 rng(1);
    for (auto& c : b) c = static_cast<char>(32 + rng() % 90);
    b.replace(b.size() - 100, 5, "/GPTS");
    return b;
  }();
  return buffer;
}

void BM_BoyerMooreVsMemmem(benchmark::State& state) {
  const std::string& b = Buffer();
  const std::string pattern = "/GPTS";
  const auto* bytes = reinterpret_cast<const uint8_t*>(b.data());
  const auto* pat = reinterpret_cast<const uint8_t*>(pattern.data());
  int64_t found = 0;
  bench_peer::RunInterleaved(
      state, "KwBoyerMooreFind vs memmem", 31,
      [&] {
        for (int i = 0; i < 4; ++i) found += KwBoyerMooreFind(bytes, static_cast<int64_t>(b.size()), pat, 5);
      },
      [&] {
        for (int i = 0; i < 4; ++i) {
          // memmem is declared pure: hide the buffer so that each call is made.
          const char* data = b.data();
          benchmark::DoNotOptimize(data);
          const void* at = memmem(data, b.size(), pattern.data(), 5);
          found += at ? static_cast<const char*>(at) - data : -1;
        }
      });
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_BoyerMooreVsMemmem)->Unit(benchmark::kMillisecond)->Iterations(1);

// Values as attribute tables hold them: coordinates, areas and lengths with a few
// decimals, counts, small ratios, and an edge value now and then.
const std::vector<double>& TableValues() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> v(1000000);
    for (size_t i = 0; i < v.size(); ++i) {
      switch (i % 5) {
        case 0: v[i] = 35 + unit(rng); break;                                   // latitude
        case 1: v[i] = std::round(unit(rng) * 1e7) / 1000; break;              // area, 3 decimals
        case 2: v[i] = std::floor(unit(rng) * 100000); break;                   // count
        case 3: v[i] = (unit(rng) - 0.5) * 200000; break;                       // plane coordinate
        default: v[i] = unit(rng) * 1e-3; break;                                // small ratio
      }
    }
    return v;
  }();
  return values;
}

void BM_FormatDoubleVsSnprintf(benchmark::State& state) {
  const std::vector<double>& values = TableValues();
  KwString text;
  size_t total = 0;
  bench_peer::RunInterleaved(
      state, "KwFormatDouble(x,15) vs %.15g", 15,
      [&] {
        for (double x : values) {
          KwFormatDouble(text, x, 15);
          total += text.size();
        }
      },
      [&] {
        char buf[64];
        for (double x : values) {
          const int n = std::snprintf(buf, sizeof buf, "%.15g", x);
          text.assign(buf, buf + n);
          total += text.size();
        }
      });
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_FormatDoubleVsSnprintf)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
