// An aerial-photo-sized image (4,000 x 4,000, 24 bits) stored in its body with the zlib
// kind and read back, beside its peer: zlib itself compressing the same packed DIB at the
// same level into memory and inflating it again (what a body's pixel section is, without
// the body around it). Both end with the same pixels, checked before timing; the rounds
// alternate and the ratio is printed.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "platform/Runtime.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"

namespace {

constexpr int kSide = 4000;

PackedDib Photo() {
  PackedDib dib = NewDib(nullptr, kSide, kSide, 24, nullptr, 0, 0);
  for (int y = 0; y < kSide; ++y) {
    uint8_t* row = DibRow(dib, y);
    for (int x = 0; x < kSide; ++x) {
      row[3 * x] = uint8_t(x * 255 / kSide + ((x * y) & 7));
      row[3 * x + 1] = uint8_t(y * 255 / kSide);
      row[3 * x + 2] = uint8_t(((x * 7) ^ (y * 13)) & 0x3F);
    }
  }
  return dib;
}

struct World {
  Runtime runtime;
  World() {
    KwFoundationStartup(runtime);
    VltRasterStartup(runtime);
  }
};

void BM_BodyZlibRoundTrip(benchmark::State& state) {
  World world;
  VltImage image;
  image.SetDib(Photo());
  image.SetCompress(VltImage::kCompressZlib);
  const PackedDib& pixels = *image.GetDib();
  const uint64_t size = PackedDibSize(pixels);

  PackedDib oursOut, peerOut;
  auto ours = [&] {
    KwMemFile file;
    image.WriteBody(file, nullptr, nullptr);
    file.SeekToBegin();
    VltImage back;
    back.ReadBody(file, nullptr, nullptr);
    oursOut = back.DetachDib();
  };
  auto peer = [&] {
    uLongf packedSize = compressBound(uLong(size));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, pixels.data(), uLong(size), Z_DEFAULT_COMPRESSION);
    peerOut.assign(size_t(size), 0);
    uLongf plain = uLongf(size);
    uncompress(peerOut.data(), &plain, packed.data(), packedSize);
  };
  ours();
  peer();
  const bool same = oursOut == pixels && peerOut == PackedDib(pixels.begin(), pixels.begin() + ptrdiff_t(size));
  std::printf("image body zlib round trip: same pixels %s\n", same ? "yes" : "NO");
  if (!same) {
    state.SkipWithError("the round trips disagree");
    return;
  }
  bench_peer::RunInterleaved(state, "image body zlib 4000x4000", 3, ours, peer);
}

}  // namespace

BENCHMARK(BM_BodyZlibRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);
