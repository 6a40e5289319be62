// Histogram equalisation of an 8000 x 8000 24-bit image: EqualizeDib on a copy of the packed
// DIB, beside OpenCV equalising each of the three channels (split, equalizeHist, merge), as a
// user of OpenCV would for a colour image. Both run on one thread and make a new equalised
// image from the same pixels; the rounds alternate. The two spread the levels by slightly
// different rules (ours in steps of width x height / 256 + 1 pixels, OpenCV scaled to 0..255
// from the first used level), so the check is that both are non-decreasing maps of the input
// that agree within 3 levels everywhere.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "graphics/KwDib.h"
#include "graphics/colour/KwEqualizeDib.h"

namespace {

constexpr int kSide = 8000;
constexpr int kTolerance = 3;

// A dull picture: smooth gradients over a narrow band of levels, with noise, each channel its own.
const PackedDib& Source() {
  static const PackedDib dib = [] {
    BITMAPINFOHEADER like{};
    PackedDib d = NewDib(&like, kSide, kSide, 24, nullptr, 0, 0);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < kSide; ++y) {
      uint8_t* row = DibRow(d, y);
      for (int x = 0; x < kSide; ++x) {
        const int base = 70 + (x + y) * 90 / (2 * kSide);
        row[x * 3] = static_cast<uint8_t>(base + noise(rng));
        row[x * 3 + 1] = static_cast<uint8_t>(base + 20 + (x * 30 / kSide) + noise(rng));
        row[x * 3 + 2] = static_cast<uint8_t>(60 + (y * 60 / kSide) + noise(rng));
      }
    }
    return d;
  }();
  return dib;
}

// The source's pixels as an OpenCV image (rows top-down; the order does not change a histogram).
cv::Mat SourceMat() {
  const PackedDib& d = Source();
  cv::Mat m(kSide, kSide, CV_8UC3);
  const uint32_t stride = DibRowBytes(kSide * 24);
  for (int y = 0; y < kSide; ++y) std::memcpy(m.ptr(y), d.data() + 40 + size_t(y) * stride, size_t(kSide) * 3);
  return m;
}

void EqualizeOpenCv(const cv::Mat& in, cv::Mat& out) {
  std::vector<cv::Mat> planes;
  cv::split(in, planes);
  for (cv::Mat& p : planes) cv::equalizeHist(p, p);
  cv::merge(planes, out);
}

// Both results are monotone maps of the input agreeing within the tolerance.
bool Check(const PackedDib& ours, const cv::Mat& peer, int& worst) {
  const PackedDib& src = Source();
  const uint32_t stride = DibRowBytes(kSide * 24);
  int16_t oursMap[3][256], peerMap[3][256];
  std::fill(&oursMap[0][0], &oursMap[0][0] + 768, -1);
  std::fill(&peerMap[0][0], &peerMap[0][0] + 768, -1);
  worst = 0;
  for (int y = 0; y < kSide; ++y) {
    const uint8_t* s = src.data() + 40 + size_t(y) * stride;
    const uint8_t* o = ours.data() + 40 + size_t(y) * stride;
    const uint8_t* p = peer.ptr(y);
    for (int i = 0; i < kSide * 3; ++i) {
      const int c = i % 3;
      // Each input level maps to one output level on both sides.
      if (oursMap[c][s[i]] < 0) oursMap[c][s[i]] = o[i], peerMap[c][s[i]] = p[i];
      if (oursMap[c][s[i]] != o[i] || peerMap[c][s[i]] != p[i]) return false;
      worst = std::max(worst, std::abs(int(o[i]) - int(p[i])));
    }
  }
  for (int c = 0; c < 3; ++c) {
    int lastOurs = -1, lastPeer = -1;
    for (int v = 0; v < 256; ++v) {
      if (oursMap[c][v] < 0) continue;
      if (oursMap[c][v] < lastOurs || peerMap[c][v] < lastPeer) return false;
      lastOurs = oursMap[c][v], lastPeer = peerMap[c][v];
    }
  }
  return worst <= kTolerance;
}

void BM_EqualizeVsOpenCv(benchmark::State& state) {
  cv::setNumThreads(1);  // ours runs on one thread: so does the peer
  const PackedDib& source = Source();
  const cv::Mat input = SourceMat();
  PackedDib ours;
  cv::Mat peer;
  bench_peer::RunInterleaved(
      state, "EqualizeDib 8000x8000x24", 5,
      [&] {
        ours = source;
        EqualizeDib(&ours);
      },
      [&] { EqualizeOpenCv(input, peer); },
      [&] {
        int worst = 0;
        const bool ok = Check(ours, peer, worst);
        state.counters["check_ok"] = ok ? 1 : 0;
        const std::string what = "both monotone, max |ours - OpenCV| = " + std::to_string(worst) + " levels (allowed " +
                                 std::to_string(kTolerance) + ")";
        return ok ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
}
BENCHMARK(BM_EqualizeVsOpenCv)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
