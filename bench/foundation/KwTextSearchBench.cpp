#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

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

void BoyerMooreFind(benchmark::State& state) {
  const std::string& b = Buffer();
  const std::string pattern = "/GPTS";
  for (auto _ : state)
    benchmark::DoNotOptimize(KwBoyerMooreFind(reinterpret_cast<const uint8_t*>(b.data()), static_cast<int64_t>(b.size()),
                                              reinterpret_cast<const uint8_t*>(pattern.data()), 5));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BoyerMooreFind)->Unit(benchmark::kMillisecond);

void StdSearchForComparison(benchmark::State& state) {
  const std::string& b = Buffer();
  const std::string pattern = "/GPTS";
  for (auto _ : state) benchmark::DoNotOptimize(std::search(b.begin(), b.end(), pattern.begin(), pattern.end()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(StdSearchForComparison)->Unit(benchmark::kMillisecond);

void FormatDouble(benchmark::State& state) {
  double x = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(KwFormatDouble(x, 15));
    x += 0.001;
  }
}
BENCHMARK(FormatDouble);
}  // namespace
