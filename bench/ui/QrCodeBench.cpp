// Encoding QR codes of links, as the painters and the print layout do for every map link:
// 10,000 forty-character URLs at level M into the 24-bit symbol bitmap with a one-module
// margin. Ours: MakeQRCodeDib's path from bytes (EncodeQRCode). The peer: libqrencode's
// QRcode_encodeString (automatic modes, case-sensitive), whose module matrix is written into
// the same bitmap layout. Both run single-threaded; the bitmaps' sizes are checked equal.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "ui/qr/KwQrCode.h"

namespace {

std::vector<std::string> Urls() {
  std::vector<std::string> urls;
  for (int i = 0; i < 10000; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "https://maps.example.jp/p?id=%05d&z=%02d%s", i, i % 19, "&x=1");
    std::string u(buf);
    u.resize(40, 'a');
    urls.push_back(u);
  }
  return urls;
}

// The peer's matrix in the same bitmap layout as ours.
PackedDib PeerDib(const std::string& text) {
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  const int margin = 1, side = code->width + 2 * margin;
  const uint32_t stride = ((uint32_t(side) * 24 + 31) & ~31u) / 8;
  PackedDib dib(40 + size_t(stride) * side, 0xFF);
  std::fill_n(dib.begin(), 40, uint8_t{0});
  auto put32 = [&dib](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, 40), put32(4, uint32_t(side)), put32(8, uint32_t(side)), dib[12] = 1, dib[14] = 24;
  put32(20, stride * uint32_t(side));
  for (int y = 0; y < code->width; ++y) {
    uint8_t* row = dib.data() + 40 + size_t(stride) * size_t(side - 1 - (margin + y));
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1) std::memset(row + 3 * size_t(margin + x), 0, 3);
  }
  QRcode_free(code);
  return dib;
}

void BM_QrLinks(benchmark::State& state) {
  const std::vector<std::string> urls = Urls();
  size_t ourBytes = 0, peerBytes = 0;
  for (const std::string& u : urls) {
    const PackedDib a = EncodeQRCode(u, kQrLevelM, 1), b = PeerDib(u);
    if (a.size() != b.size()) {
      std::fprintf(stderr, "sizes differ for %s: %zu against %zu\n", u.c_str(), a.size(), b.size());
      std::abort();
    }
    ourBytes += a.size(), peerBytes += b.size();
  }
  std::printf("check: %zu URLs, bitmaps of %zu bytes in all, the same sizes as the peer's\n", urls.size(), ourBytes);
  size_t sink = 0;
  bench_peer::RunInterleaved(
      state, "qr 10000 urls level M", 5,
      [&] {
        for (const std::string& u : urls) sink += EncodeQRCode(u, kQrLevelM, 1).size();
      },
      [&] {
        for (const std::string& u : urls) sink += PeerDib(u).size();
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_QrLinks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
