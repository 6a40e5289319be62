// The classification blobs an attribute table carries ("COLORCD" and "SymbolCD"): any bytes
// read with a few field counts; a blob that reads is written, read back and written again,
// and the two writings must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/layers/symbology/SymbologyBlobs.h"

namespace {

template <class Blob>
void RoundTrip(std::span<const uint8_t> bytes) {
  for (int32_t fields : {0, 1, 7, 1000}) {
    const auto blob = Blob::Read(bytes, fields);
    if (!blob) continue;
    const std::vector<uint8_t> first = blob->Write();
    const auto again = Blob::Read(first, fields);
    if (!again || again->Write() != first) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  RoundTrip<ColorCodeBlob>(bytes);
  RoundTrip<SymbolCodeBlob>(bytes);
  return 0;
}
