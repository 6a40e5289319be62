// Byte search and number text beside their C library peers: KwBoyerMooreFind against
// memmem on a 32 MB buffer (the same offsets found), KwFormatDouble(x, 15) against
// std::to_chars writing the same texts by the same rule over a million table values (every
// text compared), each run interleaved with its peer.
#include <benchmark/benchmark.h>
#include <string.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
  int64_t ours = 0, peer = 0;
  bench_peer::RunInterleaved(
      state, "KwBoyerMooreFind vs memmem", 31,
      [&] {
        ours = 0;
        for (int i = 0; i < 4; ++i) ours += KwBoyerMooreFind(bytes, static_cast<int64_t>(b.size()), pat, 5);
      },
      [&] {
        peer = 0;
        for (int i = 0; i < 4; ++i) {
          // memmem is declared pure: hide the buffer so that each call is made.
          const char* data = b.data();
          benchmark::DoNotOptimize(data);
          const void* at = memmem(data, b.size(), pattern.data(), 5);
          peer += at ? static_cast<const char*>(at) - data : -1;
        }
      },
      [&] {
        const std::string what = "offsets found, ours " + std::to_string(ours / 4) + ", memmem " + std::to_string(peer / 4);
        return ours == peer && ours > 0 ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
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

// KwFormatDouble's rule for 15 decimals written with std::to_chars as anyone would: the
// value's 15 significant digits, rounded half away from zero to 15 decimals (fewer when
// the integer part and sign take more than 2 of 17 characters), trailing zeros and a bare
// point dropped, zero as "0"; exponent form above 1e15 and below 1e-10. The text ends in
// the same UTF-16 string type as ours.
void ToCharsRule(KwString& out, double x) {
  char sci[40];
  const char* end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 14).ptr;
  double c = 0;
  std::from_chars(sci, end, c);  // the value cleaned of binary noise
  const double a = std::fabs(c);
  if (a > 1e15 || (a > 1e-100 && a < 1e-10)) {
    char e[48];
    out.assign(e, std::to_chars(e, e + sizeof e, c, std::chars_format::scientific, 15).ptr);
    return;
  }
  const bool negative = sci[0] == '-';
  const char* p = sci + negative;  // "d.ddddddddddddddde+XX"
  int exponent = 0;
  std::from_chars(p + 17 + (p[17] == '+'), end, exponent);
  // Digits at weights 10^(exponent - i), with room for zeros in front and a carry.
  char digits[48];
  int lead = exponent < 0 ? -exponent : 0;  // zeros before the first significant digit
  digits[0] = '0';
  std::memset(digits + 1, '0', size_t(lead));
  digits[1 + lead] = p[0];
  std::memcpy(digits + 2 + lead, p + 2, 14);
  int count = 1 + lead + 15, pointPos = 1 + (exponent < 0 ? 1 : exponent + 1);  // digits[0] is the carry slot
  const int integerLength = (negative ? 1 : 0) + (exponent < 0 ? 1 : exponent + 1);
  const int decimals = std::min(15, std::max(0, 17 - integerLength));
  if (count > pointPos + decimals) {
    count = pointPos + decimals;
    if (digits[count] >= '5') {
      int i = count - 1;
      while (digits[i] == '9') digits[i--] = '0';
      ++digits[i];
    }
  }
  int from = digits[0] == '0' ? 1 : 0;
  while (from < pointPos - 1 && digits[from] == '0') ++from;  // no leading zeros before a digit
  while (count > pointPos && digits[count - 1] == '0') --count;
  bool zero = true;
  for (int i = from; i < count && zero; ++i) zero = digits[i] == '0';
  char text[56];
  int n = 0;
  if (negative && !zero) text[n++] = '-';
  for (int i = from; i < count; ++i) {
    if (i == pointPos) text[n++] = '.';
    text[n++] = digits[i];
  }
  if (zero) n = 0, text[n++] = '0';
  out.assign(text, text + n);
}

void BM_FormatDoubleVsToChars(benchmark::State& state) {
  const std::vector<double>& values = TableValues();
  KwString text;
  size_t total = 0;
  bench_peer::RunInterleaved(
      state, "KwFormatDouble(x,15) vs to_chars", 15,
      [&] {
        for (double x : values) {
          KwFormatDouble(text, x, 15);
          total += text.size();
        }
      },
      [&] {
        for (double x : values) {
          ToCharsRule(text, x);
          total += text.size();
        }
      },
      [&] {
        size_t equal = 0;
        std::string first;
        KwString peer;
        for (double x : values) {
          KwFormatDouble(text, x, 15);
          ToCharsRule(peer, x);
          if (text == peer) ++equal;
          else if (first.empty()) first = ", first difference " + KwUtf16ToUtf8(text) + " / " + KwUtf16ToUtf8(peer);
        }
        const std::string what =
            "texts equal: " + std::to_string(equal) + " of " + std::to_string(values.size()) + first;
        return equal == values.size() ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_FormatDoubleVsToChars)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
